#pragma once
// A room loaded from its scene file and played with injected touches in world coordinates; the
// camera can be put anywhere along the room so the touched spot is on the screen.
#include <string>

#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"
#include "tests/game/GameWorld.h"

namespace room {

class RoomTest : public ::testing::Test {
protected:
    // `warmUpFrames`: frames stepped after the load, before the test begins.
    explicit RoomTest(std::string scene, int warmUpFrames = 3) : scene_(std::move(scene)), warmUpFrames_(warmUpFrames) {}
    void SetUp() override {
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        ASSERT_TRUE(eng::SceneManager::loadNow(scene_, &error)) << error;
        frames(warmUpFrames_);
    }
    void TearDown() override {
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::Settings::shared().deleteKey("Music");
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(gw::kDt);
    }
    void seconds(float s) { engine.run(s, gw::kDt); }

    static eng::GameObject* obj(const std::string& path) { return eng::GameObject::find(path); }
    static Interactable* item(const std::string& path) {
        eng::GameObject* g = obj(path);
        return g ? g->getComponent<Interactable>() : nullptr;
    }
    static eng::Camera* cam() { return eng::Camera::main(); }
    template <class T>
    static T* comp(const std::string& path) {
        eng::GameObject* g = obj(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? g->getComponent<T>() : nullptr;
    }
    static eng::Vec3 at(const std::string& path) { return obj(path)->transform().position(); }

    // Puts the camera over world x (within the room) so that what is touched there is on screen.
    void lookAt(float x) {
        eng::Camera* c = eng::Camera::main();
        eng::Vec3 p = c->transform().position();
        c->transform().setPosition({x, p.y, p.z});
    }
    eng::Vec2 screenOf(eng::Vec3 world) const {
        eng::Vec3 s = eng::Camera::main()->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    void down(eng::Vec3 w) {
        eng::Input::touchDown(0, screenOf(w));
        frames(1);
    }
    void moveTo(eng::Vec3 w, int steps = 4) {
        eng::Vec3 from = lastTouch_;
        for (int i = 1; i <= steps; ++i) {
            eng::Input::touchMove(0, screenOf(from + (w - from) * (float(i) / float(steps))));
            frames(1);
        }
        lastTouch_ = w;
    }
    void up() {
        eng::Input::touchUp(0);
        frames(1);
    }
    void tap(eng::Vec3 w) {
        down(w);
        up();
    }
    // Picks the object up by its centre (plus `grip`) and carries it to `to`, still held.
    void pick(eng::GameObject* g, eng::Vec3 to, eng::Vec3 grip = {}) {
        ASSERT_NE(g, nullptr);
        eng::Vec3 from = g->transform().position() + grip;
        lastTouch_ = from;
        down(from);
        ASSERT_EQ(ItemMover::selectedItem.get(), g) << g->name << " was not picked up";
        moveTo(to);
    }
    // Carries it and lets go; then waits for the drop to settle.
    void carry(eng::GameObject* g, eng::Vec3 to, float settle = 0.7f, eng::Vec3 grip = {}) {
        pick(g, to, grip);
        up();
        seconds(settle);
    }
    // Pans by dragging across the screen at height `y` (pixels) where nothing is in the way.
    void pan(float fromX, float toX, float y) {
        eng::Input::touchDown(0, {fromX, y});
        frames(1);
        eng::Input::touchMove(0, {(fromX + toX) / 2, y});
        frames(1);
        eng::Input::touchMove(0, {toX, y});
        frames(1);
        eng::Input::touchUp(0);
        frames(1);
        // Every release clears the pan lock 0.05 s later, even one that carried nothing: a press
        // within that time would lose its claim to that late clear.
        seconds(0.1f);
    }
    static void expectUnlocked() {
        EXPECT_FALSE(ItemMover::stop);
        EXPECT_FALSE(CameraController::stop);
        EXPECT_FALSE(ItemMover::selectedItem);
    }

    eng::Engine engine;

private:
    std::string scene_;
    int warmUpFrames_;
    eng::Vec3 lastTouch_{};
};

}  // namespace room
