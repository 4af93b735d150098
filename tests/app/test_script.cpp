// Script parsing and replay, and the executable's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Jobs.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/SceneFiles.h"

using namespace app;
using Kind = ScriptCommand::Kind;

// Kinds, arguments and source lines are checked by index into the parsed list. The order of the
// text matters: the parser follows whether a touch is down, so move and dragpx must stand between
// the down and the up, and cancel comes after a downpx.
TEST(ScriptParse, ReadsEveryCommand) {
    const char* text =
        "# a comment line\n"
        "wait 0.5   # trailing comment\n"
        "frames 3\n"
        "down 1.5 -2\n"
        "move 2 -2\n"
        "dragpx 100 200 0.25\n"
        "up\n"
        "tappx 10 20\n"
        "\n"
        "click Canvas/Settings Panel/Close\n"
        "key back\n"
        "hold back 1\n"
        "downpx 5 6\n"
        "cancel\n"
        "screenshot shots/one.png\n"
        "dump out/state.json\n";
    Script s;
    std::string err;
    ASSERT_TRUE(parseScript(text, "t.script", s, err)) << err;
    // Sixteen lines of text, less the comment line and the blank one, leave fourteen commands.
    ASSERT_EQ(s.commands.size(), 14u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(c[0].seconds, 0.5f);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].frames, 3);
    EXPECT_EQ(c[2].kind, Kind::Down);
    // A command and its px form share one kind. This flag alone tells world units (down) from
    // screen pixels (dragpx, tappx), so the replay must look at it before using x and y.
    EXPECT_FALSE(c[2].pixels);
    EXPECT_FLOAT_EQ(c[2].y, -2);
    EXPECT_EQ(c[4].kind, Kind::Drag);
    EXPECT_TRUE(c[4].pixels);
    EXPECT_FLOAT_EQ(c[4].seconds, 0.25f);
    EXPECT_EQ(c[6].kind, Kind::Tap);
    EXPECT_TRUE(c[6].pixels);
    EXPECT_EQ(c[7].kind, Kind::Click);
    // The space in the path survives: click takes the rest of its line as one name instead of
    // splitting it into words.
    EXPECT_EQ(c[7].text, "Canvas/Settings Panel/Close");
    EXPECT_EQ(c[7].line, 10);
    EXPECT_EQ(c[8].kind, Kind::KeyBack);
    EXPECT_EQ(c[9].kind, Kind::HoldBack);
    EXPECT_EQ(c[11].kind, Kind::Cancel);
    EXPECT_EQ(c[12].text, "shots/one.png");
    EXPECT_EQ(c[13].kind, Kind::Dump);
}

// Each script must be refused while parsing, before anything is played, with a message that gives
// the file, the line at fault and a telling fragment. The text is a std::string because some cases
// hold a NUL in the middle.
TEST(ScriptParse, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"wait\n", 1, "wait expects SECONDS"},
        {"wait -1\n", 1, "duration"},
        {"wait soon\n", 1, "\"soon\""},
        {"frames 2.5\n", 1, "whole number"},
        {"frames 1\njump 2 3\n", 2, "unknown command \"jump\""},
        {"uppx\n", 1, "unknown command"},
        {"down 1\n", 1, "expects X Y"},
        {"down 1 2 3\n", 1, "expects X Y"},
        {"down 1 y\n", 1, "\"y\" is not a number"},
        {"down nan 2\n", 1, "not a number"},
        {"move 1 2\n", 1, "no touch is down"},
        {"up\n", 1, "no touch is down"},
        {"drag 1 2 0.5\n", 1, "no touch is down"},
        {"down 0 0\n# still down\ndown 1 1\n", 3, "already down"},
        {"down 0 0\ntap 1 1\n", 2, "already down"},
        {"down 0 0\nclick Canvas/Play\n", 2, "already down"},
        {"down 0 0\nup\nup\n", 3, "no touch is down"},
        {"drag 1 2\n", 1, "expects X Y SECONDS"},
        {"click\n", 1, "path"},
        {"key home\n", 1, "\"back\""},
        {"hold back\n", 1, "back SECONDS"},
        {"screenshot\n", 1, "FILE"},
        {"up now\n", 1, "no arguments"},
        // Limits are named, and nothing too large reaches a conversion to whole frames.
        {"wait 1e30\n", 1, "(0 to 100000)"},
        {"down 0 0\ndrag 1 1 1e30\n", 2, "(0 to 100000)"},
        {"hold back 1e9\n", 1, "(0 to 100000)"},
        {"frames 99999999999\n", 1, "from 0 to 10000000"},
        // The commands that name things.
        {"press\n", 1, "press expects PATH [DX DY]"},
        {"press Room/Cup 1\n", 1, "press expects PATH [DX DY]"},
        {"press Room/Cup\npress Room/Cup\n", 2, "already down"},
        {"dragto Room/Cup 0.5\n", 1, "no touch is down"},
        {"press Room/Cup\ndragto Room/Cup\n", 2, "dragto expects PATH SECONDS [DX DY]"},
        {"press Room/Cup\ndragto Room/Cup 1e30\n", 2, "(0 to 100000)"},
        {"pan\n", 1, "pan expects PATH"},
        {"pan Room/Cup 2\n", 1, "pan expects PATH"},
        {"press Room/Cup\npan Room/Cup\n", 2, "already down"},
        // Not text: the line is never read as what comes before the NUL.
        {std::string("frames 1\nkey back\0tap 1 2\n", 26), 2, "NUL byte"},
        {std::string("tap 1 2\0\n", 9), 1, "NUL byte"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Fresh for each case, so a message left by the case before cannot satisfy the checks
        // below.
        Script s;
        std::string err;
        EXPECT_FALSE(parseScript(k.text, "bad.script", s, err));
        // rfind with start 0 can match only at the very beginning, so this demands the prefix
        // there and not somewhere inside the message.
        EXPECT_EQ(err.rfind("script bad.script:" + std::to_string(k.line) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(k.says), std::string::npos) << err;
    }
    Script s;
    std::string err;
    // With no text there is no line to name, so the message must at least carry the path.
    EXPECT_FALSE(loadScript("/no/such/file.script", s, err));
    EXPECT_NE(err.find("/no/such/file.script"), std::string::npos);
    // A folder opens as an empty stream: it is not an empty script.
    auto folder = std::filesystem::temp_directory_path() / ("pp_script_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(loadScript(folder.string(), s, err));
    EXPECT_EQ(err, "script " + folder.string() + ": is a folder, not a script file");
    std::filesystem::remove_all(folder);
}

// A duration becomes a count of frames, rounded up and held within int. The replay tests below
// rely on 0.05 s being exactly 3 frames at 60 a second; a rounding that gave 4 would shift all
// their frame indices.
TEST(ScriptParse, FramesForDurations) {
    EXPECT_EQ(framesFor(0, 1.f / 60), 0);
    EXPECT_EQ(framesFor(1, 1.f / 60), 60);
    EXPECT_EQ(framesFor(0.05f, 1.f / 60), 3);
    EXPECT_EQ(framesFor(0.001f, 1.f / 60), 1) << "part of a frame is a frame";
    EXPECT_EQ(framesFor(0.5f, 0.1f), 5);
    // 1e30 s is far more frames than an int holds, and converting such a float to int is undefined
    // in C++, so the limit has to be applied before the conversion.
    EXPECT_EQ(framesFor(1e30f, 1.f / 60), std::numeric_limits<int>::max()) << "no overflow past the parser's limit";
    // The longest duration a script may name, 100000 s at 60 frames a second, still fits an int
    // with room to spare.
    EXPECT_EQ(framesFor(kMaxScriptSeconds, 1.f / 60), 6000000);
}

namespace {

// What Input reported in each frame, as the game's components see it.
class Probe : public eng::Component {
public:
    // One entry per engine step. The phase means something only when touches is not zero; the
    // position is recorded either way.
    struct Frame {
        int touches;
        eng::TouchPhase phase;
        eng::Vec2 pos;
        bool backDown, back, backUp;
    };
    std::vector<Frame> frames;
    void update() override {
        Frame f{eng::Input::touchCount(), eng::TouchPhase::Began, eng::Input::mousePosition().xy(),
                eng::Input::backKeyDown(), eng::Input::backKey(), eng::Input::backKeyUp()};
        // Touch 0 is asked for only when there is one; otherwise the phase keeps the Began it was
        // filled with.
        if (f.touches) f.phase = eng::Input::getTouch(0).phase;
        frames.push_back(f);
    }
};

// Counts button presses. It is a component so that it can live on an object and be the target of
// onClick.
class Clicks : public eng::Component {
public:
    int n = 0;
    void hit() { ++n; }
};

// Stands between the replay and the engine: the script asks for frames and outputs here, and the
// host steps the engine or notes the file names. It keeps a reference, so the engine must outlive
// it.
struct TestHost : ScriptHost {
    eng::Engine& engine;
    std::vector<std::string> shots, dumps;
    bool failOutput = false;
    explicit TestHost(eng::Engine& e) : engine(e) {}
    void stepFrame() override { engine.step(1.f / 60); }
    // Must equal the step used in stepFrame: the replay turns seconds into frames with this value,
    // and a different one would make waits and drags last the wrong time.
    float frameTime() const override { return 1.f / 60; }
    bool screenshot(const std::string& f, std::string& err) override {
        shots.push_back(f);
        // The message is filled in on success as well; only the return value tells the replay that
        // the output failed.
        err = "screenshot " + f + ": cannot be written";
        return !failOutput;
    }
    bool dump(const std::string& f, std::string& err) override {
        dumps.push_back(f);
        return true;
    }
};

// A small world for replays: a main camera, and a probe that logs what each frame saw. The number
// of entries in the probe is therefore the number of frames a script took, and it keeps growing
// over several runs within one test.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // With a height of 720 and a half height of 5 units, a unit is 720 / 10 = 72 pixels, and
        // the world's origin falls on pixel (640, 360). The expected positions in the tests follow
        // from these numbers.
        eng::Screen::setSize(1280, 720);
        auto* cam = eng::GameObject::create("Main Camera");
        cam->tag = "MainCamera";
        cam->addComponent<eng::Camera>()->orthographicSize = 5;  // 72 pixels per unit
        probe = eng::GameObject::create("Probe")->addComponent<Probe>();
    }
    // The screen size is shared by the whole process, so it is put back for the tests that follow.
    void TearDown() override { eng::Screen::reset(); }
    // For scripts that parse: a parse error fails the test here. What is returned, and what err
    // then holds, comes from the replay.
    ScriptResult run(const std::string& text, std::string& err) {
        Script s;
        EXPECT_TRUE(parseScript(text, "run.script", s, err)) << err;
        return runScript(s, host, err);
    }
    // Declared before the host, since members are built in this order and the host takes a
    // reference to the engine.
    eng::Engine engine;
    TestHost host{engine};
    Probe* probe = nullptr;
};

}  // namespace

TEST_F(ScriptRun, TouchesArriveAsADeviceReportsThem) {
    std::string err;
    ASSERT_EQ(run("down 0 0\nwait 0.05\nmove 1 0\nmove 1 0\nup\ntappx 10 20\n", err), ScriptResult::Done) << err;
    using P = eng::TouchPhase;
    // Frame by frame: down gives Began, the 0.05 s wait three Stationary, the first move Moved.
    // The second move goes to the same place and so is Stationary, up gives Ended, and the tap
    // takes two frames, Began and Ended.
    const std::vector<P> want = {P::Began, P::Stationary, P::Stationary, P::Stationary, P::Moved,
                                 P::Stationary, P::Ended, P::Began, P::Ended};
    ASSERT_EQ(probe->frames.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The frame in which a touch ends still reports it, so the count is 1 throughout, even
        // across the up and the tap after it.
        EXPECT_EQ(probe->frames[i].touches, 1) << i;
        EXPECT_EQ(probe->frames[i].phase, want[i]) << i;
    }
    EXPECT_EQ(probe->frames[0].pos, eng::Vec2(640, 360)) << "world units through the main camera";
    // One unit right of the origin: 640 + 72 = 712.
    EXPECT_EQ(probe->frames[4].pos, eng::Vec2(712, 360));
    EXPECT_EQ(probe->frames[7].pos, eng::Vec2(10, 20)) << "px: screen pixels";
}

// 0.05 s is three steps, so x goes from 100 by 100 / 3 each frame: 133.333, 166.667, 200. With one
// frame for the down and one for the up that makes five.
TEST_F(ScriptRun, DragMovesAStepEveryFrame) {
    std::string err;
    ASSERT_EQ(run("downpx 100 100\ndragpx 200 150 0.05\nup\n", err), ScriptResult::Done) << err;
    ASSERT_EQ(probe->frames.size(), 5u);
    const float xs[] = {100, 133.333f, 166.667f, 200};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(probe->frames[size_t(i)].pos.x, xs[i], 1e-3) << i;
    // Compared without a tolerance: the last step must land on the target itself, not on a sum of
    // rounded steps.
    EXPECT_EQ(probe->frames[3].pos, eng::Vec2(200, 150));
    EXPECT_EQ(probe->frames[2].phase, eng::TouchPhase::Moved);
}

// A press takes two frames, down and then up. A hold of 0.05 s keeps the key for three frames (2
// to 4) and releases it in a fourth, six frames in all.
TEST_F(ScriptRun, BackKeyPressAndHold) {
    std::string err;
    ASSERT_EQ(run("key back\nhold back 0.05\n", err), ScriptResult::Done) << err;
    ASSERT_EQ(probe->frames.size(), 6u);
    auto& f = probe->frames;
    EXPECT_TRUE(f[0].backDown && f[0].back);
    // In the release frame the key no longer counts as held: backUp and back are not true
    // together.
    EXPECT_TRUE(f[1].backUp && !f[1].back);
    EXPECT_TRUE(f[2].backDown);
    EXPECT_TRUE(f[3].back && !f[3].backDown);
    EXPECT_TRUE(f[4].back);
    EXPECT_TRUE(f[5].backUp);
}

TEST_F(ScriptRun, ClickPressesTheCentreOfAVisibleElement) {
    auto* canvas = eng::GameObject::create("Canvas");
    canvas->addComponent<eng::Canvas>();
    auto* btnObj = eng::GameObject::create("Play", &canvas->transform());
    auto* rt = btnObj->addComponent<eng::RectTransform>();
    rt->sizeDelta = {200, 80};
    // The offset is from the middle of the canvas: 640 + 100 and 360 - 50 give the (740, 310)
    // expected below.
    rt->setAnchoredPosition({100, -50});
    auto* button = btnObj->addComponent<eng::Button>();
    auto* clicks = eng::GameObject::create("Listener")->addComponent<Clicks>();
    button->onClick.add(clicks, &Clicks::hit);
    std::string err;
    // The listener hears of it only if both the press and the release reach the button through the
    // UI, so this covers the whole way from script to onClick.
    ASSERT_EQ(run("click Canvas/Play\n", err), ScriptResult::Done) << err;
    EXPECT_EQ(clicks->n, 1);
    EXPECT_EQ(probe->frames[0].pos, eng::Vec2(740, 310));

    btnObj->setActive(false);
    EXPECT_EQ(run("frames 1\nclick Canvas/Play\n", err), ScriptResult::ScriptError);
    EXPECT_EQ(err.rfind("script run.script:2: ", 0), 0u) << err;
    EXPECT_NE(err.find("hidden"), std::string::npos) << err;
    EXPECT_EQ(run("click Canvas/Nothing\n", err), ScriptResult::ScriptError);
    EXPECT_NE(err.find("no such object"), std::string::npos) << err;
}

namespace {
// Pans the main camera with touch 0 (72 pixels per world unit), the world following the finger.
class FollowFinger : public eng::Component {
public:
    void update() override {
        if (eng::Input::touchCount() == 0) {
            down_ = false;
            return;
        }
        eng::Touch t = eng::Input::getTouch(0);
        // The first frame of a touch has no earlier position to measure from; without this check
        // the camera would jump by the distance from the last touch.
        if (down_ && t.phase != eng::TouchPhase::Began) {
            eng::Camera* c = eng::Camera::main();
            eng::Vec3 p = c->transform().position();
            // The camera goes against the finger, so that the world goes with it: 36 pixels to the
            // right move the camera half a unit to the left.
            c->transform().setPosition({p.x - (t.position.x - last_.x) / 72.f, p.y, p.z});
        }
        // Set after the move, so that the last stretch of a touch still counts in the frame that
        // ends it.
        down_ = t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Canceled;
        last_ = t.position;
    }

private:
    eng::Vec2 last_{};
    bool down_ = false;
};
}  // namespace

// The commands that name things find them by path (one with a space in its name too), touch
// their position moved by the offset, and stop the run, naming the object, when it is off the
// screen or missing. A pan draws the finger sideways over bare ground until the object stands
// in the middle of the view.
TEST_F(ScriptRun, PressDragToAndPanFindThingsByTheirPath) {
    auto* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    auto* room = eng::GameObject::create("Play Room");
    auto* cup = eng::GameObject::create("Cup", &room->transform());
    cup->transform().setPosition({1, 0.5f, 0});
    auto* plate = eng::GameObject::create("Plate", &room->transform());
    plate->transform().setPosition({-2, -1, 0});
    std::string err;
    // The numbers at the end of a line are the offset and what stands before them is the path,
    // spaces included. The cup at (1, 0.5) moved by (0, -0.5) is touched at (1, 0); the plate at
    // (-2, -1) moved by (1, 0) at (-1, -1).
    ASSERT_EQ(run("press Play Room/Cup 0 -0.5\ndragto Play Room/Plate 0.05 1 0\nup\n", err), ScriptResult::Done) << err;
    ASSERT_GE(probe->frames.size(), 3u);
    EXPECT_EQ(probe->frames[0].pos, eng::Vec2(712, 360));                 // (1, 0) through the camera
    // The last entry belongs to the up, so the one before it is the end of the drag: 640 - 72 =
    // 568 and 360 - 72 = 288.
    EXPECT_EQ(probe->frames[probe->frames.size() - 2].pos, eng::Vec2(568, 288));  // (-1, -1)

    EXPECT_EQ(run("press Play Room/Nothing\n", err), ScriptResult::ScriptError);
    EXPECT_NE(err.find("Play Room/Nothing: there is no such object"), std::string::npos) << err;
    // Half the view is 640 / 72, about 8.9 units wide, so 40 is well outside it.
    cup->transform().setPosition({40, 0, 0});
    EXPECT_EQ(run("press Play Room/Cup\n", err), ScriptResult::ScriptError);
    EXPECT_NE(err.find("is not on the screen"), std::string::npos) << err;

    // A camera that follows the finger the way the rooms' does: the world moves with it.
    cam->gameObject().addComponent<FollowFinger>();
    // Out of view as well while the camera stands at 0, where a press would be refused; a pan has
    // to accept such an object and bring it in.
    cup->transform().setPosition({20, 0, 0});
    ASSERT_EQ(run("pan Play Room/Cup\n", err), ScriptResult::Done) << err;
    // Within 0.3 units, about 22 pixels: the pan stops when the object is near enough to the
    // middle, not exactly on it.
    EXPECT_NEAR(cam->transform().position().x, 20, 0.3f);
}

TEST_F(ScriptRun, OutputsAndTheirFailures) {
    std::string err;
    ASSERT_EQ(run("screenshot a.png\nframes 2\ndump d.json\n", err), ScriptResult::Done) << err;
    EXPECT_EQ(host.shots, std::vector<std::string>{"a.png"});
    EXPECT_EQ(host.dumps, std::vector<std::string>{"d.json"});
    // Only "frames 2" took time: a screenshot and a dump do not step the game.
    EXPECT_EQ(probe->frames.size(), 2u);
    host.failOutput = true;
    EXPECT_EQ(run("frames 1\nscreenshot b.png\nframes 5\n", err), ScriptResult::OutputError);
    // The host's own message, with the script's name and line put in front by the replay.
    EXPECT_EQ(err, "script run.script:2: screenshot b.png: cannot be written");
    EXPECT_EQ(probe->frames.size(), 3u) << "nothing runs after a failure";

    // World units need a camera to become pixels, so tap stops with an error, while tappx goes on
    // working without one.
    eng::Camera::main()->setEnabled(false);
    EXPECT_EQ(run("tap 1 1\n", err), ScriptResult::ScriptError);
    EXPECT_NE(err.find("no camera"), std::string::npos) << err;
    EXPECT_EQ(run("tappx 1 1\n", err), ScriptResult::Done) << err;
}

// Values may follow their option as the next argument or after an equals sign, as --seed=42 does
// here. The safe area is x, y, width, height and must fit the size given: 10 + 780 is within 800.
TEST(AppOptions, ParseTheCommandLine) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--headless", "--dt", "0.02", "--seed=42", "--scene", "Garden", "--script", "a.script",
                              "--frames", "10", "--screenshot", "s.png", "--dump", "d.json", "--data-dir", "/tmp/x",
                              "--size", "800x600", "--safe-area", "10,0,780,590", "--online", "--out-dir", "shots",
                              "--quit-after-script", "--no-threads"},
                             o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.noThreads);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scene, "Garden");
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(o.hasSafeArea);
    EXPECT_EQ(o.safeArea, (eng::Rect{10, 0, 780, 590}));
    EXPECT_EQ(o.online, 1);
    EXPECT_EQ(o.outDir, "shots");
    EXPECT_TRUE(o.quitAfterScript);
    // Parsed into the same object on purpose: an empty command line must bring back the defaults
    // and not keep what the call before had set.
    ASSERT_TRUE(parseOptions({}, o, err));
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.noThreads);
    EXPECT_EQ(o.frames, 1);
    EXPECT_EQ(o.seed, 1u);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // The dt cases guard the range after the value becomes a float: 1e-46 is above zero as a
    // double but turns into 0 as a float, and frames of no length would never bring a wait to its
    // end.
    const Bad bad[] = {{{"--bogus"}, "unknown option --bogus"},
                       {{"extra"}, "unexpected argument"},
                       {{"--scene"}, "--scene needs"},
                       {{"--dt", "0"}, "--dt"},
                       {{"--dt", "fast"}, "--dt"},
                       // Zero or next to nothing as the float the frames are stepped with.
                       {{"--dt", "1e-46"}, "from 0.0001 to 1"},
                       {{"--dt", "4.9e-324"}, "from 0.0001 to 1"},
                       {{"--dt", "1e-9"}, "from 0.0001 to 1"},
                       {{"--dt", "-0.5"}, "from 0.0001 to 1"},
                       {{"--dt", "1.5"}, "from 0.0001 to 1"},
                       {{"--frames", "-1"}, "--frames"},
                       {{"--seed", "1.5"}, "--seed"},
                       {{"--size", "800"}, "--size"},
                       {{"--size", "10x10"}, "--size"},
                       {{"--safe-area", "1,2,3"}, "--safe-area"},
                       {{"--safe-area", "0,0,2000,100"}, "inside the screen"},
                       {{"--headless=yes"}, "takes no value"},
                       {{"--no-threads=1"}, "takes no value"},
                       {{"--quit-after-script"}, "needs --script"}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(parseOptions(b.args, o, err)) << b.args[0];
        EXPECT_NE(err.find(b.says), std::string::npos) << err;
    }
}

// The exit code tells the failures apart: 0 for a good run, 1 for an output that cannot be
// written, 2 for a script that fails, 3 for a scene that cannot be loaded. The same options are
// reused, with one thing broken at a time.
TEST(AppRun, HeadlessRunsWriteOutputsAndReportFailures) {
    auto dir = std::filesystem::temp_directory_path() / ("pp_app_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // mid.png is a relative name, so it lands in outDir; the outputs named in the options are
    // given as full paths.
    std::ofstream(dir / "ok.script") << "click Canvas/PlayButton\nscreenshot mid.png\n";
    std::ofstream(dir / "bad.script") << "frames 1\nclick Canvas/Nowhere\n";

    Options o;
    o.headless = true;
    o.scene = "Fixture";
    o.script = (dir / "ok.script").string();
    o.outDir = dir.string();
    o.screenshot = (dir / "end.png").string();
    o.dump = (dir / "end.json").string();
    o.width = 320;
    o.height = 180;
    EXPECT_EQ(run(o), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "mid.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "end.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "end.json"));
    EXPECT_FALSE(eng::Graphics::isOpen()) << "closed at the end";

    o.script = (dir / "bad.script").string();
    EXPECT_EQ(run(o), 2);
    // Cleared so that the bad script cannot be what fails the next run.
    o.script.clear();
    o.scene = "NoSuchScene";
    EXPECT_EQ(run(o), 3);
    o.scene = "Fixture";
    // No folder can be made under /proc, not even by root, so this fails whoever runs the tests.
    o.screenshot = "/proc/nope/end.png";
    EXPECT_EQ(run(o), 1);
    std::filesystem::remove_all(dir);
}

// Where background work runs is chosen once per run: --no-threads, else PP_NO_THREADS, else
// worker threads; the run plays the same either way.
TEST(AppRun, NoThreadsComesFromTheCommandLineOrTheEnvironment) {
    auto dir = std::filesystem::temp_directory_path() / ("pp_nothreads_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "play.script") << "click Canvas/PlayButton\nframes 30\n";
    struct Case {
        bool option;
        const char* env;  // null: unset
        bool threaded;
        const char* choice;
    };
    // "0" in the environment counts as not set, so the choice is reported as the default and not
    // as the variable.
    const Case cases[] = {{false, nullptr, true, "default"},
                          {false, "1", false, "PP_NO_THREADS"},
                          {false, "0", true, "default"},
                          {true, nullptr, false, "--no-threads"}};
    std::string firstDump;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.env ? std::string(" PP_NO_THREADS=") + c.env : ""));
        // Set or removed for every case, so neither the case before nor the shell that started the
        // tests decides the outcome.
        if (c.env)
            ::setenv("PP_NO_THREADS", c.env, 1);
        else
            ::unsetenv("PP_NO_THREADS");
        Options o;
        o.headless = true;
        o.noThreads = c.option;
        o.scene = "Fixture";
        o.script = (dir / "play.script").string();
        o.dump = (dir / "end.json").string();
        o.width = 320;
        o.height = 180;
        EXPECT_EQ(run(o), 0);
        // The choice outlives the run, which is why it can still be asked for here.
        EXPECT_EQ(eng::Jobs::threaded(), c.threaded);
        EXPECT_STREQ(eng::Jobs::choice(), c.choice);
        std::ifstream in(dir / "end.json");
        nlohmann::json dump = nlohmann::json::parse(in);
        // The log is left out of the comparison; the rest of the state has to match to the letter.
        dump.erase("log");
        // The first case supplies the reference and so compares with itself; the later ones are
        // held against it.
        if (firstDump.empty()) firstDump = dump.dump();
        EXPECT_EQ(dump.dump(), firstDump) << "the same run";
    }
    ::unsetenv("PP_NO_THREADS");
    // The choice belongs to the process, not to a run, so it is reset for the tests after this
    // one.
    eng::Jobs::useDefault();
    std::filesystem::remove_all(dir);
}

// Goes through the error screen as a player would: it appears over a loaded scene, its button is
// touched, and the scene is loaded afresh. The button's label names the scene that was current
// when the error was shown.
TEST(AppErrorScreen, ShowsTheMessageAndGoesBackToTheSceneBefore) {
    eng::Engine engine;
    std::string err;
    ASSERT_TRUE(eng::Graphics::openOffscreen(1280, 720, err)) << err;
    // Comes before the load below, which asks for the scene by its name.
    eng::SceneFiles::install();
    ASSERT_TRUE(eng::SceneManager::loadNow("Fixture", &err)) << err;
    eng::GameObject::find("Ball")->setActive(false);  // a change that a reload undoes
    showErrorScreen("Broken", "Broken.json:3:5: something is wrong");
    engine.step(1.f / 60);
    auto* message = eng::GameObject::find("ErrorScreen/Shade/Message");
    ASSERT_TRUE(message);
    EXPECT_NE(message->getComponent<eng::Text>()->text.find("something is wrong"), std::string::npos);
    EXPECT_EQ(eng::GameObject::find("ErrorScreen/Shade/Back/Label")->getComponent<eng::Text>()->text, "Back to Fixture");
    // A point near the corner, away from the message and the button, still belongs to the UI, so
    // touches cannot reach the game underneath.
    EXPECT_TRUE(eng::Input::isPointerOverUI({10, 10})) << "the screen covers the scene";

    eng::Rect r;
    ASSERT_TRUE(eng::Ui::screenRectOf(*eng::GameObject::find("ErrorScreen/Shade/Back"), r));
    // Press and release each get a frame of their own, so that the button sees the touch begin and
    // then end on it. The rectangle is in the same screen pixels as the touch and needs no
    // conversion.
    eng::Input::touchDown(0, {r.x + r.w / 2, r.y + r.h / 2});
    engine.step(1.f / 60);
    eng::Input::touchUp(0);
    engine.step(1.f / 60);
    EXPECT_FALSE(eng::GameObject::find("ErrorScreen"));
    // Looked up again, since the reload replaces the scene's objects and an earlier pointer would
    // be stale.
    ASSERT_TRUE(eng::GameObject::find("Ball"));
    EXPECT_TRUE(eng::GameObject::find("Ball")->activeSelf()) << "the scene before was loaded again";
    EXPECT_FALSE(quitRequested());
    // The graphics were opened by this test and are shared by the process, so it closes them
    // itself.
    eng::Graphics::close();
}
