// Rooms entered through the index loading screen or a door have their pictures made while the
// bar fills or the curtain closes: the room's first drawn frame rasterises nothing, at the phone's
// size. (Headless, where frames are not real time, the pictures all come on one frame of the load.)
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Graphics.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/props/DoorScripts.h"
#include "game/shell/Loading.h"
#include "tests/game/FreshAppTest.h"

namespace {

struct RoomPreload : fresh::FreshAppTest {
    void SetUp() override {
        FreshAppTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(eng::Graphics::openOffscreen(2400, 1080, error)) << error;
    }
    void TearDown() override {
        eng::Graphics::close();
        FreshAppTest::TearDown();
    }
};

TEST_F(RoomPreload, ARoomsFirstFrameAfterALoadingScreenOrADoorRasterisesNothing) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the index loading screen into the first room", "Start", "Home", [] { Loading::LoadingScene(1); }},
        {"a door of the first room to the next", "Home", "Station",
         [] {
             auto* door = eng::GameObject::find("Door")->getComponent<DoorScripts>();
             door->nextButton->onClick.raise();  // the door's lead-on button: curtain, then the load
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(eng::SceneManager::loadNow(c.from, &error)) << error;
        for (int i = 0; i < 3; ++i) engine.step(gw::kDt);
        eng::Graphics::renderFrame();
        const long shownBefore = eng::Graphics::rasterisations();
        c.leave();
        int frames = 0;
        while (scene() != c.to && frames < 60 * 8) {
            engine.step(gw::kDt);
            ++frames;
        }
        ASSERT_EQ(scene(), c.to);
        engine.step(gw::kDt);  // the room's first run: its camera fits the screen
        const long loaded = eng::Graphics::rasterisations();
        EXPECT_GT(loaded, shownBefore) << "pictures made during the load";
        eng::Graphics::renderFrame();
        EXPECT_EQ(eng::Graphics::rasterisations(), loaded) << "the first frame of " << c.to;
    }
}

}  // namespace
