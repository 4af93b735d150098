#include "engine/render/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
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
    std::vector<std::pair<uint64_t, std::pair<uint64_t, std::pair<int, int>>>> order;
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

bool SdlCanvas::rasterise(const Sprite& s, SpriteRasters& e, int w, int h, Raster& out) {
    SDL_Surface* surf = nullptr;
    bool ownSurface = true;
    if (!e.png) {
        if (e.svgText.empty()) {
            std::ifstream in(s.file(), std::ios::binary);
            std::error_code ec;
            // A folder put in the file's place since it was loaded would throw on reading.
            if (in && std::filesystem::is_regular_file(s.file(), ec)) {
                try {
                    e.svgText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                } catch (const std::exception&) {
                    e.svgText.clear();
                }
            }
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
        if (w == e.pngNative->w && h == e.pngNative->h) {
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

SdlCanvas::Raster* SdlCanvas::rasterOfSize(const Sprite& s, SpriteRasters& e, int w, int h) {
    auto key = std::make_pair(w, h);
    auto it = e.bySize.find(key);
    if (it != e.bySize.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    Raster r;
    if (!rasterise(s, e, w, h, r)) {
        e.failed = true;
        Log::error("sprite \"" + s.name() + "\": " + s.file() + " cannot be drawn: " + SDL_GetError());
        return nullptr;
    }
    r.lastFrame = frame_;
    bytes_ += r.bytes;
    return &e.bySize.emplace(key, r).first->second;
}

SdlCanvas::Raster* SdlCanvas::raster(const Sprite& s, float factor) {
    auto& e = sprites_[s.uid()];
    if (e.failed) return nullptr;
    e.lastFrame = frame_;
    e.png = endsWith(s.file(), ".png");
    float pw = float(s.pixelWidth()), ph = float(s.pixelHeight());
    factor = std::min(factor, float(kMaxRaster) / std::max(pw, ph));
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
    k = std::min(k, float(kMaxRaster) / std::max(pw, ph));
    return rasterOfSize(s, e, std::max(1, int(std::lround(pw * k))), std::max(1, int(std::lround(ph * k))));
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
        // A whole picture drawn at its own pixel size stays exactly 1:1 wherever it starts (the
        // SVG library may round a picture's size a pixel off the size asked for). Parts of a
        // picture (slices, tiles, fills) keep rounded edges instead, so neighbours never leave gaps.
        if (sx0 == 0 && sx1 == tw && sy0 == 0 && sy1 == th) {
            if (std::fabs((fx1 - fx0) - float(tw)) <= 1.01f) dx1 = dx0 + tw;
            if (std::fabs((fy1 - fy0) - float(th)) <= 1.01f) dy1 = dy0 + th;
        }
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
    // Turned (and scaled, without shear): the renderer's rotating copy, which filters.
    Vec3 c0 = m.applyVector({1, 0, 0}), c1 = m.applyVector({0, 1, 0});
    float l0 = std::hypot(c0.x, c0.y), l1 = std::hypot(c1.x, c1.y);
    if (l0 > 0 && l1 > 0 && size.x > 0 && size.y > 0 && std::fabs(c0.x * c1.x + c0.y * c1.y) <= 1e-4f * l0 * l1) {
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
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyExF(r_, tex, &src, &dst, double(theta) * 180.0 / double(kPi), nullptr, SDL_RendererFlip(flip));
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
