#include "engine/render/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kMaxPictureSide = 16384;       // larger drawn sizes are scaled up from this
constexpr uint64_t kKeepFrames = 600;        // pictures unused this long are dropped
constexpr size_t kMaxBytes = 384u << 20;     // texture memory kept at most
// Workers that rasterise pictures beside the game's thread: one core is left to the game (a
// loading screen keeps running meanwhile); a frame that waits for them works with them.
int rasterWorkers() {
    static const int n = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 5);
    return n;
}
constexpr int64_t kBandPixels = 512 * 1024;  // a larger picture is rasterised in bands of about this many pixels
constexpr int kMaxBands = 16;
constexpr int kBandMargin = 2;  // rows drawn past each side of a band
const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Uint8 to8(float v) { return Uint8(std::lround(clamp01(v) * 255.f)); }
SDL_Color toSdl(Color c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

float bucketScale(int bucket) { return std::exp2(float(bucket) / 8.f); }

// Output pixels per local unit along each local axis.
void axisScales(const Affine& m, float& sx, float& sy) {
    sx = std::hypot(m.m[0][0], m.m[1][0]);
    sy = std::hypot(m.m[0][1], m.m[1][1]);
}

bool isAxisAligned(const Affine& m) {
    float sx, sy;
    axisScales(m, sx, sy);
    float eps = 1e-4f * std::max(1.f, std::max(sx, sy));
    return std::fabs(m.m[0][1]) <= eps && std::fabs(m.m[1][0]) <= eps;
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Removes attribute `name` (and its quoted value) from the element text `tag`.
void removeAttribute(std::string& tag, const std::string& name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string::npos) {
        bool startOk = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t q = pos + name.size();
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
        if (startOk && q < tag.size() && tag[q] == '=') {
            ++q;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                size_t e = tag.find(tag[q], q + 1);
                if (e == std::string::npos) return;
                tag.erase(pos - 1, e + 1 - (pos - 1));
                continue;
            }
        }
        pos += name.size();
    }
}

// The SVG document with its root element sized to exactly w x h pixels, the drawing stretched to
// fill it. SDL_image's sized loader keeps the aspect and rounds the size up, so a picture asked for
// at 3240 x 648 comes out 3241 x 648 and can no longer be copied 1:1. Empty when the document has
// no root element to size.
std::string svgAtSize(const std::string& text, int w, int h) {
    size_t pos = 0;
    for (;;) {
        pos = text.find("<svg", pos);
        if (pos == std::string::npos) return {};
        char next = pos + 4 < text.size() ? text[pos + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') break;
        pos += 4;
    }
    size_t end = text.find('>', pos);
    if (end == std::string::npos) return {};
    if (end > pos && text[end - 1] == '/') --end;
    std::string tag = text.substr(pos, end - pos);
    if (tag.find("viewBox") == std::string::npos) {
        // Without a view box the drawing is in pixels of its own size: give it that box to stretch.
        int ow = 0, oh = 0;
        if (!Sprite::svgPixelSize(text, ow, oh)) return {};
        tag += " viewBox=\"0 0 " + std::to_string(ow) + " " + std::to_string(oh) + "\"";
    }
    removeAttribute(tag, "width");
    removeAttribute(tag, "height");
    removeAttribute(tag, "preserveAspectRatio");
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    return text.substr(0, pos) + tag + text.substr(end);
}

SDL_Surface* loadSvgAtSize(const std::string& svgText, int w, int h) {
    std::string sized = svgAtSize(svgText, w, h);
    SDL_Surface* surf = nullptr;
    if (!sized.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), int(sized.size()));
        surf = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (surf && (surf->w != w || surf->h != h)) {
            SDL_FreeSurface(surf);
            surf = nullptr;
        }
    }
    if (!surf) {  // a document the rewrite does not suit: the library's own sizing
        SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), int(svgText.size()));
        surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
    }
    return surf;
}

// Rows [y0, y0 + bh) of the document rasterised at w x h: the same drawing at the same scale,
// moved up by y0 whole pixels, so the bands of a picture put together give the picture. Null when
// the document does not suit (the caller rasterises it whole).
SDL_Surface* loadSvgBand(const std::string& text, int w, int h, int y0, int bh) {
    int ow = 0, oh = 0;
    size_t pos = 0;
    for (;;) {
        pos = text.find("<svg", pos);
        if (pos == std::string::npos) return nullptr;
        char next = pos + 4 < text.size() ? text[pos + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') break;
        pos += 4;
    }
    size_t end = text.find('>', pos);
    if (end == std::string::npos) return nullptr;
    if (end > pos && text[end - 1] == '/') --end;
    std::string tag = text.substr(pos, end - pos);
    double vb[4] = {0, 0, 0, 0};
    if (size_t v = tag.find("viewBox"); v != std::string::npos) {
        size_t q = tag.find_first_of("\"'", v);
        if (q == std::string::npos) return nullptr;
        size_t qe = tag.find(tag[q], q + 1);
        if (qe == std::string::npos) return nullptr;
        std::string nums = tag.substr(q + 1, qe - q - 1);
        for (char& c : nums)
            if (c == ',') c = ' ';
        const char* p = nums.c_str();
        for (double& d : vb) {
            char* e = nullptr;
            d = std::strtod(p, &e);
            if (e == p) return nullptr;
            p = e;
        }
        removeAttribute(tag, "viewBox");
    } else {
        if (!Sprite::svgPixelSize(text, ow, oh)) return nullptr;
        vb[2] = ow;
        vb[3] = oh;
    }
    if (!(vb[2] > 0) || !(vb[3] > 0)) return nullptr;
    removeAttribute(tag, "width");
    removeAttribute(tag, "height");
    removeAttribute(tag, "preserveAspectRatio");
    const double unitsPerRow = vb[3] / double(h);
    char box[160];
    std::snprintf(box, sizeof box, " viewBox=\"%.17g %.17g %.17g %.17g\"", vb[0], vb[1] + double(y0) * unitsPerRow, vb[2],
                  double(bh) * unitsPerRow);
    tag += box;
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(bh) + "\" preserveAspectRatio=\"none\"";
    std::string banded = text.substr(0, pos) + tag + text.substr(end);
    SDL_RWops* rw = SDL_RWFromConstMem(banded.data(), int(banded.size()));
    SDL_Surface* surf = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (surf && (surf->w != w || surf->h != bh)) {
        SDL_FreeSurface(surf);
        surf = nullptr;
    }
    return surf;
}

bool surfaceOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (f->Amask == 0) return true;
    if (f->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s)) return false;
    const Uint32 am = f->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        Uint32 acc = am;
        for (int x = 0; x < s->w; ++x) acc &= row[x];
        if ((acc & am) != am) return false;
    }
    return true;
}

// A picture made on a worker, put in the pixel format the back end copies as it is, and whether
// it is opaque: the game's thread then only uploads it.
SDL_Surface* finished(SDL_Surface* surf, bool& opaque) {
    if (!surf) return nullptr;
    if (surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surf);
        surf = conv;
        if (!surf) return nullptr;
    }
    opaque = surfaceOpaque(surf);
    return surf;
}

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

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : r_(renderer) {
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            ttfInited_ = true;
        else
            Log::error(std::string("text drawing is unavailable: ") + TTF_GetError());
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r_, &info) == 0) {
        int m = std::min(info.max_texture_width, info.max_texture_height);
        rendererLimit_ = m > 0 ? m : kMaxPictureSide;
    }
    tileLimit_ = rendererLimit_;
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && std::strcmp(info.name ? info.name : "", "software") != 0;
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

void SdlCanvas::setTileLimit(int px) { tileLimit_ = px > 0 ? std::min(px, rendererLimit_) : rendererLimit_; }

void SdlCanvas::freePicture(Picture& p) {
    for (auto& t : p.tiles)
        if (t.tex) SDL_DestroyTexture(t.tex);
    p.tiles.clear();
    if (p.pixels) SDL_FreeSurface(p.pixels);
    p.pixels = nullptr;
}

// The software renderer's turned copies are made here rather than by SDL, whose rotation lands up
// to a pixel away from where a GPU puts the picture: the picture's pixels are kept for it.
void SdlCanvas::keepPixels(const Sprite& s, Picture& p) {
    auto it = sprites_.find(s.uid());
    if (it == sprites_.end()) return;
    SDL_Surface* surf = rasteriseSurface(it->second, p.w, p.h);
    if (!surf) return;
    p.pixels = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    if (surf != it->second.pngNative) SDL_FreeSurface(surf);
    if (p.pixels && (p.pixels->w != p.w || p.pixels->h != p.h)) {
        SDL_FreeSurface(p.pixels);
        p.pixels = nullptr;
    }
    if (p.pixels) p.bytes += p.bytes;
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
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, out);
    SDL_FreeSurface(out);
    if (!tex) return;
    setTextureState(tex, c, true);
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(r_, tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
}

int SdlCanvas::texturesCached() const {
    int n = 0;
    for (auto& [uid, e] : sprites_) n += int(e.bySize.size());
    return n + int(texts_.size());
}

void SdlCanvas::beginFrame(int outW, int outH, SDL_Rect view, SDL_Color background, bool fillView) {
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

void SdlCanvas::setClip(const SDL_Rect* r) {
    clipOn_ = r != nullptr;
    if (r) clip_ = *r;
    SDL_RenderSetClipRect(r_, r);
}

void SdlCanvas::flushClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_Color c = fillView_ && !blackBars_ ? background_ : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, 255);
    SDL_RenderClear(r_);  // the whole output, whatever the clip
    if (fillView_ && blackBars_) {
        SDL_SetRenderDrawColor(r_, background_.r, background_.g, background_.b, 255);
        SDL_RenderFillRect(r_, &view_);
    }
}

void SdlCanvas::evict() {
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        auto& e = it->second;
        for (auto r = e.bySize.begin(); r != e.bySize.end();) {
            if (frame_ - r->second.lastFrame > kKeepFrames) {
                freePicture(r->second);
                bytes_ -= r->second.bytes;
                r = e.bySize.erase(r);
            } else {
                ++r;
            }
        }
        if (e.bySize.empty() && frame_ - e.lastFrame > kKeepFrames) {
            if (e.pngNative) SDL_FreeSurface(e.pngNative);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > 120) {
            freePicture(it->second.pic);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ <= kMaxBytes) return;
    // Over budget: drop the least recently drawn pictures, never those of this frame.
    std::vector<std::pair<uint64_t, std::pair<uint64_t, std::pair<int, int>>>> order;
    for (auto& [uid, e] : sprites_)
        for (auto& [b, p] : e.bySize) order.push_back({p.lastFrame, {uid, b}});
    std::sort(order.begin(), order.end());
    for (auto& [last, key] : order) {
        if (bytes_ <= kMaxBytes || last >= frame_) break;
        auto& e = sprites_[key.first];
        auto r = e.bySize.find(key.second);
        freePicture(r->second);
        bytes_ -= r->second.bytes;
        e.bySize.erase(r);
    }
}

bool SdlCanvas::loadSource(const Sprite& s, SpriteRasters& e) {
    if (!e.png) {
        if (!e.svg) {
            std::ifstream in(s.file(), std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (text.empty()) {
                SDL_SetError("the file cannot be read");
                return false;
            }
            e.svg = std::make_shared<const std::string>(std::move(text));
        }
        return true;
    }
    if (!e.pngNative) {
        SDL_Surface* raw = IMG_Load(s.file().c_str());
        if (!raw) return false;
        e.pngNative = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!e.pngNative) return false;
    }
    return true;
}

// The picture at w x h pixels (the caller frees it). For an SVG, safe on any thread once the source
// is loaded; a PNG's own surface is handed out as is when the size matches (the caller must not
// free that one: compare with e.pngNative).
SDL_Surface* SdlCanvas::rasteriseSurface(SpriteRasters& e, int w, int h) {
    if (!e.png) return loadSvgAtSize(*e.svg, w, h);
    if (w == e.pngNative->w && h == e.pngNative->h) return e.pngNative;
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surf && SDL_SoftStretchLinear(e.pngNative, nullptr, surf, nullptr) != 0) {
        SDL_FreeSurface(surf);
        surf = nullptr;
    }
    return surf;
}

bool SdlCanvas::upload(SDL_Surface* surf, Picture& out, int knownOpaque) {
    out = Picture{};
    out.w = surf->w;
    out.h = surf->h;
    out.opaque = knownOpaque >= 0 ? knownOpaque == 1 : surfaceOpaque(surf);
    const int lim = std::max(16, tileLimit_);
    for (int y = 0; y < surf->h; y += lim)
        for (int x = 0; x < surf->w; x += lim) {
            Tile t{nullptr, x, y, std::min(lim, surf->w - x), std::min(lim, surf->h - y)};
            SDL_Surface* part = surf;
            bool whole = t.w == surf->w && t.h == surf->h;
            if (!whole) {
                auto* px = static_cast<uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch) +
                           size_t(x) * surf->format->BytesPerPixel;
                part = SDL_CreateRGBSurfaceWithFormatFrom(px, t.w, t.h, surf->format->BitsPerPixel, surf->pitch,
                                                          surf->format->format);
            }
            t.tex = part ? SDL_CreateTextureFromSurface(r_, part) : nullptr;
            if (!whole && part) SDL_FreeSurface(part);
            if (!t.tex) {
                freePicture(out);
                return false;
            }
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
            out.tiles.push_back(t);
        }
    out.bytes = size_t(out.w) * size_t(out.h) * 4;
    return true;
}

SdlCanvas::Picture* SdlCanvas::rasterOfSize(const Sprite& s, SpriteRasters& e, int w, int h) {
    auto key = std::make_pair(w, h);
    auto it = e.bySize.find(key);
    if (it != e.bySize.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    Picture p;
    bool ok = loadSource(s, e);
    if (ok) {
        SDL_Surface* surf = rasteriseSurface(e, w, h);
        ok = surf && upload(surf, p);
        if (surf && surf != e.pngNative) SDL_FreeSurface(surf);
    }
    if (!ok) {
        e.failed = true;
        Log::error("sprite \"" + s.name() + "\": " + s.file() + " cannot be drawn: " + SDL_GetError());
        return nullptr;
    }
    ++rasterCount_;
    p.lastFrame = frame_;
    bytes_ += p.bytes;
    return &e.bySize.emplace(key, std::move(p)).first->second;
}

SdlCanvas::Picture* SdlCanvas::raster(const Sprite& s, float factor) {
    auto& e = sprites_[s.uid()];
    if (e.failed) return nullptr;
    e.lastFrame = frame_;
    e.png = endsWith(s.file(), ".png");
    float pw = float(s.pixelWidth()), ph = float(s.pixelHeight());
    factor = std::min(factor, float(kMaxPictureSide) / std::max(pw, ph));
    int w = std::max(1, int(std::lround(pw * factor))), h = std::max(1, int(std::lround(ph * factor)));
    auto exact = std::make_pair(w, h);
    if (auto it = e.bySize.find(exact); it != e.bySize.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    // Another size was needed this frame or the last: the size is changing (or the sprite is drawn
    // at several sizes at once). Use the bucket above until it holds.
    bool changing = e.lastMissFrame + 1 >= frame_ && e.lastMissSize != exact;
    e.lastMissSize = exact;
    e.lastMissFrame = frame_;
    if (!changing) return rasterOfSize(s, e, w, h);
    float k = bucketScale(int(std::ceil(std::log2(std::max(factor, 1e-6f)) * 8.f - 0.05f)));
    k = std::min(k, float(kMaxPictureSide) / std::max(pw, ph));
    return rasterOfSize(s, e, std::max(1, int(std::lround(pw * k))), std::max(1, int(std::lround(ph * k))));
}

float SdlCanvas::spriteFactor(const Sprite& sprite, const Affine& m, Vec2 size, Vec2 uv0, Vec2 uv1,
                              float localPerPixel) const {
    float sx, sy;
    axisScales(m, sx, sy);
    if (localPerPixel > 0) return std::max(sx, sy) * localPerPixel;
    float du = std::fabs(uv1.x - uv0.x), dv = std::fabs(uv1.y - uv0.y);
    float fx = du > 0 ? std::fabs(size.x) * sx / (du * float(sprite.pixelWidth())) : 0;
    float fy = dv > 0 ? std::fabs(size.y) * sy / (dv * float(sprite.pixelHeight())) : 0;
    return std::max(fx, fy);
}

void SdlCanvas::prepare(const std::vector<SpriteUse>& uses) {
    // Sizes of pictures already shown take their own course (a size that changes uses buckets).
    if (PreloadId id = makeBatch(uses, true, rasterWorkers())) finishPreload(id);
}

// The picture size a draw needs, as raster() picks it for a size that holds.
bool SdlCanvas::plannedSize(const SpriteUse& u, int& w, int& h) const {
    const Sprite& s = *u.sprite;
    float factor = spriteFactor(s, u.xf, u.localSize, u.uv0, u.uv1, u.localPerPixel);
    if (!(factor > 0) || !std::isfinite(factor)) return false;
    float pw = float(s.pixelWidth()), ph = float(s.pixelHeight());
    factor = std::min(factor, float(kMaxPictureSide) / std::max(pw, ph));
    w = std::max(1, int(std::lround(pw * factor)));
    h = std::max(1, int(std::lround(ph * factor)));
    return true;
}

void SdlCanvas::PreloadBatch::work(bool onlyFirstFrame) {
    for (;;) {
        size_t i = next.load();
        if (cancel || i >= pieces.size() || (onlyFirstFrame && !pieces[i].job->firstFrame)) return;
        if (!next.compare_exchange_weak(i, i + 1)) continue;
        const PreloadPiece& piece = pieces[i];
        PreloadJob& j = *piece.job;
        if (piece.h == j.h) {
            j.surf = finished(loadSvgAtSize(*j.svg, j.w, j.h), j.opaque);
            j.ready = true;
            continue;
        }
        if (!j.bandFailed) {
            // A band's edge rows miss what lies past them: each band is drawn a few rows taller
            // and only its own rows are kept.
            const int top = std::max(0, piece.y0 - kBandMargin), bottom = std::min(j.h, piece.y0 + piece.h + kBandMargin);
            SDL_Surface* band = loadSvgBand(*j.svg, j.w, j.h, top, bottom - top);
            if (band) {
                SDL_SetSurfaceBlendMode(band, SDL_BLENDMODE_NONE);
                SDL_Rect src{0, piece.y0 - top, j.w, piece.h};
                SDL_Rect dst{0, piece.y0, j.w, piece.h};
                if (SDL_BlitSurface(band, &src, j.surf, &dst) != 0) j.bandFailed = true;
                SDL_FreeSurface(band);
            } else {
                j.bandFailed = true;
            }
        }
        if (--j.bandsLeft == 0) {  // the last band: the picture is whole, or made whole here
            if (j.bandFailed) {
                SDL_FreeSurface(j.surf);
                j.surf = loadSvgAtSize(*j.svg, j.w, j.h);
            }
            j.surf = finished(j.surf, j.opaque);
            j.ready = true;
        }
    }
}

void SdlCanvas::PreloadBatch::join() {
    for (auto& t : workers)
        if (t.joinable()) t.join();
    workers.clear();
}

SdlCanvas::PreloadBatch::~PreloadBatch() {
    cancel = true;
    join();
    for (auto& j : jobs)
        if (j->surf) SDL_FreeSurface(j->surf);
}

SdlCanvas::PreloadId SdlCanvas::startPreload(const std::vector<SpriteUse>& uses) {
    return makeBatch(uses, false, rasterWorkers());
}

SdlCanvas::PreloadId SdlCanvas::makeBatch(const std::vector<SpriteUse>& uses, bool onlyUnseen, int threads) {
    auto batch = std::make_unique<PreloadBatch>();
    for (const SpriteUse& u : uses) {
        const Sprite& s = *u.sprite;
        if (s.solid() || s.file().empty() || endsWith(s.file(), ".png")) continue;
        int w, h;
        if (!plannedSize(u, w, h)) continue;
        auto& e = sprites_[s.uid()];
        if (e.failed || e.bySize.count({w, h}) || (onlyUnseen && !e.bySize.empty())) continue;
        bool dup = false;
        for (auto& j : batch->jobs) dup = dup || (j->uid == s.uid() && j->w == w && j->h == h);
        if (dup) continue;
        e.png = false;
        if (!loadSource(s, e)) continue;  // drawing it reports the error
        auto j = std::make_unique<PreloadJob>();
        j->uid = s.uid();
        j->name = s.name();
        j->file = s.file();
        j->w = w;
        j->h = h;
        j->svg = e.svg;
        j->firstFrame = u.firstFrame;
        batch->jobs.push_back(std::move(j));
    }
    if (batch->jobs.empty()) return 0;
    // Large pictures go in bands that several workers share, the largest pieces first, so that
    // one background does not keep the whole batch waiting on one thread.
    for (auto& jp : batch->jobs) {
        PreloadJob& j = *jp;
        int64_t px = int64_t(j.w) * j.h;
        int bands = int(std::clamp<int64_t>((px + kBandPixels - 1) / kBandPixels, 1, std::min(kMaxBands, j.h)));
        if (bands > 1) j.surf = SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!j.surf) bands = 1;
        j.bandsLeft = bands;
        for (int b = 0; b < bands; ++b) {
            int y0 = int(int64_t(j.h) * b / bands), y1 = int(int64_t(j.h) * (b + 1) / bands);
            batch->pieces.push_back({&j, y0, bands == 1 ? j.h : y1 - y0});
        }
    }
    std::stable_sort(batch->pieces.begin(), batch->pieces.end(), [](const PreloadPiece& a, const PreloadPiece& b) {
        if (a.job->firstFrame != b.job->firstFrame) return a.job->firstFrame;
        return int64_t(a.job->w) * a.h > int64_t(b.job->w) * b.h;
    });
    PreloadBatch* b = batch.get();
    int n = int(std::min<size_t>(b->pieces.size(), size_t(std::max(1, threads))));
    for (int i = 0; i < n; ++i) b->workers.emplace_back([b] { b->work(); });
    PreloadId id = nextPreload_++;
    preloads_.emplace(id, std::move(batch));
    return id;
}

void SdlCanvas::takePreloaded(PreloadJob& j) {
    j.taken = true;
    SDL_Surface* surf = j.surf;
    j.surf = nullptr;
    auto it = sprites_.find(j.uid);
    if (it == sprites_.end()) {
        if (surf) SDL_FreeSurface(surf);
        return;
    }
    SpriteRasters& e = it->second;
    if (e.failed || e.bySize.count({j.w, j.h})) {  // drawn meanwhile, or known to fail
        if (surf) SDL_FreeSurface(surf);
        return;
    }
    Picture p;
    bool ok = surf && upload(surf, p, j.opaque ? 1 : 0);
    if (surf) SDL_FreeSurface(surf);
    if (!ok) {
        e.failed = true;
        Log::error("sprite \"" + j.name + "\": " + j.file + " cannot be drawn: " + SDL_GetError());
        return;
    }
    ++rasterCount_;
    p.lastFrame = frame_;
    e.lastFrame = frame_;
    bytes_ += p.bytes;
    e.bySize.emplace(std::make_pair(j.w, j.h), std::move(p));
}

bool SdlCanvas::stepPreload(PreloadId id, double budgetMs) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    const uint64_t start = SDL_GetPerformanceCounter();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    bool tookOne = false;
    for (auto& j : b.jobs) {
        if (j->taken || !j->ready) continue;
        if (tookOne && double(SDL_GetPerformanceCounter() - start) / perMs >= budgetMs) break;
        takePreloaded(*j);
        ++b.taken;
        tookOne = true;
    }
    if (b.taken < b.jobs.size()) return false;
    preloads_.erase(it);
    return true;
}

void SdlCanvas::finishPreload(PreloadId id) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return;
    PreloadBatch& b = *it->second;
    b.work();  // this thread takes pieces too, then waits for the workers' last ones
    b.join();
    for (auto& j : b.jobs)
        if (!j->taken && j->ready) takePreloaded(*j);
    preloads_.erase(it);
}

bool SdlCanvas::finishFirstFrame(PreloadId id) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    b.work(true);
    for (auto& j : b.jobs)
        while (j->firstFrame && !j->ready && !b.cancel) std::this_thread::yield();  // a worker's last band
    for (auto& j : b.jobs)
        if (!j->taken && j->firstFrame) {  // only these: what comes when does not hang on the workers' pace
            takePreloaded(*j);
            ++b.taken;
        }
    if (b.taken < b.jobs.size()) return false;
    b.join();
    preloads_.erase(it);
    return true;
}

float SdlCanvas::preloadProgress(PreloadId id) const {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return 1.f;
    const PreloadBatch& b = *it->second;
    return b.jobs.empty() ? 1.f : float(b.taken) / float(b.jobs.size());
}

void SdlCanvas::dropPreload(PreloadId id) { preloads_.erase(id); }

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
    float factor = spriteFactor(sprite, m, size, uv0, uv1, localPerPixel);
    if (!(factor > 0)) return;
    Picture* p = raster(sprite, factor);
    if (!p) return;
    if (!accelerated_ && !p->pixels && !isAxisAligned(m)) keepPixels(sprite, *p);
    drawPicture(*p, m, a, size, uv0, uv1, tint);
}

void SdlCanvas::setTextureState(SDL_Texture* tex, SDL_Color c, bool blend) {
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void SdlCanvas::drawPicture(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0 || p.tiles.empty()) return;
    if (isAxisAligned(m)) {
        copyAxisAligned(p, m, a, size, uv0, uv1, c);
        return;
    }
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

void SdlCanvas::copyAxisAligned(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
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

    const bool blend = !(p.opaque && c.a == 255);
    if (clearPending_) {
        bool covers = fillView_ && !blend && dx0 <= view_.x && dy0 <= view_.y && dx1 >= view_.x + view_.w &&
                      dy1 >= view_.y + view_.h && cx0 <= view_.x && cy0 <= view_.y && cx1 >= view_.x + view_.w &&
                      cy1 >= view_.y + view_.h;
        if (covers) {
            // The picture hides the whole view: only the bars outside it need their black.
            clearPending_ = false;
            ++clearsSkipped_;
            if (blackBars_) {
                const SDL_Rect* saved = clipOn_ ? &clip_ : nullptr;
                SDL_Rect keep = clip_;
                SDL_RenderSetClipRect(r_, nullptr);
                SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
                SDL_Rect bars[4] = {{0, 0, outW_, view_.y},
                                    {0, view_.y + view_.h, outW_, outH_ - view_.y - view_.h},
                                    {0, view_.y, view_.x, view_.h},
                                    {view_.x + view_.w, view_.y, outW_ - view_.x - view_.w, view_.h}};
                for (auto& b : bars)
                    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r_, &b);
                SDL_RenderSetClipRect(r_, saved ? &keep : nullptr);
            }
        } else {
            flushClear();
        }
    }

    for (const Tile& t : p.tiles) {
        int sa, sb, da, db, ta, tb, ea, eb;
        if (!subRange(ax, t.x, t.x + t.w, cx0, cx1, sa, sb, da, db)) continue;
        if (!subRange(ay, t.y, t.y + t.h, cy0, cy1, ta, tb, ea, eb)) continue;
        SDL_Rect src{sa - t.x, ta - t.y, sb - sa, tb - ta};
        SDL_Rect dst{da, ea, db - da, eb - ea};
        setTextureState(t.tex, c, blend);
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(r_, t.tex, &src, &dst);
        else
            SDL_RenderCopyEx(r_, t.tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    }
}

// Turned (and scaled, without shear), one texture: the renderer's rotating copy, which filters.
void SdlCanvas::copyTurned(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    const int tw = p.w, th = p.h;
    SDL_Texture* tex = p.tiles.front().tex;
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
    SDL_RenderCopyExF(r_, tex, &src, &dst, double(theta) * 180.0 / double(kPi), nullptr, SDL_RendererFlip(flip));
}

// Any placement (shear, or a turned picture kept in tiles): two triangles per tile.
void SdlCanvas::copyAsGeometry(const Picture& p, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1, SDL_Color c) {
    float du = uv1.x - uv0.x, dv = uv1.y - uv0.y;
    if (du == 0 || dv == 0) return;
    float uLo = std::min(uv0.x, uv1.x), uHi = std::max(uv0.x, uv1.x);
    float vLo = std::min(uv0.y, uv1.y), vHi = std::max(uv0.y, uv1.y);
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (const Tile& t : p.tiles) {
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
    SDL_RenderGeometry(r_, tex, v, n, idx, ni);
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
        SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r_, &rc);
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

TTF_Font* SdlCanvas::font(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(bold ? kFontBold : kFontRegular, px) : nullptr;
    if (!f && !fontFailed_) {
        fontFailed_ = true;
        Log::error(std::string("font ") + (bold ? kFontBold : kFontRegular) + " cannot be opened: " + TTF_GetError());
    }
    fonts_[key] = f;
    return f;
}

void SdlCanvas::drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 a, Vec2 size,
                         Color col) {
    if (text.empty() || col.a <= 0 || style.size <= 0) return;
    Affine m = space_ * xf;
    float sx, sy;
    axisScales(m, sx, sy);
    if (!(sx > 0) || !(sy > 0)) return;
    int px = std::clamp(int(std::lround(style.size * sy)), 1, 512);
    int wrap = style.wrap ? std::max(1, int(std::floor(std::fabs(size.x) * sx))) : 0;
    int align = style.hAlign < 0 ? TTF_WRAPPED_ALIGN_LEFT : style.hAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
    std::string key = text;
    key += '\x1f' + std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(wrap) + "a" + std::to_string(align);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextRaster t;
        if (TTF_Font* f = font(style.bold, px)) {
            TTF_SetFontWrappedAlign(f, align);
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrap));
            if (s) {
                upload(s, t.pic);
                t.pic.opaque = false;
                SDL_FreeSurface(s);
            }
        }
        it = texts_.emplace(key, std::move(t)).first;
    }
    TextRaster& t = it->second;
    t.lastFrame = frame_;
    if (t.pic.tiles.empty()) return;
    float lw = float(t.pic.w) / sx, lh = float(t.pic.h) / sy;
    Vec2 p;
    p.x = style.hAlign < 0 ? a.x : style.hAlign > 0 ? a.x + size.x - lw : a.x + (size.x - lw) * 0.5f;
    p.y = style.vAlign > 0 ? a.y + size.y - lh : style.vAlign < 0 ? a.y : a.y + (size.y - lh) * 0.5f;
    drawPicture(t.pic, m, p, {lw, lh}, {0, 0}, {1, 1}, col);
}

}  // namespace eng
