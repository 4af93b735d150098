#pragma once
// Base of everything drawn in the world: sorting layer and order, world bounds, draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace eng {

// How a text is laid out inside its rectangle.
struct TextStyle {
    float size = 32;     // font size (em height) in the drawing space's units
    bool bold = false;
    int hAlign = 0;      // -1 left, 0 centre, 1 right
    int vAlign = 0;      // -1 bottom, 0 middle, 1 top
    bool wrap = true;    // wrap lines at the rectangle's width
};

// What a renderer draws with (implemented by the SDL back end). Coordinates are those of the
// current drawing space: world units for world renderers, screen pixels from the lower-left corner
// for user-interface canvases.
class DrawContext {
public:
    virtual ~DrawContext() = default;
    // Draws `sprite` with its local rectangle (lower-left `localMin`, size `localSize`, local units)
    // placed by `xf`, tinted by `tint`. Flips mirror the picture inside the rectangle.
    virtual void drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint,
                            bool flipX, bool flipY) = 0;
    // Part of a sprite: picture fractions `uv0` (at localMin) to `uv1` (at the opposite corner), from
    // the picture's lower-left corner; uv0 > uv1 on an axis mirrors it. `localPerPixel` (local units
    // per sprite pixel) tells the back end how finely to rasterise; 0: from the rectangle.
    virtual void drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Vec2 uv0,
                                  Vec2 uv1, Color tint, float localPerPixel = 0) {
        if (uv0 == Vec2{0, 0} && uv1 == Vec2{1, 1}) drawSprite(sprite, xf, localMin, localSize, tint, false, false);
    }
    // A filled convex polygon.
    virtual void drawPolygon(const Vec2* pts, int n, Color c) = 0;
    // Triangles with a colour per vertex: every three points form one.
    virtual void drawTriangles(const Vec2* pts, const Color* colors, int n) {
        for (int i = 0; i + 2 < n; i += 3) drawPolygon(pts + i, 3, colors[i]);
    }
    // A text laid out in the rectangle (local units) placed by `xf`.
    virtual void drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 localMin,
                          Vec2 localSize, Color c) {}
};

class Renderer2D : public Component {
public:
    Renderer2D();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual Bounds2D bounds() const = 0;
    virtual void draw(DrawContext& ctx) const = 0;
    // What it will draw once it runs, for pictures made ahead (a scene built but not shown yet,
    // whether the renderer is on or off then): by default what it draws now.
    virtual void drawPlanned(DrawContext& ctx) const { draw(ctx); }
    uint64_t creationIndex() const { return creationIndex_; }

    // Enabled renderers on active objects of the loaded scenes, in drawing order: sorting layer
    // rank, then order, then creation order.
    static std::vector<Renderer2D*> visibleInDrawOrder();
    // Whether `a` is drawn before (behind) `b`.
    static bool drawnBefore(const Renderer2D& a, const Renderer2D& b);

protected:
    // Enabled, and its object and every ancestor active: true for a scene's renderers even while
    // the scene is still waking up (game code reads background bounds when it wakes).
    bool activeInTree() const;

private:
    uint64_t creationIndex_;
};

}  // namespace eng
