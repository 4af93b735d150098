#pragma once
// Base of everything drawn in the world: sorting layer and order, world bounds, draw.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"

namespace eng {

// What a renderer draws with (implemented by the SDL back end). World coordinates.
class DrawContext {
public:
    virtual ~DrawContext() = default;
    // Draws `sprite` with its local rectangle (lower-left `localMin`, size `localSize`, local units)
    // placed by `xf`, tinted by `tint`.
    virtual void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint,
                            bool flipX, bool flipY) = 0;
    // A filled convex polygon in world coordinates.
    virtual void drawPolygon(const Vec2* pts, int n, Color c) = 0;
};

class Renderer2D : public Component {
public:
    Renderer2D();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual Bounds2D bounds() const = 0;
    virtual void draw(DrawContext& ctx) const = 0;
    uint64_t creationIndex() const { return creationIndex_; }

private:
    uint64_t creationIndex_;
};

}  // namespace eng
