/*
 * Places a sprite relative to its pivot and draws it through spritemesh. The pivot and the drawn
 * size (the sprite's own in Simple mode, the size field otherwise) give an unflipped rectangle.
 * For flips, draw mirrors the placement while localRect mirrors the rectangle, which bounds then
 * takes through the transform; the two ways must agree, or the bounds would not cover the picture.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RendererFields.h"
#include "engine/render/SpriteMesh.h"

namespace eng {

namespace {
// Reads the sprite in Simple mode, so callers test it for null first.
Vec2 drawnSize(const SpriteRenderer& r) {
    return r.drawMode == SpriteDrawMode::Simple ? r.sprite->size() : r.size;
}
}  // namespace

void SpriteRenderer::localRect(Vec2& min, Vec2& sz) const {
    if (!sprite) {
        min = {};
        sz = {};
        return;
    }
    sz = drawnSize(*this);
    Vec2 p = sprite->pivot();
    min = {-p.x * sz.x, -p.y * sz.y};
    // Mirrors the interval about 0: a width of 2 with the pivot at the left edge goes from 0..2 to
    // -2..0.
    if (flipX) min.x = -(min.x + sz.x);
    if (flipY) min.y = -(min.y + sz.y);
}

Bounds2D SpriteRenderer::bounds() const {
    if (!sprite || !activeInTree()) return {};
    Vec2 min, sz;
    localRect(min, sz);
    const Affine& xf = transform().localToWorld();
    Vec3 c[4] = {xf.apply({min.x, min.y, 0}), xf.apply({min.x + sz.x, min.y, 0}),
                 xf.apply({min.x, min.y + sz.y, 0}), xf.apply({min.x + sz.x, min.y + sz.y, 0})};
    // Starts from a real corner; starting from zero would stretch the box to the world origin.
    Bounds2D b{{c[0].x, c[0].y}, {c[0].x, c[0].y}, false};
    for (auto& p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
}

void SpriteRenderer::draw(DrawContext& ctx) const {
    if (!sprite || color.a <= 0) return;
    Vec2 sz = drawnSize(*this);
    if (sz.x <= 0 || sz.y <= 0) return;
    Vec2 p = sprite->pivot();
    Vec2 min{-p.x * sz.x, -p.y * sz.y};
    Affine xf = transform().localToWorld();
    // Flips mirror about the local origin: draw the unflipped layout through a mirrored placement.
    if (flipX || flipY) xf = xf * Affine::trs({}, Quat{}, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f, 1.f});
    // At 100 pixels per unit, a border of 20 pixels becomes 0.2 units.
    float upp = 1.f / sprite->pixelsPerUnit();
    // Lies past the right edge of the unflipped rectangle, so spritemesh cuts nothing off.
    float noClip = min.x + sz.x + 1.f;
    switch (drawMode) {
    case SpriteDrawMode::Simple: spritemesh::drawSimple(ctx, *sprite, xf, min, sz, color, noClip); break;
    case SpriteDrawMode::Sliced: spritemesh::drawSliced(ctx, *sprite, xf, min, sz, color, upp, noClip); break;
    case SpriteDrawMode::Tiled: spritemesh::drawTiled(ctx, *sprite, xf, min, sz, color, upp, noClip); break;
    }
}

Json SpriteRenderer::dumpExtra() const {
    Json j{{"sortingLayer", sortingLayerName},
           {"order", sortingOrder},
           {"color", Json::array({color.r, color.g, color.b, color.a})},
           {"sprite", sprite ? Json(sprite->name()) : Json(nullptr)}};
    // Drawn at an explicit size (bars, liquid levels): that size is part of what is seen.
    if (drawMode != SpriteDrawMode::Simple) j["size"] = Json::array({size.x, size.y});
    if (flipX) j["flipX"] = true;
    return j;
}

ENG_COMPONENT(SpriteRenderer, "SpriteRenderer", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &SpriteRenderer::dumpExtra);
    t.field("sprite", &SpriteRenderer::sprite);
    t.field("color", &SpriteRenderer::color);
    t.field("flipX", &SpriteRenderer::flipX);
    t.field("flipY", &SpriteRenderer::flipY);
    registerSortingFields(t);
    t.field("drawMode", &SpriteRenderer::drawMode);
    t.field("size", &SpriteRenderer::size);
});

}  // namespace eng
