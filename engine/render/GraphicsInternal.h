#pragma once
// Inside engine/render: the drawing back end that Graphics holds now, for the scene preload.
#include <cstdint>

namespace eng {

class SdlCanvas;

namespace graphics_internal {
// The back end of the open output, or null.
SdlCanvas* canvas();
// Changes whenever the back end is replaced (a new output, a lost device): work begun on one
// back end is not carried over to the next.
uint64_t canvasGeneration();
}  // namespace graphics_internal

}  // namespace eng
