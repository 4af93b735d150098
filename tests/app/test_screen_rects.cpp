// The state dump's screen rectangles of user-interface elements are where they are on the output:
// a tap at the middle of the title's play button, worked out from the dump alone, leads on; a tap
// just above it does not. On a wide screen with a safe area, so the safe area and the canvas's
// scale are in the numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "tests/app/DumpQuery.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kW = 1600, kH = 720;
const char* kPlay = "Menu/SafeArea/PlayArea/PlayBtn";

struct ScreenRects : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pp_rects_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The title, `script` played on it, and the dump at the end.
    Json play(const std::string& script) {
        std::ofstream(dir / "run.script") << script;
        app::Options o;
        o.headless = true;
        o.scene = "Start";
        o.script = (dir / "run.script").string();
        o.dataDir = (dir / "data").string();
        o.dump = (dir / "end.json").string();
        o.width = kW;
        o.height = kH;
        o.hasSafeArea = true;
        o.safeArea = {120, 40, kW - 240, kH - 40};  // from the lower-left corner
        EXPECT_EQ(app::run(o), 0);
        return dumpq::read(dir / "end.json");
    }
    fs::path dir;
};

}  // namespace

TEST_F(ScreenRects, ATapWhereTheDumpSaysTheButtonIsPressesIt) {
    const Json title = play("wait 1.2\n");
    const Json& rect = dumpq::object(title, kPlay)["screenRect"];
    ASSERT_TRUE(rect.is_array() && rect.size() == 4) << rect;
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    EXPECT_GT(w, 40);
    EXPECT_GT(h, 40);
    EXPECT_GE(x, 120) << "inside the safe area";
    EXPECT_LE(x + w, kW - 120);
    EXPECT_GE(y, 0);
    EXPECT_LE(y + h, kH - 40);
    // An element that is not shown has none; an object outside the UI has no key at all.
    for (const Json& o : title["objects"]) {
        if (o["path"] == "Main Camera") {
            EXPECT_FALSE(o.contains("screenRect"));
        }
        if (o.contains("screenRect") && !o["activeInHierarchy"].get<bool>()) {
            EXPECT_TRUE(o["screenRect"].is_null()) << o["path"];
        }
    }

    struct Case {
        const char* where;
        float ox, oy;  // output pixels, from the top-left corner
        bool leadsOn;
    };
    const Case cases[] = {{"the middle", x + w / 2, y + h / 2, true},
                          {"just inside its top-left corner", x + w * 0.2f, y + h * 0.2f, true},
                          {"just above it", x + w / 2, y - 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Script pixels run from the lower-left corner of the game view, which fills the output.
        const Json after = play("wait 1.2\ntappx " + std::to_string(c.ox) + " " + std::to_string(float(kH) - c.oy) +
                                "\nwait 3.5\n");
        EXPECT_EQ(after["scene"], c.leadsOn ? "Loading" : "Start");
    }
}
