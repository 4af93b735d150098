// Rooms entered through the index loading screen or a door have their pictures made while the
// bar fills or the curtain closes: the room's first drawn frame rasterises nothing, at the phone's
// size. (Headless, where frames are not real time, the pictures all come on one frame of the load.)
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Jobs.h"
#include "engine/render/Graphics.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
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

// A room shown before its pictures made ahead have all come (a slow phone, where the loading
// screen's bar is full first; a synchronous load) gets those of its first frame before that frame:
// the frame draws without making any. What the first frame shows is where the camera stands once
// the room runs, raised for the ceiling strip, with the character bar hanging from it.
TEST_F(RoomPreload, ARoomShownBeforeItsPicturesAllCameHasThoseOfItsFirstFrame) {
    struct Screen {
        int w, h;
    };
    for (const char* room : {"Home", "Kitchen", "Garden", "Station"})
        for (const bool workers : {true, false})
            for (const Screen screen : {Screen{1280, 720}, Screen{2400, 1080}, Screen{1024, 768}}) {
                SCOPED_TRACE(std::string(room) + (workers ? ", workers, " : ", the game's thread, ") +
                             std::to_string(screen.w) + "x" + std::to_string(screen.h));
                std::string error;
                eng::Graphics::close();
                ASSERT_TRUE(eng::Graphics::openOffscreen(screen.w, screen.h, error)) << error;
                eng::Jobs::setThreaded(workers);
                ASSERT_TRUE(eng::SceneManager::loadNow(room, &error)) << error;
                engine.step(gw::kDt);  // the room's first run: its camera fits the screen
                const long firstFrameMade = eng::Graphics::rasterisations();
                eng::Graphics::renderFrame();
                EXPECT_EQ(eng::Graphics::rasterisations(), firstFrameMade) << "the first frame made no picture";
            }
    eng::Jobs::setThreaded(true);
}

// The settings popup starts closed, so its pictures are made after a room's first frame; opened
// on the very next frame, before they have come, it is drawn whole: the same pixels as when it is
// opened once everything has come.
TEST_F(RoomPreload, TheSettingsPopupOpenedRightAfterStartIsWholeOnItsFirstFrameOpen) {
    auto openAndLook = [&](bool waitForTheRest, eng::Rect& panel, long& madeOnOpening) {
        std::vector<eng::Rgba8> px;
        std::string error;
        EXPECT_TRUE(eng::SceneManager::loadNow("Home", &error)) << error;
        engine.step(gw::kDt);
        eng::Graphics::renderFrame();
        if (waitForTheRest) {
            engine.step(gw::kDt);
            eng::Graphics::renderFrame();
        }
        eng::GameObject* button = eng::GameObject::find("SettingsUI/SafeArea/SettingsButton");
        EXPECT_NE(button, nullptr);
        if (!button) return px;
        const long before = eng::Graphics::rasterisations();
        button->getComponent<eng::Button>()->onClick.raise();
        eng::Graphics::renderFrame();
        madeOnOpening = eng::Graphics::rasterisations() - before;
        eng::GameObject* p = eng::GameObject::find("SettingsUI/Popup/Panel");
        EXPECT_TRUE(p && eng::Ui::screenRectOf(*p, panel)) << "the panel is shown";
        const eng::Rect v = eng::Graphics::gameView();
        for (int j = 1; j < 20; ++j)
            for (int i = 1; i < 20; ++i) {
                float x = panel.x + panel.w * float(i) / 20.f, y = panel.y + panel.h * float(j) / 20.f;
                px.push_back(eng::Graphics::readPixel(int(v.x + x), int(v.y + v.h - y)));
            }
        return px;
    };
    eng::Rect early{}, late{};
    long madeEarly = 0, madeLate = 0;
    const auto atOnce = openAndLook(false, early, madeEarly);
    const auto later = openAndLook(true, late, madeLate);
    EXPECT_GT(madeEarly, 0) << "the popup's pictures were not held up the room's first frame";
    EXPECT_EQ(madeLate, 0) << "they came after it";
    ASSERT_EQ(atOnce.size(), later.size());
    ASSERT_FALSE(atOnce.empty());
    EXPECT_EQ(early.w, late.w);
    int differ = 0;
    for (size_t k = 0; k < atOnce.size(); ++k)
        differ += std::abs(atOnce[k].r - later[k].r) > 8 || std::abs(atOnce[k].g - later[k].g) > 8 ||
                  std::abs(atOnce[k].b - later[k].b) > 8;
    EXPECT_EQ(differ, 0) << "of " << atOnce.size() << " points of the panel";
}

}  // namespace
