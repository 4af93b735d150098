/*
 * Keeps the one process-wide screen size and safe area, the latter following the current size
 * until one is set explicitly.
 */
#include "engine/services/Screen.h"

namespace eng {
namespace {
int g_w = 1280, g_h = 720;
bool g_hasSafe = false;
Rect g_safe;
}  // namespace

int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
void Screen::setSize(int w, int h) {
    // Zero or negative sizes become 1, so ratios never divide by zero.
    g_w = w > 0 ? w : 1;
    g_h = h > 0 ? h : 1;
}
Rect Screen::safeArea() { return g_hasSafe ? g_safe : Rect{0, 0, float(g_w), float(g_h)}; }
void Screen::setSafeArea(Rect r) {
    g_safe = r;
    g_hasSafe = true;
}
void Screen::clearSafeArea() { g_hasSafe = false; }
void Screen::reset() {
    g_w = 1280;
    g_h = 720;
    g_hasSafe = false;
}

}  // namespace eng
