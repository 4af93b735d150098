/*
 * Draws one sprite over a local rectangle as one or more calls on a DrawContext. An unclipped
 * simple draw is a single drawSprite; clipped draws, slices and tiles go through piece, which cuts
 * at clipX and passes the rest to drawSpriteRegion. Tiling falls back to the stretched picture
 * when there would be too many tiles.
 */
#include "engine/render/SpriteMesh.h"

#include <cmath>

namespace eng::spritemesh {

namespace {
void piece(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 a, Vec2 b, Vec2 uva, Vec2 uvb, Color tint,
           float upp, float clipX) {
    // Slices and tiles without width or height end here, so callers need not test for them. With
    // a.x 0, b.x 10 and clipX 4, t is 0.4 and a 0..1 picture is cut to 0..0.4 rather than
    // squeezed.
    if (b.x <= a.x || b.y <= a.y || a.x >= clipX) return;
    if (b.x > clipX) {
        float t = (clipX - a.x) / (b.x - a.x);
        uvb.x = uva.x + (uvb.x - uva.x) * t;
        b.x = clipX;
    }
    ctx.drawSpriteRegion(s, xf, a, b - a, uva, uvb, tint, upp);
}
}  // namespace

void drawSimple(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint, float clipX) {
    if (size.x <= 0 || size.y <= 0) return;
    if (clipX >= min.x + size.x) {
        ctx.drawSprite(s, xf, min, size, tint, false, false);
        return;
    }
    piece(ctx, s, xf, min, min + size, {0, 0}, {1, 1}, tint, 0, clipX);
}

void drawSliced(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint,
                float upp, float clipX) {
    if (size.x <= 0 || size.y <= 0) return;
    const float* bd = s.border();
    float pw = float(s.pixelWidth()), ph = float(s.pixelHeight());
    float L = bd[0] * upp, B = bd[1] * upp, R = bd[2] * upp, T = bd[3] * upp;
    if (L + R > size.x && L + R > 0) {
        // Borders of 30 and 10 in a width of 20 give k 0.5, so 15 and 5, with nothing left for the
        // middle column.
        float k = size.x / (L + R);
        L *= k;
        R *= k;
    }
    if (B + T > size.y && B + T > 0) {
        float k = size.y / (B + T);
        B *= k;
        T *= k;
    }
    Vec2 max = min + size;
    float xs[4] = {min.x, min.x + L, max.x - R, max.x};
    float ys[4] = {min.y, min.y + B, max.y - T, max.y};
    // Taken from the unscaled border pixels, so shrunk corners still show their whole part of the
    // picture.
    float us[4] = {0, bd[0] / pw, 1 - bd[2] / pw, 1};
    float vs[4] = {0, bd[1] / ph, 1 - bd[3] / ph, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            piece(ctx, s, xf, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, tint, upp,
                  clipX);
}

void drawTiled(DrawContext& ctx, const Sprite& s, const Affine& xf, Vec2 min, Vec2 size, Color tint, float upp,
               float clipX) {
    if (size.x <= 0 || size.y <= 0) return;
    float tw = float(s.pixelWidth()) * upp, th = float(s.pixelHeight()) * upp;
    if (tw <= 0 || th <= 0) return;
    // Doubles, so that a huge count is compared with the limit before the casts to int.
    double nx = std::ceil(size.x / tw), ny = std::ceil(size.y / th);
    if (nx * ny > 4096) {  // absurdly small tiles: one stretched picture instead of a hang
        drawSimple(ctx, s, xf, min, size, tint, clipX);
        return;
    }
    Vec2 max = min + size;
    for (int j = 0; j < int(ny); ++j)
        for (int i = 0; i < int(nx); ++i) {
            Vec2 a{min.x + float(i) * tw, min.y + float(j) * th};
            Vec2 b{std::min(a.x + tw, max.x), std::min(a.y + th, max.y)};
            piece(ctx, s, xf, a, b, {0, 0}, {(b.x - a.x) / tw, (b.y - a.y) / th}, tint, upp, clipX);
        }
}

}  // namespace eng::spritemesh
