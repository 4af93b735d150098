// The first room's load through the index loading screen with worker threads and without (the
// browser's path: its pictures made on the game's thread in slices of each frame), as a window
// loads it (a few milliseconds of each frame for uploads). Time: from the loading screen's start
// to the room shown. Counters: the slices on the game's thread and the most one frame spent in
// them (budget 50 ms), and the frames that went over it.
//
// On the 15-core build machine (Release, shared with other builds), 3 loads each: 1280 x 720 with
// workers 565 ms, without 780 ms (159 slices over 7 frames, the most in one frame 41 ms, none
// over the budget); 2400 x 1080 with workers 1589 ms, without 2022 ms (208 slices over 13 frames,
// at most 45 ms, none over). Most of the time is the loading screen's own 5 s of game time run as
// fast as frames go. In a window (Xvfb, llvmpipe) `--no-threads --timings` through the title
// into "Home": 197 slices (pictures and sound recipes) over 11 frames, at most 42 ms in one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScenePreload.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Settings.h"
#include "game/shell/Loading.h"

namespace {

void homeThroughTheLoadingScreen(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool threaded = state.range(2) != 0;
    eng::Jobs::setThreaded(threaded);
    eng::ScenePreload::setFrameBudgetMs(eng::ScenePreload::kPreloadBudgetMs);
    double slices = 0, maxFrameMs = 0, over = 0, framesWithSlices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Engine engine;
        std::string err;
        if (!eng::Graphics::openOffscreen(w, h, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        eng::Settings::shared().setFloat("CameraSize", 0);
        eng::SceneFiles::install();
        if (!eng::SceneFiles::loadBuildList(err) || !eng::SceneManager::loadNow("Start", &err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        for (int i = 0; i < 3; ++i) engine.step(1.f / 60.f);
        eng::Graphics::renderFrame();
        eng::Jobs::resetStats();
        state.ResumeTiming();
        Loading::LoadingScene(1);
        // As fast as the frames go: the loading screen's own minimum time is game time.
        for (int i = 0; i < 60 * 60 && eng::SceneManager::activeScene()->name() != "Home"; ++i) {
            engine.step(1.f / 60.f);
            eng::Graphics::renderFrame();
        }
        state.PauseTiming();
        const eng::Jobs::Stats& s = eng::Jobs::stats();
        slices += double(s.slices);
        framesWithSlices += double(s.frames);
        maxFrameMs = std::max(maxFrameMs, s.maxFrameMs);
        over += double(s.framesOverBudget);
        eng::Graphics::close();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["slices"] = slices / n;
    state.counters["frames_with_slices"] = framesWithSlices / n;
    state.counters["max_frame_slices_ms"] = maxFrameMs;
    state.counters["frames_over_budget"] = over / n;
    eng::Jobs::useDefault();
    eng::ScenePreload::useDefaultFrameBudget();
}
BENCHMARK(homeThroughTheLoadingScreen)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({2400, 1080, 1})
    ->Args({2400, 1080, 0})
    ->ArgNames({"w", "h", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
