// The picture cache: each sprite's pictures by pixel size (a size that changes goes by size
// buckets until it holds), pictures larger than the renderer's textures kept in tiles, the parts of
// a picture made in parts uploaded as they come, and the pictures not drawn for a while dropped.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SdlCanvasInternal.h"
#include "engine/render/SvgSized.h"

namespace eng {

using canvas_internal::axisScales;
using canvas_internal::endsWith;
using canvas_internal::isAxisAligned;
using canvas_internal::kMaxBytes;
using canvas_internal::kMaxPictureSide;

namespace {
constexpr uint64_t kKeepFrames = 600;     // pictures unused this long are dropped
// A whole picture drawn into a box whose shape differs from its own this much is made at the size
// it is drawn, its drawing stretched as the copy would stretch it, instead of at the larger scale
// and squashed by every draw (a curtain half on a wide screen: half the pixels to make, and a 1:1
// copy).
constexpr float kStretchRatio = 1.25f;

float bucketScale(int bucket) { return std::exp2(float(bucket) / 8.f); }
}  // namespace

bool canvas_internal::surfaceOpaque(SDL_Surface* s) {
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

int SdlCanvas::texturesCached() const {
    int n = 0;
    for (auto& [uid, e] : sprites_) n += int(e.bySize.size());
    return n + int(texts_.size());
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
    if (!e.png) return svg::loadSvg(*e.svg, w, h);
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
    out.opaque = knownOpaque >= 0 ? knownOpaque == 1 : canvas_internal::surfaceOpaque(surf);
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

}  // namespace eng
