#pragma once
// Inside the SDL drawing back end: what its files share (the picture cache, the preload, the
// drawing operations and the texts, each a file of SdlCanvas's members).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/SdlCanvas.h"

namespace eng {

namespace svg {
class Layout;
}

namespace canvas_internal {

constexpr int kMaxPictureSide = 16384;    // larger drawn sizes are scaled up from this
constexpr size_t kMaxBytes = 384u << 20;  // texture memory kept at most (more: dropped at once)

inline Uint8 to8(float v) { return Uint8(std::lround(clamp01(v) * 255.f)); }
inline SDL_Color toSdl(Color c) { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

// Output pixels per local unit along each local axis.
inline void axisScales(const Affine& m, float& sx, float& sy) {
    sx = std::hypot(m.m[0][0], m.m[1][0]);
    sy = std::hypot(m.m[0][1], m.m[1][1]);
}

inline bool isAxisAligned(const Affine& m) {
    float sx, sy;
    axisScales(m, sx, sy);
    float eps = 1e-4f * std::max(1.f, std::max(sx, sy));
    return std::fabs(m.m[0][1]) <= eps && std::fabs(m.m[1][0]) <= eps;
}

inline bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Every pixel of the surface fully opaque.
bool surfaceOpaque(SDL_Surface* s);

}  // namespace canvas_internal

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
    void make(int i);
    // Part i made by now: here, or by the worker already on it.
    void get(int i);
    bool done(int i) const { return parts[size_t(i)].state.load(std::memory_order_acquire) == kDone; }
    ~PartWork();
};

}  // namespace eng
