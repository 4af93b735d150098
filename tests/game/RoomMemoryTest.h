#pragma once
// Rooms played with the room memory on, in a data folder of their own: a fixture that can leave a
// room by its door or the settings' home button, restart the game on the same data folder (a new
// engine, the store read from the disk again), and compare a room with how it was left.
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneStateStore.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/core/Registry.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/props/DoorScripts.h"
#include "game/shell/RoomMemory.h"
#include "game/shell/SceneFlow.h"
#include "tests/game/GameWorld.h"

namespace rooms {

class RoomMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Screen::reset();
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Time::setTimeScale(1);
        eng::Device::reset();
        eng::Device::setInternetReachable(false);  // no advertisement holds the screen
        eng::Settings::shared().deleteAll();
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::Log::clear();
        eng::SceneStateStore::resetShared();
        std::error_code ec;
        std::filesystem::remove_all(eng::SceneStateStore::shared().dir(), ec);  // newer-format files too
        RoomMemory::setActive(true);
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        engine_ = std::make_unique<eng::Engine>();
    }
    void TearDown() override {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(eng::SceneStateStore::shared().dir(), ec);
        eng::SceneStateStore::resetShared();
        RoomMemory::setActive(false);
        eng::Time::setTimeScale(1);
        eng::Settings::shared().deleteAll();
        eng::Device::reset();
        eng::Screen::reset();
    }

    eng::Engine& engine() { return *engine_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(gw::kDt);
    }
    void seconds(float s) { engine_->run(s, gw::kDt); }
    static std::string scene() { return eng::SceneManager::activeScene()->name(); }

    void open(const std::string& room) {
        std::string error;
        ASSERT_TRUE(eng::SceneManager::loadNow(room, &error)) << error;
        frames(3);
    }
    // Until the scene is `name` (at most `limit` seconds).
    void waitFor(const std::string& name, float limit = 8.f) {
        for (float t = 0; t < limit && scene() != name; t += gw::kDt) frames(1);
        ASSERT_EQ(scene(), name);
        frames(3);
    }

    // A new launch on the same data folder: the game ends (keeping the room it is in), the store
    // and the settings are read from the disk again.
    void restart(const std::string& room) {
        engine_.reset();
        eng::SceneStateStore::resetShared();
        eng::Settings::resetShared();
        engine_ = std::make_unique<eng::Engine>();
        open(room);
    }

    static eng::GameObject* obj(const std::string& path) {
        eng::GameObject* g = eng::SceneManager::activeScene()->find(path);
        return g ? g : eng::GameObject::find(path);
    }
    void tapAt(eng::Vec2 p) {
        eng::Input::touchDown(0, p);
        frames(1);
        eng::Input::touchUp(0);
        frames(1);
    }
    void click(const std::string& path) {
        eng::GameObject* g = obj(path);
        ASSERT_NE(g, nullptr) << path;
        eng::Rect r;
        ASSERT_TRUE(eng::Ui::screenRectOf(*g, r)) << path << " is not shown";
        tapAt({r.x + r.w / 2, r.y + r.h / 2});
    }
    void tapWorld(eng::Vec3 world) {
        eng::Vec3 s = eng::Camera::main()->worldToScreenPoint(world);
        tapAt({s.x, s.y});
    }

    // Out by the room's door, into the next room (the camera goes to the door: `left` is taken
    // again there).
    void leaveByDoor(std::map<std::string, std::string>* left = nullptr) {
        auto* door = obj("Door") ? obj("Door")->getComponent<DoorScripts>() : nullptr;
        ASSERT_NE(door, nullptr);
        std::string next = door->nextSceneName;
        eng::Camera* cam = eng::Camera::main();
        eng::Bounds2D shut = obj("Door/Closed")->getComponent<eng::SpriteRenderer>()->bounds();
        eng::Vec3 at{(shut.min.x + shut.max.x) / 2, (shut.min.y + shut.max.y) / 2, 0};
        eng::Vec3 p = cam->transform().position();
        float x = at.x;
        if (CameraController* cc = CameraController::instance.get())
            x = std::clamp(x, cc->minimum_CameraX, cc->maximum_CameraX);
        cam->transform().setPosition({x, p.y, p.z});
        frames(1);
        if (left) *left = snapshot();
        // The door answers a press on it even where a toy lies in front of it (the toy is picked up).
        if (!door->isOpen()) door->OnTouchBegin(cam->worldToScreenPoint(at));
        frames(1);
        ASSERT_TRUE(door->isOpen()) << "ForUI " << GameManager::ForUI << ", pressed at " << at.x << ", " << at.y
                                    << "\n" << lastLogLines(25);
        click("Door/DoorCanvas/GoButton");
        waitFor(next);
    }
    // Out by the settings' home button, to the main menu.
    void leaveByHomeButton() {
        click("SettingsUI/SafeArea/SettingsButton");
        frames(2);
        click("SettingsUI/Popup/Panel/HomeButton");
        waitFor("MainMenu");
    }
    void comeBack(const std::string& room) {
        ASSERT_TRUE(SceneFlow::Load(room));
        waitFor(room);
    }

    // The room as the child sees it and plays with it: every item (where it rests, how it is drawn,
    // on or off), every other object on or off and the sprites it shows. The interface and the
    // character bar's own parts are left out (they start closed).
    static std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> out;
        eng::Camera* cam = eng::Camera::main();
        std::function<void(const eng::GameObject&, bool)> walk = [&](const eng::GameObject& g, bool under) {
            if (g.destroyRequested()) return;
            if (g.getComponent<eng::Canvas>() || g.getComponent<eng::RectTransform>()) return;
            for (auto& c : g.components())  // starts as authored on every visit (a door, a card that keeps flipping)
                if (const eng::ComponentType* t = eng::ComponentRegistry::of(*c); t && t->startsAsAuthored) return;
            bool item = g.getComponent<Interactable>() != nullptr;
            bool underCam = under || (cam && &g == &cam->gameObject());
            std::ostringstream s;
            s.setf(std::ios::fixed);
            s.precision(2);
            if (item) {
                eng::Vec3 p = g.transform().localPosition();
                eng::Transform* parent = g.transform().parent();
                s << "at " << p.x << "," << p.y << " in " << (parent ? eng::StateDump::pathOf(parent->gameObject()) : "-")
                  << " scale " << g.transform().localScale().x;
            }
            if (item || !underCam) {
                s << (g.activeSelf() ? " on" : " off");
                for (auto* sr : g.getComponents<eng::SpriteRenderer>())
                    s << " [" << (sr->sprite ? sr->sprite->name() : "") << " " << sr->sortingLayerName << " "
                      << (item || g.transform().parent() ? std::to_string(sr->sortingOrder) : "") << "]";
                out[eng::StateDump::pathOf(g)] = s.str();
            }
            for (auto& c : g.childObjects()) walk(*c, underCam && !item);
        };
        for (auto& r : eng::SceneManager::activeScene()->roots()) walk(*r, false);
        if (cam) {
            std::ostringstream s;
            s.setf(std::ios::fixed);
            s.precision(2);
            s << cam->transform().position().x;
            out["(camera x)"] = s.str();
        }
        return out;
    }
    static std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
        std::string out;
        int n = 0;
        for (auto& [k, v] : a) {
            auto it = b.find(k);
            std::string w = it == b.end() ? "(missing)" : it->second;
            if (w != v && n++ < 12) out += "  " + k + ": left " + v + ", back " + w + "\n";
        }
        for (auto& [k, v] : b)
            if (!a.count(k) && n++ < 12) out += "  " + k + ": new " + v + "\n";
        return out;
    }
    static std::string lastLogLines(size_t n) {
        const auto& lines = eng::Log::lines();
        std::string out;
        for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += "  " + lines[i] + "\n";
        return out;
    }
    static int logLinesWith(const std::string& s) {
        int n = 0;
        for (auto& line : eng::Log::lines()) n += line.find(s) != std::string::npos;
        return n;
    }

private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace rooms
