#pragma once
// Breaks a sprite drawn at an explicit size into the pieces a DrawContext draws: nine slices
// (fixed corners from the sprite's border, stretched edges and centre) or tiles of the sprite's
// own size. Shared by world sprite renderers and UI images.
#include "engine/render/Renderer.h"

namespace eng::spritemesh {

// The whole sprite stretched over the rectangle; only the part left of `clipX` (local x) is drawn.
void drawSimple(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint, float clipX);
// `unitsPerPixel`: local units per sprite pixel (borders keep that size; they shrink together
// when the rectangle is smaller than both borders).
void drawSliced(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint,
                float unitsPerPixel, float clipX);
// Tiles of the sprite's pixel size × unitsPerPixel from the lower-left corner; the last row and
// column are cut.
void drawTiled(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint,
               float unitsPerPixel, float clipX);

}  // namespace eng::spritemesh
