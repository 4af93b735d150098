#pragma once
// A sound clip: mono float samples at 44,100 Hz, from content/sounds/NAME.wav|.ogg or synthesised at
// load from a recipe (content/sounds/NAME.json). Clips hold no device data: the mixer back end
// makes its own copy in the device's format.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    static constexpr const char* kAssetKind = "sound";
    static constexpr int kRate = 44100;

    AudioClip(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}
    std::string name() const { return name_; }
    float length() const { return float(samples_.size()) / float(kRate); }
    const std::vector<float>& samples() const { return samples_; }

    // Loads content/sounds/NAME.wav, .ogg or .json (a recipe, see SoundRecipe.h), first found in
    // that order. Null with `error` naming the file on failure. The asset kind "sound" uses it.
    static std::shared_ptr<AudioClip> load(const std::string& name, std::string& error);

private:
    std::string name_;
    std::vector<float> samples_;
};

}  // namespace eng
