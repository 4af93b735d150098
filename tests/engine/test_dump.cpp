// The state dump: its shape, the path rule and how components are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"
#include "engine/time/Time.h"

using namespace eng;

namespace {

// Has one plain number and one reference of each kind that the dump writes as text: to an object,
// to a transform and to another component. A reference left unset comes out as null.
class DumpProbe : public Component {
public:
    float ratio = 0.5f;
    Ref<GameObject> target;
    Ref<Transform> point;
    Ref<DumpProbe> peer;
};

// Engine-style components: one writes its own keys, one (without) gets its fields written.
class DumpGadget : public Component {
public:
    int level = 1;
};
// Adds no members of its own, so what the dump writes for it comes through the inherit call in its
// registration.
class DumpSubGadget : public DumpGadget {};
class DumpPlain : public Component {
public:
    float power = 1;
};
// Has no registration, so the dump cannot name it: its entry gets the type "?" and no "fields"
// object.
class Unlisted : public Component {};

}  // namespace

// The names work in both directions: the scene text sets the fields by them, and the dump writes
// them as keys under "fields".
ENG_COMPONENT(DumpProbe, "DumpProbe", [](auto& t) {
    t.field("ratio", &DumpProbe::ratio);
    t.field("target", &DumpProbe::target);
    t.field("point", &DumpProbe::point);
    t.field("peer", &DumpProbe::peer);
});
ENG_COMPONENT(DumpGadget, "DumpGadget", [](auto& t) {
    t.engineType().field("level", &DumpGadget::level);
    // The factor of 10 tells the key written here from the raw field: level 3 in the scene comes
    // out as 30, with no "fields" object beside it.
    t.dumpExtra([](const DumpGadget& g, Json& out) { out["level"] = g.level * 10; });
});
// Takes over both the level field and the extra writer of DumpGadget, so level 4 is read from the
// scene and dumped as 40. The template keyword is needed because t has a deduced type.
ENG_COMPONENT(DumpSubGadget, "DumpSubGadget", [](auto& t) { t.engineType().template inherit<DumpGadget>(); });
ENG_COMPONENT(DumpPlain, "DumpPlain", [](auto& t) { t.engineType().field("power", &DumpPlain::power); });

namespace {

// The places among siblings matter. Under Shelf, Point stands at places 0, 1 and 3 with Other at
// 2; the roots run from Main Camera at 0 to Gone at 5. A path index is this place among all
// siblings, not a count of equal names, so the second Table is "Table[3]".
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [1, 2, -10],
   "components": [{"type": "Camera", "orthographicSize": 2.88}]},
  {"name": "Shelf", "children": [
    {"name": "Point"}, {"name": "Point", "position": [0.1, 0]}, {"name": "Other", "active": false}, {"name": "Point"}]},
  {"name": "Table", "tag": "Ground", "layer": "InteractableObject", "rotation": 30, "scale": [2, 3], "components": [
    {"type": "DumpProbe", "ratio": 0.1, "target": "Shelf/Point[3]", "point": "Shelf/Point[1]", "peer": "Table:DumpProbe[1]"},
    {"type": "DumpProbe", "enabled": false, "peer": "Table"},
    {"type": "DumpGadget", "level": 3},
    {"type": "DumpSubGadget", "level": 4},
    {"type": "DumpPlain", "power": 2}]},
  {"name": "Table"},
  {"name": "Music"},
  {"name": "Gone"}
]})";

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever scene name is asked for, the same text is built, so "Home" matters just as the
        // dump's "scene" value. The loader must be set before loadNow needs it.
        SceneManager::setLoader([](const std::string& name, Scene& into, std::string& error) {
            return SceneFiles::buildScene(kScene, name + ".json", into, error);
        });
        std::string error;
        ASSERT_TRUE(SceneManager::loadNow("Home", &error)) << error;
        // A persistent object with the same name as a root of the scene.
        GameObject* music = GameObject::create("Music");
        SceneManager::dontDestroyOnLoad(music);
        GameObject::create("Source", &music->transform())->addComponent<Unlisted>();
        // Removing Gone frees root place 5, which the persistent Music then takes. The tests step
        // the engine before they dump and expect "Music[5]".
        GameObject::destroy(GameObject::find("Gone"));
    }
    // Returns a reference into the dump, so the caller must keep the dump in a variable. An
    // unknown path records a failure and gives back a static null value, which is still valid
    // after the return.
    static const Json& object(const Json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return o;
        static const Json none;
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    Engine engine;
};

TEST_F(DumpTest, WritesTheDocumentedShape) {
    StateDump::registerStatic("DumpTest.flag", [] { return Json(true); });
    StateDump::registerSection("dumpTestSection", [] { return Json::array({1, 2}); });
    StateDump::registerSection("objects", [] { return Json("not allowed"); });  // refused: a key of the dump
    Log::info("dump test line");
    // Three steps of 1/60 s make the 0.05 s expected below.
    for (int i = 0; i < 3; ++i) engine.step(1.f / 60);

    Json d = StateDump::build();
    for (const char* key : {"scene", "frame", "time", "camera", "statics", "objects", "sounds", "analytics", "settings", "log"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_EQ(d["scene"], "Home");
    EXPECT_EQ(d["frame"], Time::frameCount());
    EXPECT_NEAR(d["time"].get<double>(), 0.05, 1e-6);
    EXPECT_EQ(d["camera"]["position"], Json::array({1, 2, -10}));
    // The float 2.88f widened to double is not equal to the double 2.88, so a plain conversion
    // would fail here.
    EXPECT_EQ(d["camera"]["orthographicSize"], 2.88);  // floats are written in their shortest form
    EXPECT_EQ(d["statics"]["DumpTest.flag"], true);
    EXPECT_EQ(d["dumpTestSection"], Json::array({1, 2}));
    // Also shows that the section registered as "objects" did not replace the list.
    EXPECT_TRUE(d["objects"].is_array());
    EXPECT_TRUE(d["sounds"].is_array());
    EXPECT_TRUE(d["analytics"].is_array());
    EXPECT_TRUE(d["settings"].is_object());
    bool logged = false;
    for (auto& l : d["log"]) logged = logged || l == "info: dump test line";
    EXPECT_TRUE(logged);

    // Scene order: the scene's roots, then the persistent ones; children after their parent. Repeated
    // sibling names get their index; the persistent "Music" is a sibling of the scene's roots.
    std::vector<std::string> paths;
    for (auto& o : d["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Main Camera", "Shelf", "Shelf/Point", "Shelf/Point[1]", "Shelf/Other",
                                               "Shelf/Point[3]", "Table", "Table[3]", "Music", "Music[5]", "Music[5]/Source"}));

    const Json& point = object(d, "Shelf/Point[1]");
    EXPECT_EQ(point["parent"], "Shelf");
    EXPECT_EQ(point["localPosition"], Json::array({0.1, 0, 0}));
    EXPECT_EQ(object(d, "Shelf")["parent"], nullptr);
    EXPECT_EQ(object(d, "Music[5]/Source")["parent"], "Music[5]");
    const Json& other = object(d, "Shelf/Other");
    EXPECT_EQ(other["active"], false);
    EXPECT_EQ(other["activeInHierarchy"], false);

    const Json& table = object(d, "Table");
    EXPECT_EQ(table["tag"], "Ground");
    EXPECT_EQ(table["layer"], "InteractableObject");
    // The scene's single rotation number is the turn about z; its two-number scale gets 1 for z.
    EXPECT_EQ(table["euler"], Json::array({0, 0, 30}));
    EXPECT_EQ(table["localScale"], Json::array({2, 3, 1}));
    EXPECT_EQ(table["position"], Json::array({0, 0, 0}));
    const Json& comps = table["components"];
    ASSERT_EQ(comps.size(), 5u);  // the transform is the object's own keys, not a component entry
    EXPECT_EQ(comps[0], (Json{{"type", "DumpProbe"},
                              {"enabled", true},
                              {"fields", {{"ratio", 0.1}, {"target", "Shelf/Point[3]"}, {"point", "Shelf/Point[1]"}, {"peer", "Table:DumpProbe[1]"}}}}));
    EXPECT_EQ(comps[1]["enabled"], false);
    // The scene names just "Table", which finds the first DumpProbe there. Index 0 is left out
    // when the path is written.
    EXPECT_EQ(comps[1]["fields"]["peer"], "Table:DumpProbe");
    EXPECT_EQ(comps[1]["fields"]["target"], nullptr);
    EXPECT_EQ(comps[2], (Json{{"type", "DumpGadget"}, {"enabled", true}, {"level", 30}}));
    EXPECT_EQ(comps[3], (Json{{"type", "DumpSubGadget"}, {"enabled", true}, {"level", 40}}));
    EXPECT_EQ(comps[4], (Json{{"type", "DumpPlain"}, {"enabled", true}, {"fields", {{"power", 2}}}}));
    EXPECT_EQ(object(d, "Main Camera")["components"][0]["fields"]["orthographicSize"], 2.88);
    EXPECT_EQ(object(d, "Music[5]/Source")["components"][0], (Json{{"type", "?"}, {"enabled", true}}));
}

TEST_F(DumpTest, PathsNameTheirObjectsBothWays) {
    engine.step(1.f / 60);
    Json d = StateDump::build();
    ASSERT_FALSE(d["objects"].empty());
    for (auto& o : d["objects"]) {
        std::string path = o["path"];
        GameObject* g = StateDump::find(path);
        ASSERT_NE(g, nullptr) << path;
        EXPECT_EQ(StateDump::pathOf(*g), path);
        // A root has null here, and parent() is dereferenced in the check, so roots must be
        // skipped.
        if (!o["parent"].is_null()) {
            EXPECT_EQ(StateDump::pathOf(*g->parent()), o["parent"].get<std::string>());
        }
    }
    EXPECT_EQ(StateDump::find("Shelf/Point[2]"), nullptr);  // index 2 is "Other"
    EXPECT_EQ(StateDump::find("Nothing"), nullptr);
    EXPECT_EQ(StateDump::find(""), nullptr);
}

TEST_F(DumpTest, WritesAFileThatReadsBackAsTheSameDocument) {
    engine.step(1.f / 60);
    // The process id keeps test processes that run side by side from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("pp_dump_" + std::to_string(::getpid()) + ".json");
    std::string error;
    ASSERT_TRUE(StateDump::writeFile(path.string(), error)) << error;
    std::ifstream in(path);
    Json back = Json::parse(in);
    // No step runs between the write and this build, so frame and time are equal in both.
    EXPECT_EQ(back, StateDump::build());
    std::filesystem::remove(path);

    EXPECT_FALSE(StateDump::writeFile("/nonexistent-folder/dump.json", error));
    EXPECT_NE(error.find("/nonexistent-folder/dump.json"), std::string::npos) << error;
}

TEST_F(DumpTest, NoCameraIsNull) {
    GameObject::destroy(GameObject::find("Main Camera"));
    engine.step(1.f / 60);
    EXPECT_TRUE(StateDump::build()["camera"].is_null());
}

}  // namespace
