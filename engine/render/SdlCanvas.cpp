#include "engine/render/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SvgRegion.h"

namespace eng {

namespace {
constexpr int kMaxPictureSide = 16384;       // larger drawn sizes are scaled up from this
constexpr uint64_t kKeepFrames = 600;        // pictures unused this long are dropped
constexpr size_t kMaxBytes = 384u << 20;     // texture memory kept at most
// Workers that rasterise pictures beside the game's thread: one core is left to the game (a
// loading screen keeps running meanwhile); a frame that waits for them works with them.
int rasterWorkers() {
    static const int n = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 7);
    return n;
}
constexpr int64_t kBandPixels = 512 * 1024;  // a larger picture is rasterised in bands of about this many pixels
constexpr int kMaxBands = 16;
constexpr int64_t kPartedPixels = 2 * kBandPixels;  // a larger picture partly in view is made in parts
constexpr int kPartSide = 512;                       // of at most this many pixels a side
// A whole picture drawn into a box whose shape differs from its own this much is made at the size
// it is drawn, its drawing stretched as the copy would stretch it, instead of at the larger scale
// and squashed by every draw (a curtain half on a wide screen: half the pixels to make, and a 1:1
// copy).
constexpr float kStretchRatio = 1.25f;
constexpr int kPartMargin = 2;  // pixels drawn past each side of a band or part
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
    size_t at, b, e;
    while (Sprite::svgAttribute(tag, name, 0, at, b, e)) tag.erase(at - 1, e + 1 - (at - 1));
}

// The user units of the document's picture (x, y, w, h): its root's view box, else its own size.
bool viewBoxOf(const std::string& text, double vb[4]) {
    size_t pos = 0, end = 0;
    if (!Sprite::svgRootTag(text, pos, end)) return false;
    std::string tag = text.substr(pos, end - pos);
    size_t at, q, qe;
    if (!Sprite::svgAttribute(tag, "viewBox", 0, at, q, qe)) {
        int ow = 0, oh = 0;
        if (!Sprite::svgPixelSize(text, ow, oh)) return false;
        vb[0] = vb[1] = 0;
        vb[2] = ow;
        vb[3] = oh;
        return true;
    }
    std::string nums = tag.substr(q, qe - q);
    for (char& c : nums)
        if (c == ',') c = ' ';
    const char* p = nums.c_str();
    for (int i = 0; i < 4; ++i) {
        char* e = nullptr;
        vb[i] = std::strtod(p, &e);
        if (e == p) return false;
        p = e;
    }
    return true;
}

// The SVG document drawn at exactly w x h pixels, its drawing stretched to fill them; with `part`,
// only those pixels of that picture (x, y, w, h from its top-left corner): the same drawing at the
// same scale moved by whole pixels, so the parts of a picture put together give the picture.
// SDL_image's sized loader keeps the aspect and rounds the size up, so a picture asked for at
// 3240 x 648 comes out 3241 x 648 and can no longer be copied 1:1. Empty when the document has no
// root element to size.
std::string svgSized(const std::string& text, int w, int h, const SDL_Rect* part) {
    size_t pos = 0, end = 0;
    if (!Sprite::svgRootTag(text, pos, end)) return {};
    std::string tag = text.substr(pos, end - pos);
    double vb[4] = {0, 0, 0, 0};
    size_t at, b, e;
    if (!Sprite::svgAttribute(tag, "viewBox", 0, at, b, e)) {
        // Without a view box the drawing is in pixels of its own size: give it that box to stretch.
        if (!viewBoxOf(text, vb)) return {};
        if (!part) tag += " viewBox=\"0 0 " + std::to_string(int(vb[2])) + " " + std::to_string(int(vb[3])) + "\"";
    } else if (part) {
        if (!viewBoxOf(text, vb)) return {};
        removeAttribute(tag, "viewBox");
    }
    removeAttribute(tag, "width");
    removeAttribute(tag, "height");
    removeAttribute(tag, "preserveAspectRatio");
    if (part) {
        if (!(vb[2] > 0) || !(vb[3] > 0)) return {};
        const double ux = vb[2] / double(w), uy = vb[3] / double(h);
        char box[200];
        std::snprintf(box, sizeof box, " viewBox=\"%.17g %.17g %.17g %.17g\"", vb[0] + double(part->x) * ux,
                      vb[1] + double(part->y) * uy, double(part->w) * ux, double(part->h) * uy);
        tag += box;
        w = part->w;
        h = part->h;
    }
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    return text.substr(0, pos) + tag + text.substr(end);
}

// The picture at w x h pixels, or its pixels `part` (see svgSized); null when it cannot be made.
SDL_Surface* loadSvg(const std::string& svgText, int w, int h, const SDL_Rect* part = nullptr) {
    std::string sized = svgSized(svgText, w, h, part);
    const int ow = part ? part->w : w, oh = part ? part->h : h;
    SDL_Surface* surf = nullptr;
    if (!sized.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), int(sized.size()));
        surf = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (surf && (surf->w != ow || surf->h != oh)) {
            SDL_FreeSurface(surf);
            surf = nullptr;
        }
    }
    if (!surf && !part) {  // a document the rewrite does not suit: the library's own sizing
        SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), int(svgText.size()));
        surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
    }
    return surf;
}

// Rasterises the pixels `r` of the w x h picture into `dst` at (dx, dy). A part's edge pixels miss
// what lies past them: the part is drawn a few pixels larger on every side and only its own are
// kept. With the document's `layout`, what cannot reach the part is left out. False when the
// document does not suit (the caller rasterises the picture whole).
bool drawPartInto(const std::string& svgText, int w, int h, SDL_Rect r, SDL_Surface* dst, int dx, int dy,
                  const svg::Layout* layout = nullptr) {
    const int x0 = std::max(0, r.x - kPartMargin), y0 = std::max(0, r.y - kPartMargin);
    const int x1 = std::min(w, r.x + r.w + kPartMargin), y1 = std::min(h, r.y + r.h + kPartMargin);
    SDL_Rect grown{x0, y0, x1 - x0, y1 - y0};
    double vb[4];
    std::string within;
    if (layout && viewBoxOf(svgText, vb)) {
        // The grown part in user units, a pixel wider on every side.
        const double ux = vb[2] / double(w), uy = vb[3] / double(h);
        within = layout->within({vb[0] + double(x0 - 1) * ux, vb[1] + double(y0 - 1) * uy, vb[0] + double(x1 + 1) * ux,
                                 vb[1] + double(y1 + 1) * uy});
    }
    SDL_Surface* made = loadSvg(within.empty() ? svgText : within, w, h, &grown);
    if (!made) return false;
    SDL_SetSurfaceBlendMode(made, SDL_BLENDMODE_NONE);
    SDL_Rect src{r.x - x0, r.y - y0, r.w, r.h};
    SDL_Rect to{dx, dy, r.w, r.h};
    bool ok = SDL_BlitSurface(made, &src, dst, &to) == 0;
    SDL_FreeSurface(made);
    return ok;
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

// Whether pixels `r` of a W x H picture, placed as `u` places it, meet the output rectangle `view`.
// A turned placement counts as meeting it.
bool partInView(const SdlCanvas::SpriteUse& u, int W, int H, const SDL_Rect& r, const SDL_Rect& view) {
    if (!isAxisAligned(u.xf)) return true;
    const float du = u.uv1.x - u.uv0.x, dv = u.uv1.y - u.uv0.y;
    if (du == 0 || dv == 0) return false;
    auto placed = [&](int x, int y) {
        float pu = float(x) / float(W), pv = 1.f - float(y) / float(H);
        return u.xf.apply({u.localMin.x + (pu - u.uv0.x) / du * u.localSize.x,
                           u.localMin.y + (pv - u.uv0.y) / dv * u.localSize.y, 0});
    };
    Vec3 a = placed(r.x, r.y), b = placed(r.x + r.w, r.y + r.h);
    // A pixel of slack on every side: the copy rounds its edges.
    return std::max(a.x, b.x) > float(view.x - 1) && std::min(a.x, b.x) < float(view.x + view.w + 1) &&
           std::max(a.y, b.y) > float(view.y - 1) && std::min(a.y, b.y) < float(view.y + view.h + 1);
}
}  // namespace

// A picture made in parts, shared by the batch's workers, the batch and the cached picture. A part
// is made by whoever claims it first: a worker, or the game's thread when a frame draws it first.
struct SdlCanvas::PartWork {
    static constexpr int kTodo = 0, kBusy = 1, kDone = 2;
    struct Part {
        SDL_Rect r{0, 0, 0, 0};  // pixels of the picture
        bool firstFrame = false;
        std::atomic<int> state{kTodo};
        SDL_Surface* surf = nullptr;  // once done: its pixels (null: they could not be made)
        bool opaque = false;
        bool uploaded = false;  // the game's thread only
    };
    std::string name, file;
    std::shared_ptr<const std::string> svg;
    int w = 0, h = 0;
    int count = 0;
    std::unique_ptr<Part[]> parts;
    std::atomic<int> left{0};  // parts not made yet
    std::once_flag layoutRead;
    std::unique_ptr<svg::Layout> layout;  // read by the first part's maker

    bool claim(int i) {
        int expected = kTodo;
        return parts[i].state.compare_exchange_strong(expected, kBusy);
    }
    // Makes part i, claimed by the caller.
    void make(int i) {
        Part& q = parts[size_t(i)];
        std::call_once(layoutRead, [this] { layout = std::make_unique<svg::Layout>(*svg); });
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, q.r.w, q.r.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s && !drawPartInto(*svg, w, h, q.r, s, 0, 0, layout.get())) {
            SDL_FreeSurface(s);
            s = nullptr;
        }
        q.opaque = s && surfaceOpaque(s);
        q.surf = s;
        --left;
        q.state.store(kDone, std::memory_order_release);
    }
    // Part i made by now: here, or by the worker already on it.
    void get(int i) {
        if (claim(i)) {
            make(i);
            return;
        }
        while (!done(i)) std::this_thread::yield();
    }
    bool done(int i) const { return parts[size_t(i)].state.load(std::memory_order_acquire) == kDone; }
    ~PartWork() {
        for (int i = 0; i < count; ++i)
            if (parts[size_t(i)].surf) SDL_FreeSurface(parts[size_t(i)].surf);
    }
};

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

void SdlCanvas::setTileLimit(int px) {
    tileAsked_ = px;
    tileLimit_ = px > 0 ? std::min(px, rendererLimit_) : rendererLimit_;
}

void SdlCanvas::freePicture(Picture& p) {
    for (auto& t : p.tiles)
        if (t.tex) SDL_DestroyTexture(t.tex);
    p.tiles.clear();
    p.parts.reset();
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
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r(), out);
    SDL_FreeSurface(out);
    if (!tex) return;
    setTextureState(tex, c, true);
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(r(), tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
}

int SdlCanvas::texturesCached() const {
    int n = 0;
    for (auto& [uid, e] : sprites_) n += int(e.bySize.size());
    return n + int(texts_.size());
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
            std::string text;
            std::error_code ec;
            // A folder put in the file's place since it was loaded would throw on reading.
            if (in && std::filesystem::is_regular_file(s.file(), ec)) {
                try {
                    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                } catch (const std::exception&) {
                    text.clear();
                }
            }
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
    if (!e.png) return loadSvg(*e.svg, w, h);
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
            Tile t{nullptr, x, y, std::min(lim, surf->w - x), std::min(lim, surf->h - y), out.opaque};
            SDL_Surface* part = surf;
            bool whole = t.w == surf->w && t.h == surf->h;
            if (!whole) {
                auto* px = static_cast<uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch) +
                           size_t(x) * surf->format->BytesPerPixel;
                part = SDL_CreateRGBSurfaceWithFormatFrom(px, t.w, t.h, surf->format->BitsPerPixel, surf->pitch,
                                                          surf->format->format);
            }
            t.tex = part ? SDL_CreateTextureFromSurface(r(), part) : nullptr;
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

SdlCanvas::Picture* SdlCanvas::raster(const Sprite& s, float factor, const std::pair<int, int>* stretched) {
    auto& e = sprites_[s.uid()];
    if (e.failed) return nullptr;
    e.lastFrame = frame_;
    e.png = endsWith(s.file(), ".png");
    float pw = float(s.pixelWidth()), ph = float(s.pixelHeight());
    factor = std::min(factor, float(kMaxPictureSide) / std::max(pw, ph));
    int w = std::max(1, int(std::lround(pw * factor))), h = std::max(1, int(std::lround(ph * factor)));
    if (stretched) std::tie(w, h) = *stretched;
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
    // A stretch that changes (a panel growing) goes by the larger factor's buckets, like any size.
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
    // Sizes of pictures already shown take their own course (a size that changes uses buckets);
    // what lies wholly outside the output is not drawn at all.
    const SDL_Rect out = outputClip();
    std::vector<SpriteUse> shown;
    shown.reserve(uses.size());
    for (const SpriteUse& u : uses)
        if (!outside(u.xf, u.localMin, u.localSize, out)) shown.push_back(u);
    if (PreloadId id = makeBatch(shown, true, rasterWorkers(), nullptr)) finishPreload(id);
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

bool SdlCanvas::stretchedSize(const Sprite& sprite, const Affine& m, Vec2 size, Vec2 uv0, Vec2 uv1, float localPerPixel,
                              int& w, int& h) {
    // Only whole pictures: the pieces of a sliced or tiled picture share one picture of one scale.
    if (localPerPixel > 0 || endsWith(sprite.file(), ".png") || !isAxisAligned(m)) return false;
    if (std::fabs(std::fabs(uv1.x - uv0.x) - 1.f) > 1e-4f || std::fabs(std::fabs(uv1.y - uv0.y) - 1.f) > 1e-4f) return false;
    // The box it fills has another shape than the picture (an image filling a layout rectangle).
    // A picture squashed by its object's scale keeps its shape: such a scale is mostly animated,
    // and one picture at the larger scale serves the whole animation.
    const float lx = std::fabs(size.x) / float(sprite.pixelWidth()), ly = std::fabs(size.y) / float(sprite.pixelHeight());
    if (!(lx > 0) || !(ly > 0) || !std::isfinite(lx) || !std::isfinite(ly)) return false;
    if (std::max(lx, ly) < kStretchRatio * std::min(lx, ly)) return false;
    float sx, sy;
    axisScales(m, sx, sy);
    const float dw = std::fabs(size.x) * sx, dh = std::fabs(size.y) * sy;
    if (!(dw > 0) || !(dh > 0) || !std::isfinite(dw) || !std::isfinite(dh)) return false;
    const float k = std::min(1.f, float(kMaxPictureSide) / std::max(dw, dh));
    w = std::max(1, int(std::lround(dw * k)));
    h = std::max(1, int(std::lround(dh * k)));
    return true;
}

// The picture size a draw needs, as raster() picks it for a size that holds.
bool SdlCanvas::plannedSize(const SpriteUse& u, int& w, int& h) const {
    const Sprite& s = *u.sprite;
    if (stretchedSize(s, u.xf, u.localSize, u.uv0, u.uv1, u.localPerPixel, w, h)) return true;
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
        if (cancel || i >= pieces.size() || (onlyFirstFrame && !pieces[i].firstFrame)) return;
        if (!next.compare_exchange_weak(i, i + 1)) continue;
        const PreloadPiece& piece = pieces[i];
        PreloadJob& j = *piece.job;
        if (piece.part >= 0) {
            if (j.parts->claim(piece.part)) j.parts->make(piece.part);  // else a frame needed it first
            continue;
        }
        if (piece.h == j.h) {
            j.surf = finished(loadSvg(*j.svg, j.w, j.h), j.opaque);
            j.ready = true;
            continue;
        }
        if (!j.bandFailed) {
            // The whole picture's pixels are made by the first band's worker, not by the game's thread.
            std::call_once(j.surfMade, [&j] { j.surf = SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, SDL_PIXELFORMAT_ARGB8888); });
            if (!j.surf || !drawPartInto(*j.svg, j.w, j.h, {0, piece.y0, j.w, piece.h}, j.surf, 0, piece.y0)) j.bandFailed = true;
        }
        if (--j.bandsLeft == 0) {  // the last band: the picture is whole, or made whole here
            if (j.bandFailed) {
                if (j.surf) SDL_FreeSurface(j.surf);
                j.surf = loadSvg(*j.svg, j.w, j.h);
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

SdlCanvas::PreloadId SdlCanvas::startPreload(const std::vector<SpriteUse>& uses, const SDL_Rect* firstView) {
    return makeBatch(uses, false, rasterWorkers(), firstView);
}

SdlCanvas::PreloadId SdlCanvas::makeBatch(const std::vector<SpriteUse>& uses, bool onlyUnseen, int threads,
                                          const SDL_Rect* firstView) {
    auto batch = std::make_unique<PreloadBatch>();
    std::vector<std::vector<const SpriteUse*>> shownBy;  // per job: its uses in the first frame
    for (const SpriteUse& u : uses) {
        const Sprite& s = *u.sprite;
        if (s.solid() || s.file().empty() || endsWith(s.file(), ".png")) continue;
        int w, h;
        if (!plannedSize(u, w, h)) continue;
        auto& e = sprites_[s.uid()];
        if (e.failed || e.bySize.count({w, h}) || (onlyUnseen && !e.bySize.empty())) continue;
        size_t k = 0;
        while (k < batch->jobs.size() && !(batch->jobs[k]->uid == s.uid() && batch->jobs[k]->w == w && batch->jobs[k]->h == h)) ++k;
        if (k == batch->jobs.size()) {
            e.png = false;
            if (!loadSource(s, e)) continue;  // drawing it reports the error
            auto j = std::make_unique<PreloadJob>();
            j->uid = s.uid();
            j->name = s.name();
            j->file = s.file();
            j->w = w;
            j->h = h;
            j->svg = e.svg;
            batch->jobs.push_back(std::move(j));
            shownBy.emplace_back();
        }
        // A picture drawn more than once belongs to the first frame when any of its draws does;
        // a draw wholly outside the first view (a bar slid off the screen) does not.
        if (u.firstFrame && (!firstView || !outside(u.xf, u.localMin, u.localSize, *firstView))) {
            batch->jobs[k]->firstFrame = true;
            shownBy[k].push_back(&u);
        }
    }
    if (batch->jobs.empty()) return 0;
    for (size_t k = 0; k < batch->jobs.size(); ++k) {
        PreloadJob& j = *batch->jobs[k];
        const int64_t px = int64_t(j.w) * j.h;
        // A large picture of which the first frame shows only some is made in parts: the parts in
        // view first, the others after that frame.
        if (firstView && j.firstFrame && px > kPartedPixels) {
            const int cols = (j.w + kPartSide - 1) / kPartSide, rows = (j.h + kPartSide - 1) / kPartSide;
            auto work = std::make_shared<PartWork>();
            work->name = j.name;
            work->file = j.file;
            work->svg = j.svg;
            work->w = j.w;
            work->h = j.h;
            work->count = cols * rows;
            work->parts = std::make_unique<PartWork::Part[]>(size_t(work->count));
            work->left = work->count;
            int shown = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    PartWork::Part& q = work->parts[size_t(r * cols + c)];
                    int x0 = int(int64_t(j.w) * c / cols), x1 = int(int64_t(j.w) * (c + 1) / cols);
                    int y0 = int(int64_t(j.h) * r / rows), y1 = int(int64_t(j.h) * (r + 1) / rows);
                    q.r = {x0, y0, x1 - x0, y1 - y0};
                    for (const SpriteUse* u : shownBy[k]) q.firstFrame = q.firstFrame || partInView(*u, j.w, j.h, q.r, *firstView);
                    shown += q.firstFrame;
                }
            if (shown < work->count && !svgSized(*j.svg, j.w, j.h, &work->parts[0].r).empty()) {
                j.parts = work;
                for (int i = 0; i < work->count; ++i) batch->pieces.push_back({&j, 0, 0, i, work->parts[size_t(i)].firstFrame});
                continue;
            }
        }
        // Else large pictures go in bands that several workers share, the largest pieces first, so
        // that one background does not keep the whole batch waiting on one thread.
        int bands = int(std::clamp<int64_t>((px + kBandPixels - 1) / kBandPixels, 1, std::min(kMaxBands, j.h)));
        j.bandsLeft = bands;
        for (int b = 0; b < bands; ++b) {
            int y0 = int(int64_t(j.h) * b / bands), y1 = int(int64_t(j.h) * (b + 1) / bands);
            batch->pieces.push_back({&j, y0, bands == 1 ? j.h : y1 - y0, -1, j.firstFrame});
        }
    }
    auto pieceArea = [](const PreloadPiece& p) {
        if (p.part >= 0) {
            const SDL_Rect& r = p.job->parts->parts[size_t(p.part)].r;
            return int64_t(r.w) * r.h;
        }
        return int64_t(p.job->w) * p.h;
    };
    std::stable_sort(batch->pieces.begin(), batch->pieces.end(), [&](const PreloadPiece& a, const PreloadPiece& b) {
        if (a.firstFrame != b.firstFrame) return a.firstFrame;
        return pieceArea(a) > pieceArea(b);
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

SdlCanvas::Picture* SdlCanvas::pictureOf(const PreloadJob& j) {
    auto it = sprites_.find(j.uid);
    if (it == sprites_.end()) return nullptr;
    auto r = it->second.bySize.find({j.w, j.h});
    return r != it->second.bySize.end() && r->second.parts == j.parts ? &r->second : nullptr;
}

bool SdlCanvas::takeParts(PreloadJob& j, double budgetMs, uint64_t start, bool firstFrameOnly) {
    if (!j.attached) {
        j.attached = true;
        auto it = sprites_.find(j.uid);
        if (it == sprites_.end() || it->second.failed || it->second.bySize.count({j.w, j.h})) {
            j.taken = true;  // dropped, known to fail, or drawn meanwhile
            return true;
        }
        Picture p;
        p.w = j.w;
        p.h = j.h;
        p.parts = j.parts;
        p.partsLeft = j.parts->count;
        for (int i = 0; i < j.parts->count; ++i) {
            const SDL_Rect& r = j.parts->parts[size_t(i)].r;
            p.tiles.push_back({nullptr, r.x, r.y, r.w, r.h, false, i});
        }
        p.bytes = size_t(p.w) * size_t(p.h) * 4;
        p.lastFrame = frame_;
        ++rasterCount_;
        bytes_ += p.bytes;
        it->second.lastFrame = frame_;
        it->second.bySize.emplace(std::make_pair(j.w, j.h), std::move(p));
    }
    Picture* p = pictureOf(j);
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    bool tookOne = false;
    for (size_t i = 0; p && p->parts && i < p->tiles.size(); ++i) {
        Tile& t = p->tiles[i];
        if (t.tex || t.part < 0 || (firstFrameOnly && !j.parts->parts[size_t(t.part)].firstFrame)) continue;
        if (budgetMs >= 0 && tookOne && double(SDL_GetPerformanceCounter() - start) / perMs >= budgetMs) return false;
        tookOne = uploadPart(*p, t) || tookOne;
    }
    if (p && p->parts) return false;  // parts still coming
    j.taken = true;  // whole, or no longer in the cache
    return true;
}

bool SdlCanvas::stepPreload(PreloadId id, double budgetMs) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    const uint64_t start = SDL_GetPerformanceCounter();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    bool tookOne = false;
    for (auto& j : b.jobs) {
        if (j->taken) continue;
        if (tookOne && double(SDL_GetPerformanceCounter() - start) / perMs >= budgetMs) break;
        if (j->parts) {
            if (takeParts(*j, tookOne ? budgetMs : -1, start)) ++b.taken;
            tookOne = true;
            continue;
        }
        if (!j->ready) continue;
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
    for (auto& j : b.jobs) {
        if (j->taken) continue;
        if (j->parts)
            takeParts(*j, -1, 0);
        else if (j->ready)
            takePreloaded(*j);
    }
    preloads_.erase(it);
}

bool SdlCanvas::finishFirstFrame(PreloadId id) {
    auto it = preloads_.find(id);
    if (it == preloads_.end()) return true;
    PreloadBatch& b = *it->second;
    b.work(true);
    // Only the first frame's pictures (of a picture made in parts, the parts in view): what comes
    // when does not hang on the workers' pace.
    for (auto& j : b.jobs) {
        if (j->taken || !j->firstFrame) continue;
        if (j->parts) {
            for (int i = 0; i < j->parts->count; ++i)
                if (j->parts->parts[size_t(i)].firstFrame) j->parts->get(i);
            if (takeParts(*j, -1, 0, true)) ++b.taken;
            continue;
        }
        while (!j->ready) std::this_thread::yield();  // a worker's last band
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

void SdlCanvas::ensureTile(Picture& p, Tile& t) {
    if (t.tex || t.part < 0 || !p.parts || p.parts->parts[size_t(t.part)].uploaded) return;
    if (!p.parts->done(t.part)) ++partsMadeLate_;
    p.parts->get(t.part);
    uploadPart(p, t);
}

bool SdlCanvas::uploadPart(Picture& p, Tile& t) {
    PartWork& w = *p.parts;
    PartWork::Part& q = w.parts[size_t(t.part)];
    if (q.uploaded) return true;
    if (!w.done(t.part)) return false;
    q.uploaded = true;
    if (q.surf) {
        t.tex = SDL_CreateTextureFromSurface(r(), q.surf);
        if (t.tex) {
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
        }
        t.opaque = q.opaque;
        SDL_FreeSurface(q.surf);
        q.surf = nullptr;
    }
    if (!t.tex)
        Log::error("sprite \"" + w.name + "\": " + w.file + " cannot be drawn: pixels " + std::to_string(q.r.x) + "," +
                   std::to_string(q.r.y) + " (" + std::to_string(q.r.w) + "x" + std::to_string(q.r.h) + ") could not be made");
    if (--p.partsLeft == 0) {  // all in: the picture is whole
        p.opaque = std::all_of(p.tiles.begin(), p.tiles.end(), [](const Tile& k) { return k.tex && k.opaque; });
        p.parts.reset();
    }
    return true;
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
                upload(s, t.pic, 0);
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
