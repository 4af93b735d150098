// Scene and template files: loading, templates, references and every kind of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"

using namespace eng;

namespace {

enum class TestMode { Idle, Busy };

struct FakeThing {
    static constexpr const char* kAssetKind = "fakething";
    std::string n;
    std::string name() const { return n; }
};

// A component with a field of every kind scene files set; counts its wakes.
class TestHolder : public Component {
public:
    // One counter for the whole process. TestSubHolder does not override awake(), so its wakes are
    // counted here too. Because the value outlives a single test, SetUp sets it back to 0, and the
    // bad-input loop does so before each case.
    static inline int wakes = 0;
    // These initial values are part of the tests: 7, "none" and (1, 2, 3) are what the loading
    // test expects of a component whose file leaves the fields out. Changing a default here means
    // changing those checks too.
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    std::string label = "none";
    Vec3 offset{1, 2, 3};
    Color tint{};
    TestMode mode = TestMode::Idle;
    Ref<GameObject> target;
    Ref<Transform> point;
    // Takes derived components as well: the loading test expects this field to resolve to a
    // TestSubHolder on "Later".
    Ref<TestHolder> peer;
    std::vector<Ref<GameObject>> list;
    std::vector<int> numbers;
    std::vector<bool> switches;
    std::shared_ptr<FakeThing> thing;
    std::shared_ptr<Template> prefab;
    void awake() override { ++wakes; }
};

// Exists to check that a derived component can set its base's registered fields next to one of its
// own, and that a typed lookup can tell the two classes apart.
class TestSubHolder : public TestHolder {
public:
    int extra = 0;
};

}  // namespace

// Supplies the text form of TestMode for the "mode" field. It has to stand before the registration
// below, since a template specialization must be declared before the first use that would
// instantiate the general one. The order of the pairs shows in the error text: expected one of
// "Idle" "Busy".
template <>
struct eng::EnumNames<TestMode> {
    static const std::vector<std::pair<const char*, TestMode>>& values() {
        // Built on the first call and kept until the program ends, so the reference that values()
        // returns stays valid.
        static const std::vector<std::pair<const char*, TestMode>> v{{"Idle", TestMode::Idle}, {"Busy", TestMode::Busy}};
        return v;
    }
};

// The strings are the keys that scene files write, so renaming one breaks the fixtures and the
// inline JSON below. The order matters too: the unknown-field case expects the hint "TestHolder
// has: count, speed", which is how this list begins.
ENG_COMPONENT(TestHolder, "TestHolder", [](auto& t) {
    t.field("count", &TestHolder::count);
    t.field("speed", &TestHolder::speed);
    t.field("flag", &TestHolder::flag);
    t.field("label", &TestHolder::label);
    t.field("offset", &TestHolder::offset);
    t.field("tint", &TestHolder::tint);
    t.field("mode", &TestHolder::mode);
    t.field("target", &TestHolder::target);
    t.field("point", &TestHolder::point);
    t.field("peer", &TestHolder::peer);
    t.field("list", &TestHolder::list);
    t.field("numbers", &TestHolder::numbers);
    t.field("switches", &TestHolder::switches);
    t.field("thing", &TestHolder::thing);
    t.field("prefab", &TestHolder::prefab);
});
ENG_COMPONENT(TestSubHolder, "TestSubHolder", [](auto& t) {
    // The word `template` is needed because `t` has a deduced type; without it the compiler would
    // read the `<` as a comparison. This call is what makes "count" valid on a TestSubHolder,
    // which the loading test checks with the value 4.
    t.template inherit<TestHolder>();
    t.field("extra", &TestSubHolder::extra);
});

namespace {

// Content root for the tests, and also the prefix of the full paths expected in messages about
// scenes that fail to load.
const std::filesystem::path kFixtures = std::filesystem::path(PP_SOURCE_DIR) / "tests" / "fixtures";

// GoogleTest makes a new object of this class for each test, so each one starts with its own
// Engine. The content root and the wake counter are static state that a new object does not reset,
// which is why SetUp and TearDown handle them.
class SceneFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before the next line replaces it, or TearDown would put back the fixtures
        // folder instead of the earlier root.
        savedRoot_ = Assets::contentRoot();
        Assets::setContentRoot(kFixtures);
        // Loader with two known names. For another name it returns null and fills `error`, and
        // that text ends up in brackets inside the field's message: "banana" gives "expected a
        // fakething that exists (no fake thing "banana")". The shared_ptr<void> still destroys a
        // FakeThing properly, because the deleter is fixed when the pointer is made.
        Assets::registerKind("fakething", [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
            if (name != "apple" && name != "pear") {
                error = "no fake thing \"" + name + "\"";
                return nullptr;
            }
            return std::make_shared<FakeThing>(FakeThing{name});
        });
        SceneFiles::install();
        TestHolder::wakes = 0;
    }
    // Also undoes the temporary root that the build list test sets partway through.
    void TearDown() override { Assets::setContentRoot(savedRoot_); }

    // Looks a path up in the active scene. A miss is recorded as a failure but null is still
    // returned, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. Callers that would read through a null use ASSERT_TRUE first.
    static GameObject* find(const std::string& path) {
        GameObject* g = SceneManager::activeScene()->find(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    // Returns the component at `index` among those of type T on the object, not among all its
    // components. A missing object or an index past the end fails the test and gives null, so the
    // vector is not read out of range.
    template <class T = TestHolder>
    static T* holder(const std::string& path, size_t index = 0) {
        GameObject* g = find(path);
        if (!g) return nullptr;
        auto all = g->getComponents<T>();
        EXPECT_LT(index, all.size()) << path;
        return index < all.size() ? all[index] : nullptr;
    }

    // Built before SetUp runs and destroyed after TearDown, so it is alive for the whole test
    // body. One test also steps it by hand to finish a queued load.
    Engine engine;
    std::filesystem::path savedRoot_;
};

TEST_F(SceneFilesTest, LoadsObjectsTransformsAndFieldsWithForwardReferences) {
    std::string error;
    ASSERT_TRUE(SceneManager::loadNow("Basic", &error)) << error;
    Scene* s = SceneManager::activeScene();
    EXPECT_EQ(s->name(), "Basic");
    ASSERT_EQ(s->roots().size(), 4u);

    GameObject* shelf = find("Room/Shelf");
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->tag, "Ground");
    EXPECT_EQ(shelf->layer, Layers::byName("InteractableObject"));
    EXPECT_EQ(shelf->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(shelf->transform().localEulerAngles().z, 90, 1e-3);
    // This is the world position, unlike the local scale and angles above, so it includes the
    // placement of the parent "Room".
    Vec3 wp = shelf->transform().position();
    EXPECT_NEAR(wp.x, 1.5f, 1e-5);
    EXPECT_NEAR(wp.y, 2.f, 1e-5);
    ASSERT_EQ(shelf->childObjects().size(), 3u);
    GameObject* second = shelf->childObjects()[1].get();

    TestHolder* h = holder("Cupboard");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 0.25f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "cups");
    // The z of 0 differs from the default of 3, which shows that loading sets all three parts
    // rather than leaving z as it was.
    EXPECT_EQ(h->offset, Vec3(4, 5, 0));
    // Colour parts are stored as fractions: an alpha of 128 out of 255 becomes about 0.502. The
    // small tolerance absorbs float rounding.
    EXPECT_NEAR(h->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(h->tint.g, 0.f);
    EXPECT_EQ(h->mode, TestMode::Busy);
    // "Later" comes after "Cupboard" in the file.
    EXPECT_EQ(h->target.get(), find("Later"));
    // A Ref<Transform> resolves to the transform that the object itself owns, here that of Shelf's
    // second child.
    EXPECT_EQ(h->point.get(), &second->transform());
    EXPECT_EQ(h->peer.get(), holder<TestSubHolder>("Later"));
    // The size is asserted before indexing. The third entry refers to nothing but keeps its slot,
    // so a list can hold an empty reference.
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0].get(), find("Room"));
    EXPECT_EQ(h->list[1].get(), shelf);
    EXPECT_EQ(h->list[2].get(), nullptr);
    EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h->switches, (std::vector<bool>{true, false}));
    ASSERT_TRUE(h->thing);
    EXPECT_EQ(h->thing->name(), "apple");

    // Unset fields keep the component's defaults; "enabled": false is kept; a path alone gives the
    // first component of the field's type.
    TestHolder* off = holder("Cupboard", 1);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(off->count, 7);
    EXPECT_EQ(off->label, "none");
    EXPECT_EQ(off->offset, Vec3(1, 2, 3));
    EXPECT_EQ(off->peer.get(), holder("Later", 0));

    TestSubHolder* sub = holder<TestSubHolder>("Later");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->extra, 9);
    EXPECT_EQ(sub->count, 4);  // inherited field

    // Everything active woke once (the disabled component too); the inactive object did not.
    EXPECT_FALSE(find("Sleeping")->activeSelf());
    EXPECT_EQ(TestHolder::wakes, 4);
    // Activation wakes the object's holder inside this call, with no engine step in between, so
    // the count goes from 4 to 5 at once.
    find("Sleeping")->setActive(true);
    EXPECT_EQ(TestHolder::wakes, 5);
}

// Reading the list does not load the scenes in it: "HalfBad" is accepted here although another
// test shows that loading it fails.
TEST_F(SceneFilesTest, BuildListGivesBuildIndices) {
    std::string error;
    ASSERT_TRUE(SceneFiles::loadBuildList(error)) << error;
    EXPECT_EQ(SceneManager::buildList(), (std::vector<std::string>{"Basic", "Placed", "HalfBad"}));
    // Indices count from 0 in file order, so Basic is 0 and Placed is 1.
    EXPECT_EQ(SceneManager::buildIndexOf("Placed"), 1);

    struct Case {
        const char* text;
        const char* expected;
    };
    // Positions are line:column, both counted from 1. In {"scenes": []} the bracket is character
    // 12, giving 1:12. In the second text the 3 is character 18. The cut-off text has 15
    // characters, so its error is reported at 16, one past the end.
    const Case cases[] = {
        {"{\"scenes\": []}", "build.json:1:12: \"scenes\": expected a non-empty list"},
        {"{\"scenes\": [\"A\", 3]}", "build.json:1:18: expected a scene name"},
        {"{\"scenes\": [\"A\", \"A\"]}", "scene \"A\" is listed twice"},
        {"{\"scenes\": [\"../A\"]}", "must stay inside content/"},
        {"{\"scene\": [\"A\"]}", "unknown key \"scene\" (did you mean \"scenes\"?)"},
        {"[\"A\"]", "build.json:1:1: expected {\"scenes\""},
        {"{\"scenes\": [\"A\"", "build.json:1:16: invalid JSON"},
    };
    // The process id keeps test runs that happen at the same time from writing to each other's
    // build.json.
    auto dir = std::filesystem::temp_directory_path() / ("pp_buildlist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Assets::setContentRoot(dir);
    error.clear();
    // Runs while the folder is still empty, so it covers the missing file before the loop writes
    // the first one.
    EXPECT_FALSE(SceneFiles::loadBuildList(error));
    EXPECT_NE(error.find("build.json: no such build list file"), std::string::npos) << error;
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Giving it a name would leave it open, and the read below could then see an incomplete
        // file.
        std::ofstream(dir / "build.json") << c.text;
        error.clear();
        EXPECT_FALSE(SceneFiles::loadBuildList(error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  gave: " << error;
    }
    // A failed read leaves the last good list in place.
    EXPECT_EQ(SceneManager::buildIndexOf("Placed"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFilesTest, TemplatePlacementsCopyWithOverridesAndOwnReferences) {
    std::string error;
    ASSERT_TRUE(SceneManager::loadNow("Placed", &error)) << error;
    Scene* s = SceneManager::activeScene();
    ASSERT_EQ(s->roots().size(), 6u);
    EXPECT_EQ(s->roots()[2]->name, "Cup");  // a placement without a name keeps the template's
    EXPECT_EQ(s->roots()[3]->tag, "Spare");
    EXPECT_EQ(s->roots()[2]->tag, "Item");

    // Each copy's internal references point into that copy.
    for (const char* cup : {"Cup1", "Cup2"}) {
        TestHolder* root = holder(cup);
        TestHolder* handle = holder(std::string(cup) + "/Handle");
        ASSERT_TRUE(root && handle);
        // Root and handle refer to each other, so both directions are checked in both copies. A
        // plain copy of the references would leave them pointing into the stored template.
        EXPECT_EQ(root->peer.get(), handle) << cup;
        EXPECT_EQ(handle->target.get(), find(cup)) << cup;
        EXPECT_EQ(root->label, "cup");
    }
    EXPECT_EQ(holder("Cup1")->target.get(), find("Cup1/Handle"));
    EXPECT_EQ(find("Cup1")->layer, Layers::byName("InteractableObject"));
    // World position again: Cup2's own placement is part of the 2.25, so this shows the handle
    // moved with its parent.
    EXPECT_NEAR(find("Cup2/Handle")->transform().position().x, 2.25f, 1e-5);

    // Overrides: root fields (a reference into the scene too), a child's active flag, enabled and fields.
    TestHolder* cup2 = holder("Cup2");
    EXPECT_EQ(cup2->count, 42);
    EXPECT_EQ(cup2->target.get(), find("Table"));
    // 7 is the component's default, so the 42 given to Cup2 reached neither the template nor the
    // other copy.
    EXPECT_EQ(holder("Cup1")->count, 7);
    GameObject* handle2 = find("Cup2/Handle");
    // The object's active flag and the component's enabled flag are separate, and both are
    // overridden here. Path lookup still finds the object while it is inactive.
    EXPECT_FALSE(handle2->activeSelf());
    TestHolder* h2 = handle2->getComponent<TestHolder>();
    EXPECT_FALSE(h2->enabled());
    EXPECT_EQ(h2->label, "loose");
    EXPECT_EQ(holder("Cup1/Handle")->label, "handle");
    // Children given in the scene come after the template's own.
    ASSERT_EQ(find("Cup2")->childObjects().size(), 2u);
    EXPECT_EQ(find("Cup2")->childObjects()[1]->name, "Sticker");

    // A template that places another template, with its own overrides.
    EXPECT_EQ(holder("Tray/TrayCup")->label, "on tray");
    // A reference in the outer template can reach through the placed inner template down to one of
    // its children.
    EXPECT_EQ(holder("Tray")->target.get(), find("Tray/TrayCup/Handle"));
    EXPECT_EQ(holder("Tray/TrayCup")->peer.get(), holder("Tray/TrayCup/Handle"));

    TestHolder* table = holder("Table");
    EXPECT_EQ(table->target.get(), handle2);
    ASSERT_EQ(table->list.size(), 3u);
    EXPECT_EQ(table->list[0].get(), s->roots()[2].get());
    EXPECT_EQ(table->list[1].get(), s->roots()[3].get());
    EXPECT_EQ(table->list[2].get(), find("Tray/TrayCup/Handle"));
    // This field holds the template asset itself, not a placed copy, so the scene can hand it to
    // code that instantiates it later.
    ASSERT_TRUE(table->prefab);
    EXPECT_EQ(table->prefab->name(), "Cup");
}

TEST_F(SceneFilesTest, TemplatesInstantiateAtRunTime) {
    std::string error;
    ASSERT_TRUE(SceneManager::loadNow("Basic", &error)) << error;
    // Loading Basic has already woken four holders, so the checks below compare with this value
    // rather than with 0.
    int before = TestHolder::wakes;
    auto cup = Assets::get<Template>("Cup", &error);
    ASSERT_TRUE(cup) << error;
    EXPECT_EQ(TestHolder::wakes, before);  // the stored template never wakes

    GameObject* room = find("Room");
    GameObject* copy = instantiate(cup->root(), &room->transform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), room);
    // The Cup template has two holders, one on its root and one on "Handle", and both wake before
    // instantiate() returns.
    EXPECT_EQ(TestHolder::wakes, before + 2);
    TestHolder* root = copy->getComponent<TestHolder>();
    TestHolder* handle = copy->childObjects()[0]->getComponent<TestHolder>();
    EXPECT_EQ(root->peer.get(), handle);
    EXPECT_EQ(handle->target.get(), copy);
    // The template itself still points at its own objects.
    const GameObject& t = cup->root();
    EXPECT_EQ(t.getComponent<TestHolder>()->peer.get(), t.childObjects()[0]->getComponent<TestHolder>());

    // References that leave the copied subtree are kept: Cupboard's holder points at "Later".
    GameObject* cupboard = find("Cupboard");
    // Copies an object that lives in the scene rather than a template root. "Later" and
    // "Room/Shelf" lie outside the copied tree, so the clone has to share them with the original.
    GameObject* clone = instantiate(*cupboard);
    TestHolder* ch = clone->getComponent<TestHolder>();
    EXPECT_EQ(ch->target.get(), find("Later"));
    EXPECT_EQ(ch->list[1].get(), find("Room/Shelf"));
    EXPECT_EQ(ch->count, 3);
    EXPECT_FALSE(clone->getComponents<TestHolder>()[1]->enabled());

    // The same asset comes back from the cache, also through a template-valued field.
    EXPECT_EQ(Assets::get<Template>("Cup").get(), cup.get());
    // This replaces the active scene, so the object pointers taken from Basic are not used past
    // this point. `cup` stays valid because the test owns it through a shared_ptr.
    ASSERT_TRUE(SceneManager::loadNow("Placed", &error)) << error;
    TestHolder* table = holder("Table");
    ASSERT_TRUE(table->prefab);
    // Comparing addresses, not contents, shows that the scene's field got the instance loaded
    // earlier, even though a different scene was active then.
    EXPECT_EQ(table->prefab.get(), cup.get());
    // With no parent given, the copy becomes a top object of the active scene, placed at the
    // position passed in.
    GameObject* placed = instantiate(table->prefab->root(), Vec3(5, 1, 0), Quat::identity());
    EXPECT_EQ(placed->parent(), nullptr);
    EXPECT_EQ(placed->scene(), SceneManager::activeScene());
    EXPECT_EQ(placed->transform().position(), Vec3(5, 1, 0));
    EXPECT_EQ(placed->getComponent<TestHolder>()->target.get(), placed->childObjects()[0].get());
}

// One rejected text. Each string in `expected` has to occur in the same message, so the location
// and the hint can be checked without fixing the words between them.
struct BadCase {
    const char* what;
    const char* text;
    std::vector<const char*> expected;  // substrings of the one error message
};

TEST_F(SceneFilesTest, RejectsBadInputWithOneClearMessageAndKeepsNothing) {
    // The reported position depends on the error: an unknown key points at the key, a wrong value
    // at the value, and a missing key at the object that lacks it. In "missing name" the second
    // object opens at character 29, giving 1:29, and "top object 1" counts from 0. Objects are
    // named by path once a name is known, with an index for repeats, so the second "A" is "A[1]".
    const BadCase cases[] = {
        {"invalid JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", {"cases/bad.json:3:18: invalid JSON", "syntax error"}},
        {"empty text", "", {"cases/bad.json:1:1: invalid JSON"}},
        {"not a scene", "[1, 2]", {"cases/bad.json:1:1: expected a scene {\"objects\""}},
        {"unknown top key", "{\"object\": []}", {"1:2: unknown key \"object\" (did you mean \"objects\"?)"}},
        {"objects not a list", "{\"objects\": {}}", {"\"objects\": expected a list"}},
        {"missing name", "{\"objects\": [{\"name\": \"A\"}, {\"tag\": \"x\"}]}", {"1:29: top object 1: missing \"name\""}},
        {"name of wrong kind", "{\"objects\": [{\"name\": 5}]}", {"1:23: top object 0: \"name\": expected a string"}},
        {"name with a slash", "{\"objects\": [{\"name\": \"a/b\"}]}", {"without \"/\""}},
        {"unknown object key",
         "{\"objects\": [{\"name\": \"Room\", \"children\": [{\"name\": \"Shelf\", \"posiiton\": [1, 2]}]}]}",
         {"1:62: object \"Room/Shelf\": unknown key \"posiiton\" (did you mean \"position\"?)"}},
        {"position of wrong kind", "{\"objects\": [{\"name\": \"A\", \"position\": \"here\"}]}",
         {"object \"A\": \"position\": expected [x, y] or [x, y, z]"}},
        {"scale of wrong kind", "{\"objects\": [{\"name\": \"A\", \"scale\": [1]}]}", {"\"scale\": expected [x, y], [x, y, z] or one number"}},
        {"rotation out of range", "{\"objects\": [{\"name\": \"A\", \"rotation\": 1e300}]}", {"\"rotation\": expected", "within range"}},
        {"active of wrong kind", "{\"objects\": [{\"name\": \"A\", \"active\": 1}]}", {"\"active\": expected true or false"}},
        {"unknown layer", "{\"objects\": [{\"name\": \"A\", \"layer\": \"Interactable\"}]}",
         {"object \"A\": \"layer\": unknown physics layer \"Interactable\"", "\"InteractableObject\""}},
        {"unknown type", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHoldr\"}]}]}",
         {"1:52: object \"A\": unknown component type \"TestHoldr\" (did you mean \"TestHolder\"?)"}},
        {"component without type", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"count\": 1}]}]}", {"needs a \"type\""}},
        {"transform as a component", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Transform\"}]}]}",
         {"the transform is set by the object's \"position\""}},
        {"unknown field", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"cont\": 1}]}]}",
         {"1:66: object \"A\", component \"TestHolder\": unknown field \"cont\" (did you mean \"count\"?)", "TestHolder has: count, speed"}},
        {"wrong kind", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"count\": \"seven\"}]}]}",
         {"1:75: object \"A\", component \"TestHolder\", field \"count\": expected a number"}},
        {"fraction for a whole number", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"count\": 1.5}]}]}",
         {"field \"count\": expected a whole number"}},
        {"whole number out of range", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"count\": 1e12}]}]}",
         {"field \"count\": expected a whole number from -2147483648 to 2147483647"}},
        {"enum value", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"mode\": \"Sleeping\"}]}]}",
         {"field \"mode\": expected one of \"Idle\" \"Busy\""}},
        {"colour", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"tint\": \"#ff00zz\"}]}]}",
         {"field \"tint\": expected a colour"}},
        {"list item", "{\"objects\": [{\"name\": \"A\",\n  \"components\": [{\"type\": \"TestHolder\", \"numbers\": [1, \"x\"]}]}]}",
         {"2:56: object \"A\", component \"TestHolder\", field \"numbers\": list item 1: expected a number"}},
        {"missing top object", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"target\": \"Nope/Child\"}]}]}",
         {"field \"target\": expected an object path that exists (no top object \"Nope\" in this file)"}},
        {"missing child",
         "{\"objects\": [{\"name\": \"A\", \"children\": [{\"name\": \"B\"}], \"components\": [{\"type\": \"TestHolder\", \"point\": \"A/B/C\"}]}]}",
         {"field \"point\": expected an object path that exists (\"A/B\" has no child \"C\")"}},
        {"missing index", "{\"objects\": [{\"name\": \"A\"}, {\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"target\": \"A[5]\"}]}]}",
         {"object \"A[1]\"", "no top object \"A[5]\""}},
        {"component missing on the object",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"peer\": \"B\"}]}, {\"name\": \"B\"}]}",
         {"field \"peer\": expected a component of the right type on \"B\""}},
        {"second component missing",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"peer\": \"A:TestHolder[1]\"}]}]}",
         {"expected a component \"TestHolder[1]\" of the right type on \"A\""}},
        {"missing asset", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"thing\": \"banana\"}]}]}",
         {"field \"thing\": expected a fakething that exists (no fake thing \"banana\")"}},
        {"asset name leaving content/", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"TestHolder\", \"thing\": \"/etc/passwd\"}]}]}",
         {"field \"thing\"", "must be a name inside content/"}},
        {"bad template name", "{\"objects\": [{\"template\": \"NoSuchCup\"}]}",
         {"1:27: object \"NoSuchCup\": template \"NoSuchCup\" cannot be placed:", "templates/NoSuchCup.json: no such template file"}},
        {"template name leaving content/", "{\"objects\": [{\"template\": \"../scenes/Basic\"}]}",
         {"template \"../scenes/Basic\" cannot be placed: asset name \"../scenes/Basic\" must stay inside content/"}},
        {"template with a bad field", "{\"objects\": [{\"template\": \"BadField\"}]}",
         {"cases/bad.json:1:27:", "templates/BadField.json:3:41: object \"BadField\", component \"TestHolder\": unknown field \"cuont\""}},
        {"template placing itself", "{\"objects\": [{\"template\": \"Loop\"}]}", {"template \"Loop\" places itself (Loop -> Loop)"}},
        {"override path", "{\"objects\": [{\"template\": \"Cup\", \"overrides\": [{\"path\": \"Lid\", \"active\": false}]}]}",
         {"object \"Cup\": \"path\": expected a path inside template \"Cup\" (\"Lid\" was not found)"}},
        {"override component", "{\"objects\": [{\"template\": \"Cup\", \"overrides\": [{\"path\": \"Handle\", \"component\": \"TestSubHolder\"}]}]}",
         {"object \"Cup/Handle\": \"component\": expected a component of the object", "it has: TestHolder"}},
        {"override field", "{\"objects\": [{\"template\": \"Cup\", \"overrides\": [{\"component\": \"TestHolder\", \"fields\": {\"count\": true}}]}]}",
         {"object \"Cup\", component \"TestHolder\", field \"count\": expected a number"}},
        {"override without component", "{\"objects\": [{\"template\": \"Cup\", \"overrides\": [{\"fields\": {\"count\": 1}}]}]}",
         {"needs a \"component\""}},
        {"key only placements take", "{\"objects\": [{\"name\": \"A\", \"overrides\": []}]}", {"unknown key \"overrides\""}},
    };
    // Warm the template cache, so that the count of live objects only shows what a failure leaves.
    for (const char* t : {"Cup", "Tray"}) ASSERT_TRUE(Assets::get<Template>(t)) << t;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestHolder::wakes = 0;
        // Taken before the build and compared after it, so an object left behind by a half-built
        // scene or a failed template shows up as a higher count.
        size_t live = ObjectTable::liveCount();
        Scene into("Bad");
        std::string error;
        // The text comes from memory; the file name passed here is what messages are labelled
        // with, which is why the expected strings begin with "cases/bad.json".
        EXPECT_FALSE(SceneFiles::buildScene(c.text, "cases/bad.json", into, error));
        for (const char* e : c.expected) EXPECT_NE(error.find(e), std::string::npos) << "wanted: " << e << "\n  gave: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // one line
        // A failed build must add nothing to the target scene, including top objects that were
        // valid before the error was met.
        EXPECT_TRUE(into.roots().empty());
        EXPECT_EQ(TestHolder::wakes, 0);
        EXPECT_EQ(ObjectTable::liveCount(), live);
    }
}

TEST_F(SceneFilesTest, DeepNestingIsRefused) {
    // Builds 80 objects, each inside the children of the one before, with every bracket closed at
    // the end. The text is valid JSON, so the refusal comes from the depth limit of 64 and not
    // from the parser.
    std::string text = "{\"objects\": [";
    for (int i = 0; i < 80; ++i) text += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < 80; ++i) text += "]}";
    text += "]}";
    Scene into("Deep");
    std::string error;
    EXPECT_FALSE(SceneFiles::buildScene(text, "deep.json", into, error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
}

TEST_F(SceneFilesTest, FailedLoadsNameTheFileAndLeaveTheSceneAsItWas) {
    std::string error;
    ASSERT_TRUE(SceneManager::loadNow("Basic", &error)) << error;
    int wakes = TestHolder::wakes;
    // Counted with Basic loaded. A failed load must neither remove its objects nor add any, so the
    // same number is expected after each case.
    size_t live = ObjectTable::liveCount();
    std::string base = kFixtures.string();

    struct Case {
        const char* scene;
        std::string expected;
    };
    // The first three messages carry the full path of the scene file. The last two speak of the
    // asset name instead, because the name itself is refused.
    const Case cases[] = {
        {"Missing", base + "/scenes/Missing.json: no such scene file"},
        {"Broken", base + "/scenes/Broken.json:4:18: invalid JSON: syntax error while parsing object"},
        {"HalfBad", base + "/scenes/HalfBad.json:5:71: object \"Third\", component \"TestHolder\", field \"target\": expected an object path"},
        {"../build", "asset name \"../build\" must stay inside content/"},
        {"/etc/passwd", "must be a name inside content/ (no absolute paths)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        error.clear();
        EXPECT_FALSE(SceneManager::loadNow(c.scene, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << "wanted: " << c.expected << "\n  gave: " << error;
        // The running scene stays, nothing of the failed one woke or stayed behind.
        EXPECT_EQ(SceneManager::activeScene()->name(), "Basic");
        EXPECT_EQ(TestHolder::wakes, wakes);
        EXPECT_EQ(ObjectTable::liveCount(), live);
    }

    // A load queued during a frame fails the same way, at the end of the frame.
    SceneManager::loadScene("HalfBad");
    // One step is enough, as the queued load is handled at its end. loadScene() is given no error
    // string here, so the failure is judged by the scene and the wake count staying the same.
    engine.step(1.f / 60);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Basic");
    EXPECT_EQ(TestHolder::wakes, wakes);
}

TEST_F(SceneFilesTest, AssetNamesStayInsideContent) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Names are judged part by part between slashes. A dot inside a part is fine, as in "a.b", but
    // a part that is empty, "." or ".." is refused. That rules out "a//b" and the trailing slash
    // of "a/", as well as paths that climb, such as "a/../../x". Backslashes and drive letters are
    // refused too.
    const Case cases[] = {
        {"cup", true},       {"room/shelf", true}, {"a.b", true},     {"..", false},   {"../x", false}, {"a/../../x", false},
        {"/etc/passwd", false}, {"a\\b", false},   {"C:/x", false},   {"", false},     {"a//b", false}, {"./a", false},
        {"a/", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Assets::safeName(c.name, error), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.name;
            std::string e2;
            // Loading has to apply the same check and give the same message, so a refused name
            // does not turn into a "no such file" error.
            EXPECT_EQ(Assets::load("template", c.name, &e2), nullptr) << c.name;
            EXPECT_EQ(e2, error);
        }
    }
    // The explicit length of 3 keeps the zero byte inside the string. Without it the constructor
    // would stop there and leave just "a", an acceptable name.
    std::string nul("a\0b", 3), error;
    EXPECT_FALSE(Assets::safeName(nul, error));
}

TEST_F(SceneFilesTest, TemplateFilesBuildDetachedTrees) {
    std::string error;
    auto root = SceneFiles::buildTemplate(
        R"({"name": "Lamp", "active": false, "children": [{"name": "Bulb", "components": [{"type": "TestHolder", "target": "Lamp"}]}]})",
        "Lamp.json", error);
    ASSERT_TRUE(root) << error;
    // The tree belongs to the returned pointer and to no scene.
    EXPECT_EQ(root->scene(), nullptr);
    EXPECT_FALSE(root->activeSelf());
    // Paths start from the root and not from the object that holds the reference, so the child's
    // "Lamp" means its own parent.
    EXPECT_EQ(root->childObjects()[0]->getComponent<TestHolder>()->target.get(), root.get());
    EXPECT_EQ(TestHolder::wakes, 0);

    // A template file's paths start at its root's name.
    EXPECT_FALSE(SceneFiles::buildTemplate(R"({"name": "Lamp", "components": [{"type": "TestHolder", "target": "Bulb"}]})",
                                           "Lamp.json", error));
    // The root is the one top object in a template file, so a path that starts with another name
    // fails just as an unknown top object does in a scene.
    EXPECT_NE(error.find("no top object \"Bulb\""), std::string::npos) << error;
}

}  // namespace
