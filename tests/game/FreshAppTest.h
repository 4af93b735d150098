#pragma once
// The application as a fresh install finds it, playing its real scenes: the default screen, no
// stored settings, no internet, game time at full speed, an empty log and the build list ready to
// load. Undone after each test.
#include <string>

#include "engine/scene/SceneFiles.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "tests/game/GameWorld.h"

namespace fresh {

class FreshAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Screen::reset();
        eng::Random::seed(1);
        eng::Time::setTimeScale(1);
        eng::Device::reset();
        eng::Device::setInternetReachable(false);
        eng::Settings::shared().deleteAll();
        eng::Settings::shared().setFloat("CameraSize", 0);  // the camera fits the screen when a room starts
        eng::Log::clear();
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
    }
    void TearDown() override {
        eng::Time::setTimeScale(1);
        eng::Settings::shared().deleteAll();
        eng::Device::reset();
        eng::Screen::reset();
    }
    static std::string scene() { return eng::SceneManager::activeScene()->name(); }

    eng::Engine engine;
};

}  // namespace fresh
