#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Platform.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/tween/Tween.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/scene/SceneStateStore.h"
#include "game/shell/RoomMemory.h"

namespace app {

namespace {

// The whole string has to be one finite number: "12abc" stops at 'a' and fails, an empty string
// leaves end at p and fails, and "1e999" overflows to infinity and fails. out is written even on
// failure, so callers use it only after true.
bool parseNumber(const std::string& s, double& out) {
    const char* p = s.c_str();
    char* end = nullptr;
    out = std::strtod(p, &end);
    return end != p && *end == '\0' && std::isfinite(out);
}

// Goes through a double, so "1e3" is accepted as 1000 while "1.5" fails the floor test. Both
// bounds are inclusive and are checked before the cast, which keeps the conversion to an integer
// defined; out stays untouched on failure.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    double d;
    if (!parseNumber(s, d) || d != std::floor(d) || d < double(lo) || d > double(hi)) return false;
    out = static_cast<long long>(d);
    return true;
}

// Failures of scene loads, as the failure handler saw them.
struct LoadFailures {
    bool failed = false;
    std::string scene, message;
};
// The record lives in a function-local static because the failure handler writes it while run and
// Host read it at other times.
LoadFailures& failures() {
    static LoadFailures f;
    return f;
}

// The window's error screen: the message and a button back to the scene that was showing.
bool g_quitRequested = false;

class ErrorScreen : public eng::Component {
public:
    std::string backTo;  // empty: nothing to go back to, the button quits
    void back() {
        // With no scene to return to, only the flag is set. Host::stopped and the window loop look
        // at it between frames, so the frame in progress still completes and run leaves by its
        // normal path.
        if (backTo.empty()) {
            g_quitRequested = true;
            return;
        }
        eng::GameObject::destroy(&gameObject());
        eng::SceneManager::loadScene(backTo);
    }
};

}  // namespace

bool quitRequested() { return g_quitRequested; }

void showErrorScreen(const std::string& scene, const std::string& message) {
    using namespace eng;
    Scene* active = SceneManager::activeScene();
    // An active scene called "Untitled" with a negative build index counts as no scene at all, so
    // the button then quits. A scene of that name with an index of 0 or more is still a place to
    // go back to.
    std::string backTo = active && !(active->name() == "Untitled" && active->buildIndex() < 0) ? active->name() : "";
    // An earlier error screen is removed before the new one is made, so repeated failures do not
    // pile up screens, and the lookup by name cannot pick the new object.
    if (GameObject* old = GameObject::find("ErrorScreen")) GameObject::destroy(old);
    auto* root = GameObject::create("ErrorScreen");
    auto* screen = root->addComponent<ErrorScreen>();
    screen->backTo = backTo;
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = 32000;
    auto element = [](const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size) {
        auto* g = GameObject::create(name, &parent->transform());
        auto* rt = g->addComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        return g;
    };
    // Anchors at opposite corners with a zero size make the shade stretch over the whole canvas.
    // The texts and the button are its children and use a centre anchor, so their positions are
    // offsets from the middle of the screen.
    auto* shade = element("Shade", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    shade->addComponent<Image>()->color = {0.08f, 0.09f, 0.13f, 0.96f};
    auto text = [&](const std::string& name, Vec2 pos, Vec2 size, const std::string& s, float px, bool bold) {
        auto* t = element(name, shade, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size)->addComponent<Text>();
        t->text = s;
        t->fontSize = px;
        t->bold = bold;
        t->color = {0.95f, 0.95f, 0.95f, 1};
        return t;
    };
    text("Title", {0, 200}, {1100, 60}, "The scene \"" + scene + "\" could not be loaded", 40, true);
    text("Message", {0, 20}, {1100, 280}, message, 24, false)->alignment = TextAlignment::UpperCenter;
    auto* btn = element("Back", shade, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -220}, {420, 84});
    btn->addComponent<Image>()->color = {0.25f, 0.55f, 0.95f, 1};
    // The handler is bound to the ErrorScreen component on the root, which already holds backTo,
    // so the click needs no data of its own.
    btn->addComponent<Button>()->onClick.add(screen, &ErrorScreen::back);
    auto* label = GameObject::create("Label", &btn->transform())->addComponent<Text>();
    label->text = backTo.empty() ? "Quit" : "Back to " + backTo;
    label->fontSize = 32;
    label->bold = true;
    label->color = {1, 1, 1, 1};
}

namespace {

// Absolute paths and runs without an output folder pass through unchanged. With outDir "out",
// "shots/a.png" becomes "out/shots/a.png". The final --screenshot and --dump files take this route
// too, because finish calls the same Host methods as a script.
std::string outputPath(const Options& o, const std::string& p) {
    if (o.outDir.empty() || std::filesystem::path(p).is_absolute()) return p;
    return (std::filesystem::path(o.outDir) / p).string();
}

// Start-up timings for --timings: when main() began, when the first scene was built and woken,
// and when the first frame had been drawn (before anything is written out, such as a screenshot's
// PNG, which is not part of the frame).
struct Timings {
    using Clock = std::chrono::steady_clock;
    Clock::time_point mainStart = Clock::now(), loaded, firstFrame;
    std::chrono::system_clock::time_point firstFrameWall;
    bool haveLoaded = false, haveFirst = false;
    // The frames drawn so far and when the last of them was (frames per second over a run).
    long frames = 0;
    Clock::time_point lastFrame;
    void afterDraw() {
        const long drawn = eng::Graphics::framesDrawn();
        // The drawn-frame counter tells whether anything new reached the screen, so this may be
        // called after each step even if the frame was skipped as unchanged; the times then stay
        // as they were.
        if (drawn == frames) return;
        frames = drawn;
        lastFrame = Clock::now();
        if (!haveFirst) {
            firstFrame = lastFrame;
            firstFrameWall = std::chrono::system_clock::now();
            haveFirst = true;
        }
    }
    // Frames around a scene change: the frame whose step made the new scene active (in a window
    // it draws nothing: the scene has not run yet) and the frame after, the new scene's first
    // drawn one; each its step and draw.
    bool report = false;
    const eng::Scene* lastScene = nullptr;
    std::string changedTo;
    double changeMs = 0;
    // The report comes before the check for a change, so a change seen in one call is printed by
    // the next. If frame 10 brings in a scene, its time is kept in changeMs, and frame 11 prints
    // that together with its own time. Swapping the two blocks would print the same frame twice.
    void frame(Clock::time_point start, Clock::time_point stepped, Clock::time_point drawn) {
        if (!report) return;
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        if (!changedTo.empty()) {
            std::fprintf(stderr, "timings: scene %s load_frame_ms=%.2f first_drawn_frame_ms=%.2f\n", changedTo.c_str(), changeMs,
                         ms(drawn - start));
            changedTo.clear();
        }
        const eng::Scene* now = eng::SceneManager::activeScene();
        // lastScene starts as null, so the first scene of a run is not reported as a change. The
        // old pointer is only compared, not followed, because that scene may be gone by now.
        if (lastScene && now != lastScene) {
            changedTo = now ? now->name() : "";
            changeMs = ms(drawn - start);
        }
        lastScene = now;
        (void)stepped;
    }
};
// Built on first use, which also sets mainStart. main calls it as its first statement for that
// reason and then stores the time again explicitly.
Timings& timings() {
    static Timings t;
    return t;
}

// Connects the script runner and the headless loop to the engine: one stepFrame is one game frame
// of the fixed length opts_.dt. It keeps references to the engine and the options, so both must
// outlive it.
class Host : public ScriptHost {
public:
    Host(eng::Engine& e, const Options& o) : engine_(e), opts_(o) {}
    void stepFrame() override {
        // A closed window is remembered in closed_ rather than acted on here. The current step
        // still runs, and the caller finds out through stopped().
        if (eng::Graphics::windowed() && !eng::Graphics::pumpEvents()) closed_ = true;
        auto t0 = Timings::Clock::now();
        // Taken before the step so that the comparison after it shows whether a scene became
        // active during this very step.
        const uint64_t scenes = eng::SceneManager::activations();
        engine_.step(opts_.dt);
        auto t1 = Timings::Clock::now();
        // A scene that came in at the end of this step is shown once it has run (next frame).
        if (eng::Graphics::windowed() && eng::SceneManager::activations() == scenes) eng::Graphics::renderFrameIfChanged();
        timings().afterDraw();
        timings().frame(t0, t1, Timings::Clock::now());
    }
    float frameTime() const override { return opts_.dt; }
    // A headless stepFrame draws nothing, so the picture is rendered here on demand. In a window
    // the frame drawn last is the one saved. The draw is timed before saving, which keeps the PNG
    // writing out of the first-frame time.
    bool screenshot(const std::string& file, std::string& error) override {
        if (!eng::Graphics::windowed()) eng::Graphics::renderFrame();
        timings().afterDraw();
        return eng::Graphics::saveScreenshot(outputPath(opts_, file), error);
    }
    bool dump(const std::string& file, std::string& error) override {
        std::string path = outputPath(opts_, file);
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        // A bare file name has an empty parent and needs no folder. An error in making the folders
        // is left in ec, since opening the file then fails and writeFile reports it with the path.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        return eng::StateDump::writeFile(path, error);
    }
    // A failed scene load stops a headless run only. In a window the error screen takes over, and
    // the run goes on so that the player can press its button.
    bool stopped() const override { return closed_ || (opts_.headless && failures().failed) || g_quitRequested; }
    bool sceneStarting() const override { return engine_.hasPendingStarts(); }

private:
    eng::Engine& engine_;
    const Options& opts_;
    bool closed_ = false;
};

// Writes the end-of-run outputs and returns an exit status. The screenshot comes first, and if it
// fails the dump is not attempted. An output that was not asked for has an empty name and is
// skipped.
int finish(const Options& o, Host& host) {
    std::string err;
    if (!o.screenshot.empty() && !host.screenshot(o.screenshot, err)) {
        std::cerr << "pretend-play: " << err << "\n";
        return 1;
    }
    if (!o.dump.empty() && !host.dump(o.dump, err)) {
        std::cerr << "pretend-play: " << err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

std::string usage() {
    return "usage: pretend-play [options]\n"
           "  (no options)           play in a window from the first scene of the build list\n"
           "  --headless             no window: fixed frame time and seed, scripted input\n"
           "  --dt SECONDS           frame time of a headless run (default 1/60)\n"
           "  --seed N               random seed of a headless run (default 1)\n"
           "  --scene NAME           start in scene NAME\n"
           "  --script FILE          replay the touches and keys of FILE\n"
           "  --frames N             frames to run after the script (default 1)\n"
           "  --quit-after-script    in a window: end after the script, its frames and outputs\n"
           "  --screenshot FILE      write the screen at the end (PNG)\n"
           "  --dump FILE            write the state dump at the end (JSON)\n"
           "  --out-dir DIR          folder for relative screenshot and dump files of a script\n"
           "  --data-dir DIR         folder of the settings store (headless without it: a fresh\n"
           "                         temporary store, removed at the end; the player's own\n"
           "                         settings are never read or written)\n"
           "  --size WxH             screen size in pixels (default 1280x720)\n"
           "  --safe-area X,Y,W,H    safe area in pixels from the lower-left corner\n"
           "  --online, --offline    internet reachability (default: offline headless, online in a window)\n"
           "  --timings              report on stderr when the first frame was drawn\n"
           "  --no-threads           no worker threads: pictures made ahead and sounds rendered on\n"
           "                         the game's thread, a slice of each frame (as in a browser;\n"
           "                         also PP_NO_THREADS=1)\n"
           "  --help                 this text\n"
           "In a window: left mouse button = touch, Escape/Backspace = back key, F11 = fullscreen.\n"
           "Exit status: 0 ok, 1 window or output file failed, 2 bad command line or script, 3 content failed to load.\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    o = Options{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i], value;
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
        }
        auto take = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return false;
            }
            value = args[++i];
            return true;
        };
        auto flag = [&] {
            if (inlineValue) {
                error = a + " takes no value";
                return false;
            }
            return true;
        };
        auto bad = [&](const std::string& what) {
            error = a + ": \"" + value + "\" is not " + what;
            return false;
        };
        if (a == "--help" || a == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (a == "--headless") {
            if (!flag()) return false;
            o.headless = true;
        } else if (a == "--quit-after-script") {
            if (!flag()) return false;
            o.quitAfterScript = true;
        } else if (a == "--timings") {
            if (!flag()) return false;
            o.timings = true;
        } else if (a == "--no-threads") {
            if (!flag()) return false;
            o.noThreads = true;
        } else if (a == "--online" || a == "--offline") {
            if (!flag()) return false;
            o.online = a == "--online" ? 1 : 0;
        } else if (a == "--dt") {
            double d;
            if (!take("SECONDS")) return false;
            // Checked as the float the engine steps with: 1e-46 is 0 there.
            float f = parseNumber(value, d) ? float(d) : 0.f;
            if (!(f >= kMinFrameTime && f <= 1.f)) return bad("a frame time in seconds from 0.0001 to 1");
            o.dt = f;
        } else if (a == "--seed") {
            long long n;
            if (!take("N")) return false;
            if (!parseInt(value, 0, 1LL << 53, n)) return bad("a whole number 0 or more");
            o.seed = uint64_t(n);
        } else if (a == "--frames") {
            long long n;
            if (!take("N")) return false;
            if (!parseInt(value, 0, kMaxScriptFrames, n))
                return bad("a whole number of frames from 0 to " + std::to_string(kMaxScriptFrames));
            o.frames = int(n);
        } else if (a == "--scene" || a == "--script" || a == "--screenshot" || a == "--dump" || a == "--data-dir" ||
                   a == "--out-dir") {
            if (!take(a == "--scene" ? "a NAME" : a == "--data-dir" || a == "--out-dir" ? "a DIR" : "a FILE")) return false;
            if (value.empty()) return bad("a name");
            std::string* dst = a == "--scene"        ? &o.scene
                               : a == "--script"     ? &o.script
                               : a == "--screenshot" ? &o.screenshot
                               : a == "--dump"       ? &o.dump
                               : a == "--data-dir"   ? &o.dataDir
                                                     : &o.outDir;
            *dst = value;
        } else if (a == "--size") {
            if (!take("WxH")) return false;
            auto x = value.find('x');
            long long w, h;
            if (x == std::string::npos || !parseInt(value.substr(0, x), 16, 8192, w) ||
                !parseInt(value.substr(x + 1), 16, 8192, h))
                return bad("a size WxH (16 to 8192 each), e.g. 1280x720");
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--safe-area") {
            if (!take("X,Y,W,H")) return false;
            double v[4];
            size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                size_t comma = value.find(',', start);
                std::string part = value.substr(start, k < 3 ? comma - start : std::string::npos);
                if ((k < 3 && comma == std::string::npos) || !parseNumber(part, v[k]))
                    return bad("a rectangle X,Y,W,H in pixels");
                start = comma + 1;
            }
            if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0) return bad("a rectangle with X, Y >= 0 and W, H > 0");
            o.hasSafeArea = true;
            o.safeArea = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
        } else {
            error = a.rfind("-", 0) == 0 ? "unknown option " + a : "unexpected argument \"" + a + "\"";
            return false;
        }
    }
    if (o.quitAfterScript && o.script.empty()) {
        error = "--quit-after-script needs --script";
        return false;
    }
    if (o.hasSafeArea && (o.safeArea.x + o.safeArea.w > float(o.width) || o.safeArea.y + o.safeArea.h > float(o.height))) {
        error = "--safe-area must lie inside the screen (" + std::to_string(o.width) + "x" + std::to_string(o.height) + ")";
        return false;
    }
    return true;
}

// A desktop has no vibration motor: a short shake of the camera shows it instead.
void shakeCamera() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // The tween outlives this call, so it holds a Ref that can be tested on each update, and the
    // shake stops touching the transform once that is gone.
    eng::Ref<eng::Transform> t(&cam->transform());
    // Shared between the calls of the setter: the offset that is at present part of the camera's
    // position.
    auto last = std::make_shared<float>(0.f);
    eng::Tweens::floatTo(
        &cam->transform(), [] { return 0.f; },
        [t, last](float x) {
            if (!t) return;
            // A sine whose strength fades from 0.06 to nothing as x runs from 0 to 1. At x = 0.5
            // the offset is 0.03 * sin(20), about 0.027. At x = 1 it is exactly 0, so the last
            // update takes out what is left of the shake.
            float offset = x >= 1.f ? 0.f : 0.06f * (1.f - x) * std::sin(x * 40.f);
            eng::Vec3 p = t->localPosition();
            // Adds only the difference from the previous offset. Movement of the camera by other
            // code during the shake is kept, and two overlapping shakes each remove just their own
            // share.
            p.x += offset - *last;
            *last = offset;
            t->setLocalPosition(p);
        },
        1.f, 0.25f)
        .setEase(eng::Ease::Linear);
    eng::Log::info("vibrate");
}

// A settings folder of its own for one run, removed when the run ends.
struct TempDataDir {
    std::filesystem::path path;
    bool make(std::string& error) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string templ = (base / "pretend-play-data-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the folder, so it needs a
        // writable, null-terminated copy of the name.
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) {
            error = "cannot make a temporary settings folder in " + base.string();
            return false;
        }
        // Set only after the folder exists. An empty path tells the destructor that there is
        // nothing to remove, as in runs with --data-dir or in a window.
        path = buf.data();
        return true;
    }
    ~TempDataDir() {
        if (path.empty()) return;
        // The settings are pointed away from the folder before it is deleted. Errors in removal go
        // into ec, because a destructor must not throw here.
        eng::Settings::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The rooms remember how they were left for the length of a run (in its data folder); what is
// still being written is finished when the run ends.
struct RoomMemoryOn {
    RoomMemoryOn() { RoomMemory::setActive(true); }
    ~RoomMemoryOn() {
        RoomMemory::setActive(false);
        eng::SceneStateStore::resetShared();
    }
};

// Stored settings are written when the game ends, however it ends.
struct SettingsSaver {
    ~SettingsSaver() {
        eng::Settings::saveShared();  // a failure is reported by the store itself
    }
};

// The --timings line: the wall clock at the first frame, in microseconds since 1970 (for a caller
// that noted the time it started the process) and the times from main() to the scene loaded and to the first frame.
struct TimingsReport {
    bool on;
    ~TimingsReport() {
        Timings& t = timings();
        if (!on || !t.haveFirst) return;
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        long long wallUs = std::chrono::duration_cast<std::chrono::microseconds>(t.firstFrameWall.time_since_epoch()).count();
        std::fprintf(stderr, "timings: first_frame_unix_us=%lld main_to_loaded_ms=%.2f main_to_first_frame_ms=%.2f\n", wallUs,
                     t.haveLoaded ? ms(t.loaded - t.mainStart) : -1.0, ms(t.firstFrame - t.mainStart));
        std::fprintf(stderr, "timings: frames_drawn=%ld first_to_last_frame_ms=%.2f\n", t.frames, ms(t.lastFrame - t.firstFrame));
        const eng::Jobs::Stats& j = eng::Jobs::stats();
        std::fprintf(stderr,
                     "timings: background_work=%s chosen_by=%s slices=%ld frames_with_slices=%ld max_frame_slices_ms=%.2f "
                     "frames_over_budget=%ld\n",
                     eng::Jobs::threaded() ? "worker_threads" : "game_thread", eng::Jobs::choice(), j.slices, j.frames,
                     j.maxFrameMs, j.framesOverBudget);
    }
};

struct Closer {
    ~Closer() { eng::Graphics::close(); }
};

// What a run owns, in the order it is made (and unmade in the reverse). On the heap: in the
// browser the frames go on after run() has been left without unwinding (platform::runFrames).
// The engine is made where run() makes it: its systems read the settings made before (the audio
// back end).
struct Session {
    explicit Session(const Options& opts) : o(opts), report{opts.timings} {}
    Options o;
    TimingsReport report;
    TempDataDir tempData;
    std::optional<RoomMemoryOn> rooms;
    std::optional<eng::Engine> engine;
    SettingsSaver saver;
    Closer closer;
    std::optional<Host> host;
};

int run(const Options& opts) {
    timings().haveLoaded = timings().haveFirst = false;
    timings().frames = 0;
    timings().report = opts.timings;
    timings().lastScene = nullptr;
    timings().changedTo.clear();
    auto session = std::make_shared<Session>(opts);
    const Options& o = session->o;
    // Where background work runs: the command line's choice, else the platform's and PP_NO_THREADS.
    eng::Jobs::useDefault();
    if (o.noThreads) eng::Jobs::setThreaded(false);
    eng::Jobs::resetStats();
    Script script;
    std::string err;
    if (!o.script.empty() && !loadScript(o.script, script, err)) {
        std::cerr << "pretend-play: " << err << "\n";
        return 2;
    }
    // A headless run never reads or writes the player's own settings: without --data-dir it gets a
    // fresh store of its own, so a test cannot spoil the game and a script's result never depends
    // on what the person's game has stored.
    TempDataDir& tempData = session->tempData;
    eng::platform::start();
    if (!o.dataDir.empty()) {
        eng::Settings::setDataDir(o.dataDir);
    } else if (o.headless) {
        if (!tempData.make(err)) {
            std::cerr << "pretend-play: " << err << "\n";
            return 1;
        }
        eng::Settings::setDataDir(tempData.path);
    }
    // Headless runs are offline unless told otherwise, so scripted runs never depend on the network.
    eng::Device::setInternetReachable(o.online < 0 ? !o.headless : o.online == 1);
    eng::Device::setVibrateHandler(shakeCamera);
    // Only a window run opens addresses on the desktop; headless runs record and log them.
    eng::Device::setUrlOpener(o.headless ? nullptr : std::function<void(const std::string&)>(eng::Device::desktopOpener));
    eng::platform::connectDevice(!o.headless);  // the browser's own opener and vibration there
    eng::AudioSystem::setBackendPreference(o.headless ? eng::AudioSystem::Backend::Silent : eng::AudioSystem::Backend::Mixer);
    eng::Random::seed(o.seed);
    failures() = LoadFailures{};
    g_quitRequested = false;

    session->rooms.emplace();  // made before the engine: the engine's end keeps the room it is in
    eng::Engine& engine = session->engine.emplace();
    bool opened = o.headless ? eng::Graphics::openOffscreen(o.width, o.height, err)
                             : eng::Graphics::openWindow(o.width, o.height, "Pretend Play", err);
    if (!opened) {
        std::cerr << "pretend-play: " << err << (o.headless ? "" : " (try --headless)") << "\n";
        return 1;
    }
    if (o.hasSafeArea) eng::Screen::setSafeArea(o.safeArea);

    eng::SceneManager::setFailureHandler([headless = o.headless](const std::string& name, const std::string& error) {
        // The scene manager has written the message to the log (and so to stderr).
        if (headless) {
            failures() = {true, name, error};
        } else {
            showErrorScreen(name, error);
        }
    });
    eng::SceneFiles::install();
    if (!eng::SceneFiles::loadBuildList(err)) {
        std::cerr << "pretend-play: " << err << "\n";
        return 3;
    }
    std::string start = o.scene;
    if (start.empty()) {
        if (eng::SceneManager::buildList().empty()) {
            std::cerr << "pretend-play: the build list is empty\n";
            return 3;
        }
        start = eng::SceneManager::buildList().front();
    }
    if (!eng::SceneManager::loadNow(start) && o.headless) return 3;
    timings().loaded = Timings::Clock::now();
    timings().haveLoaded = true;
    // The window opens now: the first scene's pictures are being made meanwhile.
    if (!eng::Graphics::finishOpening(err)) {
        std::cerr << "pretend-play: " << err << " (try --headless)\n";
        return 1;
    }

    Host& host = session->host.emplace(engine, o);
    if (!o.script.empty()) {
        ScriptResult r = runScript(script, host, err);
        if (r == ScriptResult::ScriptError) {
            std::cerr << "pretend-play: " << err << "\n";
            return 2;
        }
        if (r == ScriptResult::OutputError) {
            std::cerr << "pretend-play: " << err << "\n";
            return 1;
        }
        if (o.headless && failures().failed) return 3;
    }
    if (o.headless) {
        for (int i = 0; i < o.frames && !failures().failed; ++i) host.stepFrame();
        if (failures().failed) return 3;
        return finish(o, host);
    }

    // Window: after a replay, play on in real time until the window closes (or end, when asked to).
    bool written = false;
    if (!o.script.empty()) {
        for (int i = 0; i < o.frames && !host.stopped(); ++i) host.stepFrame();
        if (int rc = finish(o, host)) return rc;
        if (o.quitAfterScript) return 0;
        written = true;
    }
    const auto started = std::chrono::steady_clock::now();
    eng::platform::runFrames([session](float dt) {
        eng::platform::FrameResult r;
        eng::Engine& engine = *session->engine;
        if (g_quitRequested || eng::Device::quitRequested() || !eng::Graphics::pumpEvents()) {
            r.run = false;
            return r;
        }
        using Clock = std::chrono::steady_clock;
        auto now = Clock::now();
        eng::platform::beginFrame();
        const uint64_t scenes = eng::SceneManager::activations();
        engine.step(std::clamp(dt, 0.f, 0.1f));
        auto stepped = Clock::now();
        // A scene that came in at the end of this step is shown once it has run: the next frame,
        // due at once.
        r.dueAtOnce = eng::SceneManager::activations() != scenes;
        r.drew = !r.dueAtOnce && eng::Graphics::renderFrameIfChanged();
        timings().afterDraw();
        timings().frame(now, stepped, Clock::now());
        return r;
    });
    using Clock = std::chrono::steady_clock;
    double played = std::chrono::duration<double>(Clock::now() - started).count();
    eng::Log::info("window: " + std::to_string(eng::Graphics::framesDrawn()) + " frames drawn in " +
                   std::to_string(int(played * 10) / 10.0).substr(0, 5) + " s");
    return written ? 0 : finish(o, host);
}

int main(int argc, char** argv) {
    timings().mainStart = Timings::Clock::now();
    // Skips the program name in argv[0]; argc has to be at least 1 for this range to be valid.
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string err;
    if (!parseOptions(args, o, err)) {
        std::cerr << "pretend-play: " << err << "\n" << usage();
        return 2;
    }
    // Looked at only after parsing has succeeded, so "--help --bogus" still reports the unknown
    // option and returns 2.
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    return run(o);
}

}  // namespace app
