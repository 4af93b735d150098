#include "engine/audio/AudioClip.h"

#include <system_error>

#include "engine/audio/AudioDecode.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/scene/Assets.h"

namespace eng {

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name, std::string& error) {
    for (const char* ext : {".wav", ".ogg", ".json"}) {
        std::filesystem::path file = Assets::resolve("sounds", name, ext, error);
        if (file.empty()) return nullptr;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::vector<float> samples;
        if (std::string(ext) == ".json") {
            std::string text;
            if (!Assets::readText(file, text, error)) return nullptr;
            if (!SoundRecipe::renderText(text, file.string(), samples, error)) return nullptr;
        } else if (!audio::decodeFile(file, samples, error)) {
            return nullptr;
        }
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
