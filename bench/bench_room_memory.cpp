// The rooms' memory: the frame that keeps "Home" (and "Home" with ten times its items), and the
// first frame of the room given back from its file, next to the first frame of a fresh one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/render/Graphics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneStateStore.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "game/items/Interactable.h"
#include "game/shell/RoomMemory.h"

namespace {

constexpr float kDt = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

// Each frame is timed on its own; the median frame is reported as "median_ms".
struct FrameTimes {
    std::vector<double> ms;
    void add(Clock::time_point t0) { ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count()); }
    double median() {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

// A data folder of the benchmark's own, emptied before each benchmark and removed after it.
struct DataFolder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pp_bench_rooms_" + std::to_string(::getpid()));
    DataFolder() {
        eng::Settings::setDataDir(dir);
        eng::SceneStateStore::resetShared();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ~DataFolder() {
        RoomMemory::setActive(false);
        eng::SceneStateStore::resetShared();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// "Home" as it loads, with each item and `copies - 1` copies of it a little apart; the memory on
// or off. Nothing has run yet.
struct Home {
    eng::Engine engine;
    std::vector<eng::Ref<Interactable>> items;
    Home(int copies, bool remember) {
        RoomMemory::setActive(remember);
        eng::Screen::setSize(1280, 720);
        eng::SceneFiles::install();
        std::string error;
        if (!eng::SceneFiles::loadBuildList(error) || !eng::SceneManager::loadNow("Home", &error)) {
            std::fprintf(stderr, "Home: %s\n", error.c_str());
            std::abort();
        }
        std::vector<eng::GameObject*> originals;
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            root.visit([&](eng::GameObject& g) {
                eng::GameObject* p = g.parent();
                if (g.getComponent<Interactable>() && !(p && p->getComponentInParent<Interactable>())) originals.push_back(&g);
            });
        });
        for (eng::GameObject* g : originals)
            for (int k = 1; k < copies; ++k) {
                eng::GameObject* copy = eng::instantiate(*g, g->transform().parent());
                copy->transform().setPosition(g->transform().position() + eng::Vec3{0.06f * float(k), 0, 0});
            }
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
            for (auto* it : root.getComponentsInChildren<Interactable>(true)) items.emplace_back(it);
        });
    }
    // A child's afternoon: every third item on the floor moved along a little.
    void play() {
        for (size_t i = 0; i < items.size(); i += 3)
            if (Interactable* it = items[i].get(); it && !it->ChildOfPAO)
                it->transform().setPosition(it->transform().position() + eng::Vec3{0.4f, 0, 0});
    }
};

// The frame in which the room is kept (its state taken and handed to the writer), against a
// quiet frame of the same room.
void savingFrame(benchmark::State& state, int copies, bool keep) {
    DataFolder data;
    Home home(copies, true);
    for (int i = 0; i < 10; ++i) home.engine.step(kDt);
    home.play();
    FrameTimes times;
    for (auto _ : state) {
        home.play();  // something changed: the state written differs each time
        if (keep) RoomMemory::keepSoon();
        auto t0 = Clock::now();
        home.engine.step(kDt);
        times.add(t0);
        state.SetIterationTime(times.ms.back() / 1000.0);
    }
    eng::SceneStateStore::shared().flush();
    state.counters["items"] = double(home.items.size());
    state.counters["median_ms"] = times.median();
}
void BM_RoomMemory_SavingFrame_Home(benchmark::State& s) { savingFrame(s, 1, true); }
void BM_RoomMemory_QuietFrame_Home(benchmark::State& s) { savingFrame(s, 1, false); }
void BM_RoomMemory_SavingFrame_Home10x(benchmark::State& s) { savingFrame(s, 10, true); }
void BM_RoomMemory_QuietFrame_Home10x(benchmark::State& s) { savingFrame(s, 10, false); }
BENCHMARK(BM_RoomMemory_SavingFrame_Home)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RoomMemory_QuietFrame_Home)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_RoomMemory_SavingFrame_Home10x)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_RoomMemory_QuietFrame_Home10x)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The first frame of the room: fresh (as authored, nothing kept), or given back from its file
// (read from the disk, as after a restart).
void firstFrame(benchmark::State& state, int copies, bool restored, bool drawn = false) {
    DataFolder data;
    std::string error;
    if (drawn && !eng::Graphics::isOpen() && !eng::Graphics::openOffscreen(1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (restored) {
        Home home(copies, true);
        home.engine.step(kDt);
        home.play();
        RoomMemory::keepNow();
    }
    FrameTimes times;
    for (auto _ : state) {
        eng::SceneStateStore::resetShared();  // read from the file, as a new launch does
        auto home = std::make_unique<Home>(copies, restored);
        // A launch's first room takes far longer to load (its pictures) than the read-ahead of the
        // kept rooms on the store's thread; here the load is only the scene file: let it finish.
        eng::SceneStateStore::shared().flush();
        auto t0 = Clock::now();
        home->engine.step(kDt);
        if (drawn) eng::Graphics::renderFrame();
        times.add(t0);
        state.SetIterationTime(times.ms.back() / 1000.0);
        home.reset();
    }
    RoomMemory::setActive(false);
    state.counters["median_ms"] = times.median();
}
void BM_RoomMemory_FirstFrame_Home_Fresh(benchmark::State& s) { firstFrame(s, 1, false); }
void BM_RoomMemory_FirstFrame_Home_Restored(benchmark::State& s) { firstFrame(s, 1, true); }
void BM_RoomMemory_FirstFrame_Home10x_Fresh(benchmark::State& s) { firstFrame(s, 10, false); }
void BM_RoomMemory_FirstFrame_Home10x_Restored(benchmark::State& s) { firstFrame(s, 10, true); }
BENCHMARK(BM_RoomMemory_FirstFrame_Home_Fresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_RoomMemory_FirstFrame_Home_Restored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_RoomMemory_FirstFrame_Home10x_Fresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_RoomMemory_FirstFrame_Home10x_Restored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The same first frames drawn (headless, the software renderer), as the child first sees the room.
void BM_RoomMemory_DrawnFirstFrame_Home_Fresh(benchmark::State& s) { firstFrame(s, 1, false, true); }
void BM_RoomMemory_DrawnFirstFrame_Home_Restored(benchmark::State& s) { firstFrame(s, 1, true, true); }
void BM_RoomMemory_DrawnFirstFrame_Home10x_Fresh(benchmark::State& s) { firstFrame(s, 10, false, true); }
void BM_RoomMemory_DrawnFirstFrame_Home10x_Restored(benchmark::State& s) { firstFrame(s, 10, true, true); }
BENCHMARK(BM_RoomMemory_DrawnFirstFrame_Home_Fresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_RoomMemory_DrawnFirstFrame_Home_Restored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_RoomMemory_DrawnFirstFrame_Home10x_Fresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoomMemory_DrawnFirstFrame_Home10x_Restored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
