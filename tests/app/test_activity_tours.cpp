// The kitchen and the garden played through the executable from their committed tour scripts,
// checked in the state dumps the tours write at each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Each test plays one scene's script to its end in a single run and only then reads the dumps, so
// these are snapshots on disk: the checks may visit them in an order other than the one they were
// written in.
class ActivityTour : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart. Tests within one process get
    // the same path, so it is emptied first; otherwise a dump left by an earlier run could satisfy
    // a check.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_tour_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // GoogleTest calls this after a failed ASSERT too, so the dumps of a failing test are gone as
    // well once it ends.
    void TearDown() override { fs::remove_all(dir); }

    // The scene name also picks the script: "Garden" plays tests/tours/Garden.script under
    // PP_SOURCE_DIR. The data folder lies inside the emptied directory, so no saved state carries
    // over from another run. The result is that of app::run, which the tests require to be 0
    // before they open a dump.
    int play(const std::string& scene) {
        app::Options o;
        o.headless = true;
        o.scene = scene;
        o.script = std::string(PP_SOURCE_DIR) + "/tests/tours/" + scene + ".script";
        o.dataDir = (dir / "data").string();
        o.outDir = dir.string();
        o.dump = (dir / "end.json").string();
        return app::run(o);
    }
    Json dump(const std::string& name) { return dumpq::read(dir / name); }
    // Returns a reference, not a copy. A caller that keeps it, as the garden test does with mudS,
    // must hold the dump in a named variable; a temporary dump lasts only until the end of its
    // statement.
    static const Json& fields(const Json& d, const std::string& path, const std::string& type) {
        return dumpq::component(d, path, type)["fields"];
    }
    static const Json& sprite(const Json& d, const std::string& path) { return dumpq::component(d, path, "SpriteRenderer"); }
    // The resting state between two steps: neither stop flag set and no item selected, which the
    // dump writes as null. These are EXPECTs, so a lock left behind is reported and the remaining
    // checks still run.
    static void unlocked(const Json& d) {
        EXPECT_EQ(d["statics"]["ItemMover.stop"], false);
        EXPECT_EQ(d["statics"]["CameraController.stop"], false);
        EXPECT_EQ(d["statics"]["ItemMover.selectedItem"], nullptr);
    }
    fs::path dir;
};

}  // namespace

TEST_F(ActivityTour, GardenDigSowCoverFillAndWaterGrowTheFlowers) {
    // An ASSERT, because after a run that ended early the dumps read below might not exist.
    ASSERT_EQ(play("Garden"), 0);

    Json seeded = dump("seeded.json");
    // Sown but not yet covered: isReady is still false here and turns true only in covered.json,
    // where the mound has also taken the hole's place.
    const Json& mudS = fields(seeded, "MudPatchA", "MudDigging");
    EXPECT_EQ(mudS["isDigged"], true);
    EXPECT_EQ(mudS["isSeeded"], true);
    EXPECT_EQ(mudS["isReady"], false);
    EXPECT_EQ(sprite(seeded, "MudPatchA/Flower")["sprite"], "flower_red");  // the first bag's flower
    EXPECT_EQ(dumpq::object(seeded, "MudPatchA/Hole")["active"], true);
    EXPECT_EQ(fields(seeded, "Room/SeedBagRed", "Interactable")["isAllowToDrag"], true);  // back on the grass
    unlocked(seeded);

    Json covered = dump("covered.json");
    EXPECT_EQ(fields(covered, "MudPatchA", "MudDigging")["isReady"], true);
    EXPECT_EQ(dumpq::object(covered, "MudPatchA/Mound")["active"], true);
    EXPECT_EQ(dumpq::object(covered, "MudPatchA/Hole")["active"], false);
    EXPECT_EQ(fields(covered, "Room/Shovel", "Interactable")["isAllowToDrag"], true);
    // The other patch was never touched.
    EXPECT_EQ(fields(covered, "MudPatchB", "MudDigging")["isDigged"], false);

    Json filled = dump("filled.json");
    // The path is part of the check: the can is looked up under TapSpot/P while it stands at the
    // tap, and directly under Room in end.json after it was taken away. Index 1 of size is the
    // height, so these are water levels.
    EXPECT_NEAR(sprite(filled, "Room/TapSpot/P/WaterCan/Can/Lower")["size"][1].get<double>(), 0.66, 1e-3);
    EXPECT_NEAR(sprite(filled, "Room/TapSpot/P/WaterCan/Can/Upper")["size"][1].get<double>(), 0.07, 1e-3);
    EXPECT_EQ(fields(filled, "Room/TapSpot/P/WaterCan", "WaterCan")["IsFilling"], false);  // full
    // The tap still runs although the can has stopped filling, which is why the puddle has a size
    // here and is back to zero at the end.
    EXPECT_EQ(dumpq::object(filled, "Room/Tap/Faucet/Stream")["active"], true);
    EXPECT_GT(dumpq::object(filled, "Room/Puddle")["localScale"][0].get<double>(), 0.0);  // the full can overflowed

    Json end = dump("end.json");
    EXPECT_NEAR(dumpq::object(end, "MudPatchA/Flower")["localScale"][0].get<double>(), 1.0, 1e-3);
    EXPECT_NEAR(sprite(end, "Room/WaterCan/Can/Lower")["size"][1].get<double>(), 0.0, 1e-3);
    // The flag does not simply follow the drawn water: Lower has shrunk to height 0 in this same
    // dump, yet IsEmpty is expected to be false.
    EXPECT_EQ(fields(end, "Room/WaterCan", "WaterCan")["IsEmpty"], false);
    EXPECT_NEAR(dumpq::object(end, "Room/WaterCan/Can")["euler"][2].get<double>(), 0.0, 0.5);  // tilted back
    EXPECT_EQ(dumpq::object(end, "Room/Puddle")["localScale"][0].get<double>(), 0.0);       // dried, tap off
    EXPECT_GE(dumpq::sounds(end, "SoundManager/loopSource", "water_loop", false), 1);
    unlocked(end);

    Json drum = dump("drum.json");
    // The result is dropped on purpose: what matters is that the ball is found under the drum's
    // path. Other bare lookups below work the same way.
    dumpq::object(drum, "Room/Drum/Ball");
    EXPECT_EQ(dumpq::component(drum, "Room/Drum", "AudioSource")["volume"], 1.0);
    EXPECT_EQ(dumpq::component(drum, "Room/Drum", "AudioSource")["playing"], true);
    // The towel taken off the line lay on the grass; hung up again anywhere on the line, it hangs in
    // the middle.
    dumpq::object(dump("towelgrass.json"), "Room/Towel");
    Json hung = dump("towel.json");
    // Relative to the hanger, so (0, 0) is the hanging place wherever the hanger itself is in the
    // room.
    const Json& towel = dumpq::object(hung, "Room/WashingLine/Hanger/Towel")["localPosition"];
    EXPECT_NEAR(towel[0].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(towel[1].get<double>(), 0.0, 1e-3);
    // The lounger can be touched only while nobody lies on it.
    EXPECT_EQ(dumpq::component(dump("loungerfree.json"), "Room/Lounger", "BoxCollider2D")["enabled"], true);
    Json lounger = dump("lounger.json");
    dumpq::object(lounger, "Room/Lounger/Spot/Teddy");
    EXPECT_EQ(dumpq::component(lounger, "Room/Lounger", "BoxCollider2D")["enabled"], false);
    unlocked(lounger);

    // The second patch grew the yellow flower from a second can of water; the third one is sown
    // with the purple seeds and covered, ready to be watered.
    Json yellow = dump("yellow.json");
    EXPECT_EQ(sprite(yellow, "MudPatchB/Flower")["sprite"], "flower_yellow");
    EXPECT_NEAR(dumpq::object(yellow, "MudPatchB/Flower")["localScale"][0].get<double>(), 1.0, 1e-3);
    Json purple = dump("purple.json");
    EXPECT_EQ(fields(purple, "MudPatchC", "MudDigging")["isReady"], true);
    EXPECT_EQ(sprite(purple, "MudPatchC/Flower")["sprite"], "flower_purple");
    unlocked(purple);

    // The crane's end target went where the hook was pulled, and the arm reached it.
    const Json& target = dumpq::object(end, "Room/Crane/Target")["position"];
    const Json& hook = dumpq::object(end, "Room/Crane/J0/J1/J2/Tip")["position"];
    EXPECT_NEAR(target[0].get<double>(), 9.9, 0.05);
    EXPECT_NEAR(target[1].get<double>(), -0.48, 0.05);
    // The hook is compared with the target, not with the fixed numbers, so the two tolerances add
    // up: a target at x = 9.94 and a hook at 9.98 both pass.
    EXPECT_NEAR(hook[0].get<double>(), target[0].get<double>(), 0.05);
    EXPECT_NEAR(hook[1].get<double>(), target[1].get<double>(), 0.05);
}

TEST_F(ActivityTour, KitchenJuicePourBakeFireBubblesAndDrawing) {
    ASSERT_EQ(play("Kitchen"), 0);

    Json juiced = dump("juiced.json");
    EXPECT_EQ(fields(juiced, "Room/Juicer", "JucierMachine")["isEmpty"], false);
    // The jug's full level, from which the glasses follow: the first takes 0.33, leaving 0.54 -
    // 0.33 = 0.21 for the second.
    EXPECT_NEAR(sprite(juiced, "Room/Juicer/JugSpot/P/Jug/Body/Juice")["size"][1].get<double>(), 0.54, 1e-3);
    EXPECT_EQ(sprite(juiced, "Room/Juicer/JugSpot/P/Jug/Body/Juice")["sprite"], "juice_apple");
    EXPECT_EQ(fields(juiced, "Room/Juicer/Cap", "LockerObject")["currentState"], "close");
    dumpq::object(juiced, "Room/FruitShelf/P0/Apple");  // the apple went back where it started
    unlocked(juiced);

    Json poured = dump("poured.json");
    EXPECT_EQ(fields(poured, "Room/Counter/P0/Glass1", "FillingGlass")["isFilled"], true);
    EXPECT_NEAR(sprite(poured, "Room/Counter/P0/Glass1/Juice")["size"][1].get<double>(), 0.33, 1e-3);
    // What was left after one glass went into the second.
    EXPECT_NEAR(sprite(poured, "Room/Counter/P1/Glass2/Juice")["size"][1].get<double>(), 0.21, 0.02);
    // 0.21 is short of the 0.33 of a full glass, so the second glass does not count as filled
    // although the jug is empty.
    EXPECT_EQ(fields(poured, "Room/Counter/P1/Glass2", "FillingGlass")["isFilled"], false);
    EXPECT_EQ(fields(poured, "Room/Juicer", "JucierMachine")["isEmpty"], true);

    Json washed = dump("washed.json");
    EXPECT_EQ(fields(washed, "Room/Counter/P0/Glass1", "FillingGlass")["isFilled"], false);
    EXPECT_NEAR(sprite(washed, "Room/Counter/P0/Glass1/Juice")["size"][1].get<double>(), 0.0, 1e-3);
    unlocked(washed);

    Json baking = dump("baking.json");
    // Here enabled is read from the component itself, whereas currentState sits among its fields;
    // hence no call to fields().
    EXPECT_EQ(dumpq::component(baking, "Room/Oven/Door", "LockerObject")["enabled"], false);  // inert while baking
    EXPECT_EQ(sprite(baking, "Room/Oven/Inside/P/Chicken")["sprite"], "chicken_raw");
    Json baked = dump("baked.json");
    EXPECT_EQ(sprite(baked, "Room/Oven/Inside/P/Chicken")["sprite"], "chicken_baked");
    EXPECT_EQ(fields(baked, "Room/Oven/Door", "LockerObject")["currentState"], "open");
    EXPECT_EQ(fields(baked, "Room/Oven/Inside/P/Chicken", "Interactable")["isAllowToDrag"], true);
    unlocked(baked);

    Json cruet = dump("cruet.json");
    for (const char* shaker : {"Room/Table/P1/Cruet/Salt", "Room/Table/P1/Cruet/Pepper"}) {
        EXPECT_EQ(fields(cruet, shaker, "HandlingTwoItems")["isHanded"], true) << shaker;
        // The height is relative to the cruet. At rest the pepper sits at 0.15, as cruetback.json
        // shows, so above 0.65 means lifted by more than half a unit.
        EXPECT_GT(dumpq::object(cruet, shaker)["localPosition"][1].get<double>(), 0.65) << shaker;
        EXPECT_EQ(dumpq::object(cruet, std::string(shaker) + "/Grains")["active"], true) << shaker;
    }
    Json cruetBack = dump("cruetback.json");
    EXPECT_EQ(fields(cruetBack, "Room/Table/P1/Cruet/Salt", "HandlingTwoItems")["isHanded"], false);
    EXPECT_NEAR(dumpq::object(cruetBack, "Room/Table/P1/Cruet/Pepper")["localPosition"][0].get<double>(), 0.3, 1e-3);
    EXPECT_NEAR(dumpq::object(cruetBack, "Room/Table/P1/Cruet/Pepper")["localPosition"][1].get<double>(), 0.15, 1e-3);
    EXPECT_EQ(dumpq::object(cruetBack, "Room/Table/P1/Cruet/Salt/Grains")["active"], false);
    unlocked(cruetBack);

    Json lit = dump("lit.json");
    EXPECT_EQ(dumpq::component(lit, "Room/Fireplace/WoodArea/Fire", "ParticleSystem")["emitting"], true);

    Json bubbles = dump("bubbles.json");
    const Json& tint = dumpq::component(bubbles, "Room/BubbleMachine/Bubbles", "ParticleSystem")["startColor"];
    EXPECT_NEAR(tint[0].get<double>(), 0.2, 1e-3);
    EXPECT_NEAR(tint[2].get<double>(), 1.0, 1e-3);

    Json drawn = dump("drawn.json");
    // Index 3 is alpha: the picture is fully opaque once drawn and almost invisible once erased.
    EXPECT_NEAR(sprite(drawn, "Room/Easel/Paper/Picture")["color"][3].get<double>(), 1.0, 1e-3);

    Json erased = dump("erased.json");
    EXPECT_LT(sprite(erased, "Room/Easel/Paper/Picture")["color"][3].get<double>(), 0.01);

    // The props that move by themselves keep moving all through the tour: the disco light changes
    // colour, the memory card flips, the star blinks.
    std::set<std::string> lights;
    // Sets drop duplicates, so their sizes count the different values seen over the six dumps.
    // Doubles are compared exactly, so even a slight turn of the card counts as a new value.
    std::set<double> cardTurns, starAlphas;
    for (const char* f : {"lit.json", "drawn.json", "erased.json", "xylophone.json", "teapot.json", "end.json"}) {
        Json d = dump(f);
        // The colour is an array, so its JSON text serves as the key; two colours are equal when
        // their texts are.
        lights.insert(sprite(d, "Room/DiscoLight")["color"].dump());
        cardTurns.insert(dumpq::object(d, "Room/MemoryCard")["euler"][1].get<double>());
        starAlphas.insert(sprite(d, "Room/Star")["color"][3].get<double>());
    }
    EXPECT_GE(lights.size(), 2u);
    EXPECT_GE(cardTurns.size(), 2u);
    // Stricter than the two checks above: the star must be caught both hidden and shown, and never
    // at an alpha in between.
    EXPECT_EQ(starAlphas, (std::set<double>{0.0, 1.0}));

    Json xylophone = dump("xylophone.json");
    EXPECT_EQ(dumpq::component(xylophone, "Room/Xylophone", "AudioSource")["volume"], 1.0);

    Json teapot = dump("teapot.json");
    EXPECT_NEAR(dumpq::object(teapot, "Teapot")["euler"][2].get<double>(), 30.0, 0.5);
    // The loop source sits under SoundManager, not under the teapot. It plays water_loop while the
    // teapot is tilted by 30 degrees, and must be silent in end.json.
    EXPECT_EQ(dumpq::component(teapot, "SoundManager/loopSource", "AudioSource")["clip"], "water_loop");
    EXPECT_EQ(dumpq::component(teapot, "SoundManager/loopSource", "AudioSource")["playing"], true);

    Json end = dump("end.json");
    unlocked(end);
    EXPECT_EQ(dumpq::component(end, "Room/Fireplace/WoodArea/Fire", "ParticleSystem")["emitting"], true);
    dumpq::object(end, "Room/Fireplace/Mantel/Lighter");  // put back up on the mantel after lighting
    EXPECT_EQ(dumpq::component(end, "SoundManager/loopSource", "AudioSource")["playing"], false);  // put down
    // The tissue came out of its box and lies on the floor.
    const Json& tissue = dumpq::object(end, "Room/Tissue")["position"];
    // Only x is pinned down; for the height it is enough that the tissue lies below -1.9.
    EXPECT_NEAR(tissue[0].get<double>(), -8.8, 0.05);
    EXPECT_LT(tissue[1].get<double>(), -1.9);
}
