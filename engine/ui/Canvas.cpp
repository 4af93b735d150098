/*
 * Turns the screen's pixel size into a canvas scale and size, and keeps the list of enabled
 * canvases from which the drawing order is made. Enabling adds a canvas under a fresh number,
 * disabling removes it, and sorting works on a copy.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Screen.h"
#include "engine/render/RendererFields.h"

namespace eng {

namespace {
std::vector<Canvas*>& enabledCanvases() {
    static std::vector<Canvas*> list;  // canvases remove themselves when disabled or destroyed
    return list;
}
uint64_t g_enableCounter = 0;
}  // namespace

Canvas::Canvas() = default;

float Canvas::scaleFactor() const {
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280.f;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 720.f;
    float m = clamp01(matchWidthOrHeight);
    float lw = std::log(float(Screen::width()) / rw), lh = std::log(float(Screen::height()) / rh);
    // On a 640 x 720 screen with the default reference and m = 0.5, the ratios 0.5 and 1 blend to
    // about 0.707; fitWidth caps that at 0.5, so size() stays 1280 units wide instead of about
    // 905.
    float scale = std::exp(lerpf(lw, lh, m));
    return fitWidth ? std::min(scale, float(Screen::width()) / rw) : scale;
}

Vec2 Canvas::size() const {
    float k = scaleFactor();
    return {float(Screen::width()) / k, float(Screen::height()) / k};
}

void Canvas::onEnable() {
    // A canvas enabled again gets a higher number and so moves in front of others with the same
    // sortingOrder.
    enableIndex_ = ++g_enableCounter;
    enabledCanvases().push_back(this);
}
void Canvas::onDisable() { std::erase(enabledCanvases(), this); }

std::vector<Canvas*> Canvas::activeInDrawOrder() {
    std::vector<Canvas*> out = enabledCanvases();
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableIndex_ < b->enableIndex_;
    });
    return out;
}

Json Canvas::dumpExtra() const { return Json{{"sortingOrder", sortingOrder}}; }

ENG_COMPONENT(Canvas, "Canvas", [](auto& t) {
    t.engineType();
    addDumpExtra(t, &Canvas::dumpExtra);
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.field("fitWidth", &Canvas::fitWidth);
});

}  // namespace eng
