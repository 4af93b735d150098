#pragma once
// A screen-space canvas: the root of a tree of user-interface elements drawn over the world.
// Canvases are drawn by sortingOrder (higher in front; equal orders in the order they were
// enabled), each tree depth first in child order (children in front of their parent).
//
// Scale: elements are laid out in canvas units, the pixels of a reference resolution. The canvas
// covers the whole screen; one canvas unit is scaleFactor() screen pixels, a blend in log space of
// the width ratio and the height ratio: (W/refW)^(1-m) * (H/refH)^m with m = matchWidthOrHeight
// (0: follow the width, 1: follow the height). At the reference resolution, 1 unit = 1 pixel.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace eng {

class Canvas : public Component {
public:
    Canvas();
    int sortingOrder = 0;
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    // Never wider than the screen: the scale is at most W / referenceResolution.x, so what is laid
    // out across the reference width (a row of buttons) stays whole on a narrow, upright screen.
    bool fitWidth = false;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas's size in canvas units (the screen's size divided by the scale).
    Vec2 size() const;
    // Enabled canvases on active objects, in drawing order.
    static std::vector<Canvas*> activeInDrawOrder();

    void onEnable() override;
    void onDisable() override;
    Json dumpExtra() const;

private:
    uint64_t enableIndex_ = 0;
};

}  // namespace eng
