// The characters in "Home": a move frame while a character is carried over the open bar (the
// others shuffle to open a gap), and a character's drop with its wider search among the room's items.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "game/items/ItemMover.h"

namespace {

constexpr float kDt = 1.f / 60.f;

struct HomeRoom {
    eng::Engine engine;
    CharacterBarController* bar = nullptr;
    bool ok = false;

    HomeRoom() {
        eng::Screen::setSize(1280, 720);
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::SceneFiles::install();
        std::string error;
        if (!eng::SceneFiles::loadBuildList(error) || !eng::SceneManager::loadNow("Home", &error)) return;
        step(2);
        bar = CharacterBarController::instance.get();
        if (!bar) return;
        bar->PanelButtonFunction();
        engine.run(1.0f, kDt);
        ok = bar->isCharacterPanelOpen;
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }
    eng::Vec2 screenOf(eng::Vec3 w) const {
        eng::Vec3 s = eng::Camera::main()->worldToScreenPoint(w);
        return {s.x, s.y};
    }
    CharacterManager* occupantOf(int point) const {
        eng::GameObject* g = bar->occupant(point);
        return g ? g->getComponent<CharacterManager>() : nullptr;
    }
};

// One frame of carrying a character (taken out of the bar) over the open bar of 8 standing
// points: the finger swings between two points, so every frame the gap moves and the others shift.
void BM_CarryCharacterOverOpenBar(benchmark::State& state) {
    HomeRoom home;
    if (!home.ok) {
        state.SkipWithError("Home did not open its bar");
        return;
    }
    CharacterManager* c = home.occupantOf(4);
    if (!c) {
        state.SkipWithError("no character on point 4");
        return;
    }
    eng::Vec3 grab = c->transform().position() + eng::Vec3{0, 0.1f, 0};
    eng::Input::touchDown(0, home.screenOf(grab));
    home.step(1);
    if (ItemMover::selectedItem.get() != &c->gameObject()) {
        state.SkipWithError("the character was not picked up");
        return;
    }
    eng::Vec2 a = home.screenOf(home.bar->arrayOfStandingPoints[1]->position() + eng::Vec3{0, 0.1f, 0});
    eng::Vec2 b = home.screenOf(home.bar->arrayOfStandingPoints[5]->position() + eng::Vec3{0, 0.1f, 0});
    bool flip = false;
    for (auto _ : state) {
        eng::Input::touchMove(0, flip ? a : b);
        flip = !flip;
        home.engine.step(kDt);
    }
    eng::Input::touchUp(0);
    home.step(2);
}
BENCHMARK(BM_CarryCharacterOverOpenBar)->Unit(benchmark::kMicrosecond);

// One drop of a character on the floor: the wider search under it, then the re-layering of the
// items on the ground around it (the room's items plus the characters).
void BM_CharacterDropWideSearch(benchmark::State& state) {
    HomeRoom home;
    if (!home.ok) {
        state.SkipWithError("Home did not open its bar");
        return;
    }
    // Three characters out on the floor among the room's things, the fourth is dropped.
    const float xs[] = {-12.0f, -10.8f, -7.4f, -5.9f};
    CharacterManager* dropped = nullptr;
    for (int i = 0, k = 0; i < 8; ++i) {
        CharacterManager* c = home.occupantOf(i);
        if (!c) continue;
        c->transform().setParent(nullptr, true);
        c->transform().setPosition({xs[k], -2.35f, 0});
        c->transform().setLocalScale({1, 1, 1});
        c->InteractedWith();
        dropped = c;
        ++k;
    }
    home.step(2);
    if (!dropped) {
        state.SkipWithError("no characters");
        return;
    }
    for (auto _ : state) {
        dropped->transform().setPosition({-5.9f, -2.35f, 0});
        dropped->InteractedWith();
    }
}
BENCHMARK(BM_CharacterDropWideSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
