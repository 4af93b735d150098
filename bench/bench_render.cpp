// One off-screen frame of 1,000 sprites at 1280 x 720 (after the first frame has rasterised the
// pictures): the cost of drawing a busy scene every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"

namespace {

void buildScene(int count, float turnedShare) {
    using namespace eng;
    auto* cam = GameObject::create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<Camera>()->orthographicSize = 5;
    const char* names[] = {"fixture/ball", "fixture/kite", "fixture/sun", "fixture/house", "fixture/button"};
    Random::seed(7);
    for (int i = 0; i < count; ++i) {
        auto* g = GameObject::create("S" + std::to_string(i));
        g->transform().setPosition({Random::rangef(-8.5f, 8.5f), Random::rangef(-4.5f, 4.5f), 0});
        float s = Random::rangef(0.3f, 0.8f);
        g->transform().setLocalScale({s, s, 1});
        if (Random::value() < turnedShare) g->transform().setEulerAngles({0, 0, Random::rangef(0, 360)});
        auto* r = g->addComponent<SpriteRenderer>();
        r->sprite = Assets::get<Sprite>(names[i % 5]);
        r->sortingOrder = Random::range(0, 20);
    }
}

void frameOf1000(benchmark::State& state) {
    eng::Engine engine;
    std::string err;
    if (!eng::Graphics::openOffscreen(1280, 720, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    buildScene(1000, float(state.range(0)) / 100.f);
    eng::Graphics::renderFrame();  // rasterise once
    for (auto _ : state) eng::Graphics::renderFrame();
    eng::Graphics::close();
}
BENCHMARK(frameOf1000)->Arg(0)->Arg(20)->ArgName("turnedPercent")->Unit(benchmark::kMillisecond);

}  // namespace

// One drawn frame of the first room at a phone-sized, a tablet-sized and a desktop-sized output, on
// the off-screen (software) path and, where a display exists, in a window (whatever renderer the
// window gets: the accelerated one where there is one). Every frame is forced to draw.
#include <SDL.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"

namespace {

bool loadHome(benchmark::State& state) {
    eng::Settings::shared().setFloat("CameraSize", 0);
    eng::SceneFiles::install();
    std::string err;
    if (!eng::SceneFiles::loadBuildList(err) || !eng::SceneManager::loadNow("Home", &err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    return true;
}

void homeFrame(benchmark::State& state, bool window) {
    int w = int(state.range(0)), h = int(state.range(1));
    if (window && !SDL_getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    eng::Engine engine;
    std::string err;
    bool ok = window ? eng::Graphics::openWindow(w, h, "bench", err) : eng::Graphics::openOffscreen(w, h, err);
    if (!ok) {
        state.SkipWithError(err.c_str());
        return;
    }
    if (loadHome(state)) {
        // The room as the child sees it: its opening curtain (which covers the screen at first)
        // gone, every picture rasterised and uploaded.
        for (int i = 0; i < 100; ++i) {
            engine.step(1.f / 60.f);
            if (window) eng::Graphics::pumpEvents();
            if (i < 3 || i == 99) eng::Graphics::renderFrame();
        }
        for (auto _ : state) {
            if (window) eng::Graphics::pumpEvents();
            eng::Graphics::renderFrame();
        }
    }
    eng::Graphics::close();
}
void homeFrameOffscreen(benchmark::State& state) { homeFrame(state, false); }
void homeFrameWindow(benchmark::State& state) { homeFrame(state, true); }
BENCHMARK(homeFrameOffscreen)->Args({1280, 720})->Args({2400, 1080})->Args({2048, 1536})->Unit(benchmark::kMillisecond);
BENCHMARK(homeFrameWindow)->Args({1280, 720})->Args({2400, 1080})->Args({2048, 1536})->Unit(benchmark::kMillisecond);

}  // namespace
