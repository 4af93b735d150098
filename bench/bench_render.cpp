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
