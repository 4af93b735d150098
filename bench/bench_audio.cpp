// Sound: synthesising the game's sound recipes (content/sounds/*.json), one by one and all of them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SoundRecipe.h"

namespace {

// Reads the recipes at run time from the source tree whose path the build supplies as
// PP_SOURCE_DIR, so a missing directory throws. Each pair holds the file name without its
// extension, then the whole text. Directory order is unspecified, so callers must not rely on it.
std::vector<std::pair<std::string, std::string>> recipes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(PP_SOURCE_DIR) / "content" / "sounds")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        out.emplace_back(e.path().stem().string(), ss.str());
    }
    return out;
}

// The files are read before the loop, so disk access is not timed. One iteration renders the whole
// set, so the time grows with each recipe added; divide by the `recipes` counter to compare runs.
void BM_SynthesiseEveryRecipe(benchmark::State& state) {
    auto all = recipes();
    for (auto _ : state) {
        for (auto& [name, text] : all) {
            // A new buffer for every render makes its allocation part of the measured cost.
            std::vector<float> samples;
            std::string error;
            eng::SoundRecipe::renderText(text, name, samples, error);
            benchmark::DoNotOptimize(samples.data());
        }
    }
    state.counters["recipes"] = double(all.size());
}
BENCHMARK(BM_SynthesiseEveryRecipe)->Unit(benchmark::kMillisecond);

void BM_SynthesiseMusicLoop(benchmark::State& state) {
    std::string text;
    // The recipe is picked by file name, so renaming music_loop.json means changing this string
    // too.
    for (auto& [name, t] : recipes())
        if (name == "music_loop") text = t;
    for (auto _ : state) {
        std::vector<float> samples;
        std::string error;
        eng::SoundRecipe::renderText(text, "music_loop", samples, error);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_SynthesiseMusicLoop)->Unit(benchmark::kMillisecond);

}  // namespace
