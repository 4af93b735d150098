/*
 * Records draw calls as commands, hashing each one as it arrives, so that a frame can be compared
 * with another before anything is drawn. Each accepted call applies the current space, appends a
 * command and folds its content into hash_; replay() later issues the commands in recorded order.
 * Points, colours and texts sit in shared arrays that commands refer to by index, so clear()
 * empties them all together.
 */
#include "engine/render/DrawList.h"

#include <cstring>

#include "engine/render/SdlCanvas.h"

namespace eng {

void DrawList::clear() {
    cmds_.clear();
    pts_.clear();
    colors_.clear();
    texts_.clear();
    // Each frame must start from the same value as a new list, or equal frames would get different
    // fingerprints.
    hash_ = 1469598103934665603ull;
    space_ = Affine{};
}

// FNV-1a over the bytes, eight at a time where it can.
void DrawList::mix(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = hash_;
    while (bytes >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 1099511628211ull;
        // Multiplication carries changes only towards higher bits; the shift brings them back down
        // to the low ones.
        h ^= h >> 29;
        p += 8;
        bytes -= 8;
    }
    while (bytes--) h = (h ^ *p++) * 1099511628211ull;
    hash_ = h;
}

void DrawList::note(const void* data, size_t bytes) { mix(data, bytes); }

void DrawList::drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint, bool flipX,
                          bool flipY) {
    // A flip swaps the two ends of an axis: flipX makes u run from 1 to 0 over an unchanged
    // rectangle.
    Vec2 uv0{flipX ? 1.f : 0.f, flipY ? 1.f : 0.f}, uv1{flipX ? 0.f : 1.f, flipY ? 0.f : 1.f};
    drawSpriteRegion(sprite, xf, localMin, localSize, uv0, uv1, tint, 0);
}

void DrawList::drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1,
                                Color tint, float localPerPixel) {
    // Leaving before mix() keeps a draw that shows nothing out of the fingerprint. Negative sizes
    // do pass.
    if (tint.a <= 0 || size.x == 0 || size.y == 0) return;
    Cmd c{Kind::Sprite};
    c.sprite = &sprite;
    c.m = space_ * xf;
    c.a = a;
    c.size = size;
    c.uv0 = uv0;
    c.uv1 = uv1;
    c.tint = tint;
    c.localPerPixel = localPerPixel;
    // The uid is hashed instead of the pointer, since a freed sprite's address can be reused by
    // another.
    uint64_t uid = sprite.uid();
    uint8_t k = uint8_t(Kind::Sprite);
    mix(&k, 1);
    mix(&uid, sizeof uid);
    mix(&c.m, sizeof c.m);
    float f[9] = {a.x, a.y, size.x, size.y, uv0.x, uv0.y, uv1.x, uv1.y, localPerPixel};
    mix(f, sizeof f);
    mix(&tint, sizeof tint);
    cmds_.push_back(c);
}

void DrawList::drawPolygon(const Vec2* pts, int n, Color col) {
    if (n < 3 || col.a <= 0) return;
    Cmd c{Kind::Polygon};
    c.first = uint32_t(pts_.size());
    c.count = uint32_t(n);
    c.tint = col;
    for (int i = 0; i < n; ++i) {
        // Points are stored already mapped, so a later setSpace() does not move them.
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        pts_.push_back({p.x, p.y});
    }
    uint8_t k = uint8_t(Kind::Polygon);
    mix(&k, 1);
    mix(pts_.data() + c.first, sizeof(Vec2) * size_t(n));
    mix(&col, sizeof col);
    cmds_.push_back(c);
}

void DrawList::drawTriangles(const Vec2* pts, const Color* colors, int n) {
    // Drops an incomplete last triangle: 8 points become 6.
    n -= n % 3;
    if (n <= 0) return;
    Cmd c{Kind::Triangles};
    c.first = uint32_t(pts_.size());
    c.count = uint32_t(n);
    for (int i = 0; i < n; ++i) {
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        pts_.push_back({p.x, p.y});
        // Polygons add points without colours, so colors_ may lag behind. Growing it to the size
        // of pts_ lets one index serve both: after a 4-point polygon, the first triangle point and
        // its colour are both at 4.
        colors_.resize(pts_.size());
        colors_.back() = colors[i];
    }
    uint8_t k = uint8_t(Kind::Triangles);
    mix(&k, 1);
    mix(pts_.data() + c.first, sizeof(Vec2) * size_t(n));
    mix(colors_.data() + c.first, sizeof(Color) * size_t(n));
    cmds_.push_back(c);
}

void DrawList::drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 a, Vec2 size, Color col) {
    if (text.empty() || col.a <= 0 || style.size <= 0) return;
    Cmd c{Kind::Text};
    c.m = space_ * xf;
    c.a = a;
    c.size = size;
    c.tint = col;
    c.style = style;
    c.first = uint32_t(texts_.size());
    texts_.push_back(text);
    uint8_t k = uint8_t(Kind::Text);
    mix(&k, 1);
    mix(text.data(), text.size());
    mix(&c.m, sizeof c.m);
    float f[4] = {a.x, a.y, size.x, size.y};
    mix(f, sizeof f);
    mix(&col, sizeof col);
    // The size is hashed in whole 64ths: 12.5 enters as 800.
    int st[5] = {int(style.size * 64), style.bold, style.hAlign, style.vAlign, style.wrap};
    mix(st, sizeof st);
    cmds_.push_back(c);
}

void DrawList::replay(SdlCanvas& canvas) const {
    // Commands already contain their space, so the canvas must add none of its own.
    canvas.setSpace(Affine{});
    std::vector<SdlCanvas::SpriteUse> uses;
    // All sprites are gathered before the first draw, so prepare() gets the whole frame's uses in
    // one call.
    for (const Cmd& c : cmds_)
        if (c.kind == Kind::Sprite) uses.push_back({c.sprite, c.m, c.size, c.uv0, c.uv1, c.localPerPixel, true, c.a});
    canvas.prepare(uses);
    for (const Cmd& c : cmds_) {
        switch (c.kind) {
        case Kind::Sprite: canvas.drawSpriteRegion(*c.sprite, c.m, c.a, c.size, c.uv0, c.uv1, c.tint, c.localPerPixel); break;
        case Kind::Polygon: canvas.drawPolygon(pts_.data() + c.first, int(c.count), c.tint); break;
        case Kind::Triangles: canvas.drawTriangles(pts_.data() + c.first, colors_.data() + c.first, int(c.count)); break;
        case Kind::Text: canvas.drawText(texts_[c.first], c.style, c.m, c.a, c.size, c.tint); break;
        }
    }
}

}  // namespace eng
