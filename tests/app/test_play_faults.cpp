// "Home" as a child plays it, through the executable's script and dump: the faults found by
// playing it in a window and by long random-touch runs, each with the script that showed it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/core/Log.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class PlayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_faults_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    app::Options options(const std::string& script, const std::string& scene = "Home") {
        std::ofstream(dir / "run.script") << script;
        app::Options o;
        o.headless = true;
        o.scene = scene;
        o.script = (dir / "run.script").string();
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        o.dump = (dir / "end.json").string();
        return o;
    }
    int play(const std::string& script, const std::string& scene = "Home") { return app::run(options(script, scene)); }
    Json end() { return dumpq::read(dir / "end.json"); }
    static const Json& object(const Json& d, const std::string& path) { return dumpq::object(d, path); }
    static double x(const Json& o) { return o["position"][0].get<double>(); }
    static double y(const Json& o) { return o["position"][1].get<double>(); }
    fs::path dir;
};

// Sets an environment variable for one scope.
struct ScopedEnv {
    std::string name;
    std::string old;
    bool had;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        ::setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

}  // namespace

// ---- the executable and its outputs ----

TEST_F(PlayRun, ATouchOnTheFirstFrameOfTheSceneReachesTheItemUnderIt) {
    // The camera's zoom is fitted at the scene's first run; the script's first touch waits for it.
    ASSERT_EQ(play("down -5.4 -2.1\n"
                   "frames 1\n"
                   "dump held.json\n"
                   "up\n"
                   "wait 1\n"),
              0);
    Json held = dumpq::read(dir / "held.json");
    EXPECT_EQ(held["statics"]["ItemMover.selectedItem"], "Kite");  // carried at the root
}

TEST_F(PlayRun, AHeadlessRunWithoutADataFolderLeavesThePlayersSettingsAlone) {
    // The player's own store says the camera was fitted for this shape at size 4: a headless run
    // must neither read that nor write anything there.
    fs::path home = dir / "home";
    fs::create_directories(home / "pretend-play");
    const std::string stored = R"({"format": 1, "ints": {}, "floats": {"CameraSize": 4.0, "CameraSizeShape": 1.7777778}, "strings": {}})";
    std::ofstream(home / "pretend-play" / "settings.json") << stored;
    ScopedEnv xdg("XDG_DATA_HOME", home.string());

    app::Options o = options("wait 0.2\n");
    o.dataDir.clear();
    ASSERT_EQ(app::run(o), 0);
    Json d = end();
    EXPECT_NEAR(d["settings"]["CameraSize"].get<double>(), 3.79, 0.011) << "fitted afresh, not read from the player's store";
    std::ifstream in(home / "pretend-play" / "settings.json");
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, stored);
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "pretend-play"), fs::directory_iterator()), 1);

    // A second run starts as fresh as the first: nothing it stored carries over.
    ASSERT_EQ(app::run(o), 0);
    EXPECT_NEAR(end()["settings"]["CameraSize"].get<double>(), 3.79, 0.011);
}

TEST_F(PlayRun, TheDumpShowsEachCollidersTriggerFlagAndWorldBox) {
    ASSERT_EQ(play("wait 0.1\n"), 0);
    Json d = end();
    const Json& kite = dumpq::component(d, "Room/Kite", "BoxCollider2D");
    EXPECT_EQ(kite["isTrigger"], false);
    ASSERT_TRUE(kite["bounds"].is_array());
    EXPECT_LT(kite["bounds"][0].get<double>(), -5.4);
    EXPECT_GT(kite["bounds"][2].get<double>(), -5.4);
    EXPECT_LT(kite["bounds"][1].get<double>(), kite["bounds"][3].get<double>());
    const Json& table = dumpq::component(d, "Room/Table/TableTop", "BoxCollider2D");
    EXPECT_EQ(table["isTrigger"], true) << "a placing area's collider is a trigger";
}

TEST_F(PlayRun, AReadOnlyDataFolderIsReportedOnce) {
    if (::geteuid() == 0) {
        // root writes anywhere: a file in the folder's place stands in for a folder it cannot write.
        std::ofstream(dir / "data") << "not a folder";
    } else {
        fs::create_directories(dir / "data");
        fs::permissions(dir / "data", fs::perms::owner_read | fs::perms::owner_exec);
    }
    eng::Log::clear();
    ASSERT_EQ(play("wait 0.1\n"), 0);
    int warnings = 0;
    for (const std::string& l : eng::Log::lines())
        if (l.find("settings: not saved") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    fs::permissions(dir / "data", fs::perms::owner_all, fs::perm_options::add);
}

// ---- carrying in "Home" ----

namespace {
bool onDragLayer(const Json& obj) {
    for (auto& c : obj["components"])
        if (c["type"] == "SpriteRenderer" && c["sortingLayer"] == "Drag_Layer") return true;
    return false;
}
}  // namespace

TEST_F(PlayRun, APressWithin50msOfAReleaseKeepsItsItem) {
    // A tap on the wall, then the kite pressed two frames after that release.
    ASSERT_EQ(play("wait 0.5\n"
                   "tap -8 0.5\n"
                   "down -5.4 -2.1\n"
                   "frames 3\n"
                   "dump held.json\n"
                   "drag -3 0 0.3\n"
                   "dump carried.json\n"
                   "up\n"
                   "wait 1\n"),
              0);
    Json held = dumpq::read(dir / "held.json");
    EXPECT_EQ(held["statics"]["ItemMover.selectedItem"], "Kite");
    EXPECT_EQ(held["statics"]["CameraController.stop"], true);
    Json carried = dumpq::read(dir / "carried.json");
    EXPECT_EQ(carried["statics"]["ItemMover.selectedItem"], "Kite");
    EXPECT_NEAR(carried["camera"]["position"][0].get<double>(), held["camera"]["position"][0].get<double>(), 1e-4)
        << "the carry does not pan the room";
    EXPECT_NEAR(x(object(carried, "Kite")), -3, 0.05);
}

TEST_F(PlayRun, AnItemGrabbedWhileItStillFallsEndsOffTheDragLayer) {
    ASSERT_EQ(play("wait 0.5\n"
                   "down -5.4 -2.1\n"
                   "drag -1.5 2.5 0.3\n"
                   "up\n"
                   "wait 0.15\n"
                   "down -1.5 1.31\n"
                   "frames 1\n"
                   "drag -6 -2.2 0.4\n"
                   "up\n"
                   "wait 3\n"),
              0);
    Json d = end();
    EXPECT_EQ(d["statics"]["ItemMover.selectedItem"], nullptr);
    EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
    const Json& kite = object(d, "Room/Kite");
    EXPECT_FALSE(onDragLayer(kite));
    EXPECT_NEAR(x(kite), -6, 0.05);
    EXPECT_NEAR(y(kite), -2.1, 0.1) << "it stays on the floor where it was put, not pulled on by the old fall";
}

TEST_F(PlayRun, ACancelledTouchEndsTheCarryLikeARelease) {
    ASSERT_EQ(play("wait 0.5\n"
                   "down -5.4 -2.1\n"
                   "drag -6.2 -2.0 0.2\n"
                   "cancel\n"
                   "wait 1\n"),
              0);
    Json d = end();
    EXPECT_EQ(d["statics"]["ItemMover.selectedItem"], nullptr);
    EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
    EXPECT_EQ(d["statics"]["CameraController.stop"], false);
    const Json& kite = object(d, "Room/Kite");
    EXPECT_FALSE(onDragLayer(kite));
    EXPECT_NEAR(x(kite), -6.2, 0.05);
}

TEST_F(PlayRun, AnItemCarriedToTheBottomComesToRestMostlyOnScreen) {
    ASSERT_EQ(play("wait 0.5\n"
                   "down -11.5 -2.1\n"
                   "drag -11 -3.6 0.3\n"
                   "up\n"
                   "wait 1\n"),
              0);
    Json d = end();
    const Json& duck = dumpq::component(d, "Room/Duck", "BoxCollider2D");
    double bottom = duck["bounds"][1].get<double>(), top = duck["bounds"][3].get<double>();
    double screenBottom = d["camera"]["position"][1].get<double>() - d["camera"]["orthographicSize"].get<double>();
    double shown = (top - std::max(bottom, screenBottom)) / (top - bottom);
    EXPECT_GT(shown, 0.75) << "the duck rests with its body on screen, not only its head";
}

TEST_F(PlayRun, AnItemLetGoLowWhileTheCharacterPanelIsOpenIsOnScreenOnceItCloses) {
    // The open panel widens the view downwards and shows the bar under the room; the duck carried down
    // into that strip must not end on the floor below the screen's edge when the panel goes.
    ASSERT_EQ(play("wait 0.5\n"
                   "dump closed.json\n"
                   "click CharacterBarCanvas/SafeArea/CharacterButton\n"
                   "wait 1\n"
                   "dump open.json\n"
                   "down -11.5 -2.1\n"
                   "drag -11 -2.95 0.3\n"
                   "up\n"
                   "wait 1\n"
                   "click CharacterBarCanvas/SafeArea/CharacterButton\n"
                   "wait 1\n"),
              0);
    Json closed = dumpq::read(dir / "closed.json");
    const double closedY = closed["camera"]["position"][1].get<double>();
    const double closedSize = closed["camera"]["orthographicSize"].get<double>();
    Json open = dumpq::read(dir / "open.json");
    ASSERT_LT(open["camera"]["position"][1].get<double>(), closedY - 0.5) << "the panel is open and the camera lowered";
    Json d = end();
    double camY = d["camera"]["position"][1].get<double>();
    ASSERT_NEAR(camY, closedY, 1e-3) << "the panel closed again";
    const Json& duck = dumpq::component(d, "Room/Duck", "BoxCollider2D");
    double bottom = duck["bounds"][1].get<double>(), top = duck["bounds"][3].get<double>();
    double shown = (top - std::max(bottom, camY - closedSize)) / (top - bottom);
    EXPECT_GT(shown, 0.75) << "the duck rests with its body on screen, not only its head";
    EXPECT_FALSE(d["statics"]["ItemMover.stop"].get<bool>());
}

TEST_F(PlayRun, AnItemThatFallsToTheFloorIsBackAtItsOwnSize) {
    // The kite let go high on the wall (carried small) falls to the floor; the apple is let go low.
    ASSERT_EQ(play("wait 0.5\n"
                   "down -5.4 -2.1\n"
                   "drag -5 2 0.3\n"
                   "up\n"
                   "wait 1\n"
                   "down -4.4 -2.15\n"
                   "drag -4.2 -1.8 0.2\n"
                   "up\n"
                   "wait 1\n"),
              0);
    Json d = end();
    for (const char* path : {"Room/Kite", "Room/Apple"}) {
        SCOPED_TRACE(path);
        const Json& o = object(d, path);
        EXPECT_NEAR(o["localScale"][0].get<double>(), 1, 1e-3);
        EXPECT_NEAR(o["localScale"][1].get<double>(), 1, 1e-3);
    }
    EXPECT_NEAR(y(object(d, "Room/Kite")), -2.1, 0.01);
}

// ---- what the room's places do when something is put there ----

TEST_F(PlayRun, ATrayCarriedOffTheTableNoLongerPuffsForTheTable) {
    // The table answers a placed item with a puff of its tray; once the tray stands on the floor
    // across the room, a toy put on the table leaves it alone (and the tray never ends mid-puff).
    const std::string panRight = "downpx 1100 450\ndragpx 100 450 0.3\nup\nwait 0.1\n";
    ASSERT_EQ(play("wait 0.3\n" + panRight +
                   "down -1.9 -0.35\n"  // the tray off the table, onto the floor
                   "drag -3.5 -2.1 0.3\n"
                   "up\n"
                   "wait 1\n"
                   "down -5.4 -2.1\n"   // the kite onto the table
                   "drag -0.3 -0.3 0.3\n"
                   "up\n"
                   "wait 0.15\n"),
              0);
    Json d = end();
    const Json& tray = object(d, "Room/Tray");
    EXPECT_NEAR(y(tray), -2.1, 0.05) << "the tray stands on the floor";
    EXPECT_GT(y(object(d, "Room/Table/TableTop/Kite")), -0.8) << "the kite is on the table";
    EXPECT_NEAR(tray["localScale"][0].get<double>(), 1, 1e-4);
    EXPECT_NEAR(tray["localScale"][1].get<double>(), 1, 1e-4);
}

TEST_F(PlayRun, EachPlaceAnswersAPlacedItemVisibly) {
    const std::string panRight = "downpx 1100 450\ndragpx 100 450 0.3\nup\nwait 0.1\n";
    ASSERT_EQ(play("wait 0.3\n" + panRight + panRight + panRight +
                   "down 8.1 -2.2\n"     // the banana into the toy box
                   "drag 6.5 -1.0 0.3\n"
                   "up\n"
                   "wait 0.12\n"
                   "dump toybox.json\n"
                   "wait 1.2\n"
                   "dump shut.json\n"
                   "down 9.2 1.13\n"     // the rocket onto the music box
                   "drag 9.7 -1.7 0.3\n"
                   "up\n"
                   "wait 0.7\n"
                   "dump music.json\n"
                   "down 9.7 -1.9\n"     // and off it again
                   "drag 8.0 -2.1 0.3\n"
                   "up\n"
                   "wait 0.7\n"),
              0);
    Json toybox = dumpq::read(dir / "toybox.json");
    EXPECT_EQ(dumpq::component(toybox, "Room/ToyBox", "Animator")["state"], "ToyBoxGulp");
    EXPECT_GT(object(toybox, "Room/ToyBox/Lid")["euler"][2].get<double>(), 30) << "the lid is open";
    EXPECT_GT(dumpq::component(toybox, "Room/ToyBox/Sparkles", "ParticleSystem")["particles"].get<int>(), 0);
    EXPECT_EQ(dumpq::sounds(toybox, "SoundManager/effectSource", "cheer", true), 1);
    Json shut = dumpq::read(dir / "shut.json");
    EXPECT_NEAR(object(shut, "Room/ToyBox/Lid")["euler"][2].get<double>(), 0, 0.5) << "and shut again";

    Json music = dumpq::read(dir / "music.json");
    EXPECT_EQ(dumpq::component(music, "Room/MusicBox", "Animator")["state"], "MusicBoxPlay");
    Json end = this->end();
    EXPECT_EQ(dumpq::component(end, "Room/MusicBox", "Animator")["state"], "MusicBoxStill") << "still once it is empty";
}
