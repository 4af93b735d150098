// The browser (WebAssembly): frames from the page's animation frames, one thread, the data folder
// in IndexedDB, and the browser's device services. Its JavaScript half is platform.js, beside it
// (loaded before the game: it mounts the storage, keeps the browser's state and the test handle
// window.pretendPlay).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateDump.h"
#include "engine/services/DataFiles.h"
#include "engine/services/Device.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "engine/ui/UiSystem.h"

namespace eng::platform {
namespace {

std::function<FrameResult(float)>& frameFunction() {
    static std::function<FrameResult(float)> f;
    return f;
}

void oneFrame() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last = Clock::now();
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    auto& f = frameFunction();
    if (!f) return;
    FrameResult r = f(dt);
    // The game's own share of the frame (its step and its drawing calls), for the benchmarks.
    EM_ASM({ Module.pp.frameWorkMs += $0; Module.pp.frames++; },
           std::chrono::duration<double, std::milli>(Clock::now() - now).count());
    // The frames drawn so far, for the page (its cover goes at the first) and the test handle.
    static long told = 0;
    if (const long drawn = Graphics::framesDrawn(); drawn != told) {
        if (told == 0) EM_ASM({ Module.pp.firstFrameAt = performance.now(); });
        told = drawn;
        EM_ASM({ Module.pp.framesDrawn = $0; }, int(drawn));
    }
    if (!r.run) {
        // The game asked to end (the title's "leave the game?"): a page cannot close itself, so it
        // goes back to where the child came from (the page says goodbye if there is nowhere).
        emscripten_cancel_main_loop();
        f = nullptr;
        Settings::saveShared();
        EM_ASM({ Module.pp.leave(); });
    }
}

bool g_wakeLock = false;
std::string g_sceneShown;

}  // namespace

const char* name() { return "web"; }

// The browser build has no threads (a threaded build needs cross-origin isolation on every host).
bool workerThreads() { return false; }

void start() {
    // platform.js has mounted the storage at its folder and read it back before main().
    char* dir = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(Module.pp.dataDir); }));
    Settings::setDataDir(dir);
    std::free(dir);
    // Every kept file written (settings, the rooms' state, analytics): copied to storage soon.
    datafiles::setAfterWriteHook([](const std::filesystem::path&) { persistFiles(); });
}

void runFrames(std::function<FrameResult(float dt)> frame) {
    frameFunction() = std::move(frame);
    // 0: the browser's own frame rate (requestAnimationFrame); true: this call does not return.
    emscripten_set_main_loop(oneFrame, 0, true);
}

void persistFiles() {
    EM_ASM({ Module.pp.persist(); });
}

void beginFrame() {
    // Online and offline as the browser knows it.
    Device::setInternetReachable(EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0);

    // The back button (or gesture) of the browser, through the history entry the page keeps.
    for (int n = EM_ASM_INT({ return Module.pp.takeBackPresses(); }); n > 0; --n) {
        Input::backKeyEvent(true);
        Input::backKeyEvent(false);
    }

    // The safe area: the browser's insets (CSS pixels) in the drawing's pixels, from the lower left.
    double inset[5];
    EM_ASM({
        var s = Module.pp.insets();
        HEAPF64[($0 >> 3) + 0] = s.left;
        HEAPF64[($0 >> 3) + 1] = s.right;
        HEAPF64[($0 >> 3) + 2] = s.top;
        HEAPF64[($0 >> 3) + 3] = s.bottom;
        HEAPF64[($0 >> 3) + 4] = window.devicePixelRatio || 1;
    }, inset);
    const float k = float(inset[4]);
    const float w = float(Graphics::outputWidth()), h = float(Graphics::outputHeight());
    if (inset[0] + inset[1] + inset[2] + inset[3] > 0) {
        Rect r{float(inset[0]) * k, float(inset[3]) * k, w - float(inset[0] + inset[1]) * k, h - float(inset[2] + inset[3]) * k};
        if (r.w > 0 && r.h > 0 && !(Screen::safeArea() == r)) Screen::setSafeArea(r);
    } else if (!(Screen::safeArea() == Rect{0, 0, w, h})) {
        Screen::clearSafeArea();
    }

    // Keeping the screen awake, where the browser has a wake lock.
    if (Device::keepScreenAwake() != g_wakeLock) {
        g_wakeLock = Device::keepScreenAwake();
        EM_ASM({ Module.pp.keepAwake($0); }, g_wakeLock ? 1 : 0);
    }

    // The scene shown, for the page (full screen on the title's first tap) and the test handle.
    const Scene* scene = SceneManager::activeScene();
    std::string now = scene ? scene->name() : "";
    if (now != g_sceneShown) {
        g_sceneShown = now;
        EM_ASM({ Module.pp.scene = UTF8ToString($0); }, now.c_str());
    }
}

void connectDevice(bool windowed) {
    if (!windowed) return;
    // Only after the grown-ups' gate does the game ask; an address opens in a new tab.
    Device::setUrlOpener([](const std::string& url) {
        if (!Device::isOpenableAddress(url) || url.rfind("market://", 0) == 0) {
            Log::info("not opened in the browser (only http and https addresses are)");
            return;
        }
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    });
    Device::setVibrateHandler([] {
        EM_ASM({
            if (navigator.vibrate) navigator.vibrate(40);
        });
        Log::info("vibrate");
    });
}

std::string dataDir() { return Settings::dataDir().string(); }

}  // namespace eng::platform

// The test handle's uiRect(path) and worldToPage(x, y): where a UI element, or a world point, is
// on the page, in CSS pixels from the top left ({"x","y","w","h"}; "null" for a hidden element).
namespace {
eng::Vec2 screenToPage(eng::Vec2 p) {
    // Screen pixels (the game's view, from its lower left) to the canvas's own pixels, to CSS pixels.
    const eng::Rect v = eng::Graphics::gameView();
    const double ratio = EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; });
    return {float((v.x + p.x) / ratio), float((v.y + v.h - p.y) / ratio)};
}
std::string pageText;
}  // namespace

// Called by platform.js.
extern "C" {

// The page is being hidden (another tab, the phone's home key, closing): a page in the background
// may be ended without another word, so what is kept is written now.
EMSCRIPTEN_KEEPALIVE void pp_web_hidden() {
    eng::Device::enteredBackground();
    eng::platform::persistFiles();
}

// The test handle's dump(): the state dump as --dump writes it.
EMSCRIPTEN_KEEPALIVE const char* pp_web_dump() {
    static std::string text;
    std::string error;
    if (!eng::StateDump::text(text, error)) text = nlohmann::json{{"error", error}}.dump();
    return text.c_str();
}


EMSCRIPTEN_KEEPALIVE const char* pp_web_ui_rect(const char* path) {
    eng::GameObject* obj = eng::SceneManager::activeScene() ? eng::SceneManager::activeScene()->find(path) : nullptr;
    if (!obj) obj = eng::SceneManager::persistentScene().find(path);
    eng::Rect r;
    if (!obj || !eng::Ui::screenRectOf(*obj, r)) return "null";
    eng::Vec2 a = screenToPage({r.x, r.y + r.h}), b = screenToPage({r.x + r.w, r.y});
    pageText = nlohmann::json{{"x", a.x}, {"y", a.y}, {"w", b.x - a.x}, {"h", b.y - a.y}}.dump();
    return pageText.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pp_web_world_to_page(float x, float y) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return "null";
    eng::Vec3 s = cam->worldToScreenPoint({x, y, 0});
    eng::Vec2 p = screenToPage({s.x, s.y});
    pageText = nlohmann::json{{"x", p.x}, {"y", p.y}}.dump();
    return pageText.c_str();
}

}  // extern "C"
