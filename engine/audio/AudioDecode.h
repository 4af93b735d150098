#pragma once
// Sound files to mono float samples at 44,100 Hz (SDL inside).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng::audio {

// WAV through SDL_LoadWAV; OGG through SDL2_mixer (which needs an open mixer: when none is open and
// nothing else holds SDL's audio, a silent "dummy" device is opened for the decode and closed again).
bool decodeFile(const std::filesystem::path& file, std::vector<float>& out, std::string& error);

// Converts interleaved samples of an SDL audio format to mono float at 44,100 Hz.
bool convertToClipFormat(const uint8_t* data, size_t bytes, uint16_t format, int channels, int rate,
                         std::vector<float>& out, std::string& error);

}  // namespace eng::audio
