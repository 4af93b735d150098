// Ads through the executable's headless run, online on the offline networks: the committed tour
// unlocks the robot of "Home" with a video watched to its end and closes the interstitial that the
// settings' home button made due; a fresh start on the same data keeps the robot unlocked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class AdsRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_ads_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    int play(const std::string& script, const std::string& scene = "") {
        app::Options o;
        o.headless = true;
        o.online = 1;
        o.scene = scene;
        o.script = script;
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        return app::run(o);
    }
    Json read(const char* name) const { return dumpq::read(dir / name); }
    static const Json& fields(const Json& d, const std::string& path, const std::string& type) {
        return dumpq::component(d, path, type)["fields"];
    }
    fs::path dir;
};

}  // namespace

TEST_F(AdsRun, TheTourUnlocksTheRobotAndClosesTheDueInterstitial) {
    ASSERT_EQ(play(PP_SOURCE_DIR "/tests/tours/ads.script"), 0);

    Json notice = read("00-notice.json");  // the first launch: nothing before the answer
    EXPECT_TRUE(dumpq::object(notice, "MenuPopups/PrivacyBox")["active"].get<bool>());
    EXPECT_EQ(dumpq::component(notice, "MobAdsNetwork", "MobAdsNetwork")["bannerVisible"], false);

    Json locked = read("02-locked.json");
    EXPECT_EQ(fields(locked, "Room/Robot", "Interactable")["isAllowToDrag"], false);
    EXPECT_TRUE(dumpq::object(locked, "Room/Robot/UnlockRobot")["active"].get<bool>());
    EXPECT_EQ(dumpq::component(locked, "MobAdsNetwork", "MobAdsNetwork")["slots"], Json::array({true, true, true}));

    Json video = read("04-video.json");
    EXPECT_TRUE(dumpq::has(video, "AdCard"));
    EXPECT_EQ(video["statics"]["GameManager.ForUI"], true);  // the world waits while it plays

    Json unlocked = read("05-unlocked.json");
    EXPECT_EQ(fields(unlocked, "Room/Robot", "Interactable")["isAllowToDrag"], true);
    EXPECT_EQ(dumpq::component(unlocked, "Room/Robot", "SpriteRenderer")["color"], Json::array({1.0, 1.0, 1.0, 1.0}));
    EXPECT_FALSE(dumpq::object(unlocked, "Room/Robot/UnlockRobot")["active"].get<bool>());
    EXPECT_EQ(unlocked["settings"]["UnlockRobot"], 1);
    EXPECT_EQ(unlocked["statics"]["GameManager.ForUI"], false);

    Json menu = read("06-menu.json");
    EXPECT_EQ(menu["scene"], "MainMenu");
    EXPECT_EQ(menu["statics"]["GameManager.showAds"], true);
    EXPECT_TRUE(dumpq::object(menu, "AdAnnounce/Panel")["active"].get<bool>());

    Json shown = read("07-interstitial.json");
    EXPECT_TRUE(dumpq::has(shown, "AdCard"));
    Json closed = read("08-closed.json");
    EXPECT_FALSE(dumpq::has(closed, "AdCard"));
    EXPECT_EQ(closed["statics"]["GameManager.showAds"], false);  // the first slot's close clears it
    EXPECT_EQ(closed["statics"]["GameManager.ForUI"], false);

    // A fresh start on the same data: the robot is unlocked at once, without its video button.
    std::ofstream(dir / "again.script") << "wait 1\ndump again.json\n";
    ASSERT_EQ(play((dir / "again.script").string(), "Home"), 0);
    Json again = read("again.json");
    EXPECT_EQ(fields(again, "Room/Robot", "Interactable")["isAllowToDrag"], true);
    EXPECT_FALSE(dumpq::object(again, "Room/Robot/UnlockRobot")["active"].get<bool>());
}
