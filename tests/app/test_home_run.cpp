// The first room played the way the executable plays it: from the title screen, headless, with a
// script of touches, and checked through the state dump that outside tools read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class HomeRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_home_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int play(const std::string& script) {
        std::ofstream(dir / "run.script") << script;
        app::Options o;
        o.headless = true;
        o.script = (dir / "run.script").string();
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        o.dump = (dir / "end.json").string();
        return app::run(o);
    }
    Json dump(const std::string& name) { return dumpq::read(dir / name); }
    static const Json& object(const Json& d, const std::string& path) { return dumpq::object(d, path); }
    fs::path dir;
};

}  // namespace

TEST_F(HomeRun, FromTheTitleIntoTheRoomAnItemGoesOntoTheTableAndTheMusicPlaysOn) {
    // The title's play button leads through the loading screen into the room; after a pan, the
    // apple is carried onto the table.
    ASSERT_EQ(play("wait 1.2\n"
                   "click Menu/SafeArea/PlayArea/PlayBtn\n"
                   "wait 6.5\n"
                   "dump room.json\n"
                   "downpx 1150 430\n"
                   "dragpx 250 430 0.6\n"
                   "up\n"
                   "wait 0.3\n"
                   "down -4.4 -2.15\n"
                   "drag -0.6 0.1 0.4\n"
                   "dump carrying.json\n"
                   "up\n"
                   "wait 0.8\n"),
              0);
    Json room = dump("room.json");
    EXPECT_EQ(room["scene"], "Home");
    EXPECT_NEAR(room["settings"]["CameraSize"].get<double>(), 3.79, 0.011);  // fitted once and stored

    Json carrying = dump("carrying.json");
    EXPECT_EQ(carrying["statics"]["ItemMover.selectedItem"], "Apple");
    EXPECT_EQ(carrying["statics"]["ItemMover.stop"], true);
    EXPECT_EQ(carrying["statics"]["CameraController.stop"], true);

    Json end = dump("end.json");
    EXPECT_EQ(end["statics"]["ItemMover.selectedItem"], nullptr);
    EXPECT_EQ(end["statics"]["ItemMover.stop"], false);
    const Json& apple = object(end, "Room/Table/TableTop/Apple");  // a free area: it stays where it was put
    EXPECT_NEAR(apple["position"][0].get<double>(), -0.6, 0.05);
    EXPECT_GT(end["camera"]["position"][0].get<double>(), -9.0);  // the pan moved the camera right

    // The title's music object is the one that plays on in the room.
    EXPECT_EQ(dumpq::sounds(end, "BgSound", "music_loop", false), 1);
    // Picking the apple up played its tapping sound once, through the sound manager.
    EXPECT_EQ(dumpq::sounds(end, "SoundManager/effectSource", "pick", true), 1);
}
