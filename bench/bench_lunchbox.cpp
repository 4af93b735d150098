// The lunch-box levels: the frame in which a held level-1 piece reaches its compartment over the
// box (trigger contact, acceptance, the flight starting), and the frame in which a section changes
// (the group completes and the plates start down). Each is measured on a freshly opened level scene.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Screen.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchCompartment.h"
#include "game/lunchbox/LunchFood.h"
#include "game/lunchbox/LunchLevel.h"

using namespace eng;

namespace {

struct Level {
    std::unique_ptr<Engine> engine;
    bool open() {
        engine.reset();
        engine = std::make_unique<Engine>();
        Screen::setSize(1280, 720);
        SceneFiles::install();
        std::string error;
        if (!SceneFiles::loadBuildList(error)) return false;
        GameManager::selectedlevelNo = 0;
        if (!SceneManager::loadNow("Level1", &error)) return false;
        for (int i = 0; i < 3; ++i) engine->step(1.f / 60);
        return true;
    }
    Vec2 screenOf(Vec3 w) {
        Vec3 s = Camera::main()->worldToScreenPoint(w);
        return {s.x, s.y};
    }
    std::vector<LunchFood*> pieces() {
        std::vector<LunchFood*> out;
        for (LunchFood* f : LunchLevel::find(1)->gameObject().getComponentsInChildren<LunchFood>())
            if (auto* c = f->getComponent<Collider2D>(); c && c->enabled()) out.push_back(f);
        return out;
    }
    // Presses the piece and carries it to just short of its compartment.
    Vec3 holdNextTo(LunchFood* f) {
        Vec3 target = f->myMainObj->transform().position();
        Vec3 from = f->transform().position();
        Input::touchDown(0, screenOf(from));
        engine->step(1.f / 60);
        Vec3 near = target + Vec3{0, -1.6f, 0};
        for (int i = 1; i <= 4; ++i) {
            Input::touchMove(0, screenOf(from + (near - from) * (float(i) / 4)));
            engine->step(1.f / 60);
        }
        return target;
    }
    void pack(LunchFood* f) {
        Vec3 target = holdNextTo(f);
        Input::touchMove(0, screenOf(target));
        engine->step(0.02f);
        engine->step(0.02f);
        Input::touchUp(0);
        engine->run(0.7f);
    }
};

// One drag frame over the box: the held piece lies on its compartment, the frame's physics step
// finds the contact and the compartment takes it.
void BM_Level1DragFrameIntoItsCompartment(benchmark::State& state) {
    Level lv;
    int misses = 0, early = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!lv.open()) {
            state.SkipWithError("the level scene does not load");
            return;
        }
        LunchFood* f = lv.pieces()[0];
        Vec3 target = lv.holdNextTo(f);
        Input::touchMove(0, lv.screenOf(target));
        lv.engine->step(0.001f);  // the finger's move reaches the piece after this frame's physics
        LunchCompartment* comp = f->myMainObj->getComponent<LunchCompartment>();
        early += comp->done();
        state.ResumeTiming();
        lv.engine->step(0.02f);  // one fixed physics step in this frame
        state.PauseTiming();
        misses += !comp->done();
        Input::touchUp(0);
        state.ResumeTiming();
    }
    state.counters["not taken"] = misses;
    state.counters["taken early"] = early;
}

// The frame of the contact that completes level 1's first group: the section changes.
void BM_Level1SectionChangeFrame(benchmark::State& state) {
    Level lv;
    int misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!lv.open()) {
            state.SkipWithError("the level scene does not load");
            return;
        }
        auto first = lv.pieces();
        lv.pack(first[0]);
        lv.pack(first[1]);
        Vec3 target = lv.holdNextTo(first[2]);
        Input::touchMove(0, lv.screenOf(target));
        lv.engine->step(0.001f);
        state.ResumeTiming();
        lv.engine->step(0.02f);
        state.PauseTiming();
        GameObject* plate = LunchLevel::find(1)->holder(0);
        misses += !plate || Tweens::countFor(&plate->transform()) == 0;
        Input::touchUp(0);
        state.ResumeTiming();
    }
    state.counters["no change"] = misses;
}

}  // namespace

BENCHMARK(BM_Level1DragFrameIntoItsCompartment)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Level1SectionChangeFrame)->Unit(benchmark::kMicrosecond)->Iterations(60)->Repetitions(5)->ReportAggregatesOnly(true);
