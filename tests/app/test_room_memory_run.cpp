// The rooms' memory through the executable itself: a game killed a few seconds after a change
// shows the change at the next launch; a headless run without a data folder starts as authored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/ChildGame.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using childgame::executable;
using childgame::finish;
using childgame::start;

class RoomMemoryRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(executable())) << executable();
        dir = fs::temp_directory_path() /
              ("pp_rooms_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The ball carried across "Home" onto the floor, then a long while of nothing.
        std::ofstream(dir / "play.script") << "wait 1.5\ndown -12.85 -2.2\ndrag -10.5 -2.0 0.5\nup\nwait 100000\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string data() const { return (dir / "data").string(); }
    static double ballX(const Json& dump) { return dumpq::object(dump, "Room/Ball")["position"][0].get<double>(); }
    // A launch that only looks: "Home" as it comes up, in a dump.
    Json look(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--scene", "Home", "--frames", "5", "--dump", (dir / "look.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(finish(start(args, dir / "look.txt")), 0) << std::ifstream(dir / "look.txt").rdbuf();
        return dumpq::read(dir / "look.json");
    }
    fs::path dir;
};

}  // namespace

TEST_F(RoomMemoryRun, AGameKilledAFewSecondsAfterAChangeShowsTheChangeAtTheNextLaunch) {
    const double authoredX = ballX(look({}));
    pid_t pid = start({"--scene", "Home", "--script", (dir / "play.script").string(), "--data-dir", data()}, dir / "play.txt");
    // The room is kept a moment after it settles: wait until its file shows the ball carried (the
    // game runs on), then kill it without a word.
    const fs::path file = fs::path(data()) / "rooms" / "Home.json";
    bool kept = false;
    for (int i = 0; i < 600 && !kept; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(file);
        Json doc = Json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("state")) continue;
        const Json& items = doc["state"]["items"];
        kept = items.contains("Room/Ball") && items["Room/Ball"].contains("position") &&
               std::abs(items["Room/Ball"]["position"][0].get<double>() - authoredX) > 1.0;
    }
    ::kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid), 128 + SIGKILL);
    ASSERT_TRUE(kept) << "the change never reached the disk\n" << std::ifstream(dir / "play.txt").rdbuf();
    // Nothing half-written is left beside it.
    for (auto& e : fs::directory_iterator(fs::path(data()) / "rooms"))
        EXPECT_EQ(e.path().extension(), ".json") << e.path();

    Json next = look({"--data-dir", data()});
    EXPECT_NEAR(ballX(next), -10.5, 0.05);
    // A headless run without a data folder has a fresh store: the room as authored.
    EXPECT_NEAR(ballX(look({})), authoredX, 1e-3);
}
