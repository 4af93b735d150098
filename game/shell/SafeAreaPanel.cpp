/*
 * Keeps UI panels inside the usable part of the screen. SafeAreaDetection compares the area each
 * frame and raises an event when it differs; enabled panels answer by moving their anchors.
 */
#include "game/shell/SafeAreaPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

eng::Event<eng::Rect> SafeAreaDetection::OnSafeAreaChanged;

// Taking the starting area here keeps the first update from raising a needless event; panels fit
// themselves in their own awake.
void SafeAreaDetection::awake() { _safeArea = eng::Screen::safeArea(); }

void SafeAreaDetection::update() {
    eng::Rect now = eng::Screen::safeArea();
    if (now == _safeArea) return;
    _safeArea = now;
    OnSafeAreaChanged.raise(now);
}

void SafeAreaPanel::awake() {
    panel_ = getComponent<eng::RectTransform>();
    RefreshPanel(eng::Screen::safeArea());
}

void SafeAreaPanel::onEnable() { SafeAreaDetection::AddListener(this, &SafeAreaPanel::RefreshPanel); }
void SafeAreaPanel::onDisable() { SafeAreaDetection::RemoveListener(this, &SafeAreaPanel::RefreshPanel); }

void SafeAreaPanel::RefreshPanel(eng::Rect safeArea) {
    eng::RectTransform* rt = panel_.get();
    float w = float(std::max(1, eng::Screen::width())), h = float(std::max(1, eng::Screen::height()));
    if (!rt) return;
    // Anchors are fractions of the screen: with height 2000, y 100 and h 1800 they run from 0.05
    // to 0.95.
    rt->anchorMin = {safeArea.x / w, safeArea.y / h};
    rt->anchorMax = {(safeArea.x + safeArea.w) / w, (safeArea.y + safeArea.h) / h};
}

ENG_COMPONENT(SafeAreaDetection, "SafeAreaDetection", [](auto&) {});
ENG_COMPONENT(SafeAreaPanel, "SafeAreaPanel", [](auto&) {});
