#pragma once
// A sound clip: mono float samples at 44,100 Hz, from content/sounds/NAME.wav|.ogg or synthesised
// from a recipe (content/sounds/NAME.json). A recipe is checked when the clip loads (its errors and
// its length are known then) and rendered only when its samples are first needed: never for the
// silent output, which only keeps time. With an audible output, recipes render one after another
// on a worker thread as they load (see setRenderAhead), so a first play does not wait. The audio
// system never asks for samples that are not rendered: it queues the clip and starts it once ready
// (AudioSystem.h); anyone else who calls samples() first renders it there and then. Clips hold no
// device data: the mixer back end makes its own copy in the device's format.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/SoundRecipe.h"

namespace eng {

class AudioClip {
public:
    static constexpr const char* kAssetKind = "sound";
    static constexpr int kRate = 44100;

    AudioClip(std::string name, std::vector<float> samples);
    // A clip rendered from `recipe` when its samples are first asked for.
    AudioClip(std::string name, std::shared_ptr<const SoundRecipe::Plan> recipe);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name() const { return name_; }
    float length() const { return float(sampleCount_) / float(kRate); }
    size_t sampleCount() const { return sampleCount_; }
    // The samples; a recipe's are rendered now (or waited for, if a worker renders them).
    const std::vector<float>& samples() const;
    // Whether the samples exist yet (a file's always; a recipe's once rendered).
    bool rendered() const;
    // Queues a recipe for the worker thread, if it is not rendered or queued yet.
    void renderInBackground() const;

    // Loads content/sounds/NAME.wav, .ogg or .json (a recipe, see SoundRecipe.h), first found in
    // that order. Null with `error` naming the file on failure. The asset kind "sound" uses it.
    static std::shared_ptr<AudioClip> load(const std::string& name, std::string& error);
    // On (an audible output is open): recipes loaded from now on start rendering on a worker.
    static void setRenderAhead(bool on);
    // Recipes rendered so far in this process and the time spent on them (for measurements).
    static int recipesRendered();
    // Held: the worker starts no recipe until released (tests: a clip that stays unready).
    static void holdRenderWorker(bool hold);
    static double renderSeconds();

    struct Job;  // a recipe queued for the worker (AudioClip.cpp)

private:
    std::string name_;
    size_t sampleCount_ = 0;
    mutable std::mutex mutex_;
    mutable std::vector<float> samples_;
    mutable std::shared_ptr<const SoundRecipe::Plan> recipe_;  // null once rendered
    mutable std::shared_ptr<Job> job_;  // queued for (or taken by) the worker
};

}  // namespace eng
