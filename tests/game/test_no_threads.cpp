// The game without worker threads, as the browser runs it: the pictures a room will draw are made
// on the game's thread in slices of the frames, within the frame's budget, and the room looks the
// same as when workers made them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Jobs.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScenePreload.h"
#include "game/shell/Loading.h"
#include "tests/game/FreshAppTest.h"

namespace {

struct NoThreads : fresh::FreshAppTest {
    void SetUp() override {
        FreshAppTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(eng::Graphics::openOffscreen(1280, 720, error)) << error;
    }
    void TearDown() override {
        eng::Jobs::setThreaded(true);
        eng::Jobs::setFrameBudgetMs(eng::Jobs::kFrameBudgetMs);
        eng::ScenePreload::useDefaultFrameBudget();
        eng::Graphics::close();
        FreshAppTest::TearDown();
    }

    // From the title through the index loading screen into "Home", then `after` frames of the room:
    // the frames the load took and the room's picture.
    // A fresh output each time: no picture of an earlier run is kept.
    int intoHome(int after, std::vector<eng::Rgba8>& px) {
        std::string error;
        eng::Graphics::close();
        EXPECT_TRUE(eng::Graphics::openOffscreen(1280, 720, error)) << error;
        eng::Random::seed(1);
        EXPECT_TRUE(eng::SceneManager::loadNow("Start", &error)) << error;
        for (int i = 0; i < 3; ++i) engine.step(gw::kDt);
        eng::Graphics::renderFrame();
        Loading::LoadingScene(1);
        int frames = 0;
        while (scene() != "Home" && frames < 60 * 20) {
            engine.step(gw::kDt);
            eng::Graphics::renderFrame();  // the loading screen's bar, as a window draws it
            ++frames;
        }
        EXPECT_EQ(scene(), "Home");
        for (int i = 0; i < after; ++i) engine.step(gw::kDt);
        eng::Graphics::renderFrame();
        int w = 0, h = 0;
        EXPECT_TRUE(eng::Graphics::readFrame(px, w, h));
        return frames;
    }
};

// Pixels that differ by more than 8 levels in a channel (the drawing paths' tolerance).
int differing(const std::vector<eng::Rgba8>& a, const std::vector<eng::Rgba8>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += std::abs(a[i].r - b[i].r) > 8 || std::abs(a[i].g - b[i].g) > 8 || std::abs(a[i].b - b[i].b) > 8;
    return n;
}

// The room as workers make it (headless: all on the frame after the build) and as the game's
// thread makes it, at once or in slices of the loading screen's frames: the same picture. The
// loading screen runs for as long either way, so the room runs the same frames after it.
TEST_F(NoThreads, HomeLooksTheSameMadeByWorkersOrOnTheGamesThread) {
    std::vector<eng::Rgba8> workers;
    eng::Jobs::setThreaded(true);
    const int framesWithWorkers = intoHome(90, workers);
    ASSERT_FALSE(workers.empty());
    struct Case {
        const char* name;
        double preloadBudgetMs;  // below 0: all at once
    };
    for (const Case& c : {Case{"at once", -1}, Case{"in slices", eng::ScenePreload::kPreloadBudgetMs}}) {
        SCOPED_TRACE(c.name);
        eng::Jobs::setThreaded(false);
        eng::ScenePreload::setFrameBudgetMs(c.preloadBudgetMs);
        eng::Jobs::resetStats();
        std::vector<eng::Rgba8> gameThread;
        EXPECT_EQ(intoHome(90, gameThread), framesWithWorkers);
        EXPECT_EQ(eng::Jobs::stats().slices > 0, c.preloadBudgetMs >= 0);
        ASSERT_EQ(workers.size(), gameThread.size());
        const int differ = differing(workers, gameThread);
        EXPECT_LE(differ, int(workers.size() / 200)) << differ << " of " << workers.size() << " pixels differ";
    }
}

// As a window loads: the bar fills over frames while the pictures are made in slices, none of
// which starts when what is expected of it no longer fits the frame's budget; the room arrives
// with its pictures made, and its first frame draws without making any.
TEST_F(NoThreads, ThroughTheLoadingScreenTheSlicesKeepToTheBudgetAndTheRoomArrivesWhole) {
    eng::Jobs::setThreaded(false);
    eng::ScenePreload::setFrameBudgetMs(eng::ScenePreload::kPreloadBudgetMs);
    eng::Jobs::resetStats();
    std::vector<eng::Rgba8> px;
    std::string error;
    ASSERT_TRUE(eng::SceneManager::loadNow("Start", &error)) << error;
    for (int i = 0; i < 3; ++i) engine.step(gw::kDt);
    eng::Graphics::renderFrame();
    eng::Jobs::resetStats();  // from the load on
    Loading::LoadingScene(1);
    int frames = 0;
    while (scene() != "Home" && frames < 60 * 60) {
        engine.step(gw::kDt);
        eng::Graphics::renderFrame();
        ++frames;
    }
    ASSERT_EQ(scene(), "Home");
    engine.step(gw::kDt);  // the room's first run: its camera fits the screen
    const long loaded = eng::Graphics::rasterisations();
    eng::Graphics::renderFrame();
    EXPECT_EQ(eng::Graphics::rasterisations(), loaded) << "the room's first frame made no picture";

    const eng::Jobs::Stats& s = eng::Jobs::stats();
    EXPECT_GT(s.slices, 10) << "the pictures were made in slices";
    EXPECT_GT(s.frames, 1) << "over several frames";
    EXPECT_EQ(s.slicesPastBudget, 0) << "each slice was expected to fit a frame";
    EXPECT_LE(s.maxFrameExpectedMs, eng::Jobs::frameBudgetMs() + 1e-9) << "no frame planned more than its budget";
}

}  // namespace
