// The committed tours of the rooms' props (the station, and the props of "Home"), played through the
// executable's headless run: every prop is touched and the dump shows each in its new state.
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

class PropTours : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_station_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int play(const std::string& script, const std::string& dumpName, const std::string& scene = "Station") {
        app::Options o;
        o.headless = true;
        o.scene = scene;
        o.script = script;
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        o.dump = (dir / dumpName).string();
        o.width = screen.w;
        o.height = screen.h;
        return app::run(o);
    }
    // Runs `body` once on every screen the game is made for (a 20:9 phone, a 16:9 one, a 4:3
    // tablet and an upright phone), each with a fresh folder: the tours of "Home" name what they
    // touch and play on all of them.
    template <class Body>
    void onEveryScreen(Body body) {
        for (Screen s : {Screen{2400, 1080}, Screen{1280, 720}, Screen{2048, 1536}, Screen{720, 1280}}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
            screen = s;
            fs::remove_all(dir);
            fs::create_directories(dir);
            body();
            if (HasFatalFailure()) return;
        }
        screen = Screen{};
    }
    struct Screen {
        int w = 1280, h = 720;
    };
    Screen screen;
    static const Json& fields(const Json& d, const std::string& path, const std::string& type) {
        return dumpq::component(d, path, type)["fields"];
    }
    static double x(const Json& d, const std::string& path) { return dumpq::object(d, path)["position"][0].get<double>(); }
    static double y(const Json& d, const std::string& path) { return dumpq::object(d, path)["position"][1].get<double>(); }
    static bool active(const Json& d, const std::string& path) { return dumpq::object(d, path)["activeInHierarchy"].get<bool>(); }
    fs::path dir;
};

}  // namespace

TEST_F(PropTours, StationOpensClosedAndQuiet) {
    std::ofstream(dir / "still.script") << "wait 1.0\n";
    ASSERT_EQ(play((dir / "still.script").string(), "start.json"), 0);
    Json d = dumpq::read(dir / "start.json");
    EXPECT_EQ(d["scene"], "Station");
    EXPECT_EQ(fields(d, "Room/Theatre", "CurtainHandler")["currentState"], "close");
    EXPECT_EQ(fields(d, "Room/Lockers/Locker1", "LockerObject")["currentState"], "close");
    EXPECT_EQ(fields(d, "Room/Lockers/Locker2", "LockerObject")["currentState"], "close");
    EXPECT_TRUE(active(d, "Room/Cell/RedLamp/On"));
    EXPECT_FALSE(active(d, "Room/Cell/GreenLamp/On"));
    EXPECT_EQ(fields(d, "Room/Cell/Bench/P0/Walkie", "Interactable")["isAllowToDrag"], false);
    EXPECT_EQ(fields(d, "Room/Theatre/PuppetShelf/P0/Teddy", "Interactable")["isAllowToDrag"], false);
    EXPECT_EQ(fields(d, "Room/Lockers/Locker1/Shelf/Point/PoliceHat", "Interactable")["isAllowToDrag"], false);
    for (const char* pool : {"Room/Badges/Badge0", "Room/Donuts/Donut0", "Room/DonutBox/SpareDonut0"})
        EXPECT_FALSE(active(d, pool)) << pool;
    // Every container has made its first closing, and none of them aloud (the room's own door is
    // not one of the props: its sounds are left out here).
    EXPECT_EQ(fields(d, "Room/Lockers/Locker1", "LockerObject")["isfirst"], true);
    EXPECT_EQ(fields(d, "Room/Theatre", "CurtainHandler")["isfirst"], true);
    EXPECT_EQ(fields(d, "Room/Cell", "CellDoorHandler")["isFirst"], true);
    for (const char* clip : {"pop", "slide", "open", "whoosh"})
        EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", clip, true), 0) << clip;
    EXPECT_EQ(dumpq::sounds(d, "BgSound", "music_loop", false), 1);
}

TEST_F(PropTours, StationEveryPropAnswersItsTouch) {
    ASSERT_EQ(play(std::string(PP_SOURCE_DIR) + "/tests/tours/Station.script", "end.json"), 0);
    Json d = dumpq::read(dir / "end.json");

    // The cell is open, its bench items free, its green lamp on.
    EXPECT_TRUE(active(d, "Room/Cell/GreenLamp/On"));
    EXPECT_FALSE(active(d, "Room/Cell/RedLamp/On"));
    EXPECT_EQ(fields(d, "Room/Cell", "CellDoorHandler")["working"], false);
    EXPECT_EQ(fields(d, "Room/Cell/Bench/P1/Cone", "Interactable")["isAllowToDrag"], true);
    EXPECT_NEAR(dumpq::object(d, "Room/Cell/Gate")["localPosition"][0].get<double>(), -1.37, 1e-3);

    // Curtain and lockers open; the police hat was taken out of the blue locker onto the floor.
    EXPECT_EQ(fields(d, "Room/Theatre", "CurtainHandler")["currentState"], "open");
    EXPECT_EQ(fields(d, "Room/Theatre/PuppetShelf/P1/Duck", "Interactable")["isAllowToDrag"], true);
    EXPECT_EQ(fields(d, "Room/Lockers/Locker1", "LockerObject")["currentState"], "open");
    EXPECT_EQ(fields(d, "Room/Lockers/Locker2", "LockerObject")["currentState"], "open");
    EXPECT_FALSE(active(d, "Room/Lockers/Locker2/Closed"));
    EXPECT_TRUE(active(d, "Room/Lockers/Locker2/Open"));
    EXPECT_NEAR(x(d, "Room/PoliceHat"), 0.3, 0.05);

    // The siren runs; a badge was carried out of its dispenser and put down on the floor.
    EXPECT_EQ(fields(d, "Room/Siren", "SwitcherObject")["touchCount"], false);
    EXPECT_EQ(dumpq::sounds(d, "Room/Siren", "siren_loop", false), 1);
    EXPECT_EQ(fields(d, "Room/BadgeBox", "ObjectGenerator")["currentIndexToActive"], 1);
    EXPECT_NEAR(x(d, "Room/Badge0"), 2.5, 0.05);
    EXPECT_NEAR(y(d, "Room/Badge0"), -1.8, 0.05);
    EXPECT_FALSE(active(d, "Room/Badges/Badge1"));

    // Traffic light and TV each moved on to their first look.
    EXPECT_EQ(fields(d, "Room/TrafficLight", "StateChangerObject")["touchCount"], 1);
    EXPECT_EQ(dumpq::component(d, "Room/TrafficLight", "SpriteRenderer")["sprite"], "station/traffic_green");
    EXPECT_EQ(fields(d, "Room/Tv", "StateChangerObject")["touchCount"], 1);
    EXPECT_EQ(dumpq::component(d, "Room/Tv/Screen", "SpriteRenderer")["sprite"], "station/tv_stars");

    // The donut box dropped its first donut onto the table.
    EXPECT_EQ(fields(d, "Room/DonutBox", "ObjectGenerator")["currentIndexToActive"], 1);
    EXPECT_TRUE(active(d, "Room/Table/TableTop/T0/Donut0"));

    // Each touch made its sound once, through the sound manager.
    for (const char* clip : {"slide", "whoosh", "beep", "chime"})
        EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", clip, true), 1) << clip;
    EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", "open", true), 2);
    EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", "pop", true), 2);

    // Nothing is held and no claim is left behind.
    EXPECT_EQ(d["statics"]["ItemMover.selectedItem"], nullptr);
    EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
    EXPECT_EQ(d["statics"]["CameraController.stop"], false);
    for (const Json& line : d["log"]) {
        std::string l = line.get<std::string>();
        EXPECT_EQ(l.rfind("warning:", 0), std::string::npos) << l;
        EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;
    }
}

TEST_F(PropTours, HomeCupboardLampAndChestAnswerTheirTouches) {
    onEveryScreen([&] {
        ASSERT_EQ(play(std::string(PP_SOURCE_DIR) + "/tests/tours/HomeProps.script", "home.json", "Home"), 0);
        Json d = dumpq::read(dir / "home.json");
        EXPECT_EQ(d["scene"], "Home");

        // The right door stays open (turned to its open angle), the left one was closed again on the shirt.
        EXPECT_EQ(fields(d, "HomeProps/Cupboard/RightDoor", "LockerObject")["currentState"], "open");
        EXPECT_NEAR(dumpq::object(d, "HomeProps/Cupboard/RightDoor")["euler"][1].get<double>(), 300, 0.5);
        EXPECT_EQ(fields(d, "HomeProps/Cupboard/LeftDoor", "LockerObject")["currentState"], "close");
        EXPECT_NEAR(dumpq::object(d, "HomeProps/Cupboard/LeftDoor")["euler"][1].get<double>(), 0, 0.5);
        EXPECT_EQ(fields(d, "HomeProps/Cupboard/ShelfL/P/Shirt", "Interactable")["isAllowToDrag"], false);
        EXPECT_EQ(dumpq::component(d, "HomeProps/Cupboard/ShelfL", "BoxCollider2D")["enabled"], false);
        // The cap was carried out of the cupboard onto the mat.
        bool capOut = false;
        for (const Json& o : d["objects"])
            if (o["path"].get<std::string>().ends_with("/Cap")) capOut = !o["path"].get<std::string>().starts_with("HomeProps/");
        EXPECT_TRUE(capOut);

        // The lamp is lit with a click (music is on by default), and the chest shows its toys, free.
        EXPECT_TRUE(active(d, "HomeProps/CeilingLamp/Glow"));
        EXPECT_EQ(dumpq::sounds(d, "HomeProps/CeilingLamp", "click", true), 1);
        EXPECT_FALSE(active(d, "HomeProps/ToyChest/Closed"));
        EXPECT_TRUE(active(d, "HomeProps/ToyChest/Inside/P0/ChestDuck"));
        EXPECT_EQ(fields(d, "HomeProps/ToyChest/Inside/P0/ChestDuck", "Interactable")["isAllowToDrag"], true);

        EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", "open", true), 2);
        // One closing: the left door's (whatever else closed as the room opened is left out).
        Json start = dumpq::read(dir / "home_start.json");
        EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", "close", true) -
                      dumpq::sounds(start, "SoundManager/effectSource", "close", true),
                  1);
        EXPECT_EQ(dumpq::sounds(d, "SoundManager/effectSource", "whoosh", true), 1);
        EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
        EXPECT_EQ(d["statics"]["CameraController.stop"], false);
    });
}

// The room's own toys (not only the ones the props came with) fit into the cupboard and the toy chest.
TEST_F(PropTours, HomeToysGoIntoTheCupboardAndTheChestAndComeOut) {
    onEveryScreen([&] {
        ASSERT_EQ(play(std::string(PP_SOURCE_DIR) + "/tests/tours/HomeContainers.script", "home.json", "Home"), 0);
        Json closed = dumpq::read(dir / "home_chest_closed.json");
        // The teapot stands on the cupboard's free shelf; the car is in the chest and locked while it is shut.
        EXPECT_EQ(fields(closed, "HomeProps/Cupboard/ShelfR/P/Teapot", "Interactable")["isAllowToDrag"], true);
        EXPECT_EQ(fields(closed, "HomeProps/ToyChest/Inside/P0/Car", "Interactable")["isAllowToDrag"], false);
        EXPECT_TRUE(active(closed, "HomeProps/ToyChest/Closed"));

        Json d = dumpq::read(dir / "home.json");
        EXPECT_TRUE(dumpq::has(d, "HomeProps/Cupboard/ShelfR/P/Teapot"));
        // The car came out again, onto the floor, free to be picked up.
        EXPECT_EQ(fields(d, "Room/Car", "Interactable")["isAllowToDrag"], true);
        EXPECT_NEAR(y(d, "Room/Car"), -2.0, 0.3);
        EXPECT_FALSE(active(d, "HomeProps/ToyChest/Closed"));
        EXPECT_EQ(d["statics"]["ItemMover.selectedItem"], nullptr);
        EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
    });
}

// With the door open, the toys beside it are still toys: the arrow that leads on stands in the
// doorway and no press on the floor next to it leaves the room.
TEST_F(PropTours, HomeDoorArrowStandsInTheDoorway) {
    onEveryScreen([&] {
        ASSERT_EQ(play(std::string(PP_SOURCE_DIR) + "/tests/tours/HomeDoor.script", "station.json", "Home"), 0);
        Json open = dumpq::read(dir / "home_door_open.json");
        EXPECT_EQ(open["scene"], "Home");
        EXPECT_TRUE(active(open, "Door/Open"));
        EXPECT_TRUE(active(open, "Door/DoorCanvas/GoButton"));
        EXPECT_EQ(dumpq::sounds(open, "SoundManager/effectSource", "pick", true), 1);  // the cake answered the tap
        Json d = dumpq::read(dir / "station.json");
        EXPECT_EQ(d["scene"], "Station");
    });
}
