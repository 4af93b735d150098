/*
 * Polls the screen each frame and rewrites the panel's anchors when its values differ from the
 * last applied ones.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void SafeArea::awake() { apply(); }

void SafeArea::update() {
    if (!(Screen::safeArea() == applied_) || Screen::width() != screenW_ || Screen::height() != screenH_) apply();
}

void SafeArea::apply() {
    // Stored before the RectTransform check, so a panel without one does not reapply every frame.
    applied_ = Screen::safeArea();
    screenW_ = Screen::width();
    screenH_ = Screen::height();
    auto* rt = getComponent<RectTransform>();
    if (!rt) return;
    float w = float(screenW_), h = float(screenH_);
    // Safe area (0, 100, 1000, 1800) on a 1000x2000 screen gives anchors (0, 0.05) and (1, 0.95).
    rt->anchorMin = {applied_.x / w, applied_.y / h};
    rt->anchorMax = {(applied_.x + applied_.w) / w, (applied_.y + applied_.h) / h};
}

ENG_COMPONENT(SafeArea, "SafeArea", [](auto& t) { t.engineType(); });

}  // namespace eng
