// Activities: one frame of the kitchen with the juicer, the oven and the fire all at work, and one
// solve of a four-joint arm.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/IKChain.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "game/props/activities/Kitchen.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// Converts the world point to screen pixels through the main camera, so a main camera must exist
// and be in its final place. Press and release each get a frame of their own, so one tap advances
// the engine by two steps; call it only while timing is paused.
void tapAt(eng::Engine& e, eng::Vec3 world) {
    eng::Vec3 s = eng::Camera::main()->worldToScreenPoint(world);
    eng::Input::touchDown(0, {s.x, s.y});
    e.step(kDt);
    eng::Input::touchUp(0);
    e.step(kDt);
}

void BM_KitchenFrameWithJuicerOvenAndFire(benchmark::State& state) {
    eng::Engine engine;
    eng::Screen::setSize(1280, 720);
    eng::Settings::setDataDir("/tmp/pp_bench_activities");
    eng::SceneFiles::install();
    std::string error;
    // The scene is loaded only if the build list was read, and either failure leaves its message
    // in `error` for the skip. Returning here keeps the lookups below from running without their
    // scene.
    if (!eng::SceneFiles::loadBuildList(error) || !eng::SceneManager::loadNow("Kitchen", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) engine.step(kDt);
    // The juicer and the oven both on the screen.
    eng::Transform& camera = eng::Camera::main()->transform();
    // Only x changes; y and z keep the scene's values. With x at -5, the two tap points used
    // below, x = -8.5 and x = -2.3, lie 3.5 units to the left and 2.7 to the right of the centre.
    camera.setPosition({-5.0f, camera.position().y, camera.position().z});
    // The fire burns for good once lit; the juicer and the oven are restarted whenever they finish.
    if (auto* fire = eng::GameObject::find("Room/Fireplace/WoodArea")->getComponent<ForFireArea>())
        if (auto* ps = fire->Fire.get()) ps->play();
    // These pointers are looked up once and used for the whole run, so the scene has to stay
    // loaded and the paths have to match its hierarchy.
    auto* juicer = eng::GameObject::find("Room/Juicer")->getComponent<JucierMachine>();
    auto* oven = eng::GameObject::find("Room/Oven/Start")->getComponent<ForBaking>();
    auto* chicken = eng::GameObject::find("Room/Table/P0/Chicken");
    auto* apple = eng::GameObject::find("Room/FruitShelf/P0/Apple");
    chicken->transform().setParent(&eng::GameObject::find("Room/Oven/Inside/P")->transform(), false);
    apple->transform().setParent(&eng::GameObject::find("Room/Juicer/FruitSpot/P")->transform(), false);
    for (int i = 0; i < 5; ++i) engine.step(kDt);
    long busy = 0, frames = 0;
    for (auto _ : state) {
        // Restarting a machine takes taps and extra frames, which would swamp the one frame being
        // measured, so all of it happens with the clock stopped.
        state.PauseTiming();
        if (!juicer->juicing()) {
            juicer->isEmpty = true;
            // The apple is put back only when its parent has changed, so a restart with the apple
            // still in place goes straight to the tap.
            if (apple->transform().parent() != &eng::GameObject::find("Room/Juicer/FruitSpot/P")->transform())
                apple->transform().setParent(&eng::GameObject::find("Room/Juicer/FruitSpot/P")->transform(), false);
            tapAt(engine, {-8.5f, 0.0f, 0});
        }
        if (!oven->baking()) {
            // An open door is closed first and given one frame before the oven is tapped. An oven
            // without a door skips this and is tapped directly.
            if (KitchenLocker* door = oven->ovenDoor.get(); door && !lockerIsClosed(*door)) {
                closeLocker(*door);
                engine.step(kDt);
            }
            tapAt(engine, {-2.3f, 0.2f, 0});
        }
        state.ResumeTiming();
        engine.step(kDt);
        // Each frame adds 0, 1 or 2. For example, 100 frames with both machines working and 100
        // with one add up to 300, and 300 / 200 reports 1.5.
        busy += (juicer->juicing() ? 1 : 0) + (oven->baking() ? 1 : 0);
        ++frames;
    }
    // How busy the machines were: 2 when both worked in every frame.
    state.counters["machines"] = frames ? double(busy) / double(frames) : 0;
}
BENCHMARK(BM_KitchenFrameWithJuicerOvenAndFire)->Unit(benchmark::kMicrosecond);

void BM_IKSolveFourJoints(benchmark::State& state) {
    eng::IKPose pose;
    pose.angles = {10, 20, -15, 30};
    pose.bones.assign(4, eng::Vec2{1, 0});
    pose.limits = {{-170, 170}, {-150, 150}, {-150, 150}, {-150, 150}};
    int i = 0;
    for (auto _ : state) {
        // The x pattern repeats every 7 solves and the y pattern every 5, so 35 different targets
        // pass before one recurs. They run from x 1.5 to 4.5 and y 1.0 to 2.2, which keeps the
        // result from resting on a single easy or hard target.
        eng::Vec2 target{1.5f + 0.5f * float(i % 7), 1.0f + 0.3f * float(i % 5)};
        benchmark::DoNotOptimize(eng::solveCCD(pose, target, 10, 1e-3f));
        ++i;
    }
}
BENCHMARK(BM_IKSolveFourJoints)->Unit(benchmark::kMicrosecond);

}  // namespace
