// Engine core: the frame loop over many behaviours, and many tweens at once.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

namespace {

// The update is a single addition, so the frame time measured with it is almost entirely the
// engine's own cost of reaching each behaviour.
class Spinner : public eng::Component {
public:
    float angle = 0;
    void update() override { angle += 1.f; }
};

void BM_FrameWith5000Behaviours(benchmark::State& state) {
    eng::Engine engine;
    for (int i = 0; i < 5000; ++i) {
        auto* g = eng::GameObject::create("Obj");
        g->addComponent<Spinner>();
    }
    // One untimed frame takes the first-run work of the 5000 new components out of the
    // measurement.
    engine.step(1.f / 60.f);
    for (auto _ : state) engine.step(1.f / 60.f);
}
BENCHMARK(BM_FrameWith5000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_2000TweensRunning(benchmark::State& state) {
    eng::Engine engine;
    std::vector<eng::GameObject*> objs;
    for (int i = 0; i < 2000; ++i) {
        auto* g = eng::GameObject::create("T");
        // One leg lasts 1e6 seconds, about 60 million updates at 1/60 s, and the loops are
        // endless, so no tween finishes and the load stays at 2000.
        eng::Tweens::move(g->transform(), {10, 5, 0}, 1e6f).setLoops(-1, eng::LoopType::Yoyo);
    }
    // Calls the tween update directly instead of stepping the engine, which leaves the rest of the
    // frame out of the time.
    for (auto _ : state) eng::Tweens::update(1.f / 60.f);
}
BENCHMARK(BM_2000TweensRunning)->Unit(benchmark::kMicrosecond);

}  // namespace
