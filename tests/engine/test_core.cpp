// Scene objects, transforms, handles, events and the component lifecycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

// Shared log that the tests compare as a whole vector, so an extra, missing or misplaced call
// fails them. Only the Core fixture empties it between tests; within a test, clear it before the
// step whose calls you want to check.
std::vector<std::string> g_calls;
// Read by Recorder's member initialiser at construction. It stays at "r" except inside
// addRecorder.
std::string g_nextLabel = "r";

// Records its lifecycle calls as "name:hook".
class Recorder : public Component {
public:
    std::string label = g_nextLabel;  // set before adding, so wake already sees it
    Ref<GameObject> target;  // a reference field, for template remapping
    int frames = 0;
    void awake() override { g_calls.push_back(label + ":awake"); }
    void onEnable() override { g_calls.push_back(label + ":enable"); }
    void onDisable() override { g_calls.push_back(label + ":disable"); }
    void start() override { g_calls.push_back(label + ":start"); }
    void update() override {
        ++frames;
        g_calls.push_back(label + ":update");
    }
    void onDestroy() override { g_calls.push_back(label + ":destroy"); }
};
// Registers label and target as fields; frames is not among them.
// TemplateCopyRemapsInnerReferencesAndKeepsOuterOnes expects both registered fields to carry over
// to an instantiated copy.
ENG_COMPONENT(Recorder, "TestRecorder", [](auto& t) {
    t.field("label", &Recorder::label);
    t.field("target", &Recorder::target);
});

// On an active object addComponent runs awake and onEnable before it returns, so a label set on
// the result would come too late for those log entries. The name therefore travels through
// g_nextLabel, which is then put back so that later Recorders don't inherit it.
Recorder* addRecorder(GameObject* g, std::string label) {
    g_nextLabel = std::move(label);
    auto* r = g->addComponent<Recorder>();
    g_nextLabel = "r";
    return r;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own Engine. The log
// is a global and outlives the fixture, which is why SetUp clears it.
class Core : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    // Advances the engine by one fixed step of a sixtieth of a second, so results don't depend on
    // real time.
    void frame() { engine.step(1.f / 60.f); }
};

}  // namespace

TEST_F(Core, TransformWorldAndLocalAgreeThroughParentRotationAndScale) {
    auto* parent = GameObject::create("P");
    parent->transform().setLocalPosition({2, 1, 0});
    parent->transform().setLocalEulerAngles({0, 0, 90});
    parent->transform().setLocalScale({2, 2, 1});
    auto* child = GameObject::create("C", &parent->transform());
    child->transform().setLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1,0,0) scales to (2,0,0), turns 90
    // degrees about z to (0,2,0), and moves by (2,1,0) to (2,3,0).
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5);

    // Setting a world position has to run the parent's transform backwards: the offset (-2,-1,5)
    // turned by -90 degrees is (-1,2,5), and divided by the scale gives a local position of
    // (-0.5,1,5).
    child->transform().setPosition({0, 0, 5});
    EXPECT_NEAR(child->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 0, 1e-5);
    EXPECT_NEAR(child->transform().position().z, 5, 1e-5);

    // Moving the parent moves the child (cached world values are refreshed).
    parent->transform().setLocalPosition({3, 1, 0});
    // The parent moved by 1 along x while the child's local position stayed put, so world x goes
    // from 0 to 1.
    EXPECT_NEAR(child->transform().position().x, 1, 1e-5);
}

TEST_F(Core, SetParentKeepsWorldPlacementOrLocalValues) {
    auto* a = GameObject::create("A");
    a->transform().setLocalPosition({5, 0, 0});
    a->transform().setLocalScale({2, 2, 2});
    auto* item = GameObject::create("Item");
    item->transform().setLocalPosition({6, 1, 0});

    // With true the world placement is kept and the local values are recomputed: x becomes (6 - 5)
    // / 2 = 0.5, and scale 1 under a parent of scale 2 becomes 0.5.
    item->transform().setParent(&a->transform(), true);
    EXPECT_NEAR(item->transform().position().x, 6, 1e-5);
    EXPECT_NEAR(item->transform().localPosition().x, 0.5f, 1e-5);
    EXPECT_NEAR(item->transform().localScale().x, 0.5f, 1e-5);
    EXPECT_EQ(item->parent(), a);
    EXPECT_EQ(a->transform().childCount(), 1);

    // Detaching also keeps the world placement, so the local scale returns from 0.5 to 1.
    item->transform().detach();
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_NEAR(item->transform().position().x, 6, 1e-5);
    EXPECT_NEAR(item->transform().localScale().x, 1, 1e-5);

    // With false the local values are kept and the world placement changes: 5 + 2 * 6 = 17.
    item->transform().setParent(&a->transform(), false);
    EXPECT_NEAR(item->transform().localPosition().x, 6, 1e-5);
    EXPECT_NEAR(item->transform().position().x, 17, 1e-4);
    // A parent cannot become a child of its own descendant.
    a->transform().setParent(&item->transform());
    EXPECT_EQ(a->parent(), nullptr);
}

// A quaternion doesn't remember whole turns, so the angles read back are brought into one range:
// -90 reads as 270 and 450 as 90. Zero must read as 0, not 360, and the last case checks that two
// axes set together come back separately.
TEST_F(Core, EulerAnglesReadInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {{{0, 0, -90}, {0, 0, 270}}, {{0, 0, 450}, {0, 0, 90}}, {{0, 0, 0}, {0, 0, 0}}, {{30, 0, 0}, {30, 0, 0}},
                 {{0, 45, 10}, {0, 45, 10}}};
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

TEST_F(Core, LookupsByPathTagTypeAndHierarchy) {
    auto* room = GameObject::create("Room");
    auto* shelf = GameObject::create("Shelf", &room->transform());
    auto* point = GameObject::create("Point1", &shelf->transform());
    point->tag = "Spot";
    addRecorder(point, "p");
    auto* hidden = GameObject::create("Hidden", &shelf->transform());
    hidden->tag = "Spot";
    addRecorder(hidden, "h");
    // Hidden now differs from Point1 only in being inactive. The searches across the scene must
    // skip it, while the path search from a known transform still reaches it.
    hidden->setActive(false);

    EXPECT_EQ(GameObject::find("Room/Shelf/Point1"), point);
    EXPECT_EQ(GameObject::find("Point1"), point);
    EXPECT_EQ(GameObject::find("Hidden"), nullptr);  // inactive objects are not found
    EXPECT_EQ(room->transform().find("Shelf/Hidden"), &hidden->transform());
    EXPECT_EQ(GameObject::findGameObjectsWithTag("Spot"), std::vector<GameObject*>{point});
    // The flag says whether inactive objects count: false finds only Point1's recorder, true finds
    // Hidden's as well.
    EXPECT_EQ(room->getComponentsInChildren<Recorder>(false).size(), 1u);
    EXPECT_EQ(room->getComponentsInChildren<Recorder>(true).size(), 2u);
    // The search begins at the object itself, so Point1's own transform is returned rather than
    // Shelf's.
    EXPECT_EQ(point->getComponentInParent<Transform>(), &point->transform());
    EXPECT_EQ(GameObject::findObjectOfType<Recorder>()->label, "p");
    EXPECT_EQ(point->path(), "Room/Shelf/Point1");
    EXPECT_EQ(hidden->transform().siblingIndex(), 1);
    hidden->transform().setSiblingIndex(0);
    EXPECT_EQ(shelf->transform().child(0), &hidden->transform());
}

TEST_F(Core, LifecycleOrderWakeEnableStartUpdate) {
    auto* g = GameObject::create("G");
    addRecorder(g, "a");
    auto* b = addRecorder(g, "b");
    // Disabled before its first frame, b has been awake and enabled but not started. Its start
    // stays pending and runs in the first frame after it is enabled again.
    b->setEnabled(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable", "b:disable"}));
    g_calls.clear();
    frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:start", "a:update"}));
    g_calls.clear();
    b->setEnabled(true);
    frame();
    // The enable call comes at once, outside the frame. Within the frame pending starts run before
    // the updates, so b:start precedes a:update although a comes first on the object.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:enable", "b:start", "a:update", "b:update"}));
}

class Quiet : public Component {};

// The engine keeps the list of components to call every frame between frames; each change of the
// tree must show in the next frame's calls, in scene order then component order.
TEST_F(Core, EveryFrameCallsFollowTheTreeAsItChanges) {
    auto* a = GameObject::create("A");
    auto* b = GameObject::create("B");
    auto* c = GameObject::create("C");
    addRecorder(a, "a");
    auto* rb = addRecorder(b, "b");
    addRecorder(c, "c");
    a->addComponent<Quiet>();  // nothing to call every frame
    // Uses up the pending starts, so the lists below begin from a settled state.
    frame();
    // Runs one frame and returns the labels that updated, in call order. The 7 is the length of
    // ":update", so "c2:update" becomes "c2". Start, enable and disable entries are filtered out.
    auto updates = [&] {
        g_calls.clear();
        frame();
        std::vector<std::string> out;
        for (auto& s : g_calls)
            if (s.ends_with(":update")) out.push_back(s.substr(0, s.size() - 7));
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(updates(), (V{"a", "b", "c"}));
    c->transform().setSiblingIndex(0);
    EXPECT_EQ(updates(), (V{"c", "a", "b"}));
    // Scene order visits a parent before its children, so a now follows b.
    a->transform().setParent(&b->transform());
    EXPECT_EQ(updates(), (V{"c", "b", "a"}));
    // Disabling one component silences only that component; the child object a keeps updating.
    // Deactivating the whole object, as done next, stops the child too.
    rb->setEnabled(false);
    EXPECT_EQ(updates(), (V{"c", "a"}));
    rb->setEnabled(true);
    b->setActive(false);  // takes its child along
    EXPECT_EQ(updates(), (V{"c"}));
    b->setActive(true);
    addRecorder(c, "c2");  // first run, then its call in component order
    EXPECT_EQ(updates(), (V{"c", "c2", "b", "a"}));
    GameObject::destroy(c);
    EXPECT_EQ(updates(), (V{"b", "a"}));
    SceneManager::dontDestroyOnLoad(b);  // the persistent scene's roots come after the active one's
    // Created after b moved to the persistent scene, d still updates first because it belongs to
    // the active scene.
    auto* d = GameObject::create("D");
    addRecorder(d, "d");
    frame();
    EXPECT_EQ(updates(), (V{"d", "b", "a"}));
}

TEST_F(Core, InactiveObjectWakesOnFirstActivationAndDisablesWithAncestor) {
    auto* parent = GameObject::create("P");
    auto* child = GameObject::create("C", &parent->transform());
    child->setActive(false);
    addRecorder(child, "c");
    EXPECT_TRUE(g_calls.empty());  // not awake until first active
    child->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:awake", "c:enable"}));
    g_calls.clear();
    parent->setActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));
    g_calls.clear();
    frame();
    EXPECT_TRUE(g_calls.empty());  // no start or update while inactive
    // Awake is not repeated on reactivation. Start was still pending, since no frame had run while
    // the object was active, so it comes now.
    parent->setActive(true);
    frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:enable", "c:start", "c:update"}));
}

TEST_F(Core, DestroyDuringFrameIsImmediateForHandlesAndDeferredForMemory) {
    auto* a = GameObject::create("A");
    auto* ra = addRecorder(a, "a");
    auto* b = GameObject::create("B");
    addRecorder(b, "b");
    frame();
    g_calls.clear();

    // A behaviour that destroys another object during its update: the other gets no more calls.
    struct Killer : Component {
        Ref<GameObject> victim;
        // This runs again in the last frame of the test, when the victim is already gone, so
        // destroy is then called with whatever a dead handle's get() returns.
        void update() override { GameObject::destroy(victim.get()); }
    };
    auto* killer = GameObject::create("K");
    killer->addComponent<Killer>()->victim = b;
    // Put the killer first in scene order.
    killer->transform().setSiblingIndex(0);
    // Taken while B is alive, to show that an existing handle turns false as soon as its object is
    // destroyed.
    Ref<GameObject> refB(b);
    frame();  // killer starts this frame, then updates: B is destroyed before its update
    EXPECT_FALSE(refB);
    // B is disabled and destroyed at once and never updates again.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:disable", "b:destroy", "a:update"}));
    EXPECT_EQ(GameObject::find("B"), nullptr);

    Ref<Recorder> refRa(ra);
    // The component disappears from handles and getComponent at once, but the component list is
    // checked only after another frame, when the deferred removal has taken place. Don't use ra
    // after this call.
    GameObject::destroy(ra);
    EXPECT_FALSE(refRa);
    EXPECT_EQ(a->getComponent<Recorder>(), nullptr);
    frame();
    EXPECT_EQ(a->components().size(), 1u);  // only the transform is left
}

TEST_F(Core, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    auto* g = GameObject::create("G");
    frame();
    addRecorder(g, "late");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late:awake", "late:enable"}));
    // Start and the first update both fall in this frame; the check looks at the last entry, which
    // must be the update.
    frame();
    EXPECT_EQ(g_calls.back(), "late:update");
}

TEST_F(Core, EventsCallASnapshotAndSkipDeadOwners) {
    Event<int> ev;
    std::vector<std::string> seen;
    // Listener that logs its name and the raised value, and can unsubscribe from inside its own
    // callback. Both pointers refer to locals of the test and must be set before the first raise.
    struct L : Component {
        std::vector<std::string>* out;
        Event<int>* ev;
        std::string name;
        bool removeSelf = false;
        void on(int v) {
            out->push_back(name + std::to_string(v));
            if (removeSelf) ev->remove(this, &L::on);
        }
    };
    auto* g = GameObject::create("G");
    auto* a = g->addComponent<L>();
    auto* b = g->addComponent<L>();
    a->out = b->out = &seen;
    a->ev = b->ev = &ev;
    a->name = "a";
    b->name = "b";
    a->removeSelf = true;
    ev.add(a, &L::on);
    ev.add(b, &L::on);
    ev.raise(1);  // a unsubscribes during the raise: b is still called this time
    ev.raise(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "b2"}));
    ev.remove(a, &L::on);  // not subscribed: nothing happens
    // Nobody removes b's subscription by hand. Destroying the owner is enough: the next raise adds
    // nothing, and the dead entry no longer counts as a listener.
    GameObject::destroy(b);
    ev.raise(3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(ev.hasListeners());
}

TEST_F(Core, TemplateCopyRemapsInnerReferencesAndKeepsOuterOnes) {
    auto outside = GameObject::create("Outside");
    auto tmpl = GameObject::createDetached("Cup");
    // The owning pointer is released to keep a raw one for the references below; adoptChild takes
    // ownership back on the next line.
    auto* handle = GameObject::createDetached("Handle").release();
    tmpl->adoptChild(std::unique_ptr<GameObject>(handle));
    auto* r1 = tmpl->addComponent<Recorder>();
    r1->label = "cup";
    r1->target = handle;
    auto* r2 = handle->addComponent<Recorder>();
    r2->label = "handle";
    r2->target = outside;
    EXPECT_TRUE(g_calls.empty());  // detached trees never wake

    // The inner reference, cup to handle, must point at the copied handle, while the one to
    // Outside must stay as it is. Fields are copied before waking: otherwise the log would show
    // the default label "r" instead of "cup" and "handle".
    GameObject* copy = instantiate(*tmpl);
    auto* c1 = copy->getComponent<Recorder>();
    auto* c2 = copy->transform().child(0)->gameObject().getComponent<Recorder>();
    EXPECT_EQ(c1->label, "cup");
    EXPECT_EQ(c1->target.get(), &copy->transform().child(0)->gameObject());
    EXPECT_EQ(c2->target.get(), outside);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cup:awake", "cup:enable", "handle:awake", "handle:enable"}));
}

TEST_F(Core, SceneLoadReplacesObjectsAtEndOfFrameAndKeepsPersistentOnes) {
    SceneManager::setBuildList({"One", "Two"});
    // Builds a scene with one root, so "One" holds "OneRoot" with a recorder labelled "One". The
    // root is created detached and handed over with adopt. Returning false with err filled in
    // signals a failed load.
    SceneManager::setLoader([](const std::string& name, Scene& into, std::string& err) {
        if (name == "Broken") {
            err = "broken on purpose";
            return false;
        }
        auto obj = GameObject::createDetached(name + "Root");
        addRecorder(obj.get(), name);
        into.adopt(std::move(obj));
        return true;
    });
    std::string failed;
    SceneManager::setFailureHandler([&](const std::string&, const std::string& e) { failed = e; });
    ASSERT_TRUE(SceneManager::loadNow("One"));
    auto* keep = GameObject::create("Keep");
    addRecorder(keep, "keep");
    SceneManager::dontDestroyOnLoad(keep);
    frame();
    g_calls.clear();

    // Loads by position in the build list, counted from zero, so 1 is "Two". The request only
    // takes effect when the frame ends.
    SceneManager::loadScene(1);
    EXPECT_NE(GameObject::find("OneRoot"), nullptr);  // still there until the end of the frame
    frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Two");
    EXPECT_EQ(GameObject::find("OneRoot"), nullptr);
    EXPECT_NE(GameObject::find("Keep"), nullptr);
    // The old scene is disabled and destroyed before the new one wakes.
    auto pos = [&](const std::string& s) { return std::find(g_calls.begin(), g_calls.end(), s) - g_calls.begin(); };
    EXPECT_LT(pos("One:destroy"), pos("Two:awake"));

    // A failed load keeps the current scene and reports.
    SceneManager::loadScene("Broken");
    frame();
    EXPECT_EQ(SceneManager::activeScene()->name(), "Two");
    EXPECT_EQ(failed, "broken on purpose");

    // Asynchronous: over the following frames, with progress.
    auto op = SceneManager::loadSceneAsync("One");
    EXPECT_FALSE(op->isDone);
    frame();
    EXPECT_GT(op->progress, 0.f);
    EXPECT_EQ(SceneManager::activeScene()->name(), "Two");
    // The load must finish within four frames in all: the one above, after which "Two" is still
    // active, and up to three here. The limit keeps a stuck load from looping forever.
    for (int i = 0; i < 3 && !op->isDone; ++i) frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::activeScene()->name(), "One");
    EXPECT_NE(GameObject::find("Keep"), nullptr);
    // The loader and the failure handler are process-wide: leave none that points into this test.
    SceneManager::setLoader(nullptr);
    SceneManager::setFailureHandler(nullptr);
}

TEST(MathClamp, ReversedBoundsFixTheResultAtTheLowerBound) {
    struct Case {
        float v, lo, hi, want;
    };
    // The reversed rows depend on the order of the two comparisons. Applying the upper bound first
    // and the lower bound last gives 3 for 100 in [3, -3]: min(100, -3) = -3, then max(-3, 3) = 3.
    // The other order would give -3, and std::clamp is undefined for such bounds.
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10},         // ordinary bounds
        {-100, 3, -3, 3}, {0, 3, -3, 3}, {100, 3, -3, 3},       // reversed: always the lower bound
        {2, 2, 2, 2}, {7, 2, 2, 2},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(eng::clampf(c.v, c.lo, c.hi), c.want) << c.v << " in [" << c.lo << ", " << c.hi << "]";
}
