#pragma once
// Screen size and safe area in pixels (window size on a desktop; set by --size/--safe-area headless).
#include "engine/core/Math.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    static void setSize(int w, int h);
    // Safe area in pixels from the lower-left corner; the whole screen unless set.
    static Rect safeArea();
    static void setSafeArea(Rect r);
    static void clearSafeArea();
    static void reset();  // 1280 x 720, no safe area
};

}  // namespace eng
