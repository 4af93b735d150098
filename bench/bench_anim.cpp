// One frame of a busy room: 50 animated characters and props, 20 particle effects.
#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace eng;

namespace {

// Builds a controller with a single looping clip, which all the animators share. The track paths
// "Body" and "Body/Arm" have to match the child names the benchmark creates, so rename them in
// both places. The position, rotation and scale tracks end on their starting values, so the loop
// joins without a jump.
std::shared_ptr<AnimatorController> roomController() {
    std::string err;
    auto idle = AnimationClip::fromJson(Json::parse(R"({"loop": true, "length": 2,
        "tracks": [
          {"property": "position", "keys": [[0, [0, 0]], [1, [0, 0.1]], [2, [0, 0]]]},
          {"property": "rotation", "keys": [[0, -5], [1, 5], [2, -5]]},
          {"property": "scale", "keys": [[0, [1, 1]], [1, [1.05, 0.95]], [2, [1, 1]]]},
          {"path": "Body", "property": "color", "keys": [[0, [1, 1, 1, 1]], [2, [1, 0.9, 0.9, 1]]]},
          {"path": "Body/Arm", "property": "rotation", "keys": [[0, 0], [0.5, 40], [1, 0]]}],
        "events": [{"time": 1, "function": "ResetMyAnimatorEventValues"}]})"),
                                        "Idle", "bench", err);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name_ = "Room";
    ctl->clips = {idle};
    return ctl;
}

void BM_AnimatorsAndEmittersOneFrame(benchmark::State& state) {
    Engine engine;
    auto ctl = roomController();
    for (int i = 0; i < 50; ++i) {
        auto* go = GameObject::create("Character" + std::to_string(i));
        auto* body = GameObject::create("Body", &go->transform());
        body->addComponent<SpriteRenderer>();
        GameObject::create("Arm", &body->transform());
        go->addComponent<Animator>()->runtimeAnimatorController = ctl;
    }
    for (int i = 0; i < 20; ++i) {
        auto* go = GameObject::create("Effect" + std::to_string(i));
        // The object stays inactive while the emitter's fields are set, so it becomes active only
        // with all of them in place.
        go->setActive(false);
        auto* ps = go->addComponent<ParticleSystem>();
        ps->rateOverTime = 50;
        ps->startLifetime = 1;
        ps->gravity = 2;
        // Seeds 1 to 20 are fixed, so the emitters differ from one another while each run starts
        // from the same seeds.
        ps->randomSeed = i + 1;
        go->setActive(true);
    }
    // At 50 particles a second living 1 second, an emitter levels off near 50, and 20 emitters
    // near 1000. That takes about one second, so two seconds leave a margin and the timed frames
    // see a constant load.
    engine.run(2.f);  // particles reach their steady count
    for (auto _ : state) engine.step(1.f / 60);
    state.SetLabel("50 animators, 20 emitters (~1000 particles)");
}

}  // namespace

BENCHMARK(BM_AnimatorsAndEmittersOneFrame)->Unit(benchmark::kMicrosecond);
