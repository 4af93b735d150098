// The characters of "Home" played the way the executable plays them: the committed tour script
// (open the bar, take Mia out, hand her the guitar, seat her on the sofa, dress her), headless,
// checked through the state dump, on every screen the game is made for: a 20:9 phone, a 16:9
// one, a 4:3 tablet and an upright phone.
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

const Json& fieldsOf(const Json& dump, const std::string& path, const std::string& type) {
    return dumpq::component(dump, path, type)["fields"];
}

struct Screen {
    int w, h;
};

struct CharactersTour : ::testing::TestWithParam<Screen> {};

TEST_P(CharactersTour, TheBarOpensMiaSitsOnTheSofaWithTheGuitarInTheYellowDress) {
    fs::path dir = fs::temp_directory_path() /
                   ("pp_characters_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam().w));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.scene = "Home";
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.script = (fs::path(PP_SOURCE_DIR) / "tests/tours/home_characters.script").string();
    o.dataDir = (dir / "data").string();
    o.outDir = dir.string();
    o.dump = (dir / "end.json").string();
    ASSERT_EQ(app::run(o), 0);
    Json end = dumpq::read(dir / "end.json");
    fs::remove_all(dir);

    // No claim is left: nothing held, neither lock set.
    EXPECT_EQ(end["statics"]["ItemMover.selectedItem"], nullptr);
    EXPECT_EQ(end["statics"]["ItemMover.stop"], false);
    EXPECT_EQ(end["statics"]["CameraController.stop"], false);

    // The bar is open and the view grown by its height below the room: the camera lowered by
    // half of it and widened by the other half, the room's floor edge the bar's height above the
    // screen's bottom, the ceiling strip of the screen's top controls still above the room's top.
    EXPECT_EQ(fieldsOf(end, "Main Camera/CharacterBar", "CharacterBarController")["isCharacterPanelOpen"], true);
    const double camY = end["camera"]["position"][1].get<double>();
    const double size = end["camera"]["orthographicSize"].get<double>();
    EXPECT_NEAR(camY - size, -2.88 - 1.7, 0.02);
    EXPECT_GT(camY + size, 2.88 + 0.5);

    // Mia sits on the sofa, out of the bar, in the yellow dress, holding the guitar.
    const std::string mia = "CharacterSeats/Sofa/Point0/Mia";
    const Json& m = fieldsOf(end, mia, "CharacterManager");
    EXPECT_EQ(m["isInCharacterBar"], false);
    EXPECT_EQ(m["ChildOfPAO"], true);
    EXPECT_EQ(m["currentDressNumber"], 1);
    EXPECT_EQ(dumpq::object(end, mia + "/Upper/Dress1")["active"], true);
    EXPECT_EQ(dumpq::object(end, mia + "/Upper/Dress0")["active"], false);
    dumpq::object(end, mia + "/Upper/ArmR/PlacingObjectForRightHand/Point/Guitar");

    // The red dress she wore lies folded on the floor, in the room beside the floor.
    const std::string worn = "Room/YellowDress";
    const Json& dress = fieldsOf(end, worn, "ClothAttacherObjects");
    EXPECT_EQ(dress["currentIndexHolding"], 0);
    EXPECT_EQ(dumpq::component(end, worn, "SpriteRenderer")["sprite"], "characters/dress0_folded");
    EXPECT_EQ(dumpq::component(end, worn, "SpriteRenderer")["sortingLayer"], "Default");
    EXPECT_NEAR(dumpq::object(end, worn)["position"][1].get<double>(), -2.1, 1e-3);

    // She said one of her lines when she was picked up.
    int spoke = 0;
    for (int i = 0; i < 3; ++i)
        spoke += dumpq::sounds(end, "SoundManager/effectSource", "voice_mia_" + std::to_string(i), true);
    EXPECT_EQ(spoke, 7);  // each of the seven times she was picked up (out of the bar, five steps, the sofa)
}

INSTANTIATE_TEST_SUITE_P(Screens, CharactersTour,
                         ::testing::Values(Screen{2400, 1080}, Screen{1280, 720}, Screen{2048, 1536}, Screen{720, 1280}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
