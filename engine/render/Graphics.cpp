#include "engine/render/Graphics.h"
#include "engine/services/Device.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GraphicsInternal.h"
#include "engine/render/SdlCanvas.h"

namespace eng {

namespace {
// Headless: the software renderer draws onto `target`, the picture tests and screenshots read. In
// a window: the window's own renderer (accelerated where there is one, else SDL's software one)
// draws every frame straight into the window, from textures uploaded once; `target` then only
// holds the last frame read back for a screenshot.
struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // draws the frames
    // A window is opened when it is first needed (finishWindow): to draw, read or handle events.
    // So the first scene loads before it, and workers make the scene's pictures while this thread
    // opens the window and makes its OpenGL renderer (a tenth of a second with a software OpenGL).
    bool windowPending = false;
    std::string pendingTitle;
    std::string openError;  // why the window could not be opened
    SDL_Surface* target = nullptr;     // off-screen picture, or the window's read-back
    std::unique_ptr<SdlCanvas> canvas;
    DrawList list;
    bool videoInited = false;
    bool accelerated = false;
    std::string rendererName;
    int designW = 1280, designH = 720;
    int outW = 0, outH = 0;
    SDL_Rect view{0, 0, 0, 0};
    bool mouseHeld = false;
    bool hidden = false;           // minimised or hidden: nothing is drawn
    bool redrawNeeded = true;      // the window's contents were lost or the view changed
    bool haveLast = false;
    uint64_t lastDrawn = 0;        // fingerprint of the frame on screen
    long framesDrawn = 0;
    int tileLimit = 0;
};
State& st() {
    static State s;
    return s;
}
std::vector<std::pair<int, Graphics::ScreenPass>>& passes() {
    static std::vector<std::pair<int, Graphics::ScreenPass>> p;
    return p;
}

uint64_t g_canvasGeneration = 0;

void finishWindow();

void makeCanvas() {
    State& s = st();
    s.canvas.reset();
    if (s.renderer || !s.windowPending)
        s.canvas = std::make_unique<SdlCanvas>(s.renderer);
    else
        s.canvas = std::make_unique<SdlCanvas>([] {
            finishWindow();
            return st().renderer;
        });
    ++g_canvasGeneration;
    s.canvas->setTileLimit(s.tileLimit);
    s.haveLast = false;
    s.redrawNeeded = true;
}

void destroyTarget() {
    State& s = st();
    s.canvas.reset();
    if (!s.window && s.renderer) SDL_DestroyRenderer(s.renderer);
    if (!s.window) s.renderer = nullptr;
    if (s.target) SDL_FreeSurface(s.target);
    s.target = nullptr;
}

// The off-screen picture of w x h pixels and the software renderer drawing into it.
bool createTarget(int w, int h, std::string& error) {
    State& s = st();
    destroyTarget();
    s.target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s.target) s.renderer = SDL_CreateSoftwareRenderer(s.target);
    if (!s.renderer) {
        error = std::string("cannot create the picture to draw into: ") + SDL_GetError();
        destroyTarget();
        return false;
    }
    s.rendererName = "software";
    s.accelerated = false;
    makeCanvas();
    s.outW = w;
    s.outH = h;
    return true;
}

// Fits the game's aspect into the output and tells Screen the view's size.
void updateView() {
    State& s = st();
    if (s.window) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(s.renderer, &w, &h);
        if (w > 0 && h > 0) {
            s.outW = w;
            s.outH = h;
        }
    }
    int ow = std::max(1, s.outW), oh = std::max(1, s.outH);
    double aspect = double(s.designW) / double(s.designH);
    int vw = ow, vh = int(std::lround(ow / aspect));
    if (vh > oh) {
        vh = oh;
        vw = int(std::lround(oh * aspect));
    }
    vw = std::clamp(vw, 1, ow);
    vh = std::clamp(vh, 1, oh);
    SDL_Rect old = s.view;
    s.view = {(ow - vw) / 2, (oh - vh) / 2, vw, vh};
    s.redrawNeeded = true;
    // A safe area set for the old size scales with the view.
    Rect safe = Screen::safeArea();
    bool hadSafe = old.w > 0 && !(safe == Rect{0, 0, float(Screen::width()), float(Screen::height())});
    Screen::setSize(vw, vh);
    if (hadSafe && (old.w != vw || old.h != vh)) {
        float kx = float(vw) / float(old.w), ky = float(vh) / float(old.h);
        Screen::setSafeArea({safe.x * kx, safe.y * ky, safe.w * kx, safe.h * ky});
    }
}

struct FrameLook {
    bool fillView = false;
    SDL_Color background{0, 0, 0, 255};
};

// Records the frame's draws: the world through the main camera in drawing order, then the screen
// passes. Nothing is drawn yet.
FrameLook recordFrame() {
    State& s = st();
    DrawList& list = s.list;
    list.clear();
    FrameLook look;
    const float vx = float(s.view.x), vy = float(s.view.y), vw = float(s.view.w), vh = float(s.view.h);
    int frameKey[6] = {s.outW, s.outH, s.view.x, s.view.y, s.view.w, s.view.h};
    list.note(frameKey, sizeof frameKey);

    Camera* cam = Camera::main();
    if (cam && cam->orthographicSize > 0) {
        Color bg = cam->backgroundColor;
        look.fillView = true;
        look.background = {Uint8(std::lround(clamp01(bg.r) * 255)), Uint8(std::lround(clamp01(bg.g) * 255)),
                           Uint8(std::lround(clamp01(bg.b) * 255)), 255};
        list.note(&look.background, sizeof look.background);
        float k = vh / (2.f * cam->orthographicSize);  // output pixels per world unit
        Vec3 p = cam->transform().position();
        Affine world;
        world.m[0][0] = k;
        world.m[1][1] = -k;
        world.t = {vx + vw * 0.5f - p.x * k, vy + vh * 0.5f + p.y * k, 0};
        list.setSpace(world);
        Rect vis = cam->visibleRect();
        Bounds2D visible{{vis.x, vis.y}, {vis.x + vis.w, vis.y + vis.h}, false};
        for (Renderer2D* r : Renderer2D::visibleInDrawOrder()) {
            Bounds2D b = r->bounds();
            if (!b.empty && !b.intersects(visible)) continue;
            r->draw(list);
        }
    }

    Affine screen;
    screen.m[1][1] = -1;
    screen.t = {vx, vy + vh, 0};
    list.setSpace(screen);
    auto ps = passes();  // a pass may add passes
    std::stable_sort(ps.begin(), ps.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, pass] : ps) pass(list);
    return look;
}

// Draws the recorded frame (the window's back buffer, or the off-screen picture).
void drawRecorded(const FrameLook& look) {
    State& s = st();
    SdlCanvas& c = *s.canvas;
    c.beginFrame(s.outW, s.outH, s.view, look.background, look.fillView);
    c.setClip(&s.view);
    s.list.replay(c);
    c.endFrame();
    SDL_RenderFlush(s.renderer);
    s.lastDrawn = s.list.fingerprint();
    s.haveLast = true;
    s.redrawNeeded = false;
    ++s.framesDrawn;
}

bool windowHidden() {
    State& s = st();
    return s.window && (s.hidden || (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0);
}

// The window's frame as drawn so far, into `target` (before it is presented).
bool readBack() {
    State& s = st();
    if (!s.target || s.target->w != s.outW || s.target->h != s.outH) {
        if (s.target) SDL_FreeSurface(s.target);
        s.target = SDL_CreateRGBSurfaceWithFormat(0, s.outW, s.outH, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    return s.target && SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s.target->pixels, s.target->pitch) == 0;
}

Rgba8 readTargetPixel(SDL_Surface* surf, int x, int y) {
    if (!surf || x < 0 || y < 0 || x >= surf->w || y >= surf->h) return {};
    auto* row = static_cast<const uint8_t*>(surf->pixels) + size_t(y) * size_t(surf->pitch);
    Uint32 px;
    std::memcpy(&px, row + size_t(x) * 4, 4);
    Rgba8 o;
    SDL_GetRGBA(px, surf->format, &o.r, &o.g, &o.b, &o.a);
    return o;
}

}  // namespace

namespace {
// The drawing target of `targetW` x `targetH` pixels for a game view of `w` x `h`.
bool adoptTarget(int w, int h, int targetW, int targetH, std::string& error) {
    State& s = st();
    if (!createTarget(targetW, targetH, error)) {
        Graphics::close();
        return false;
    }
    s.designW = w;
    s.designH = h;
    s.view = {};
    updateView();
    return true;
}
}  // namespace

bool Graphics::openOffscreen(int w, int h, std::string& error) {
    close();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "off-screen size " + std::to_string(w) + "x" + std::to_string(h) + " is not valid";
        return false;
    }
    return adoptTarget(w, h, w, h, error);
}

namespace {
// Opens the window openWindow asked for: an OpenGL window from the start where there is OpenGL (so
// that making its renderer never has to make the window again), else a plain one; its renderer the
// accelerated one where there is one (SDL_RENDER_DRIVER=software asks for the other), else SDL's
// software one. What cannot be opened is told by finishOpening and the log.
void finishWindow() {
    State& s = st();
    if (!s.windowPending) return;
    s.windowPending = false;
    // The canvas stays (it may be asking for the renderer just now): with no renderer it draws nothing.
    auto fail = [&s](const std::string& why) {
        s.openError = why;
        Log::error(why);
        if (s.window) SDL_DestroyWindow(s.window);
        s.window = nullptr;
        if (s.videoInited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.videoInited = false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot open a window: ") + SDL_GetError());
    s.videoInited = true;
    // Without a display SDL falls back to drivers that show nothing; only use them when asked to.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) return fail("cannot open a window: there is no display");
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool softwareAsked = renderDriver && SDL_strcasecmp(renderDriver, "software") == 0;
    const char* title = s.pendingTitle.c_str();
    if (!softwareAsked)
        s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.designW, s.designH,
                                    flags | SDL_WINDOW_OPENGL);
    if (!s.window) s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.designW, s.designH, flags);
    if (!s.window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) return fail(std::string("cannot create a renderer for the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    s.rendererName = info.name ? info.name : "";
    s.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && s.rendererName != "software";
    Log::info("drawing with the " + s.rendererName + " renderer");
    if (s.canvas) s.canvas->attach(s.renderer);
    updateView();  // the window's own pixels (a high-density display has more)
}
}  // namespace

bool Graphics::openWindow(int w, int h, const std::string& title, std::string& error) {
    close();
    State& s = st();
    if (w <= 0 || h <= 0) {
        error = "window size " + std::to_string(w) + "x" + std::to_string(h) + " is not valid";
        return false;
    }
    s.windowPending = true;
    s.pendingTitle = title;
    s.designW = w;
    s.designH = h;
    s.outW = w;
    s.outH = h;
    s.view = {};
    makeCanvas();
    updateView();
    return true;
}

bool Graphics::finishOpening(std::string& error) {
    State& s = st();
    finishWindow();
    if (!s.openError.empty()) {
        error = s.openError;
        return false;
    }
    return true;
}

void Graphics::close() {
    State& s = st();
    s.canvas.reset();
    s.list.clear();
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    if (s.target) SDL_FreeSurface(s.target);
    s.target = nullptr;
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.videoInited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    int tiles = s.tileLimit;
    s = State{};
    s.tileLimit = tiles;
}

bool Graphics::isOpen() { return st().renderer != nullptr || st().windowPending; }
bool Graphics::windowed() { return st().window != nullptr || st().windowPending; }
bool Graphics::accelerated() {
    finishWindow();
    return st().accelerated;
}
std::string Graphics::rendererName() {
    finishWindow();
    return st().rendererName;
}

void Graphics::setDesignSize(int w, int h) {
    State& s = st();
    if (w <= 0 || h <= 0) return;
    s.designW = w;
    s.designH = h;
    if (s.renderer || s.windowPending) updateView();
}

int Graphics::outputWidth() { return st().outW; }
int Graphics::outputHeight() { return st().outH; }
Rect Graphics::gameView() {
    const SDL_Rect& v = st().view;
    return {float(v.x), float(v.y), float(v.w), float(v.h)};
}

void Graphics::renderFrame() {
    finishWindow();
    State& s = st();
    if (!s.renderer || windowHidden()) return;
    drawRecorded(recordFrame());
    if (s.window) SDL_RenderPresent(s.renderer);
}

bool Graphics::renderFrameIfChanged() {
    finishWindow();
    State& s = st();
    if (!s.renderer || windowHidden()) return false;
    FrameLook look = recordFrame();
    if (s.haveLast && !s.redrawNeeded && s.list.fingerprint() == s.lastDrawn) return false;
    drawRecorded(look);
    if (s.window) SDL_RenderPresent(s.renderer);
    return true;
}

void Graphics::requestRedraw() { st().redrawNeeded = true; }
long Graphics::framesDrawn() { return st().framesDrawn; }

bool Graphics::saveScreenshot(const std::string& path, std::string& error) {
    finishWindow();
    State& s = st();
    if (!s.renderer) {
        error = "screenshot " + path + ": nothing is being drawn";
        return false;
    }
    if (s.window) {
        // What the window shows: a frame drawn by its renderer, read back before it is presented.
        drawRecorded(recordFrame());
        bool ok = readBack();
        SDL_RenderPresent(s.renderer);
        if (!ok) {
            error = "screenshot " + path + ": the window's picture cannot be read: " + SDL_GetError();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (IMG_SavePNG(s.target, path.c_str()) != 0) {
        error = "screenshot " + path + ": cannot be written: " + SDL_GetError();
        return false;
    }
    return true;
}

Rgba8 Graphics::readPixel(int x, int y) {
    State& s = st();
    return readTargetPixel(s.target, x, y);
}

bool Graphics::readFrame(std::vector<Rgba8>& out, int& w, int& h) {
    finishWindow();
    State& s = st();
    if (!s.renderer) return false;
    if (s.window) {
        drawRecorded(recordFrame());
        bool ok = readBack();
        SDL_RenderPresent(s.renderer);
        if (!ok) return false;
    }
    w = s.target->w;
    h = s.target->h;
    out.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = readTargetPixel(s.target, x, y);
    return true;
}

Vec2 Graphics::outputToScreen(Vec2 p) {
    const SDL_Rect& v = st().view;
    float x = std::clamp(p.x - float(v.x), 0.f, float(v.w));
    float y = std::clamp(float(v.h) - (p.y - float(v.y)), 0.f, float(v.h));
    return {x, y};
}

bool Graphics::pumpEvents() {
    finishWindow();
    State& s = st();
    if (!s.window) return true;
    bool open = true;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(s.window, &winW, &winH);
    auto toScreen = [&](int x, int y) {
        float kx = float(s.outW) / float(std::max(1, winW)), ky = float(s.outH) / float(std::max(1, winH));
        return outputToScreen({float(x) * kx, float(y) * ky});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_TERMINATING:
        case SDL_APP_LOWMEMORY:
            Device::enteredBackground();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateView();
                SDL_GetWindowSize(s.window, &winW, &winH);
                break;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                s.hidden = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_EXPOSED:
                s.hidden = false;
                s.redrawNeeded = true;  // what the window showed may be gone
                break;
            default:
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                Device::enteredBackground();
            break;
        case SDL_RENDER_TARGETS_RESET:
            s.redrawNeeded = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            makeCanvas();  // every texture is gone with the device
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) toggleFullscreen();
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)
                Input::backKeyEvent(true);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)
                Input::backKeyEvent(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !s.mouseHeld) {
                s.mouseHeld = true;
                Input::touchDown(0, toScreen(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (s.mouseHeld) Input::touchMove(0, toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && s.mouseHeld) {
                s.mouseHeld = false;
                Input::touchMove(0, toScreen(e.button.x, e.button.y));
                Input::touchUp(0);
            }
            break;
        default:
            break;
        }
    }
    return open;
}

void Graphics::toggleFullscreen() {
    finishWindow();
    State& s = st();
    if (!s.window) return;
    bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateView();
}

void Graphics::waitForEvent(int ms) {
    finishWindow();
    if (!st().window || ms <= 0) return;
    SDL_WaitEventTimeout(nullptr, ms);
}

void Graphics::addScreenPass(int order, ScreenPass pass) { passes().push_back({order, std::move(pass)}); }

SdlCanvas* graphics_internal::canvas() { return st().canvas.get(); }
uint64_t graphics_internal::canvasGeneration() { return g_canvasGeneration; }

int Graphics::texturesCached() { return st().canvas ? st().canvas->texturesCached() : 0; }
long Graphics::rasterisations() { return st().canvas ? st().canvas->rasterisations() : 0; }
long Graphics::clearsSkipped() { return st().canvas ? st().canvas->clearsSkipped() : 0; }
void Graphics::setTileLimit(int px) {
    st().tileLimit = px;
    if (st().canvas) st().canvas->setTileLimit(px);
}

}  // namespace eng
