/*
 * Checks that clips written as JSON, once put in a controller and stepped at 60 frames a second,
 * move transforms, change sprites, colours and active flags, and call named methods on components.
 * Tests on the AnimTest fixture build their clips in memory, advance the engine by simulated
 * seconds, then read the transform, the state or an EventProbe's counts. AnimFiles instead writes
 * files into a temporary content folder and loads them by name through Assets, with no engine. Log
 * lines count as results too, so the tests that look for one clear the log first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "engine/anim/AnimationEventLogger.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/time/Time.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Step handed to engine.run. Half a second is about 30 steps, and a value that moves 10 units a
// second changes by about 0.17 in each.
constexpr float kFrame = 1.f / 60;

// The same string serves as both name arguments. A clip that is refused records a failure with the
// parser's message but does not end the test, so the caller then goes on with a null pointer.
std::shared_ptr<AnimationClip> clipFrom(const std::string& name, const char* json) {
    std::string err;
    auto c = AnimationClip::fromJson(Json::parse(json), name, name, err);
    EXPECT_NE(c, nullptr) << err;
    return c;
}

// Order matters in this list: an animator starts in the first clip.
std::shared_ptr<AnimatorController> controllerOf(std::vector<std::shared_ptr<AnimationClip>> clips) {
    auto c = std::make_shared<AnimatorController>();
    c->name_ = "Test";
    c->clips = std::move(clips);
    return c;
}

// Counts the animation-event methods it receives and the int parameter of the last one.
class EventProbe : public Component {
public:
    // Reading with operator[] inserts a zero for a name not seen yet, so a test can ask for the
    // count of an event that never came.
    std::map<std::string, int> calls;
    // Stays -1 until a method is called while an event is current, so a parameter of 0 can be told
    // from no event at all.
    int lastInt = -1;
    // Optional. It runs after the count has gone up and lets a test act from inside an event, for
    // example to switch state.
    std::function<void(const std::string&)> onCall;
    // One lambda body serves four methods, so each copy carries the name it was registered under;
    // that is how it knows which count to raise.
    EventProbe() {
        for (const char* n : {"Start", "Middle", "End", "Switch"})
            registerInvokable(n, [this, name = std::string(n)] {
                ++calls[name];
                // There is a current event only while one is being delivered, hence the null check
                // before its parameter is read.
                if (const AnimEvent* e = currentAnimationEvent()) lastInt = e->intParameter;
                if (onCall) onCall(name);
            });
    }
};

// GoogleTest makes a new fixture object for each test, so each test has an Engine of its own.
class AnimTest : public ::testing::Test {
protected:
    void run(float seconds) { engine.run(seconds, kFrame); }
    // The controller is assigned after the Animator has been added, so the animator has to find
    // its clips when it is first used or stepped, not when it is created.
    Animator* makeAnimator(const std::string& name, std::shared_ptr<AnimatorController> ctl) {
        auto* go = GameObject::create(name);
        auto* a = go->addComponent<Animator>();
        a->runtimeAnimatorController = std::move(ctl);
        return a;
    }
    Engine engine;
};

// x is ten times the seconds into the pass: 0.25 s gives 2.5. At the wrap it jumps from 10 back to
// 0.
const char* kSlide = R"({"loop": true, "length": 1,
    "tracks": [{"property": "position", "keys": [[0, [0, 0]], [1, [10, 0]]]}]})";
// The loop field is left out and the clip then plays once, so this is the clip for tests that need
// an end to reach.
const char* kWave = R"({"length": 1,
    "tracks": [{"property": "rotation", "keys": [[0, 0], [1, 90]]}]})";

}  // namespace

// Nothing calls play here. After 0.5 s x is 5; another 0.75 s makes 1.25 s in all, which is 0.25 s
// into the second pass, hence 2.5.
TEST_F(AnimTest, TheFirstClipIsIdleAndPlaysFromTheStart) {
    auto* a = makeAnimator("Girl", controllerOf({clipFrom("Idle", kSlide), clipFrom("Wave", kWave)}));
    EXPECT_EQ(a->firstClip()->name(), "Idle");
    run(0.5f);
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_NEAR(a->transform().localPosition().x, 5.f, 0.1f);
    run(0.75f);  // loops round
    EXPECT_NEAR(a->transform().localPosition().x, 2.5f, 0.2f);
}

// The two calls differ in what they do to a state that is already running: play sets its time back
// to 0, playUnlessCurrent leaves it at 0.5 s.
TEST_F(AnimTest, PlayingAStateByNameRestartsIt) {
    auto* a = makeAnimator("Girl", controllerOf({clipFrom("Idle", kSlide), clipFrom("Wave", kWave)}));
    run(0.2f);
    a->play("Wave");
    EXPECT_EQ(a->currentState(), "Wave");
    // Compared exactly and before any frame has run: play changes the state and its time at once,
    // not at the next step.
    EXPECT_EQ(a->stateTime(), 0.f);
    run(0.5f);
    EXPECT_NEAR(a->transform().localEulerAngles().z, 45.f, 1.f);
    a->playUnlessCurrent("Wave");  // already playing: goes on
    EXPECT_NEAR(a->stateTime(), 0.5f, 0.02f);
    a->play("Wave");
    EXPECT_EQ(a->stateTime(), 0.f);
    run(2.f);  // plays once and holds its last pose
    // A finished clip stays the current state. Nothing goes back to Idle by itself.
    EXPECT_TRUE(a->stateFinished());
    EXPECT_NEAR(a->transform().localEulerAngles().z, 90.f, 0.01f);
    EXPECT_EQ(a->currentState(), "Wave");
}

TEST_F(AnimTest, UnknownStateLogsOnceAndChangesNothing) {
    auto* a = makeAnimator("Girl", controllerOf({clipFrom("Idle", kSlide)}));
    run(0.1f);
    // The log is reached through static calls and may hold lines from the run above, so it is
    // emptied just before the calls whose lines are counted.
    Log::clear();
    a->play("Dance");
    a->play("Dance");
    EXPECT_EQ(a->currentState(), "Idle");
    int lines = 0;
    // The comparison adds 0 or 1, so the sum is the number of lines that mention the missing
    // state.
    for (auto& l : Log::lines()) lines += l.find("no state \"Dance\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(a->hasState("Dance"));
    EXPECT_TRUE(a->hasState("Idle"));
}

// In 2.6 s the looping clip passes Start at 0, 1 and 2, Middle at 0.5, 1.5 and 2.5, and End at 1
// and 2. At a wrap the End of one pass and the Start of the next fall at the same moment, and
// neither may be lost or doubled. The other clip reaches its end once and stays there.
TEST_F(AnimTest, EventsFireOncePerPassIncludingTheWrapAndTheEnd) {
    // The %s takes the loop flag, so the two clips differ in nothing else.
    const char* events = R"({"loop": %s, "length": 1, "events": [
        {"time": 0, "function": "Start"}, {"time": 0.5, "function": "Middle"}, {"time": 1, "function": "End"}]})";
    // snprintf cuts off what does not fit. The filled template is under 200 characters; a much
    // longer event list would need larger buffers.
    char looping[512], once[512];
    std::snprintf(looping, sizeof looping, events, "true");
    std::snprintf(once, sizeof once, events, "false");

    auto* loopAnim = makeAnimator("Looping", controllerOf({clipFrom("Loop", looping)}));
    auto* loopProbe = loopAnim->gameObject().addComponent<EventProbe>();
    auto* onceAnim = makeAnimator("Once", controllerOf({clipFrom("Once", once)}));
    auto* onceProbe = onceAnim->gameObject().addComponent<EventProbe>();
    run(2.6f);  // three passes begun, two ended
    EXPECT_EQ(loopProbe->calls["Start"], 3);
    EXPECT_EQ(loopProbe->calls["Middle"], 3);
    EXPECT_EQ(loopProbe->calls["End"], 2);
    EXPECT_EQ(onceProbe->calls["Start"], 1);
    EXPECT_EQ(onceProbe->calls["Middle"], 1);
    EXPECT_EQ(onceProbe->calls["End"], 1);

    onceAnim->play("Once");  // a restart is a new pass
    run(1.5f);
    EXPECT_EQ(onceProbe->calls["Start"], 2);
    EXPECT_EQ(onceProbe->calls["End"], 2);
}

// Both probes sit on the same object and both get the call, so delivery does not stop at the first
// component that has the method.
TEST_F(AnimTest, EventsReachEveryComponentWithTheMethodAndCarryTheirParameter) {
    auto clip = clipFrom("Hands", R"({"length": 1, "events": [{"time": 0.25, "function": "Middle", "int": 7}]})");
    auto* a = makeAnimator("Boy", controllerOf({clip}));
    auto* p1 = a->gameObject().addComponent<EventProbe>();
    auto* p2 = a->gameObject().addComponent<EventProbe>();
    auto* child = GameObject::create("Hand", &a->transform());
    auto* elsewhere = child->addComponent<EventProbe>();  // events go to the animated object only
    run(0.5f);
    EXPECT_EQ(p1->calls["Middle"], 1);
    EXPECT_EQ(p2->calls["Middle"], 1);
    EXPECT_EQ(p1->lastInt, 7);
    EXPECT_EQ(elsewhere->calls["Middle"], 0);
    // The current event is cleared once delivery is over; code that runs outside a handler finds
    // null.
    EXPECT_EQ(currentAnimationEvent(), nullptr);
}

// A prop's animation that tells a part of it what to do: the event names the part by its path.
TEST_F(AnimTest, AnEventWithAPathGoesToThatDescendantOnlyAndAMissingOneIsSkipped) {
    auto clip = clipFrom("Shake", R"({"length": 1, "events": [
        {"time": 0.1, "function": "Start", "path": "Lid/Knob"},
        {"time": 0.2, "function": "Middle", "path": "Nowhere"},
        {"time": 0.3, "function": "End"}]})");
    auto* a = makeAnimator("Box", controllerOf({clip}));
    auto* own = a->gameObject().addComponent<EventProbe>();
    // The path in an event starts below the animated object and joins names with slashes: Lid/Knob
    // is Box's child Lid, then that object's child Knob.
    auto* lid = GameObject::create("Lid", &a->transform());
    auto* onLid = lid->addComponent<EventProbe>();
    auto* knob = GameObject::create("Knob", &lid->transform())->addComponent<EventProbe>();
    Log::clear();
    run(0.5f);
    EXPECT_EQ(knob->calls["Start"], 1);
    EXPECT_EQ(own->calls["Start"], 0);
    EXPECT_EQ(onLid->calls["Start"], 0);
    // An event whose path leads nowhere is not handed to the animated object or anyone else
    // instead.
    EXPECT_EQ(own->calls["Middle"] + onLid->calls["Middle"] + knob->calls["Middle"], 0);
    EXPECT_TRUE(Log::contains("event \"Middle\": no object \"Nowhere\" under \"Box\""));
    EXPECT_EQ(own->calls["End"], 1) << "the events after a skipped one still fire";
    EXPECT_EQ(knob->calls["End"], 0);
}

// Switch and Middle share the time 0.1 and Switch is listed first. Its handler calls play while
// the old clip's events are still being delivered, and from then on the rest of that clip's events
// must be dropped, so Middle stays at 0.
TEST_F(AnimTest, AnEventThatSwitchesStateEndsTheOldClipsPass) {
    auto first = clipFrom("Idle", R"({"length": 1, "events": [{"time": 0.1, "function": "Switch"}, {"time": 0.1, "function": "Middle"}]})");
    auto second = clipFrom("Other", kWave);
    auto* a = makeAnimator("Cat", controllerOf({first, second}));
    auto* probe = a->gameObject().addComponent<EventProbe>();
    // A Ref can be tested before use, which the callback does, since it is stored in the probe and
    // may be called at any later event.
    Ref<Animator> ref(a);
    probe->onCall = [ref](const std::string& name) {
        if (name == "Switch" && ref) ref->play("Other");
    };
    run(0.3f);
    EXPECT_EQ(a->currentState(), "Other");
    EXPECT_EQ(probe->calls["Switch"], 1);
    EXPECT_EQ(probe->calls["Middle"], 0);
}

// Positions are compared exactly, because not a single step may be applied while the object is
// inactive or the animator disabled.
TEST_F(AnimTest, InactiveOrDisabledAnimatorsStandStillAndComeBackIdle) {
    auto* a = makeAnimator("Girl", controllerOf({clipFrom("Idle", kSlide), clipFrom("Wave", kWave)}));
    run(0.25f);
    float x = a->transform().localPosition().x;
    a->gameObject().setActive(false);
    run(0.5f);
    EXPECT_EQ(a->transform().localPosition().x, x);
    a->setEnabled(false);
    // The object is active again while the component is still off, so the next run shows that
    // disabling the component is enough by itself.
    a->gameObject().setActive(true);
    run(0.5f);
    EXPECT_EQ(a->transform().localPosition().x, x);
    a->setEnabled(true);
    run(kFrame);
    EXPECT_EQ(a->currentState(), "Idle");
    // One frame after coming back the state time is one frame, so the 0.25 s reached earlier was
    // dropped, not resumed.
    EXPECT_NEAR(a->stateTime(), kFrame, 1e-4f);  // from the start of idle

    a->gameObject().setActive(false);
    // The stored request wins over the return to the first clip that waking brings otherwise.
    a->play("Wave");  // asked for while inactive: shown when it comes back
    a->gameObject().setActive(true);
    run(kFrame);
    EXPECT_EQ(a->currentState(), "Wave");
}

TEST_F(AnimTest, GameTimeDrivesAnimation) {
    auto* slow = makeAnimator("A", controllerOf({clipFrom("Idle", kSlide)}));
    auto* fast = makeAnimator("B", controllerOf({clipFrom("Idle", kSlide)}));
    // At double speed 0.25 s of game time gives a state time of 0.5 s.
    fast->speed = 2;
    run(0.25f);
    EXPECT_NEAR(fast->stateTime(), 2 * slow->stateTime(), 1e-4f);
    // Frames still run at scale 0, but each brings no game time, so the state time must stay
    // exactly equal.
    Time::setTimeScale(0);
    float t = slow->stateTime();
    run(1.f);
    EXPECT_EQ(slow->stateTime(), t);
    // The time scale is set through a static call, so it is put back to 1 before the test ends.
    Time::setTimeScale(1);
}

TEST_F(AnimTest, TracksDriveTransformsSpritesColoursAndActiveFlags) {
    auto open = Sprite::makeSolid("eyes_open", 10, 10);
    auto shut = Sprite::makeSolid("eyes_shut", 10, 10);
    // Both sprites must be known to Assets before the clip is parsed: sprite keys are names, and a
    // name that is not found makes the clip fail.
    Assets::put(open);
    Assets::put(shut);
    auto clip = clipFrom("Blink", R"({"length": 1, "loop": false, "tracks": [
        {"path": "Face", "property": "sprite", "keys": [[0, "eyes_open"], [0.5, "eyes_shut"]]},
        {"path": "Face", "property": "color", "keys": [[0, [1, 1, 1, 1]], [1, "#00000000"]]},
        {"property": "scale", "interpolation": "step", "keys": [[0, [1, 1]], [0.5, [2, 2]]]},
        {"property": "rotation", "keys": [[0, 0], [1, 360]]},
        {"path": "Face/Smile", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"path": "Missing/Child", "property": "position", "keys": [[0, [1, 1]]]}]})");
    auto* root = GameObject::create("Girl");
    auto* face = GameObject::create("Face", &root->transform());
    auto* sr = face->addComponent<SpriteRenderer>();
    auto* smile = GameObject::create("Smile", &face->transform());
    Log::clear();
    auto* a = root->addComponent<Animator>();
    a->runtimeAnimatorController = controllerOf({clip});
    run(0.25f);
    EXPECT_EQ(sr->sprite, open);
    EXPECT_NEAR(sr->color.a, 0.75f, 0.02f);
    EXPECT_EQ(root->transform().localScale().x, 1.f);  // stepped: holds the first key
    // 0 and 360 degrees are the same orientation, so blending orientations would give no turn; the
    // angle is blended as a plain number.
    EXPECT_NEAR(root->transform().localEulerAngles().z, 90.f, 1.5f);
    EXPECT_FALSE(smile->activeSelf());
    // A track without a target is reported and skipped, and the clip's other tracks still play.
    EXPECT_TRUE(Log::contains("no object \"Missing/Child\" under \"Girl\""));
    run(0.5f);
    EXPECT_EQ(sr->sprite, shut);
    EXPECT_EQ(root->transform().localScale().x, 2.f);
    EXPECT_NEAR(root->transform().localEulerAngles().z, 270.f, 1.5f);  // numerically through the turn
    EXPECT_TRUE(smile->activeSelf());
}

TEST_F(AnimTest, LegacyAnimationPlaysItsCurrentClip) {
    auto* go = GameObject::create("Lamp");
    // The object sleeps during setup so that clip is already chosen when waking starts it.
    go->setActive(false);
    auto* anim = go->addComponent<Animation>();
    anim->clips = {clipFrom("Glow", kSlide), clipFrom("Swing", kWave)};
    anim->clip = anim->clips[0];
    go->setActive(true);  // playAutomatically
    EXPECT_TRUE(anim->isPlaying());
    run(0.5f);
    EXPECT_NEAR(go->transform().localPosition().x, 5.f, 0.1f);
    EXPECT_TRUE(anim->play("Swing"));
    EXPECT_EQ(anim->clip->name(), "Swing");
    run(0.5f);
    EXPECT_TRUE(anim->isPlaying());
    // 0.5 s plus 0.6 s is past Swing's length of 1 s.
    run(0.6f);
    EXPECT_FALSE(anim->isPlaying());  // played once
    // An unknown name returns false and leaves the current clip as it was.
    EXPECT_FALSE(anim->play("Nothing"));
    EXPECT_EQ(anim->clip->name(), "Swing");
    anim->play("Glow");
    anim->stop();
    // Read after stop, so the check below shows that later frames no longer move the object.
    float x = go->transform().localPosition().x;
    run(0.5f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(go->transform().localPosition().x, x);
    anim->clip = nullptr;
    EXPECT_FALSE(anim->play());
}

TEST_F(AnimTest, DumpExtrasAndFields) {
    auto* a = makeAnimator("Girl", controllerOf({clipFrom("Idle", kSlide)}));
    run(kFrame);
    const ComponentType* t = ComponentRegistry::byName("Animator");
    ASSERT_NE(t, nullptr);
    Json out = Json::object();
    t->dumpExtra(*a, out);
    EXPECT_EQ(out["state"], "Idle");
    EXPECT_NE(t->field("runtimeAnimatorController"), nullptr);
    EXPECT_NE(t->field("speed"), nullptr);

    auto* anim = GameObject::create("Lamp")->addComponent<Animation>();
    const ComponentType* lt = ComponentRegistry::byName("Animation");
    ASSERT_NE(lt, nullptr);
    out = Json::object();
    lt->dumpExtra(*anim, out);
    // With no clip set, the dump reads as null for the clip and false for playing.
    EXPECT_TRUE(out["clip"].is_null());
    EXPECT_EQ(out["playing"], false);
    for (const char* f : {"clip", "clips", "playAutomatically"}) EXPECT_NE(lt->field(f), nullptr) << f;
}

TEST_F(AnimTest, EventLoggerWritesALineForEachCallOfItsNames) {
    Log::clear();
    auto* go = GameObject::create("Kite");
    go->setActive(false);  // fields are set before it wakes, as a scene file does
    auto* logger = go->addComponent<AnimationEventLogger>();
    // The empty name is reported on waking and listens for nothing, yet it stays in the list, as
    // the check on functions at the end shows.
    logger->functions = {"Middle", ""};
    auto* a = go->addComponent<Animator>();
    a->runtimeAnimatorController = controllerOf({clipFrom("Loop", R"({"loop": true, "length": 1,
        "events": [{"time": 0.5, "function": "Middle"}, {"time": 0.7, "function": "Late"}]})")});
    go->setActive(true);
    EXPECT_TRUE(Log::contains("AnimationEventLogger on \"Kite\": an empty name")) << "named, then ignored";
    auto count = [](const std::string& line) { return std::count(Log::lines().begin(), Log::lines().end(), line); };

    // Middle falls at 0.5 and 1.5 s, so 2.2 s holds two. The further second brings the third at
    // 2.5 s, and Late, listened for from 2.2 s on, is written once at 2.7 s; its earlier events at
    // 0.7 and 1.7 s are not made up for.
    run(2.2f);
    EXPECT_EQ(count("animation event Middle on Kite"), 2) << "once per pass";
    EXPECT_EQ(count("animation event Late on Kite"), 0) << "not one of its names";
    logger->listen("Late");
    run(1.f);
    EXPECT_EQ(count("animation event Middle on Kite"), 3);
    EXPECT_EQ(count("animation event Late on Kite"), 1);
    EXPECT_EQ(logger->functions, (std::vector<std::string>{"Middle", "", "Late"}));
    EXPECT_NE(ComponentRegistry::byName("AnimationEventLogger")->field("functions"), nullptr);
}

// ---- files ----

class AnimFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The content root is shared by the whole process, so the old one is kept for TearDown.
        oldRoot = Assets::contentRoot();
        // The process id keeps test processes that run side by side out of each other's folders.
        root = fs::temp_directory_path() / ("pp_anims_" + std::to_string(::getpid()));
        fs::create_directories(root / "animations/girl");
        Assets::setContentRoot(root);
    }
    void TearDown() override {
        // Put back before the folder is deleted, so the root does not point at a folder that is
        // gone.
        Assets::setContentRoot(oldRoot);
        fs::remove_all(root);
    }
    // The stream is a temporary and closes at the end of the statement, so the whole text is in
    // the file before the test loads it. Subfolders are not created here; girl is made in SetUp.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / "animations" / rel) << text; }
    fs::path oldRoot, root;
};

// Clip names in a controller are paths below animations without the .json. find accepts the short
// state name or the whole path, and both give the same shared clip.
TEST_F(AnimFiles, ControllersListClipsAndStatesAreNamedAfterThem) {
    write("girl/Idle.json", kSlide);
    write("girl/Wave.json", kWave);
    write("Girl.controller.json", R"({"clips": ["girl/Idle", "girl/Wave"]})");
    std::string err;
    auto ctl = Assets::get<AnimatorController>("Girl", &err);
    ASSERT_NE(ctl, nullptr) << err;
    ASSERT_EQ(ctl->clips.size(), 2u);
    EXPECT_EQ(ctl->clips[0]->stateName(), "Idle");
    EXPECT_TRUE(ctl->clips[0]->loop);
    EXPECT_FLOAT_EQ(ctl->clips[1]->length, 1.f);
    EXPECT_EQ(ctl->find("Wave"), ctl->clips[1]);
    EXPECT_EQ(ctl->find("girl/Wave"), ctl->clips[1]);
}

// Each case holds one mistake. Only part of the message is compared: the file name and the place
// of the fault have to be there, while the rest of the wording may change.
TEST_F(AnimFiles, BrokenFilesNameTheFileAndField) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Positions in messages count from 0. In the first case keys[1] is the second key, refused
    // because its 0.5 s comes after a key at 1 s.
    const Case cases[] = {
        {R"({"tracks": [{"property": "position", "keys": [[1, [0, 0]], [0.5, [1, 1]]]}]})", "tracks[0].keys[1]: keys must be in time order"},
        {R"({"tracks": [{"property": "size", "keys": [[0, 1]]}]})", "tracks[0].property: expected one of"},
        {R"({"tracks": [{"property": "position", "keys": [[0, 5]]}]})", "tracks[0].keys[0]: expected [x, y] or [x, y, z]"},
        {R"({"tracks": [{"property": "rotation", "keys": [[0, 5], [1, [0, 0, 1]]]}]})", "tracks[0].keys[1]: every key"},
        {R"({"tracks": [{"property": "color", "keys": [[0, "red"]]}]})", "tracks[0].keys[0]: expected a colour"},
        {R"({"tracks": [{"property": "sprite", "keys": [[0, "no_such_sprite"]]}]})", "tracks[0].keys[0]: sprite \"no_such_sprite\""},
        {R"({"tracks": [{"property": "active", "keys": [[-1, true]]}]})", "tracks[0].keys[0]: expected a time"},
        {R"({"tracks": [{"property": "position"}]})", "tracks[0].keys: expected a list"},
        {R"({"events": [{"time": 0.5}]})", "events[0].function: expected the name"},
        {R"({"events": [{"time": 0.5, "function": "End", "path": 3}]})", "events[0].path: expected the path"},
        {R"({"length": 1, "events": [{"time": 2, "function": "End"}]})", "events[0].time: after the end of the clip"},
        {R"({"loop": "yes"})", "loop: expected true or false"},
        {R"({"lenght": 1})", "lenght: unknown field"},
        {R"({"tracks": [)", "not valid JSON"},
    };
    int i = 0;
    for (auto& c : cases) {
        // A name of its own for each case means that each load reads its own file.
        std::string name = "bad" + std::to_string(i++);
        write(name + ".json", c.json);
        std::string err;
        EXPECT_EQ(Assets::get<AnimationClip>(name, &err), nullptr) << c.json;
        EXPECT_NE(err.find(name + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << " gave: " << err;
    }
    write("Broken.controller.json", R"({"clips": ["girl/Missing"]})");
    std::string err;
    EXPECT_EQ(Assets::get<AnimatorController>("Broken", &err), nullptr);
    // The error carries both ends of the chain: the controller and the entry in its list, then the
    // clip file that could not be loaded.
    EXPECT_NE(err.find("Broken.controller.json: clips[0]"), std::string::npos) << err;
    EXPECT_NE(err.find("girl/Missing.json"), std::string::npos) << err;
    // An empty list is refused, so a controller loaded from a file has a first clip to start in.
    write("Empty.controller.json", R"({"clips": []})");
    EXPECT_EQ(Assets::get<AnimatorController>("Empty", &err), nullptr);
    EXPECT_NE(err.find("at least one clip"), std::string::npos) << err;
}
