// Fuzz target for the scene and template loader: any text gives a built tree or one error message,
// never a crash, a leak or undefined behaviour. Run it with tests/fuzz/run-fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"

namespace {

// Feeds each input to the scene builder and then to the template builder, and aborts when a
// builder fails without an error text or a failed scene build leaves roots behind. What does get
// built is written back field by field, and scene roots are also cloned and written again, so
// readers, cloning and writers all run on the same odd values. The component types here exist to
// give the loader fields to fill. The engine, the asset kind and the log limits are set up once
// and shared by all inputs.
enum class FuzzMode { Off, Slow, Fast };

// The kind string must match the one registered in LLVMFuzzerInitialize(), where the loader for
// these assets is supplied.
struct FuzzAsset {
    static constexpr const char* kAssetKind = "fuzzasset";
    std::string n;
    std::string name() const { return n; }
};

// One field of every value kind the codecs know.
class FuzzThing : public eng::Component {
public:
    int whole = 0;
    unsigned count = 0;
    uint8_t small = 0;
    int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    bool flag = false;
    std::string text;
    eng::Vec2 v2;
    eng::Vec3 v3;
    eng::Color colour;
    eng::Quat turn;
    eng::LayerMask mask;
    FuzzMode mode = FuzzMode::Off;
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::Transform> place;
    eng::Ref<FuzzThing> peer;
    eng::Ref<eng::Component> any;
    std::vector<eng::Ref<eng::GameObject>> objects;
    std::vector<std::vector<int>> grid;
    std::vector<FuzzMode> modes;
    std::shared_ptr<FuzzAsset> asset;
    std::shared_ptr<eng::Template> prefab;
};

// Reaches the inherited field table, and gives inputs a subclass object to put where a base-class
// reference is expected.
class FuzzChild : public FuzzThing {
public:
    int extra = 0;
};

// Object references are written as the paths the state dump uses, so writing needs no file
// identifiers.
class PathWriter final : public eng::FieldWriter {
public:
    std::string pathOf(const eng::GameObject& obj) override { return eng::StateDump::pathOf(obj); }
};

}  // namespace

template <>
struct eng::EnumNames<FuzzMode> {
    // The text names a file may use for the enum. The table is built on first use and handed out
    // by reference afterwards.
    static const std::vector<std::pair<const char*, FuzzMode>>& values() {
        static const std::vector<std::pair<const char*, FuzzMode>> v{
            {"Off", FuzzMode::Off}, {"Slow", FuzzMode::Slow}, {"Fast", FuzzMode::Fast}};
        return v;
    }
};

// A member takes part in reading, cloning checks and writing back through its entry here; one
// added to the class alone would not be exercised by writeBack().
ENG_COMPONENT(FuzzThing, "FuzzThing", [](auto& t) {
    t.field("whole", &FuzzThing::whole);
    t.field("count", &FuzzThing::count);
    t.field("small", &FuzzThing::small);
    t.field("big", &FuzzThing::big);
    t.field("ratio", &FuzzThing::ratio);
    t.field("precise", &FuzzThing::precise);
    t.field("flag", &FuzzThing::flag);
    t.field("text", &FuzzThing::text);
    t.field("v2", &FuzzThing::v2);
    t.field("v3", &FuzzThing::v3);
    t.field("colour", &FuzzThing::colour);
    t.field("turn", &FuzzThing::turn);
    t.field("mask", &FuzzThing::mask);
    t.field("mode", &FuzzThing::mode);
    t.field("object", &FuzzThing::object);
    t.field("place", &FuzzThing::place);
    t.field("peer", &FuzzThing::peer);
    t.field("any", &FuzzThing::any);
    t.field("objects", &FuzzThing::objects);
    t.field("grid", &FuzzThing::grid);
    t.field("modes", &FuzzThing::modes);
    t.field("asset", &FuzzThing::asset);
    t.field("prefab", &FuzzThing::prefab);
});
ENG_COMPONENT(FuzzChild, "FuzzChild", [](auto& t) {
    // The parameter is generic, so the word template is needed for the compiler to parse the
    // call's angle brackets.
    t.template inherit<FuzzThing>();
    t.field("extra", &FuzzChild::extra);
});

namespace {

// Writes every registered field back (the dump's path), exercising the writers on what was read.
void writeBack(eng::GameObject& root) {
    PathWriter w;
    root.visit([&](eng::GameObject& g) {
        // Components without a registered type are skipped. The text is thrown away, as producing
        // it is the test. Input bytes may be invalid UTF-8, which the default dump setting answers
        // with an exception; the replace handler substitutes such bytes instead.
        for (auto& c : g.components())
            if (const eng::ComponentType* t = eng::ComponentRegistry::of(*c))
                for (auto& f : t->fields()) (void)f.write(*c, w).dump(-1, ' ', false, eng::Json::error_handler_t::replace);
    });
}

// PP_FUZZ_VERBOSE=1 prints what each input gave (to check that seeds load: run on one file).
const bool kVerbose = std::getenv("PP_FUZZ_VERBOSE") != nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setEchoLevel(eng::LogLevel::Error);
    // The log outlives each input, so a limit keeps it from growing through a long run.
    eng::Log::setCapacity(100);
    // The static pointer keeps the engine reachable to the end, so a leak checker doesn't count it
    // as lost.
    static eng::Engine* engine = new eng::Engine();  // kept for the whole run, as in the game
    (void)engine;
    eng::Assets::setContentRoot(std::string(PP_SOURCE_DIR) + "/tests/fuzz/content");
    // Two names load and any other gives an error, so inputs can reach both the found and the
    // failed asset path.
    eng::Assets::registerKind("fuzzasset", [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        if (name != "a" && name != "b") {
            error = "no fuzz asset \"" + name + "\"";
            return nullptr;
        }
        return std::make_shared<FuzzAsset>(FuzzAsset{name});
    });
    eng::SceneFiles::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The data has no terminating zero, so the length must be passed along; zero bytes inside it
    // are kept.
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        // The inner block ends the scene's life before the template is built, so the two halves
        // don't share objects.
        eng::Scene scene("Fuzz");
        std::string error;
        if (eng::SceneFiles::buildScene(text, "fuzz.json", scene, error)) {
            for (auto& r : scene.roots()) {
                writeBack(*r);
                // The clone is written too, which makes the writers read every copied field and
                // shows up a copy that refers to something invalid.
                auto copy = eng::cloneDetached(*r);
                writeBack(*copy);
            }
        } else if (error.empty() || !scene.roots().empty()) {
            std::abort();  // a failure always says why and keeps nothing
        }
        if (kVerbose) std::fprintf(stderr, "scene: %s\n", error.empty() ? "built" : error.c_str());
    }
    {
        std::string error;
        // A null root is the failure sign here, and it must come with an error text just as a
        // failed scene does.
        auto root = eng::SceneFiles::buildTemplate(text, "fuzz-template.json", error);
        if (root) {
            writeBack(*root);
        } else if (error.empty()) {
            std::abort();
        }
        if (kVerbose) std::fprintf(stderr, "template: %s\n", error.empty() ? "built" : error.c_str());
    }
    return 0;
}
