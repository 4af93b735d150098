// The drawing operations: frames and their deferred clear, clips, and sprites, polygons and
// triangles through whichever SDL renderer the canvas has (pictures from the cache, copied 1:1
// where they can be; the software renderer's turned copies made here, as a GPU makes them).
#include "engine/render/SdlCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SdlCanvasInternal.h"

namespace eng {

using canvas_internal::isAxisAligned;
using canvas_internal::kMaxBytes;
using canvas_internal::kMaxPictureSide;
using canvas_internal::toSdl;

namespace {
// One axis of a copy: source pixels [s0, s1) shown on output pixels [d0, d1), mirrored or not.
struct Axis {
    int s0, s1, d0, d1;
    bool flip;
};
// The share of the copy of source pixels [a, b) (one tile's) that falls on output pixels [c0, c1):
// its source pixels and its output pixels. A 1:1 copy stays exact; a scaled one is cut at whole
// source pixels and its output edges follow them.
bool subRange(const Axis& ax, int a, int b, int c0, int c1, int& sa, int& sb, int& da, int& db) {
    a = std::max(a, ax.s0);
    b = std::min(b, ax.s1);
    if (b <= a) return false;
    double k = double(ax.d1 - ax.d0) / double(ax.s1 - ax.s0);
    auto toOut = [&](double u) { return ax.flip ? double(ax.d1) - (u - ax.s0) * k : double(ax.d0) + (u - ax.s0) * k; };
    auto toSrc = [&](double x) { return ax.flip ? ax.s0 + (double(ax.d1) - x) / k : ax.s0 + (x - double(ax.d0)) / k; };
    double e0 = toOut(a), e1 = toOut(b);
    if (e0 > e1) std::swap(e0, e1);
    if (e0 < c0 - 1e-6 || e1 > c1 + 1e-6) {
        double x0 = std::max(e0, double(c0)), x1 = std::min(e1, double(c1));
        if (x1 <= x0) return false;
        double u0 = toSrc(x0), u1 = toSrc(x1);
        if (u0 > u1) std::swap(u0, u1);
        a = std::max(a, int(std::floor(u0 + 1e-6)));
        b = std::min(b, int(std::ceil(u1 - 1e-6)));
        if (b <= a) return false;
        e0 = toOut(a);
        e1 = toOut(b);
        if (e0 > e1) std::swap(e0, e1);
    }
    sa = a;
    sb = b;
    da = int(std::lround(e0));
    db = int(std::lround(e1));
    return db > da;
}
}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : SdlCanvas(std::function<SDL_Renderer*()>{}) { attach(renderer); }

SdlCanvas::SdlCanvas(std::function<SDL_Renderer*()> later) : later_(std::move(later)) {
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            ttfInited_ = true;
        else
            Log::error(std::string("text drawing is unavailable: ") + TTF_GetError());
    }
}

void SdlCanvas::attach(SDL_Renderer* renderer) {
    later_ = nullptr;
    r_ = renderer;
    SDL_RendererInfo info{};
    if (r_ && SDL_GetRendererInfo(r_, &info) == 0) {
        int m = std::min(info.max_texture_width, info.max_texture_height);
        rendererLimit_ = m > 0 ? m : kMaxPictureSide;
    }
    setTileLimit(tileAsked_);
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && std::strcmp(info.name ? info.name : "", "software") != 0;
}

SDL_Renderer* SdlCanvas::r() {
    if (!r_ && later_) {
        auto later = later_;  // attach() drops it
        attach(later());
    }
    return r_;
}

SdlCanvas::~SdlCanvas() {
    preloads_.clear();  // joins the workers and frees what they made
    for (auto& [uid, e] : sprites_) {
        for (auto& [b, p] : e.bySize) freePicture(p);
        if (e.pngNative) SDL_FreeSurface(e.pngNative);
    }
    for (auto& [k, t] : texts_) freePicture(t.pic);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfInited_) TTF_Quit();
}

// Draws the picture region through the placement `m` as a GPU does: every output pixel whose
// centre falls inside the placed rectangle takes the bilinear sample of the picture under it
// (clamped at the picture's edges), straight alpha, then the tint; drawn through one 1:1 copy.
void SdlCanvas::warp(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    float du = uv1.x - uv0.x, dv = uv1.y - uv0.y;
    if (std::fabs(det) < 1e-12f || size.x == 0 || size.y == 0 || du == 0 || dv == 0) return;
    Vec3 q[4] = {m.apply({a.x, a.y, 0}), m.apply({a.x + size.x, a.y, 0}), m.apply({a.x + size.x, a.y + size.y, 0}),
                 m.apply({a.x, a.y + size.y, 0})};
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (auto& v : q) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    int x0 = std::max(int(std::floor(minX)), 0), x1 = std::min(int(std::ceil(maxX)), outW_);
    int y0 = std::max(int(std::floor(minY)), 0), y1 = std::min(int(std::ceil(maxY)), outH_);
    if (clipOn_) {
        x0 = std::max(x0, clip_.x);
        y0 = std::max(y0, clip_.y);
        x1 = std::min(x1, clip_.x + clip_.w);
        y1 = std::min(y1, clip_.y + clip_.h);
    }
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0, y1 - y0, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return;
    // Output -> local: the inverse of the placement's 2 x 2 part.
    float i00 = m.m[1][1] / det, i01 = -m.m[0][1] / det, i10 = -m.m[1][0] / det, i11 = m.m[0][0] / det;
    const SDL_Surface* src = p.pixels;
    const int W = src->w, H = src->h;
    float uLo = std::min(uv0.x, uv1.x), uHi = std::max(uv0.x, uv1.x), vLo = std::min(uv0.y, uv1.y), vHi = std::max(uv0.y, uv1.y);
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        return reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(src->pixels) + size_t(y) * size_t(src->pitch))[x];
    };
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(out->pixels) + size_t(y - y0) * size_t(out->pitch));
        for (int x = x0; x < x1; ++x) {
            float ox = float(x) + 0.5f - m.t.x, oy = float(y) + 0.5f - m.t.y;
            float lx = i00 * ox + i01 * oy, ly = i10 * ox + i11 * oy;
            float u = uv0.x + (lx - a.x) / size.x * du, v = uv0.y + (ly - a.y) / size.y * dv;
            if (u < uLo || u > uHi || v < vLo || v > vHi) {
                row[x - x0] = 0;
                continue;
            }
            float fx = u * float(W) - 0.5f, fy = (1.f - v) * float(H) - 0.5f;
            int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            float tx = fx - float(ix), ty = fy - float(iy);
            Uint32 p00 = texel(ix, iy), p10 = texel(ix + 1, iy), p01 = texel(ix, iy + 1), p11 = texel(ix + 1, iy + 1);
            Uint32 o = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                float top = float((p00 >> sh) & 255) * (1 - tx) + float((p10 >> sh) & 255) * tx;
                float bot = float((p01 >> sh) & 255) * (1 - tx) + float((p11 >> sh) & 255) * tx;
                o |= Uint32(std::lround(top * (1 - ty) + bot * ty)) << sh;
            }
            row[x - x0] = o;
        }
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r(), out);
    SDL_FreeSurface(out);
    if (!tex) return;
    setTextureState(tex, c, true);
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(r(), tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
}

void SdlCanvas::beginFrame(int outW, int outH, SDL_Rect view, SDL_Color background, bool fillView) {
    r();  // a frame is drawn by the renderer, and how depends on which it is
    ++frame_;
    if (frame_ % 60 == 0 || bytes_ > kMaxBytes) evict();
    outW_ = outW;
    outH_ = outH;
    view_ = view;
    background_ = background;
    fillView_ = fillView;
    blackBars_ = view.x > 0 || view.y > 0 || view.w < outW || view.h < outH;
    clearPending_ = true;
    setClip(nullptr);
}

void SdlCanvas::endFrame() {
    flushClear();
    setClip(nullptr);
}

void SdlCanvas::setClip(const SDL_Rect* rect) {
    clipOn_ = rect != nullptr;
    if (rect) clip_ = *rect;
    SDL_RenderSetClipRect(r(), rect);
}

void SdlCanvas::flushClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(r(), SDL_BLENDMODE_NONE);
    SDL_Color c = fillView_ && !blackBars_ ? background_ : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawColor(r(), c.r, c.g, c.b, 255);
    SDL_RenderClear(r());  // the whole output, whatever the clip
    if (fillView_ && blackBars_) {
        SDL_SetRenderDrawColor(r(), background_.r, background_.g, background_.b, 255);
        SDL_RenderFillRect(r(), &view_);
    }
}

SDL_Rect SdlCanvas::outputClip() const {
    if (outW_ <= 0 || outH_ <= 0) return {-(1 << 29), -(1 << 29), 1 << 30, 1 << 30};  // no frame drawn yet: anywhere
    SDL_Rect r{0, 0, outW_, outH_};
    if (clipOn_) SDL_IntersectRect(&r, &clip_, &r);
    return r;
}

bool SdlCanvas::outside(const Affine& m, Vec2 a, Vec2 size, const SDL_Rect& r) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 p : {a, Vec2{a.x + size.x, a.y}, Vec2{a.x, a.y + size.y}, Vec2{a.x + size.x, a.y + size.y}}) {
        Vec3 q = m.apply({p.x, p.y, 0});
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    // A pixel of slack on every side: copies round their edges.
    return x1 < float(r.x - 1) || x0 > float(r.x + r.w + 1) || y1 < float(r.y - 1) || y0 > float(r.y + r.h + 1);
}

void SdlCanvas::drawSprite(const Sprite& sprite, const Affine& xf, Vec2 localMin, Vec2 localSize, Color tint,
                           bool flipX, bool flipY) {
    Vec2 uv0{flipX ? 1.f : 0.f, flipY ? 1.f : 0.f}, uv1{flipX ? 0.f : 1.f, flipY ? 0.f : 1.f};
    drawSpriteRegion(sprite, xf, localMin, localSize, uv0, uv1, tint, 0);
}

void SdlCanvas::drawSpriteRegion(const Sprite& sprite, const Affine& xf, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1,
                                 Color tint, float localPerPixel) {
    if (tint.a <= 0 || size.x == 0 || size.y == 0) return;
    Affine m = space_ * xf;
    if (sprite.solid()) {
        Color sc = sprite.solidColor();
        solidQuad(m, a, size, {tint.r * sc.r, tint.g * sc.g, tint.b * sc.b, tint.a * sc.a});
        return;
    }
    if (sprite.file().empty()) return;
    if (outside(m, a, size, outputClip())) return;  // nothing to show: not even worth its picture
    float factor = spriteFactor(sprite, m, size, uv0, uv1, localPerPixel);
    if (!(factor > 0)) return;
    std::pair<int, int> stretched;
    bool isStretched = stretchedSize(sprite, m, size, uv0, uv1, localPerPixel, stretched.first, stretched.second);
    Picture* p = raster(sprite, factor, isStretched ? &stretched : nullptr);
    if (!p) return;
    if (!accelerated_ && !p->pixels && !isAxisAligned(m)) keepPixels(sprite, *p);
    drawPicture(*p, m, a, size, uv0, uv1, tint);
}

void SdlCanvas::setTextureState(SDL_Texture* tex, SDL_Color c, bool blend) {
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void SdlCanvas::drawPicture(Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0 || p.tiles.empty()) return;
    if (isAxisAligned(m)) {
        copyAxisAligned(p, m, a, size, uv0, uv1, c);
        return;
    }
    for (Tile& t : p.tiles) ensureTile(p, t);  // turned: all of it, whatever it shows
    flushClear();
    Vec3 c0 = m.applyVector({1, 0, 0}), c1 = m.applyVector({0, 1, 0});
    float l0 = std::hypot(c0.x, c0.y), l1 = std::hypot(c1.x, c1.y);
    bool rigid = l0 > 0 && l1 > 0 && size.x > 0 && size.y > 0 && std::fabs(c0.x * c1.x + c0.y * c1.y) <= 1e-4f * l0 * l1;
    if (!accelerated_ && p.pixels) {
        warp(p, m, a, size, uv0, uv1, c);
        return;
    }
    if (rigid && p.tiles.size() == 1)
        copyTurned(p, m, a, size, uv0, uv1, c);
    else
        copyAsGeometry(p, m, a, size, uv0, uv1, c);
}

void SdlCanvas::copyAxisAligned(Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    const int tw = p.w, th = p.h;
    Vec3 p00 = m.apply({a.x, a.y, 0}), p11 = m.apply({a.x + size.x, a.y + size.y, 0});
    // Which picture edge lands on the left and on the top of the output rectangle.
    bool mirrorX = p00.x > p11.x;
    bool mirrorY = p00.y < p11.y;  // output y grows downwards: local bottom is normally lower
    float uLeft = mirrorX ? uv1.x : uv0.x, uRight = mirrorX ? uv0.x : uv1.x;
    float vTop = mirrorY ? uv0.y : uv1.y, vBottom = mirrorY ? uv1.y : uv0.y;
    int sx0 = int(std::lround(std::min(uLeft, uRight) * float(tw)));
    int sx1 = int(std::lround(std::max(uLeft, uRight) * float(tw)));
    int sy0 = int(std::lround((1.f - std::max(vTop, vBottom)) * float(th)));
    int sy1 = int(std::lround((1.f - std::min(vTop, vBottom)) * float(th)));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    float fx0 = std::min(p00.x, p11.x), fx1 = std::max(p00.x, p11.x);
    float fy0 = std::min(p00.y, p11.y), fy1 = std::max(p00.y, p11.y);
    int dx0 = int(std::lround(fx0)), dx1 = int(std::lround(fx1));
    int dy0 = int(std::lround(fy0)), dy1 = int(std::lround(fy1));
    // A whole picture drawn at its own pixel size stays exactly 1:1 wherever it starts. Parts of a
    // picture (slices, tiles, fills) keep rounded edges instead, so neighbours never leave gaps.
    if (sx0 == 0 && sx1 == tw && sy0 == 0 && sy1 == th) {
        if (std::fabs((fx1 - fx0) - float(tw)) <= 1.01f) dx1 = dx0 + tw;
        if (std::fabs((fy1 - fy0) - float(th)) <= 1.01f) dy1 = dy0 + th;
    }
    if (dx1 <= dx0 || dy1 <= dy0) return;
    bool flipH = uLeft > uRight, flipV = vTop < vBottom;
    Axis ax{sx0, sx1, dx0, dx1, flipH}, ay{sy0, sy1, dy0, dy1, flipV};

    // What of the output the copy may touch.
    int cx0 = 0, cy0 = 0, cx1 = outW_, cy1 = outH_;
    if (clipOn_) {
        cx0 = std::max(cx0, clip_.x);
        cy0 = std::max(cy0, clip_.y);
        cx1 = std::min(cx1, clip_.x + clip_.w);
        cy1 = std::min(cy1, clip_.y + clip_.h);
    }
    if (std::max(dx0, cx0) >= std::min(dx1, cx1) || std::max(dy0, cy0) >= std::min(dy1, cy1)) return;

    // A picture made in parts: the parts this copy shows are made now if they are not yet, so it
    // never shows a hole; whether it is opaque is a matter of those parts.
    bool opaque = p.opaque;
    if (p.parts) {
        opaque = true;
        for (Tile& t : p.tiles) {
            int sa, sb, da, db, ta, tb, ea, eb;
            if (!subRange(ax, t.x, t.x + t.w, cx0, cx1, sa, sb, da, db) || !subRange(ay, t.y, t.y + t.h, cy0, cy1, ta, tb, ea, eb))
                continue;
            ensureTile(p, t);
            opaque = opaque && t.tex && t.opaque;
        }
    }
    if (clearPending_) {
        bool covers = fillView_ && opaque && c.a == 255 && dx0 <= view_.x && dy0 <= view_.y && dx1 >= view_.x + view_.w &&
                      dy1 >= view_.y + view_.h && cx0 <= view_.x && cy0 <= view_.y && cx1 >= view_.x + view_.w &&
                      cy1 >= view_.y + view_.h;
        if (covers) {
            // The picture hides the whole view: only the bars outside it need their black.
            clearPending_ = false;
            ++clearsSkipped_;
            if (blackBars_) {
                const SDL_Rect* saved = clipOn_ ? &clip_ : nullptr;
                SDL_Rect keep = clip_;
                SDL_RenderSetClipRect(r(), nullptr);
                SDL_SetRenderDrawBlendMode(r(), SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r(), 0, 0, 0, 255);
                SDL_Rect bars[4] = {{0, 0, outW_, view_.y},
                                    {0, view_.y + view_.h, outW_, outH_ - view_.y - view_.h},
                                    {0, view_.y, view_.x, view_.h},
                                    {view_.x + view_.w, view_.y, outW_ - view_.x - view_.w, view_.h}};
                for (auto& b : bars)
                    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r(), &b);
                SDL_RenderSetClipRect(r(), saved ? &keep : nullptr);
            }
        } else {
            flushClear();
        }
    }

    for (const Tile& t : p.tiles) {
        int sa, sb, da, db, ta, tb, ea, eb;
        if (!subRange(ax, t.x, t.x + t.w, cx0, cx1, sa, sb, da, db)) continue;
        if (!subRange(ay, t.y, t.y + t.h, cy0, cy1, ta, tb, ea, eb)) continue;
        if (!t.tex) continue;  // a part that could not be made
        SDL_Rect src{sa - t.x, ta - t.y, sb - sa, tb - ta};
        SDL_Rect dst{da, ea, db - da, eb - ea};
        setTextureState(t.tex, c, !(t.opaque && c.a == 255));
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(r(), t.tex, &src, &dst);
        else
            SDL_RenderCopyEx(r(), t.tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
}

// Turned (and scaled, without shear), one texture: the renderer's rotating copy, which filters.
void SdlCanvas::copyTurned(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    const int tw = p.w, th = p.h;
    SDL_Texture* tex = p.tiles.front().tex;
    if (!tex) return;
    Vec3 c0 = m.applyVector({1, 0, 0}), c1 = m.applyVector({0, 1, 0});
    float l0 = std::hypot(c0.x, c0.y), l1 = std::hypot(c1.x, c1.y);
    float theta = std::atan2(c0.y, c0.x);
    // Output y grows downwards: unmirrored, local up is the view's up turned by theta.
    bool mirrorY = c1.x * std::sin(theta) - c1.y * std::cos(theta) < 0;
    float vTop = mirrorY ? uv0.y : uv1.y, vBottom = mirrorY ? uv1.y : uv0.y;
    int sx0 = int(std::lround(std::min(uv0.x, uv1.x) * float(tw)));
    int sx1 = int(std::lround(std::max(uv0.x, uv1.x) * float(tw)));
    int sy0 = int(std::lround((1.f - std::max(vTop, vBottom)) * float(th)));
    int sy1 = int(std::lround((1.f - std::min(vTop, vBottom)) * float(th)));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    Vec3 mid = m.apply({a.x + size.x * 0.5f, a.y + size.y * 0.5f, 0});
    float w = l0 * size.x, h = l1 * size.y;
    SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    SDL_FRect dst{mid.x - w * 0.5f, mid.y - h * 0.5f, w, h};
    int flip = SDL_FLIP_NONE;
    if (uv0.x > uv1.x) flip |= SDL_FLIP_HORIZONTAL;
    if (vTop < vBottom) flip |= SDL_FLIP_VERTICAL;
    setTextureState(tex, c, true);
    SDL_RenderCopyExF(r(), tex, &src, &dst, double(theta) * 180.0 / double(kPi), nullptr, SDL_RendererFlip(flip));
}

// Any placement (shear, or a turned picture kept in tiles): two triangles per tile.
void SdlCanvas::copyAsGeometry(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    float du = uv1.x - uv0.x, dv = uv1.y - uv0.y;
    if (du == 0 || dv == 0) return;
    float uLo = std::min(uv0.x, uv1.x), uHi = std::max(uv0.x, uv1.x);
    float vLo = std::min(uv0.y, uv1.y), vHi = std::max(uv0.y, uv1.y);
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (const Tile& t : p.tiles) {
        if (!t.tex) continue;
        // The tile's share of the picture, in picture fractions from the lower-left corner.
        float tu0 = std::max(uLo, float(t.x) / float(p.w)), tu1 = std::min(uHi, float(t.x + t.w) / float(p.w));
        float tv0 = std::max(vLo, 1.f - float(t.y + t.h) / float(p.h)), tv1 = std::min(vHi, 1.f - float(t.y) / float(p.h));
        if (tu1 <= tu0 || tv1 <= tv0) continue;
        auto local = [&](float u, float v) { return Vec3{a.x + (u - uv0.x) / du * size.x, a.y + (v - uv0.y) / dv * size.y, 0}; };
        auto texUv = [&](float u, float v) {
            return SDL_FPoint{(u * float(p.w) - float(t.x)) / float(t.w), ((1.f - v) * float(p.h) - float(t.y)) / float(t.h)};
        };
        float us[4] = {tu0, tu1, tu1, tu0}, vs[4] = {tv0, tv0, tv1, tv1};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec3 q = m.apply(local(us[i], vs[i]));
            v[i] = {{q.x, q.y}, c, texUv(us[i], vs[i])};
        }
        setTextureState(t.tex, {255, 255, 255, 255}, true);
        geometry(t.tex, v, 4, idx, 6);
    }
}

// Triangles through the renderer. SDL's software renderer fills a pixel by its corner where a GPU
// goes by its centre: half a pixel on its vertices puts the edges where a GPU puts them.
void SdlCanvas::geometry(SDL_Texture* tex, SDL_Vertex* v, int n, const int* idx, int ni) {
    if (!accelerated_)
        for (int i = 0; i < n; ++i) {
            v[i].position.x += 0.5f;
            v[i].position.y += 0.5f;
        }
    SDL_RenderGeometry(r(), tex, v, n, idx, ni);
}

void SdlCanvas::solidQuad(const Affine& m, Vec2 a, Vec2 size, Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0) return;
    flushClear();
    Vec3 p00 = m.apply({a.x, a.y, 0}), p11 = m.apply({a.x + size.x, a.y + size.y, 0});
    if (isAxisAligned(m)) {
        int x0 = int(std::lround(std::min(p00.x, p11.x))), x1 = int(std::lround(std::max(p00.x, p11.x)));
        int y0 = int(std::lround(std::min(p00.y, p11.y))), y1 = int(std::lround(std::max(p00.y, p11.y)));
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect rc{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawBlendMode(r(), c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r(), c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r(), &rc);
        return;
    }
    Vec3 p10 = m.apply({a.x + size.x, a.y, 0}), p01 = m.apply({a.x, a.y + size.y, 0});
    SDL_Vertex v[4] = {{{p00.x, p00.y}, c, {0, 0}}, {{p10.x, p10.y}, c, {0, 0}}, {{p11.x, p11.y}, c, {0, 0}},
                       {{p01.x, p01.y}, c, {0, 0}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    geometry(nullptr, v, 4, idx, 6);
}

void SdlCanvas::drawPolygon(const Vec2* pts, int n, Color col) {
    if (n < 3) return;
    SDL_Color c = toSdl(col);
    if (c.a == 0) return;
    flushClear();
    std::vector<SDL_Vertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        v[size_t(i)] = {{p.x, p.y}, c, {0, 0}};
    }
    std::vector<int> idx;
    idx.reserve(size_t(n - 2) * 3);
    for (int i = 1; i + 1 < n; ++i) idx.insert(idx.end(), {0, i, i + 1});
    geometry(nullptr, v.data(), n, idx.data(), int(idx.size()));
}

void SdlCanvas::drawTriangles(const Vec2* pts, const Color* colors, int n) {
    n -= n % 3;
    if (n <= 0) return;
    flushClear();
    std::vector<SDL_Vertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        v[size_t(i)] = {{p.x, p.y}, toSdl(colors[i]), {0, 0}};
    }
    geometry(nullptr, v.data(), n, nullptr, 0);
}

}  // namespace eng
