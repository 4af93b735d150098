// A short random-touch soak over "Home": a few thousand seeded touches, cancels and presses within
// 50 ms of a release among them, with the play world's invariants checked at every quiet moment.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneStateStore.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "tests/game/GameWorld.h"
#include "game/core/GameManager.h"
#include "game/shell/RoomMemory.h"
#include "tools/soak/Soak.h"

namespace {

struct HomeSoak : ::testing::TestWithParam<uint64_t> {
    eng::Engine engine;
    void SetUp() override {
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Settings::shared().deleteAll();
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        ASSERT_TRUE(eng::SceneManager::loadNow("Home", &error)) << error;
        engine.step(gw::kDt);
    }
    void TearDown() override {
        eng::Settings::shared().deleteAll();
    }
};

TEST_P(HomeSoak, InvariantsHoldAtEveryQuietMoment) {
    soak::Soak s(GetParam(), [this] { engine.step(gw::kDt); }, gw::kDt);
    // As with tools/soak: PP_SOAK_TRACE=1 (and PP_SOAK_WATCH=NAME) explain a broken check;
    // PP_SOAK_TRACE=all writes every gesture.
    if (const char* t = std::getenv("PP_SOAK_TRACE")) s.traceTo(&std::cout, std::string(t) == "all");
    if (const char* name = std::getenv("PP_SOAK_WATCH")) s.watch(name);
    s.stayIn("Home");  // its door, its settings and the back key lead out: the soak comes back
    soak::Figures f = s.run(1500, 12, 2.5f);
    EXPECT_GE(f.touches, 1500);
    EXPECT_GT(f.cancels, 50);
    EXPECT_GT(f.quickPresses, 200);
    // (The plain ceiling strip above the room, where the screen's top controls stand, takes its
    // share of the random touches.)
    EXPECT_GT(f.pickUps, 80) << "the soak must carry items, not only pan";
    for (const std::string& line : f.failures) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Seeds, HomeSoak, ::testing::Values(uint64_t(1), uint64_t(2), uint64_t(3)));

// A scene that comes on the last frame of a quiet spell (a door that finished just then) has not
// run yet: its components start on its first frame. The soak lets it run one, as a script does,
// before it checks it, or it reports breaks that no child could see.
TEST(SoakNewScene, ASceneShownOnTheQuietSpellsLastFrameRunsAFrameBeforeItIsChecked) {
    // `touches` touches, a quiet spell after each; `reloadAt`: the step in which `next` is loaded.
    auto soakStation = [](long touches, long reloadAt, const char* next) {
        eng::Engine engine;
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Settings::shared().deleteAll();
        eng::SceneFiles::install();
        std::string error;
        EXPECT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        EXPECT_TRUE(eng::SceneManager::loadNow("Station", &error)) << error;
        engine.step(gw::kDt);
        long steps = 0;
        soak::Soak s(
            5,
            [&] {
                if (++steps == reloadAt) eng::SceneManager::loadScene(next);
                engine.step(gw::kDt);
            },
            gw::kDt);
        soak::Figures f = s.run(touches, 1, 1.f);
        eng::Settings::shared().deleteAll();
        return f;
    };
    soak::Figures first = soakStation(1, -1, "");  // where the first spell ends
    ASSERT_TRUE(first.failures.empty());
    // The first spell's last frame shows the next room (as the station's door leads on); the room
    // is checked then and after the next touches.
    for (const char* next : {"Station", "Home", "Kitchen", "Garden"}) {
        SCOPED_TRACE(next);
        soak::Figures reloaded = soakStation(12, first.frames, next);
        EXPECT_EQ(reloaded.sceneChanges, 1);
        for (const std::string& line : reloaded.failures) ADD_FAILURE() << line;
    }
}

}  // namespace

namespace {

// The rooms remember, and after one gesture in ten the room is left and entered again through
// its memory, whatever is happening (an item held, falling, a door opening): every invariant
// holds and every item comes back.
struct RememberingSoak : ::testing::TestWithParam<const char*> {
    eng::Engine engine;
    void SetUp() override {
        eng::Screen::setSize(1280, 720);
        eng::Random::seed(1);
        eng::Settings::shared().deleteAll();
        eng::Device::setInternetReachable(false);
        eng::SceneStateStore::resetShared();
        std::error_code ec;
        std::filesystem::remove_all(eng::SceneStateStore::shared().dir(), ec);
        RoomMemory::setActive(true);
        eng::SceneFiles::install();
        std::string error;
        ASSERT_TRUE(eng::SceneFiles::loadBuildList(error)) << error;
        ASSERT_TRUE(eng::SceneManager::loadNow(GetParam(), &error)) << error;
        engine.step(gw::kDt);
    }
    void TearDown() override {
        RoomMemory::setActive(false);
        std::error_code ec;
        std::filesystem::remove_all(eng::SceneStateStore::shared().dir(), ec);
        eng::SceneStateStore::resetShared();
        eng::Settings::shared().deleteAll();
        eng::Device::reset();
    }
};

TEST_P(RememberingSoak, SavedAndRestoredAtRandomMomentsEveryInvariantHolds) {
    soak::Soak s(
        7,
        [this] {
            GameManager::showAds = false;
            engine.step(gw::kDt);
        },
        gw::kDt);
    if (const char* t = std::getenv("PP_SOAK_TRACE")) s.traceTo(&std::cout, std::string(t) == "all");
    s.stayIn(GetParam());
    s.restoreAtRandom(0.1f);
    soak::Figures f = s.run(300, 12, 2.5f);
    EXPECT_GT(f.restores, 10);
    for (const std::string& line : f.failures) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Rooms, RememberingSoak, ::testing::Values("Home", "Station", "Kitchen", "Garden"));

}  // namespace
