// The window's drawing and the off-screen drawing show the same picture: each scene is drawn once
// off-screen (SDL's software renderer on a surface, as headless runs and screenshots draw) and once
// through the window path (a window of SDL's "offscreen" video driver, which needs no display: its
// renderer is OpenGL through Mesa where that is installed, else SDL's software renderer on the
// window), read back, and compared.
//
// Tolerance: every channel within 8 levels on at least 99.5 % of the pixels. The renderers sample
// scaled and turned pictures at slightly different points (GL filters at texel centres, SDL's
// software stretch steps in fixed point) and fill triangle edges by different rules, so the
// anti-aliased rims of scaled sprites and the edges of lines and particles may differ by more than
// a few levels; those are a fraction of a percent of a scene. A real fault (a picture missing,
// mirrored, tinted wrong, in the wrong order, a tile shifted, text lost) changes several percent of
// these pictures: every element drawn here covers more than 1 % of its output.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define PP_LSAN 1
#endif

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

struct Frame {
    std::vector<Rgba8> px;
    int w = 0, h = 0;
    std::string renderer;
};

// WindowOpenedLate: the window is asked for, the scene built, and the window opens at the first
// frame, as the game starts (its first scene loads while the window opens).
enum class Path { Offscreen, Window, WindowOpenedLate };

// Opens the output on `path`, builds the scene, runs `frames` frames and reads the frame back.
::testing::AssertionResult drawWith(Path path, int w, int h, const std::function<void()>& build, Frame& out,
                                    int frames = 2) {
    Engine engine;
    Random::seed(1);
    std::string err;
    bool ok;
#ifdef PP_LSAN
    // The GL driver keeps allocations of its own past the end of the process.
    struct NoLeakCheck {
        bool on;
        explicit NoLeakCheck(bool o) : on(o) {
            if (on) __lsan_disable();
        }
        ~NoLeakCheck() {
            if (on) __lsan_enable();
        }
    } noLeakCheck(path != Path::Offscreen);
#endif
    if (path != Path::Offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ok = Graphics::openWindow(w, h, "drawing paths", err) && (path == Path::WindowOpenedLate || Graphics::finishOpening(err));
        if (ok && path == Path::WindowOpenedLate && !(Graphics::isOpen() && Graphics::windowed())) {
            err = "a window asked for is not open to the game";
            ok = false;
        }
    } else {
        ok = Graphics::openOffscreen(w, h, err);
    }
    if (!ok) {
        unsetenv("SDL_VIDEODRIVER");
        return ::testing::AssertionFailure() << err;
    }
    build();
    for (int i = 0; i < frames; ++i) engine.step(1.f / 60.f);
    Graphics::renderFrame();
    out.renderer = Graphics::rendererName();
    bool read = Graphics::readFrame(out.px, out.w, out.h);
    Graphics::close();
    Screen::reset();
    unsetenv("SDL_VIDEODRIVER");
    if (!read) return ::testing::AssertionFailure() << "the frame could not be read back";
    return ::testing::AssertionSuccess();
}

// Share of pixels whose channels all lie within `tol` levels.
double agreement(const Frame& a, const Frame& b, int tol) {
    if (a.w != b.w || a.h != b.h || a.px.empty()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        const Rgba8 &p = a.px[i], &q = b.px[i];
        same += std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
    }
    return double(same) / double(a.px.size());
}

// Writes a frame as PNG (to look at a failure).
std::string save(const Frame& f, const std::string& name) {
    std::string path = (std::filesystem::temp_directory_path() / ("pp_paths_" + name + ".png")).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, f.w, f.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return "";
    for (int y = 0; y < f.h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), f.px.data() + size_t(y) * size_t(f.w),
                    size_t(f.w) * 4);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

void expectSamePicture(int w, int h, const std::function<void()>& build, int frames = 2, Path window = Path::Window) {
    Frame soft, win;
    ASSERT_TRUE(drawWith(Path::Offscreen, w, h, build, soft, frames));
    ASSERT_TRUE(drawWith(window, w, h, build, win, frames));
    double share = agreement(soft, win, 8);
    EXPECT_GE(share, 0.995) << "off-screen (" << soft.renderer << ") and window (" << win.renderer
                            << ") pictures agree on " << share * 100 << " % of the pixels";
    if (share < 0.995 || std::getenv("PP_SAVE_FRAMES")) {
        std::string tag = std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(std::rand() % 1000);
        std::cout << "pictures: " << save(soft, tag + "_offscreen") << " " << save(win, tag + "_window") << "\n";
    }
}

Camera* camera(Vec2 at, float halfHeight, Color bg = {0.55f, 0.78f, 0.94f, 1}) {
    auto* g = GameObject::create("Main Camera");
    g->tag = "MainCamera";
    g->transform().setPosition({at.x, at.y, -10});
    auto* c = g->addComponent<Camera>();
    c->orthographicSize = halfHeight;
    c->backgroundColor = bg;
    return c;
}

SpriteRenderer* sprite(const std::string& name, Vec3 pos, float turnDeg, Vec2 scale) {
    auto* g = GameObject::create(name);
    g->transform().setPosition(pos);
    g->transform().setEulerAngles({0, 0, turnDeg});
    g->transform().setLocalScale({scale.x, scale.y, 1});
    auto* r = g->addComponent<SpriteRenderer>();
    r->sprite = Assets::get<Sprite>(name);
    return r;
}

void loadScene(const std::string& name) {
    Settings::shared().setFloat("CameraSize", 0);
    SceneFiles::install();
    std::string err;
    ASSERT_TRUE(SceneFiles::loadBuildList(err)) << err;
    ASSERT_TRUE(SceneManager::loadNow(name, &err)) << err;
}

}  // namespace

TEST(DrawingPaths, ScenesLookTheSameOnBothPaths) {
    struct Case {
        const char* name;
        int w, h;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"the fixture scene", 640, 360, [] { loadScene("Fixture"); }},
        {"the first room", 1280, 720, [] { loadScene("Home"); }},
        {"a turned and a scaled sprite", 320, 180,
         [] {
             camera({0, 0}, 2);
             sprite("fixture/kite", {-1.6f, 0, 0}, 30, {1, 1});
             sprite("fixture/sun", {1.6f, 0, 0}, 0, {1.7f, 1.3f});
         }},
        {"a sliced panel", 320, 180,
         [] {
             camera({0, 0}, 2);
             auto* r = sprite("fixture/ground", {0, 0, 0}, 0, {1, 1});
             r->drawMode = SpriteDrawMode::Sliced;
             r->size = {5.5f, 2.6f};
         }},
        {"a line", 320, 180,
         [] {
             camera({0, 0}, 2);
             auto* line = GameObject::create("Line")->addComponent<LineRenderer>();
             line->positions = {{-3, -1.5f, 0}, {-1, 1.2f, 0}, {1.5f, -0.5f, 0}, {3, 1.5f, 0}};
             line->startWidth = 0.5f;
             line->endWidth = 0.2f;
             line->startColor = {0.9f, 0.2f, 0.3f, 1};
             line->endColor = {0.2f, 0.3f, 0.9f, 1};
         }},
        {"text on a panel", 320, 180,
         [] {
             camera({0, 0}, 2);
             auto* root = GameObject::create("Canvas");
             root->addComponent<Canvas>();
             auto* panel = GameObject::create("Panel", &root->transform());
             auto* rt = panel->addComponent<RectTransform>();
             rt->anchorMin = {0.5f, 0.5f};
             rt->anchorMax = {0.5f, 0.5f};
             rt->sizeDelta = {900, 400};
             panel->addComponent<Image>()->color = {1, 0.85f, 0.3f, 1};
             auto* t = GameObject::create("Label", &panel->transform())->addComponent<Text>();
             t->text = "Hello";
             t->fontSize = 150;
             t->bold = true;
             t->color = {0.15f, 0.2f, 0.4f, 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSamePicture(c.w, c.h, c.build);
    }
}

// The game asks for its window, loads its first room while the window opens, and the room's first
// frame in the window is the room: pictures made before there was a renderer are drawn by it.
TEST(DrawingPaths, TheFirstRoomLoadedWhileTheWindowOpensLooksTheSame) {
    expectSamePicture(1280, 720, [] { loadScene("Home"); }, 2, Path::WindowOpenedLate);
}

// With no display the window asked for cannot open: the game hears why when it opens it (after its
// first scene has loaded) and nothing is left open.
TEST(DrawingPaths, AWindowWithNoDisplaySaysSoWhenItOpens) {
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<std::string, bool>{v ? v : "", v != nullptr};
    };
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::pair<std::string, bool> saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = keep(names[i]);
        unsetenv(names[i]);
    }
    std::string err;
    EXPECT_TRUE(Graphics::openWindow(320, 180, "no display", err)) << err;
    EXPECT_TRUE(Graphics::windowed()) << "asked for, not open yet";
    EXPECT_FALSE(Graphics::finishOpening(err));
    EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
    EXPECT_FALSE(Graphics::isOpen());
    EXPECT_FALSE(Graphics::windowed());
    Graphics::renderFrame();  // draws nothing, and does not fail
    Graphics::close();
    for (int i = 0; i < 3; ++i)
        if (saved[i].second) setenv(names[i], saved[i].first.c_str(), 1);
}

// A picture larger than a texture may be is drawn in tiles, without seams or shifts, both as a
// plain copy running past the view's edges and turned.
TEST(DrawingPaths, TiledPicturesMatchWholeOnes) {
    auto build = [] {
        camera({0.7f, 0.2f}, 1.2f);
        sprite("fixture/sun", {0, 0, 0}, 0, {3.1f, 2.9f});
        sprite("fixture/kite", {1.2f, -0.3f, 0}, 20, {2.2f, 2.2f});
    };
    Frame whole, tiled;
    ASSERT_TRUE(drawWith(Path::Offscreen, 400, 300, build, whole));
    Graphics::setTileLimit(64);
    ASSERT_TRUE(drawWith(Path::Offscreen, 400, 300, build, tiled));
    Graphics::setTileLimit(0);
    EXPECT_GE(agreement(whole, tiled, 8), 0.995) << save(whole, "whole") << " " << save(tiled, "tiled");
    EXPECT_GE(agreement(whole, tiled, 1), 0.98) << "copies 1:1 stay exact in tiles";
}

// A frame that would show nothing new is not drawn; any change that shows is.
TEST(DrawingPaths, OnlyFramesThatShowSomethingNewAreDrawn) {
    Engine engine;
    std::string err;
    ASSERT_TRUE(Graphics::openOffscreen(320, 180, err)) << err;
    Camera* cam = camera({0, 0}, 2);
    SpriteRenderer* sun = sprite("fixture/sun", {0, 0, 0}, 0, {1, 1});
    auto* root = GameObject::create("Canvas");
    root->addComponent<Canvas>();
    Text* label = GameObject::create("Label", &root->transform())->addComponent<Text>();
    label->text = "Hi";
    engine.step(1.f / 60.f);
    EXPECT_TRUE(Graphics::renderFrameIfChanged()) << "the first frame";
    long drawn = Graphics::framesDrawn();
    for (int i = 0; i < 5; ++i) {
        engine.step(1.f / 60.f);
        EXPECT_FALSE(Graphics::renderFrameIfChanged()) << "a still frame";
    }
    EXPECT_EQ(Graphics::framesDrawn(), drawn);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a transform moved", [&] { sun->transform().setPosition({0.3f, 0, 0}); }},
        {"a colour written straight into the renderer", [&] { sun->color = {1, 0.5f, 0.5f, 1}; }},
        {"a picture flipped", [&] { sun->flipX = true; }},
        {"the camera moved", [&] { cam->transform().setPosition({0.2f, 0, -10}); }},
        {"the camera zoomed", [&] { cam->orthographicSize = 2.5f; }},
        {"a label's text", [&] { label->text = "Hello"; }},
        {"a renderer turned off", [&] { sun->setEnabled(false); }},
        {"asked to redraw", [] { Graphics::requestRedraw(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        engine.step(1.f / 60.f);
        EXPECT_TRUE(Graphics::renderFrameIfChanged());
        engine.step(1.f / 60.f);
        EXPECT_FALSE(Graphics::renderFrameIfChanged()) << "and still again after it";
    }
    Graphics::close();
    Screen::reset();
}
