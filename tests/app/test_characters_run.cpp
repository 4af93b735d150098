// The characters of "Home" played the way the executable plays them: the committed tour script
// (open the bar, take Mia out, hand her the guitar, seat her on the sofa, dress her), headless,
// checked through the state dump.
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

TEST(CharactersTour, TheBarOpensMiaSitsOnTheSofaWithTheGuitarInTheYellowDress) {
    fs::path dir = fs::temp_directory_path() / ("pp_characters_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.scene = "Home";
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

    // The bar is open and the camera lowered by its height.
    EXPECT_EQ(fieldsOf(end, "Main Camera/CharacterBar", "CharacterBarController")["isCharacterPanelOpen"], true);
    EXPECT_NEAR(end["camera"]["position"][1].get<double>(), -1.7, 1e-3);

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
    EXPECT_EQ(spoke, 4);  // each of the four times she was picked up
}

}  // namespace
