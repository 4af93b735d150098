#include "engine/render/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kMaxRaster = 4096;             // largest picture side rasterised
constexpr uint64_t kKeepFrames = 600;        // pictures unused this long are dropped
constexpr size_t kMaxBytes = 384u << 20;     // texture memory kept at most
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
}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : r_(renderer) {
    if (!TTF_WasInit()) {
        if (TTF_Init() == 0)
            ttfInited_ = true;
        else
            Log::error(std::string("text drawing is unavailable: ") + TTF_GetError());
    }
}

SdlCanvas::~SdlCanvas() {
    for (auto& [uid, e] : sprites_) {
        for (auto& [b, r] : e.bySize)
            if (r.tex) SDL_DestroyTexture(r.tex);
        if (e.pngNative) SDL_FreeSurface(e.pngNative);
    }
    for (auto& [k, t] : texts_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfInited_) TTF_Quit();
}

int SdlCanvas::texturesCached() const {
    int n = 0;
    for (auto& [uid, e] : sprites_) n += int(e.bySize.size());
    return n + int(texts_.size());
}

void SdlCanvas::beginFrame() {
    ++frame_;
    if (frame_ % 60 == 0 || bytes_ > kMaxBytes) evict();
}

void SdlCanvas::evict() {
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        auto& e = it->second;
        for (auto r = e.bySize.begin(); r != e.bySize.end();) {
            if (frame_ - r->second.lastFrame > kKeepFrames) {
                SDL_DestroyTexture(r->second.tex);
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
            SDL_DestroyTexture(it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes_ <= kMaxBytes) return;
    // Over budget: drop the least recently drawn pictures, never those of this frame.
    std::vector<std::pair<uint64_t, std::pair<uint64_t, int>>> order;
    for (auto& [uid, e] : sprites_)
        for (auto& [b, r] : e.bySize) order.push_back({r.lastFrame, {uid, b}});
    std::sort(order.begin(), order.end());
    for (auto& [last, key] : order) {
        if (bytes_ <= kMaxBytes || last >= frame_) break;
        auto& e = sprites_[key.first];
        auto r = e.bySize.find(key.second);
        SDL_DestroyTexture(r->second.tex);
        bytes_ -= r->second.bytes;
        e.bySize.erase(r);
    }
}

bool SdlCanvas::rasterise(const Sprite& s, SpriteRasters& e, int bucket, Raster& out) {
    float k = bucketScale(bucket);
    int w = std::max(1, int(std::lround(float(s.pixelWidth()) * k)));
    int h = std::max(1, int(std::lround(float(s.pixelHeight()) * k)));
    SDL_Surface* surf = nullptr;
    bool ownSurface = true;
    if (!e.png) {
        if (e.svgText.empty()) {
            std::ifstream in(s.file(), std::ios::binary);
            e.svgText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (e.svgText.empty()) {
                SDL_SetError("the file cannot be read");
                return false;
            }
        }
        SDL_RWops* rw = SDL_RWFromConstMem(e.svgText.data(), int(e.svgText.size()));
        surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
    } else {
        if (!e.pngNative) {
            SDL_Surface* raw = IMG_Load(s.file().c_str());
            if (!raw) return false;
            e.pngNative = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
            if (!e.pngNative) return false;
        }
        if (bucket == 0) {
            surf = e.pngNative;
            ownSurface = false;
        } else {
            surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (surf && SDL_SoftStretchLinear(e.pngNative, nullptr, surf, nullptr) != 0) {
                SDL_FreeSurface(surf);
                surf = nullptr;
            }
        }
    }
    if (!surf) return false;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surf);
    out.w = surf->w;
    out.h = surf->h;
    if (ownSurface) SDL_FreeSurface(surf);
    if (!tex) return false;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    out.tex = tex;
    out.bytes = size_t(out.w) * size_t(out.h) * 4;
    ++rasterCount_;
    return true;
}

SdlCanvas::Raster* SdlCanvas::raster(const Sprite& s, float factor) {
    auto& e = sprites_[s.uid()];
    if (e.failed) return nullptr;
    e.lastFrame = frame_;
    e.png = endsWith(s.file(), ".png");
    int bucket = int(std::ceil(std::log2(std::max(factor, 1e-6f)) * 8.f - 0.05f));
    int maxSide = std::max(s.pixelWidth(), s.pixelHeight());
    while (bucket > -80 && float(maxSide) * bucketScale(bucket) > float(kMaxRaster)) --bucket;
    bucket = std::max(bucket, -80);
    if (e.png) bucket = bucket >= -8 ? 0 : (bucket / 8) * 8;  // PNGs: the file's pixels, or halvings of them
    auto it = e.bySize.find(bucket);
    if (it != e.bySize.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    Raster r;
    if (!rasterise(s, e, bucket, r)) {
        e.failed = true;
        Log::error("sprite \"" + s.name() + "\": " + s.file() + " cannot be drawn: " + SDL_GetError());
        return nullptr;
    }
    r.lastFrame = frame_;
    bytes_ += r.bytes;
    return &e.bySize.emplace(bucket, r).first->second;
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
    float sx, sy;
    axisScales(m, sx, sy);
    // Output pixels per sprite pixel.
    float factor;
    if (localPerPixel > 0) {
        factor = std::max(sx, sy) * localPerPixel;
    } else {
        float du = std::fabs(uv1.x - uv0.x), dv = std::fabs(uv1.y - uv0.y);
        float fx = du > 0 ? std::fabs(size.x) * sx / (du * float(sprite.pixelWidth())) : 0;
        float fy = dv > 0 ? std::fabs(size.y) * sy / (dv * float(sprite.pixelHeight())) : 0;
        factor = std::max(fx, fy);
    }
    if (!(factor > 0)) return;
    Raster* r = raster(sprite, factor);
    if (!r) return;
    texturedQuad(r->tex, r->w, r->h, m, a, size, uv0, uv1, tint);
}

void SdlCanvas::texturedQuad(SDL_Texture* tex, int tw, int th, const Affine& m, Vec2 a, Vec2 size, Vec2 uv0, Vec2 uv1,
                             Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0) return;
    Vec3 p00 = m.apply({a.x, a.y, 0}), p11 = m.apply({a.x + size.x, a.y + size.y, 0});
    if (isAxisAligned(m)) {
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
        // Drawn at its own pixel size: keep it exactly 1:1, wherever it starts.
        if (std::fabs((fx1 - fx0) - float(sx1 - sx0)) < 0.5f) dx1 = dx0 + (sx1 - sx0);
        if (std::fabs((fy1 - fy0) - float(sy1 - sy0)) < 0.5f) dy1 = dy0 + (sy1 - sy0);
        if (dx1 <= dx0 || dy1 <= dy0) return;
        SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_Rect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
        int flip = SDL_FLIP_NONE;
        if (uLeft > uRight) flip |= SDL_FLIP_HORIZONTAL;
        if (vTop < vBottom) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(r_, tex, &src, &dst);
        else
            SDL_RenderCopyEx(r_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        return;
    }
    Vec3 p10 = m.apply({a.x + size.x, a.y, 0}), p01 = m.apply({a.x, a.y + size.y, 0});
    SDL_Vertex v[4] = {
        {{p00.x, p00.y}, c, {uv0.x, 1.f - uv0.y}},
        {{p10.x, p10.y}, c, {uv1.x, 1.f - uv0.y}},
        {{p11.x, p11.y}, c, {uv1.x, 1.f - uv1.y}},
        {{p01.x, p01.y}, c, {uv0.x, 1.f - uv1.y}},
    };
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
}

void SdlCanvas::solidQuad(const Affine& m, Vec2 a, Vec2 size, Color tint) {
    SDL_Color c = toSdl(tint);
    if (c.a == 0) return;
    Vec3 p00 = m.apply({a.x, a.y, 0}), p11 = m.apply({a.x + size.x, a.y + size.y, 0});
    if (isAxisAligned(m)) {
        int x0 = int(std::lround(std::min(p00.x, p11.x))), x1 = int(std::lround(std::max(p00.x, p11.x)));
        int y0 = int(std::lround(std::min(p00.y, p11.y))), y1 = int(std::lround(std::max(p00.y, p11.y)));
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect rc{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r_, &rc);
        return;
    }
    Vec3 p10 = m.apply({a.x + size.x, a.y, 0}), p01 = m.apply({a.x, a.y + size.y, 0});
    SDL_Vertex v[4] = {{{p00.x, p00.y}, c, {0, 0}}, {{p10.x, p10.y}, c, {0, 0}}, {{p11.x, p11.y}, c, {0, 0}},
                       {{p01.x, p01.y}, c, {0, 0}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
}

void SdlCanvas::drawPolygon(const Vec2* pts, int n, Color col) {
    if (n < 3) return;
    SDL_Color c = toSdl(col);
    if (c.a == 0) return;
    std::vector<SDL_Vertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        v[size_t(i)] = {{p.x, p.y}, c, {0, 0}};
    }
    std::vector<int> idx;
    idx.reserve(size_t(n - 2) * 3);
    for (int i = 1; i + 1 < n; ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_RenderGeometry(r_, nullptr, v.data(), n, idx.data(), int(idx.size()));
}

void SdlCanvas::drawTriangles(const Vec2* pts, const Color* colors, int n) {
    n -= n % 3;
    if (n <= 0) return;
    std::vector<SDL_Vertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Vec3 p = space_.apply({pts[i].x, pts[i].y, 0});
        v[size_t(i)] = {{p.x, p.y}, toSdl(colors[i]), {0, 0}};
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), n, nullptr, 0);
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
                t.tex = SDL_CreateTextureFromSurface(r_, s);
                t.w = s->w;
                t.h = s->h;
                SDL_FreeSurface(s);
                if (t.tex) {
                    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
                }
            }
        }
        it = texts_.emplace(key, t).first;
    }
    TextRaster& t = it->second;
    t.lastFrame = frame_;
    if (!t.tex) return;
    float lw = float(t.w) / sx, lh = float(t.h) / sy;
    Vec2 p;
    p.x = style.hAlign < 0 ? a.x : style.hAlign > 0 ? a.x + size.x - lw : a.x + (size.x - lw) * 0.5f;
    p.y = style.vAlign > 0 ? a.y + size.y - lh : style.vAlign < 0 ? a.y : a.y + (size.y - lh) * 0.5f;
    texturedQuad(t.tex, t.w, t.h, m, p, {lw, lh}, {0, 0}, {1, 1}, col);
}

}  // namespace eng
