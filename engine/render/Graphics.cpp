#include "engine/render/Graphics.h"
#include "engine/services/Settings.h"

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
#include "engine/render/SdlCanvas.h"

namespace eng {

namespace {
// Every frame is drawn by the software renderer onto `target`, window or not, so a window shows
// exactly the picture that headless runs, tests and screenshots see. A window's own (accelerated
// where available) renderer only presents that picture, 1:1.
struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* presenter = nullptr;  // the window's renderer
    SDL_Texture* frameTex = nullptr;    // the picture, uploaded for presenting
    SDL_Renderer* renderer = nullptr;   // software renderer drawing into target
    SDL_Surface* target = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    bool videoInited = false;
    int designW = 1280, designH = 720;
    int outW = 0, outH = 0;
    SDL_Rect view{0, 0, 0, 0};
    bool mouseHeld = false;
};
State& st() {
    static State s;
    return s;
}
std::vector<std::pair<int, Graphics::ScreenPass>>& passes() {
    static std::vector<std::pair<int, Graphics::ScreenPass>> p;
    return p;
}

void destroyTarget() {
    State& s = st();
    s.canvas.reset();
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.target) SDL_FreeSurface(s.target);
    if (s.frameTex) SDL_DestroyTexture(s.frameTex);
    s.renderer = nullptr;
    s.target = nullptr;
    s.frameTex = nullptr;
}

// The software-drawn picture of w x h pixels (and, with a window, its texture for presenting).
bool createTarget(int w, int h, std::string& error) {
    State& s = st();
    destroyTarget();
    s.target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s.target) s.renderer = SDL_CreateSoftwareRenderer(s.target);
    if (s.renderer && s.presenter)
        s.frameTex = SDL_CreateTexture(s.presenter, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!s.renderer || (s.presenter && !s.frameTex)) {
        error = std::string("cannot create the picture to draw into: ") + SDL_GetError();
        destroyTarget();
        return false;
    }
    s.canvas = std::make_unique<SdlCanvas>(s.renderer);
    s.outW = w;
    s.outH = h;
    return true;
}

// Fits the game's aspect into the output and tells Screen the view's size.
void updateView() {
    State& s = st();
    if (s.window) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(s.presenter, &w, &h);
        std::string err;
        if (w > 0 && h > 0 && (w != s.outW || h != s.outH) && !createTarget(w, h, err)) Log::error(err);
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
    // A safe area set for the old size scales with the view.
    Rect safe = Screen::safeArea();
    bool hadSafe = old.w > 0 && !(safe == Rect{0, 0, float(Screen::width()), float(Screen::height())});
    Screen::setSize(vw, vh);
    if (hadSafe && (old.w != vw || old.h != vh)) {
        float kx = float(vw) / float(old.w), ky = float(vh) / float(old.h);
        Screen::setSafeArea({safe.x * kx, safe.y * ky, safe.w * kx, safe.h * ky});
    }
}

void drawFrame() {
    State& s = st();
    SdlCanvas& c = *s.canvas;
    c.beginFrame();
    SDL_RenderSetClipRect(s.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderSetClipRect(s.renderer, &s.view);
    const float vx = float(s.view.x), vy = float(s.view.y), vw = float(s.view.w), vh = float(s.view.h);

    Camera* cam = Camera::main();
    if (cam && cam->orthographicSize > 0) {
        Color bg = cam->backgroundColor;
        SDL_SetRenderDrawColor(s.renderer, Uint8(std::lround(clamp01(bg.r) * 255)), Uint8(std::lround(clamp01(bg.g) * 255)),
                               Uint8(std::lround(clamp01(bg.b) * 255)), 255);
        SDL_RenderFillRect(s.renderer, &s.view);
        float k = vh / (2.f * cam->orthographicSize);  // output pixels per world unit
        Vec3 p = cam->transform().position();
        Affine world;
        world.m[0][0] = k;
        world.m[1][1] = -k;
        world.t = {vx + vw * 0.5f - p.x * k, vy + vh * 0.5f + p.y * k, 0};
        c.setSpace(world);
        Rect vis = cam->visibleRect();
        Bounds2D visible{{vis.x, vis.y}, {vis.x + vis.w, vis.y + vis.h}, false};
        for (Renderer2D* r : Renderer2D::visibleInDrawOrder()) {
            Bounds2D b = r->bounds();
            if (!b.empty && !b.intersects(visible)) continue;
            r->draw(c);
        }
    }

    Affine screen;
    screen.m[1][1] = -1;
    screen.t = {vx, vy + vh, 0};
    c.setSpace(screen);
    auto ps = passes();  // a pass may add passes
    std::stable_sort(ps.begin(), ps.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [order, pass] : ps) pass(c);
    SDL_RenderSetClipRect(s.renderer, nullptr);
    SDL_RenderFlush(s.renderer);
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

bool Graphics::openWindow(int w, int h, const std::string& title, std::string& error) {
    close();
    State& s = st();
    if (w <= 0 || h <= 0) {
        error = "window size " + std::to_string(w) + "x" + std::to_string(h) + " is not valid";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    s.videoInited = true;
    // Without a display SDL falls back to drivers that show nothing; only use them when asked to.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "cannot open a window: there is no display";
        close();
        return false;
    }
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    s.presenter = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!s.presenter) s.presenter = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.presenter) {
        error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        close();
        return false;
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(s.presenter, &ow, &oh);
    return adoptTarget(w, h, std::max(1, ow), std::max(1, oh), error);
}

void Graphics::close() {
    State& s = st();
    destroyTarget();
    if (s.presenter) SDL_DestroyRenderer(s.presenter);
    if (s.window) SDL_DestroyWindow(s.window);
    if (s.videoInited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s = State{};
}

bool Graphics::isOpen() { return st().renderer != nullptr; }
bool Graphics::windowed() { return st().window != nullptr; }

void Graphics::setDesignSize(int w, int h) {
    State& s = st();
    if (w <= 0 || h <= 0) return;
    s.designW = w;
    s.designH = h;
    if (s.renderer) updateView();
}

int Graphics::outputWidth() { return st().outW; }
int Graphics::outputHeight() { return st().outH; }
Rect Graphics::gameView() {
    const SDL_Rect& v = st().view;
    return {float(v.x), float(v.y), float(v.w), float(v.h)};
}

void Graphics::renderFrame() {
    State& s = st();
    if (!s.renderer) return;
    drawFrame();
    if (s.window) {
        SDL_UpdateTexture(s.frameTex, nullptr, s.target->pixels, s.target->pitch);
        SDL_RenderClear(s.presenter);
        SDL_RenderCopy(s.presenter, s.frameTex, nullptr, nullptr);
        SDL_RenderPresent(s.presenter);
    }
}

bool Graphics::saveScreenshot(const std::string& path, std::string& error) {
    State& s = st();
    if (!s.renderer) {
        error = "screenshot " + path + ": nothing is being drawn";
        return false;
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

Vec2 Graphics::outputToScreen(Vec2 p) {
    const SDL_Rect& v = st().view;
    float x = std::clamp(p.x - float(v.x), 0.f, float(v.w));
    float y = std::clamp(float(v.h) - (p.y - float(v.y)), 0.f, float(v.h));
    return {x, y};
}

bool Graphics::pumpEvents() {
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
            // A game in the background may be killed without another word: keep what was chosen.
            Settings::saveShared();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                updateView();
                SDL_GetWindowSize(s.window, &winW, &winH);
            }
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                Settings::saveShared();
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
    State& s = st();
    if (!s.window) return;
    bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateView();
}

void Graphics::addScreenPass(int order, ScreenPass pass) { passes().push_back({order, std::move(pass)}); }

int Graphics::texturesCached() { return st().canvas ? st().canvas->texturesCached() : 0; }
long Graphics::rasterisations() { return st().canvas ? st().canvas->rasterisations() : 0; }

}  // namespace eng
