// The long soak: random touches over every scene of the build list, headless, with the play
// world's invariants checked at every quiet moment (see Soak.h). Prints its figures.
//   soak [TOUCHES (default 1000000)] [SEED (default 1)] [SCENE...]
// The touches are shared out over the scenes named (by default every scene of the build list).
// PP_SOAK_SIZE=WxH plays on a screen of that size (default 1280x720; 2400x1080 for a 20:9 phone).
// With PP_SOAK_TRACE set, each broken check is followed by the gestures that led to it; with
// PP_SOAK_WATCH=NAME too, by every change of that item's layer, parent and hold.
// PP_SOAK_TRACE=all writes every gesture, broken check or not. PP_SOAK_REMEMBER=1 turns the rooms'
// memory on and leaves and re-enters the room through it after one gesture in twenty. PP_SOAK_DUMP=FILE writes the state
// dump of a scene's run that ended under a popup the touches never closed (FILE.SCENE.json).
// Build it in Release for speed: cmake --build build/release --target soak
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Graphics.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"
#include "engine/services/Screen.h"
#include "engine/services/Settings.h"
#include "game/shell/RoomMemory.h"
#include "tools/soak/Soak.h"

int main(int argc, char** argv) {
    long total = argc > 1 ? std::atol(argv[1]) : 1000000;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (total <= 0) {
        std::fprintf(stderr, "soak: TOUCHES must be a positive number\n");
        return 2;
    }
    auto data = std::filesystem::temp_directory_path() / ("pp_soak_" + std::to_string(::getpid()));
    eng::Settings::setDataDir(data);
    // PP_SOAK_REMEMBER=1: the rooms remember, and are left and entered again at random moments.
    const bool remember = std::getenv("PP_SOAK_REMEMBER") && std::string(std::getenv("PP_SOAK_REMEMBER")) == "1";
    RoomMemory::setActive(remember);
    eng::AudioSystem::setBackendPreference(eng::AudioSystem::Backend::Silent);
    eng::Log::setEchoLevel(eng::LogLevel::Error);
    eng::Log::setCapacity(200);
    eng::SceneFiles::install();
    std::string error;
    if (!eng::SceneFiles::loadBuildList(error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 3;
    }
    std::vector<std::string> scenes = eng::SceneManager::buildList();
    if (argc > 3) {
        scenes.assign(argv + 3, argv + argc);
        for (const std::string& name : scenes)
            if (std::find(eng::SceneManager::buildList().begin(), eng::SceneManager::buildList().end(), name) ==
                eng::SceneManager::buildList().end()) {
                std::fprintf(stderr, "soak: %s is not a scene of the build list\n", name.c_str());
                return 2;
            }
    }
    const float dt = 1.f / 60.f;
    int screenW = 1280, screenH = 720;
    if (const char* size = std::getenv("PP_SOAK_SIZE")) {
        if (std::sscanf(size, "%dx%d", &screenW, &screenH) != 2 || screenW < 16 || screenH < 16) {
            std::fprintf(stderr, "soak: PP_SOAK_SIZE must be WxH, e.g. 2400x1080\n");
            return 2;
        }
    }
    long perScene = total / long(scenes.size());
    int failed = 0;
    std::printf("soak: %ld touches over %zu scenes, seed %llu, screen %dx%d\n", total, scenes.size(), (unsigned long long)seed,
                screenW, screenH);
    // One engine for the whole run, as the game has: what outlives a scene (the music, the ad
    // manager, the stored settings) carries on from scene to scene.
    eng::Engine engine;
    for (size_t i = 0; i < scenes.size(); ++i) {
        eng::Screen::setSize(screenW, screenH);
        eng::Random::seed(seed + i);
        if (!eng::SceneManager::loadNow(scenes[i], &error)) {
            std::printf("  %-12s could not be loaded: %s\n", scenes[i].c_str(), error.c_str());
            ++failed;
            continue;
        }
        engine.step(dt);
        auto t0 = std::chrono::steady_clock::now();
        soak::Soak s(seed * 1000003 + i, [&engine, dt] { engine.step(dt); }, dt);
        if (const char* t = std::getenv("PP_SOAK_TRACE")) s.traceTo(&std::cout, std::string(t) == "all");
        if (const char* w = std::getenv("PP_SOAK_WATCH")) s.watch(w);
        if (remember) s.restoreAtRandom(0.05f);
        soak::Figures f = s.run(perScene, 12, 2.5f, 50);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  %-12s %8ld touches (%ld cancelled, %ld within 50 ms of a release, %ld pick-ups), %ld quiet checks, "
                    "%ld frames (%.0f s of play) in %.1f s, %ld scene changes, %ld quiet moments skipped under a popup, %zu broken checks\n",
                    scenes[i].c_str(), f.touches, f.cancels, f.quickPresses, f.pickUps, f.quietChecks, f.frames,
                    f.frames * dt, secs, f.sceneChanges, f.frozenSkips, f.failures.size());
        if (remember) std::printf("    %ld times left and entered again through its memory\n", f.restores);
        if (f.endedUnderPopup) {
            std::printf("    ended under a popup that the touches never closed: no last check\n");
            if (const char* d = std::getenv("PP_SOAK_DUMP")) {
                std::string path = std::string(d) + "." + scenes[i] + ".json", error;
                if (!eng::StateDump::writeFile(path, error)) std::printf("    %s\n", error.c_str());
                else std::printf("    its state: %s\n", path.c_str());
            }
        }
        for (size_t k = 0; k < f.failures.size() && k < 10; ++k) std::printf("    %s\n", f.failures[k].c_str());
        if (!f.failures.empty()) ++failed;
        std::fflush(stdout);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::printf("soak: %s\n", failed ? "invariants broken (see above)" : "every invariant held");
    return failed ? 1 : 0;
}
