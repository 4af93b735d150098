#pragma once
// A sound clip: mono float samples at 44,100 Hz, from content/sounds/NAME.wav|.ogg or synthesised at
// load from a recipe (content/sounds/NAME.json).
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
    // Back-end data (a mixer chunk), owned by the audio system.
    mutable std::shared_ptr<void> backendData;

private:
    std::string name_;
    std::vector<float> samples_;
};

}  // namespace eng
