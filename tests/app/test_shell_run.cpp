// The shell through the executable itself: the committed tour, settings that hold across a
// restart and across a kill right after a change, and panels inside the safe area.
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

// Starts the game as a child process, waits for it to end and hands back its exit status, which is
// 0 after a normal run. Whatever it prints goes to the log, which a failing test can quote.
int play(const std::vector<std::string>& args, const fs::path& log) { return finish(start(args, log)); }

// Returns the reference that dumpq::component gives, so callers keep the dump in a named variable
// while they use the result.
const Json& audioOf(const Json& dump, const std::string& path) { return dumpq::component(dump, path, "AudioSource"); }

// Gives each test a folder of its own, named after the process and the test, so that runs side by
// side do not read each other's settings or dumps.
class ShellRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(executable())) << executable();
        dir = fs::temp_directory_path() /
              ("pp_shell_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, and settings left by a run that died before TearDown
        // would change what the game starts with.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string data() const { return (dir / "data").string(); }
    fs::path dir;
};

}  // namespace

TEST_F(ShellRun, TheTourGoesFromTheTitleThroughEveryShellSceneAndTheMusicChoiceHolds) {
    // This has to be an ASSERT: the dumps read below exist only if the tour ran to its end.
    ASSERT_EQ(play({"--script", PP_SOURCE_DIR "/tests/tours/shell.script", "--data-dir", data(), "--out-dir", dir.string()},
                   dir / "log.txt"),
              0)
        << std::ifstream(dir / "log.txt").rdbuf();
    struct Step {
        const char* dump;
        const char* scene;
    };
    // Settings open over the room, so 06 still reports Station. EXPECT lets the loop go on after a
    // mismatch, and the dump's name in the message tells which stop went wrong.
    for (Step s : {Step{"00-title.json", "Start"}, Step{"01-loading.json", "Loading"}, Step{"02-home.json", "Home"},
                   Step{"05-next-room.json", "Station"}, Step{"06-settings.json", "Station"},
                   Step{"07-loading-menu.json", "LoadingMenu"}, Step{"08-main-menu.json", "MainMenu"},
                   Step{"08b-levels.json", "SelectionScene"}, Step{"08c-main-menu.json", "MainMenu"},
                   Step{"09-home-again.json", "Home"}})
        EXPECT_EQ(dumpq::read(dir / s.dump)["scene"], s.scene) << s.dump;

    Json loading = dumpq::read(dir / "01-loading.json");
    EXPECT_NEAR(dumpq::component(loading, "Screen/BarFrame/Bar", "Image")["fillAmount"].get<double>(), 0.5, 0.05);
    EXPECT_TRUE(dumpq::object(loading, "Screen/LoadingText")["active"].get<bool>());

    Json open = dumpq::read(dir / "03-door-open.json");
    EXPECT_TRUE(dumpq::object(open, "Door/Open")["active"].get<bool>());
    EXPECT_TRUE(dumpq::object(open, "Door/DoorCanvas/GoButton")["active"].get<bool>());

    Json settings = dumpq::read(dir / "06-settings.json");
    // The stored choice and the live source are checked separately: a setting could be saved
    // without the music falling silent.
    EXPECT_EQ(settings["settings"]["Music"], 0);
    EXPECT_EQ(settings["statics"]["GameManager.ForUI"], true);
    EXPECT_EQ(audioOf(settings, "BgSound")["volume"], 0.0);

    Json menu = dumpq::read(dir / "08-main-menu.json");
    EXPECT_EQ(menu["settings"]["ConsentSet"], 1);
    EXPECT_EQ(dumpq::component(menu, "SettingsUI/Popup/Panel/MusicRow/MusicToggle", "Image")["sprite"], "toggle_off");

    Json back = dumpq::read(dir / "09-home-again.json");
    // Home has been left and loaded again by now, so its music must take its volume from the
    // stored choice and not from the toggle's click.
    EXPECT_EQ(back["settings"]["Music"], 0);
    EXPECT_EQ(back["settings"]["Privacy"], 1);
    EXPECT_EQ(audioOf(back, "BgSound")["volume"], 0.0);
    EXPECT_EQ(back["statics"]["GameManager.ForUI"], false);
}

TEST_F(ShellRun, AChoiceHoldsAfterARestartAndAfterTheGameIsKilledASecondLater) {
    // Sound off, then the game is killed without warning one second later (a phone does that to
    // games in the background). The dump marks the moment of the toggle.
    std::ofstream(dir / "toggle.script") << "click SettingsUI/SafeArea/SettingsButton\n"
                                            "click SettingsUI/Popup/Panel/SoundRow/SoundToggle\n"
                                            "dump toggled.json\n"
                                            "wait 100000\n";
    // The script's last wait keeps the child alive long after its dump, so that it is the kill
    // that ends it.
    pid_t pid = start({"--scene", "Home", "--script", (dir / "toggle.script").string(), "--data-dir", data(), "--out-dir",
                       dir.string()},
                      dir / "killed.txt");
    // Only the file is polled, so a child that dies early is noticed after the full 60 seconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir / "toggled.json") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The result is kept and asserted later. An ASSERT here would leave the test at once, with the
    // child still running.
    bool toggled = fs::exists(dir / "toggled.json");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(pid, SIGKILL);
    // A child ended by a signal reports 128 plus its number, here 128 + 9 = 137. Any other value
    // means that it ended by itself before the kill.
    EXPECT_EQ(finish(pid), 128 + SIGKILL);
    ASSERT_TRUE(toggled) << std::ifstream(dir / "killed.txt").rdbuf();

    // SIGKILL cannot be caught, so nothing is saved on the way out: what this file holds was
    // written while the game still ran.
    std::ifstream in(dir / "data" / "settings.json");
    ASSERT_TRUE(in) << "nothing reached the disk";
    Json stored = Json::parse(in);
    EXPECT_EQ(stored["ints"]["Volume"], 0);
    EXPECT_EQ(stored["ints"]["IsFirstTime"], 1);

    // A fresh process on the same folder starts with sound off, in another scene too.
    ASSERT_EQ(play({"--scene", "MainMenu", "--data-dir", data(), "--frames", "3", "--dump", (dir / "after.json").string()},
                   dir / "after.txt"),
              0);
    Json after = dumpq::read(dir / "after.json");
    EXPECT_EQ(after["settings"]["Volume"], 0);
    EXPECT_EQ(audioOf(after, "SoundManager/effectSource")["volume"], 0.0);
    EXPECT_EQ(dumpq::component(after, "SettingsUI/Popup/Panel/SoundRow/SoundToggle", "Image")["sprite"], "toggle_off");
    // Music was never touched, so turning the sound off must leave it at 1 and playing at full
    // volume.
    EXPECT_EQ(after["settings"]["Music"], 1);
    EXPECT_EQ(audioOf(after, "BgSound")["volume"], 1.0);
}

TEST_F(ShellRun, PanelsStayInsideTheSafeAreaGivenOnTheCommandLine) {
    // The area is x, y, width, height on a screen 1280 wide: it runs from 80 to 80 + 1120 = 1200,
    // which gives anchors of 0.0625 and 0.9375. It takes the full height of 720, so the vertical
    // anchors stay at 0 and 1.
    ASSERT_EQ(play({"--scene", "Home", "--safe-area", "80,0,1120,720", "--data-dir", data(), "--frames", "2", "--dump",
                    (dir / "safe.json").string()},
                   dir / "safe.txt"),
              0);
    Json d = dumpq::read(dir / "safe.json");
    const Json& panel = dumpq::component(d, "SettingsUI/SafeArea", "RectTransform")["fields"];
    EXPECT_NEAR(panel["anchorMin"][0].get<double>(), 80.0 / 1280, 1e-4);
    EXPECT_NEAR(panel["anchorMax"][0].get<double>(), 1200.0 / 1280, 1e-4);
    EXPECT_NEAR(panel["anchorMin"][1].get<double>(), 0, 1e-4);
    EXPECT_NEAR(panel["anchorMax"][1].get<double>(), 1, 1e-4);
}
