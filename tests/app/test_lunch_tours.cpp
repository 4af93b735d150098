// Every lunch-box level played the way the executable plays it: from the main menu,
// headless, through its committed tour (tests/tours/NAME.script), and checked in the state dumps
// and in the analytics file that outside tools read.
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

// Tours and their expectations are read from the source tree, while what a run writes goes into a
// temporary folder, so playing never touches the committed files.
const fs::path kTours = fs::path(PP_SOURCE_DIR) / "tests/tours";

// An unopened file gives an empty object rather than a parse error. Looking up a level in it then
// yields null, which the test body reports by the level's name.
Json expectations() {
    std::ifstream in(kTours / "lunch_tours.json");
    return in ? Json::parse(in) : Json::object();
}

// Reads one JSON document per line, skipping blank lines. A file that can't be opened gives an
// empty list, so the event checks fail as "not found"; a malformed line makes the parse throw.
std::vector<Json> lines(const fs::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(Json::parse(l));
    return out;
}

// All five values must match within a single event. The kind is compared first because the other
// keys are then looked up only in progression events: reading an absent key from a const Json is
// not allowed.
bool hasProgression(const std::vector<Json>& events, const std::string& status, const std::string& p1, const std::string& p2,
                    int score) {
    for (auto& e : events)
        if (e["kind"] == "progression" && e["status"] == status && e["part1"] == p1 && e["part2"] == p2 && e["score"] == score)
            return true;
    return false;
}
bool hasDesign(const std::vector<Json>& events, const std::string& id) {
    for (auto& e : events)
        if (e["kind"] == "design" && e["id"] == id) return true;
    return false;
}

// Runs one tour per parameter. The parameter is at once the key in lunch_tours.json, the script's
// base name and part of the folder's name. Both runs of a test share dir/data, which is how the
// second one finds what the first one stored.
class LunchTour : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // Level name and process id keep tests running side by side out of each other's folders; a
        // leftover folder with the same name is cleared before use.
        dir = fs::temp_directory_path() / ("pp_tour_" + GetParam() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    int play() {
        app::Options o;
        o.headless = true;
        // A level without a "start" entry begins at the selection. The lookup needs the level's
        // entry to be an object, since value() throws on null, so the test checks that before it
        // calls play().
        o.scene = expectations()[GetParam()].value("start", "SelectionScene");
        o.script = (kTours / (GetParam() + ".script")).string();
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        o.dump = (dir / "end.json").string();
        return app::run(o);
    }
    // The game started again on the same data folder, at the selection: its dump.
    Json selectionAfterRestart() {
        // This run gets its own script and dump name, and the same dataDir as play(): a different
        // one would start with no stored progress.
        fs::path script = dir / "look.script";
        std::ofstream(script) << "wait 0.5\n";
        app::Options o;
        o.headless = true;
        o.scene = "SelectionScene";
        o.script = script.string();
        o.dataDir = (dir / "data").string();
        o.dump = (dir / "restarted.json").string();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(app::run(o), 0);
        return dumpq::read(dir / "restarted.json");
    }
    fs::path dir;
};

TEST_P(LunchTour, PlaysFromTheMenuToItsStickerAndBackToTheSelection) {
    Json want = expectations()[GetParam()];
    ASSERT_TRUE(want.is_object()) << "no expectations for " << GetParam() << " in lunch_tours.json";
    ASSERT_EQ(play(), 0);
    // Event names put a "1" straight after the level number: levelNo 0 gives "Level01" and levelNo
    // 1 gives "Level11".
    const std::string n = std::to_string(want["levelNo"].get<int>());
    const std::string root = want["root"];

    EXPECT_EQ(dumpq::read(dir / "selection.json")["scene"], "SelectionScene");

    Json sticker = dumpq::read(dir / "sticker.json");
    EXPECT_EQ(sticker["scene"], "Level1");
    EXPECT_EQ(sticker["statics"]["GameManager.selectedlevelNo"], want["levelNo"]);
    EXPECT_EQ(sticker["statics"]["GameManager.counter"], 0);
    EXPECT_TRUE(dumpq::object(sticker, root)["activeInHierarchy"]);
    // The "compartments" entry selects the kind of level: with it the pieces are checked per
    // compartment, without it the tray level's wells are.
    if (want.contains("compartments")) {
        // Every compartment took its piece, once, and no piece is left to pick up.
        for (auto& path : want["compartments"]) {
            const Json& comp = dumpq::component(sticker, path, want["compartment"]);
            EXPECT_EQ(comp["fields"]["completedTask"], comp["fields"]["requiredNoOfTask"]) << path;
            EXPECT_EQ(dumpq::component(sticker, path, "BoxCollider2D")["enabled"], false) << path;
        }
        for (auto& o : sticker["objects"]) {
            // A starts-with test. The trailing slash keeps out a sibling whose name only begins
            // alike, as Level_10 does with Level_1.
            if (o["path"].get<std::string>().rfind(root + "/", 0) != 0) continue;
            for (auto& c : o["components"]) EXPECT_NE(c["type"], want["food"]) << o["path"] << " still has its food";
        }
        EXPECT_EQ(dumpq::object(sticker, root + "/Canvas/StripPlace/Strip")["active"], true);
        EXPECT_EQ(dumpq::object(sticker, root + "/LidPlace/Lid/Sticker0")["active"], true) << "the last sticker chosen";
        EXPECT_EQ(dumpq::object(sticker, root + "/LidPlace/Lid/Sticker1")["active"], false);
        EXPECT_EQ(dumpq::object(sticker, root + "/Canvas/NextButton")["active"], true);
        // The next level is offered beside the way back, but after the last one.
        EXPECT_EQ(dumpq::has(sticker, root + "/Canvas/NextButton/NextLevelButton"), want["levelNo"] != 9);
    } else {
        // Nine tasks are the three wells of three pieces counted below.
        EXPECT_EQ(dumpq::component(sticker, root, "Level1")["fields"]["taskCount"], 9);
        EXPECT_EQ(dumpq::object(sticker, root + "/Canvas/StickerGrid")["active"], true);
        EXPECT_EQ(dumpq::object(sticker, root + "/Cap/Sticker2")["active"], true);
        // Every collected piece went into its tray's well of the box, and every well is filled,
        // under the closed lid.
        for (int t = 0; t < 3; ++t) {
            const std::string well = root + "/Box/Place" + std::to_string(t);
            int pieces = 0;
            // Only direct children of the well count, so an object nested inside a piece does not
            // raise the number.
            for (auto& o : sticker["objects"])
                if (o["parent"] == well) {
                    ++pieces;
                    EXPECT_EQ(o["activeInHierarchy"], true) << o["path"];
                }
            EXPECT_EQ(pieces, 3) << well;
            EXPECT_EQ(dumpq::object(sticker, root + "/Box/Fill" + std::to_string(t))["activeInHierarchy"], true);
        }
        EXPECT_NEAR(dumpq::object(sticker, root + "/Cap")["euler"][2].get<double>(), 0, 0.5);
        EXPECT_FALSE(dumpq::has(sticker, root + "/Canvas/NextButton/NextLevelButton")) << "the tray level leads back only";
    }

    Json end = dumpq::read(dir / "end.json");
    EXPECT_EQ(end["scene"], "SelectionScene");
    EXPECT_EQ(end["statics"]["GameManager.showAds"], true);

    // Started again on the same data folder: the finished level's tile shows its sticker (the one
    // chosen last), and no other tile shows one.
    Json again = selectionAfterRestart();
    EXPECT_EQ(again["scene"], "SelectionScene");
    // These sprites belong to the stickers found active above: Sticker0 on the lid, Sticker2 on
    // the tray level's cap.
    const std::string lastChosen = want.contains("compartments") ? "lunch/sticker_star" : "lunch/sticker_rainbow";
    for (int i = 0; i < 11; ++i) {
        const std::string tile = "Canvas/Levels/Level" + std::to_string(i) + "Button/Sticker";
        // Tile numbers count from zero like levelNo, so the Level1 tour, whose levelNo is 0, must
        // light Level0Button and leave the other ten dark.
        bool finished = i == want["levelNo"].get<int>();
        EXPECT_EQ(dumpq::object(again, tile)["active"], finished) << tile;
        if (finished) {
            EXPECT_EQ(dumpq::component(again, tile, "Image")["sprite"], lastChosen);
        }
    }

    // Every progression of the trip, in the dump and in the data folder's analytics file.
    std::vector<Json> file = lines(dir / "data" / "analytics.jsonl");
    // Copied into a vector so that the same helpers can search both sources. The file is read
    // after the restart, so the level's events must also have survived a second launch.
    std::vector<Json> dumped(end["analytics"].begin(), end["analytics"].end());
    for (const auto* events : {&file, &dumped}) {
        // Only a trip that begins at the main menu presses its play button. A missing "start"
        // means the selection here too, as in play().
        if (want.value("start", "") == "MainMenu") {
            EXPECT_TRUE(hasDesign(*events, "MainMenu:PlayButtonClicked:0"));
        }
        EXPECT_TRUE(hasProgression(*events, "start", "Selection", "SelectionSceneStart", 0));
        EXPECT_TRUE(hasDesign(*events, "Selection:Level" + n + "1ButtonSelected:0"));
        EXPECT_TRUE(hasProgression(*events, "start", "Level" + n + "1", "Level " + n + "1 Start", 4));
        EXPECT_TRUE(hasProgression(*events, "complete", "Level" + n + "1", "Level " + n + "1 Completed", 4));
    }
}

// The level's end offers the next level: its button leads there through the loading screen.
TEST(LunchNextLevel, TheNextLevelButtonOpensTheNextLevel) {
    fs::path dir = fs::temp_directory_path() / ("pp_next_level_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ifstream in(kTours / "Level1.script");
    std::ofstream out(dir / "next.script");
    bool replaced = false;
    // Copies the Level1 tour line by line and changes only the click that would lead back to the
    // selection. The match is on the whole line, so any edit to that line in the tour stops the
    // replacement.
    for (std::string l; std::getline(in, l);) {
        if (l == "click Levels/Level_1/Canvas/NextButton") {
            l = "click Levels/Level_1/Canvas/NextButton/NextLevelButton";
            replaced = true;
        }
        out << l << "\n";
    }
    // The changed click leaves through the loading screen, so the run goes on for a second before
    // its final dump.
    out << "wait 1\n";
    // The stream is still in scope when the game starts; closing it puts the buffered text on disk
    // for the game to read.
    out.close();
    // Without the replacement the tour would go back to the selection, and the checks below would
    // fail for a misleading reason.
    ASSERT_TRUE(replaced) << "the Level1 tour no longer ends with its next button";
    app::Options o;
    o.headless = true;
    o.scene = "MainMenu";
    o.script = (dir / "next.script").string();
    o.dataDir = (dir / "data").string();
    o.outDir = dir.string();
    o.dump = (dir / "end.json").string();
    ASSERT_EQ(app::run(o), 0);
    Json end = dumpq::read(dir / "end.json");
    EXPECT_EQ(end["scene"], "Level1");
    // The number counts from zero and the object names from one: 1 is Levels/Level_2.
    EXPECT_EQ(end["statics"]["GameManager.selectedlevelNo"], 1);
    EXPECT_EQ(dumpq::object(end, "Levels/Level_2")["activeInHierarchy"], true);
    EXPECT_EQ(dumpq::object(end, "Levels/Level_1")["activeInHierarchy"], false);
    std::vector<Json> events = lines(dir / "data" / "analytics.jsonl");
    EXPECT_TRUE(hasProgression(events, "complete", "Level01", "Level 01 Completed", 4));
    // "Level11" is level number 1 followed by the fixed "1", not an eleventh level.
    EXPECT_TRUE(hasProgression(events, "start", "Level11", "Level 11 Start", 4));
    fs::remove_all(dir);
}

// A new name here needs both a script of that name in tests/tours and an entry in
// lunch_tours.json; without the entry the test stops before playing.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LunchTour,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7", "Level8",
                                           "Level9", "Level10", "TrayLevel"));

}  // namespace
