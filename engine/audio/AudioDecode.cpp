/*
 * Turns sound files into the one sample format clips use. WAV files are read by SDL directly and
 * the others through SDL_mixer, and both paths end in convertToClipFormat. Decoding through the
 * mixer needs an open device, so decodeOgg borrows the current one or opens a temporary one and
 * then undoes what it set up.
 */
#include "engine/audio/AudioDecode.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/audio/AudioClip.h"

namespace eng::audio {

bool convertToClipFormat(const uint8_t* data, size_t bytes, uint16_t format, int channels, int rate,
                         std::vector<float>& out, std::string& error) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, 1, AudioClip::kRate) < 0) {
        error = std::string("unsupported sample format (") + SDL_GetError() + ")";
        return false;
    }
    // The limit of 1 GiB also keeps the byte count within the int that cvt.len holds.
    if (bytes > size_t(1) << 30) {
        error = "the sound is too long";
        return false;
    }
    // SDL converts in place, so the buffer must hold the largest intermediate stage, len *
    // len_mult bytes. Mono 16-bit samples at the clip's rate, for instance, double in size as
    // floats.
    std::vector<uint8_t> work(bytes * static_cast<size_t>(cvt.len_mult) + 16);
    std::memcpy(work.data(), data, bytes);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("cannot convert the samples (") + SDL_GetError() + ")";
        return false;
    }
    // When no conversion is needed the input is already in the target format, and its own length
    // counts.
    size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes;
    // Whole division drops an incomplete sample at the end: 10 bytes give 2 floats.
    out.resize(outBytes / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
    return true;
}

namespace {

bool decodeWav(const std::filesystem::path& file, std::vector<float>& out, std::string& error) {
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buf, &len)) {
        error = file.string() + ": not a readable WAV file (" + SDL_GetError() + ")";
        return false;
    }
    std::string why;
    bool ok = convertToClipFormat(buf, len, wav.format, wav.channels, wav.freq, out, why);
    // Freed before the result is looked at, so success and failure both release SDL's buffer.
    SDL_FreeWAV(buf);
    if (!ok) error = file.string() + ": " + why;
    return ok;
}

// Mix_LoadWAV has already converted the chunk to the mixer's output format, so the queried spec
// describes the data, not the format stored in the file.
bool decodeWithOpenMixer(const std::filesystem::path& file, std::vector<float>& out, std::string& error) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) {
        error = file.string() + ": no mixer to decode it";
        return false;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        error = file.string() + ": not a readable sound file (" + Mix_GetError() + ")";
        return false;
    }
    std::string why;
    bool ok = convertToClipFormat(chunk->abuf, chunk->alen, format, channels, rate, out, why);
    Mix_FreeChunk(chunk);
    if (!ok) error = file.string() + ": " + why;
    return ok;
}

bool decodeOgg(const std::filesystem::path& file, std::vector<float>& out, std::string& error) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // An open mixer is used as it is and left open, since it belongs to someone else.
    if (Mix_QuerySpec(&rate, &format, &channels)) return decodeWithOpenMixer(file, out, error);
    if (SDL_WasInit(SDL_INIT_AUDIO)) {
        error = file.string() + ": SDL audio is in use without a mixer; cannot decode";
        return false;
    }
    // Nobody owns audio: open a silent device just for the decode, in the clip's own format.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool ok = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (Mix_OpenAudio(AudioClip::kRate, AUDIO_F32SYS, 1, 1024) == 0) {
            ok = decodeWithOpenMixer(file, out, error);
            Mix_CloseAudio();
        } else {
            error = file.string() + ": cannot open a mixer to decode it (" + Mix_GetError() + ")";
        }
        // Balances the successful SDL_InitSubSystem, whether or not the mixer opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        error = file.string() + ": cannot start SDL audio to decode it (" + SDL_GetError() + ")";
    }
    // Drops the override on every outcome, so that a later audio start is not forced onto the
    // dummy driver.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

}  // namespace

bool decodeFile(const std::filesystem::path& file, std::vector<float>& out, std::string& error) {
    // The comparison is case-sensitive; any other spelling or extension goes through the mixer.
    if (file.extension() == ".wav") return decodeWav(file, out, error);
    return decodeOgg(file, out, error);
}

}  // namespace eng::audio
