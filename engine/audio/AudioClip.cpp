#include "engine/audio/AudioClip.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "engine/audio/AudioDecode.h"
#include "engine/scene/Assets.h"

namespace eng {

namespace {
std::atomic<bool> g_renderAhead{false};
std::atomic<int> g_rendered{0};
std::atomic<long long> g_renderNanos{0};

std::vector<float> renderRecipe(const std::shared_ptr<const SoundRecipe::Plan>& recipe) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<float> out;
    SoundRecipe::render(*recipe, out);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    g_renderNanos += ns;
    ++g_rendered;
    return out;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), sampleCount_(samples.size()), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, std::shared_ptr<const SoundRecipe::Plan> recipe)
    : name_(std::move(name)), sampleCount_(SoundRecipe::sampleCount(*recipe)), recipe_(std::move(recipe)) {}

AudioClip::~AudioClip() {
    // A worker still rendering holds only the recipe; wait for it rather than leave it running.
    if (rendering_.valid()) rendering_.wait();
}

const std::vector<float>& AudioClip::samples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rendering_.valid()) {
        samples_ = rendering_.get();
        recipe_.reset();
    } else if (recipe_) {
        samples_ = renderRecipe(recipe_);
        recipe_.reset();
    }
    return samples_;
}

bool AudioClip::rendered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !recipe_;
}

void AudioClip::renderInBackground() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recipe_ || rendering_.valid()) return;
    // The worker owns a reference to the immutable recipe only, never to the clip.
    rendering_ = std::async(std::launch::async, [recipe = recipe_] { return renderRecipe(recipe); });
}

void AudioClip::setRenderAhead(bool on) { g_renderAhead = on; }
int AudioClip::recipesRendered() { return g_rendered; }
double AudioClip::renderSeconds() { return double(g_renderNanos.load()) * 1e-9; }

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name, std::string& error) {
    for (const char* ext : {".wav", ".ogg", ".json"}) {
        std::filesystem::path file = Assets::resolve("sounds", name, ext, error);
        if (file.empty()) return nullptr;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (std::string(ext) == ".json") {
            std::string text;
            if (!Assets::readText(file, text, error)) return nullptr;
            auto recipe = SoundRecipe::planText(text, file.string(), error);
            if (!recipe) return nullptr;
            auto clip = std::make_shared<AudioClip>(name, std::move(recipe));
            if (g_renderAhead) clip->renderInBackground();
            return clip;
        }
        std::vector<float> samples;
        if (!audio::decodeFile(file, samples, error)) return nullptr;
        return std::make_shared<AudioClip>(name, std::move(samples));
    }
    error = "sound \"" + name + "\": no " + (Assets::contentRoot() / "sounds" / name).string() + ".wav, .ogg or .json";
    return nullptr;
}

namespace {
const bool registered = [] {
    Assets::registerKind(AudioClip::kAssetKind, [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return AudioClip::load(name, error);
    });
    return true;
}();
}  // namespace

}  // namespace eng
