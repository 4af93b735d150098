#pragma once
#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace eng {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

// Draws a sprite at its object's placement (position, rotation, scale). Flips mirror the picture
// about the object's origin (the sprite's pivot), so a flipped sprite with its pivot at a side
// extends to the other side.
class SpriteRenderer : public Renderer2D, public ColorTarget {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    // Simple: the sprite's own size. Sliced/Tiled: drawn at `size` (world units at scale 1);
    // a size with 0 height draws nothing (empty bars and liquid levels).
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1, 1};

    // World axis-aligned bounds (rotated boxes give their enclosing box); empty without a sprite or
    // when disabled or inactive.
    Bounds2D bounds() const override;
    // Local rectangle drawn (lower-left, size), before the transform.
    void localRect(Vec2& min, Vec2& sz) const;
    void draw(DrawContext& ctx) const override;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }

    // What the state dump adds for this component: sortingLayer, order, color, sprite; size when drawn
    // at an explicit size; flipX when flipped.
    Json dumpExtra() const;
};

template <>
struct EnumNames<SpriteDrawMode> {
    static const std::vector<std::pair<const char*, SpriteDrawMode>>& values() {
        static const std::vector<std::pair<const char*, SpriteDrawMode>> v{
            {"simple", SpriteDrawMode::Simple}, {"sliced", SpriteDrawMode::Sliced}, {"tiled", SpriteDrawMode::Tiled}};
        return v;
    }
};

}  // namespace eng
