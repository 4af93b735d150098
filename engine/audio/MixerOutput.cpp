// The SDL2_mixer output. This file is the only owner of SDL's audio subsystem while the game runs:
// it initialises it when the audio system opens the mixer and quits it when the mixer closes.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/audio/AudioSystem.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define PP_QUIET_ALSA 1
#endif

namespace eng {
namespace {

#ifdef PP_QUIET_ALSA
// While SDL looks for a sound device, ALSA writes lines of its own to stderr (eight of them on a
// machine without a sound card) before the game's one clear line says what happened. Its messages
// are silenced for the look: the library is the one SDL loads (the same object, if it is there at
// all), and its handler is put back afterwards.
void quietAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
public:
    QuietAlsa() {
        lib_ = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!lib_) return;
        void* sym = ::dlsym(lib_, "snd_lib_error_set_handler");
        std::memcpy(&set_, &sym, sizeof sym);
        if (set_) set_(&quietAlsaMessage);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);  // ALSA's own handler again
        if (lib_) ::dlclose(lib_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* lib_ = nullptr;
    SetHandler set_ = nullptr;
};
#else
struct QuietAlsa {};
#endif

constexpr int kChannels = AudioSystem::kMixerChannels;
// 24 bits of generation above 7 bits of channel fill 31 bits, so a handle never becomes negative
// and cannot be mistaken for -1.
constexpr uint32_t kGenMask = 0xFFFFFF;

// Bumped when a channel starts (by us) and when it finishes (by the mixer thread), so a handle
// to a sound that has ended never reaches the next sound on the same channel.
std::atomic<uint32_t> g_generation[kChannels];

// SDL_mixer calls this for halted channels as well as for those that run out, so stop() also makes
// the old handle stale.
void SDLCALL channelDone(int channel) {
    if (channel >= 0 && channel < kChannels) g_generation[channel].fetch_add(1);
}

// The chunk points into `data` without copying it, so both must live equally long. Moving an entry
// keeps the vector's heap buffer and thus the pointer. The weak owner lets a clip be freed while
// its conversion is cached.
struct ChunkEntry {
    std::weak_ptr<AudioClip> owner;
    std::vector<Uint8> data;
    Mix_Chunk* chunk = nullptr;
};

class MixerOutput final : public AudioOutput {
public:
    MixerOutput(int rate, Uint16 format, int channels, bool dummy)
        : rate_(rate), format_(format), channels_(channels), dummy_(dummy) {}

    // The order matters: channels stop before their chunks are freed, chunks are freed while the
    // mixer is still open, and the subsystem goes last. The driver hint is reset only if the dummy
    // driver was forced.
    ~MixerOutput() override {
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        for (auto& [clip, e] : chunks_) Mix_FreeChunk(e.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (dummy_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }

    int start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return -1;
        int channel = -1;
        for (int c = 0; c < kChannels && channel < 0; ++c)
            if (!Mix_Playing(c)) channel = c;  // a paused channel counts as playing: never taken
        if (channel < 0) return -1;       // all busy: the source stays in its state, unheard
        // Volume belongs to the channel and would be left over from its previous sound, so it is
        // set before playback begins.
        Mix_Volume(channel, toMixVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
        // fetch_add returns the old count, hence the + 1. If channel 3 goes from generation 4 to
        // 5, the handle is 5 * 128 + 3 = 643; channelOf() takes it apart again and refuses it once
        // the count has reached 6.
        uint32_t gen = (g_generation[channel].fetch_add(1) + 1) & kGenMask;
        return static_cast<int>((gen << 7) | static_cast<uint32_t>(channel));
    }
    void stop(int voice) override {
        if (int c = channelOf(voice); c >= 0) Mix_HaltChannel(c);
    }
    void pause(int voice) override {
        if (int c = channelOf(voice); c >= 0) Mix_Pause(c);
    }
    void resume(int voice) override {
        if (int c = channelOf(voice); c >= 0) Mix_Resume(c);
    }
    void setVolume(int voice, float volume) override {
        if (int c = channelOf(voice); c >= 0) Mix_Volume(c, toMixVolume(volume));
    }

private:
    static int toMixVolume(float v) { return static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

    // Gives -1 for a handle whose sound has ended, which turns stop, pause, resume and volume
    // calls on it into no-ops.
    static int channelOf(int voice) {
        if (voice < 0) return -1;
        int c = voice & 0x7F;
        uint32_t gen = static_cast<uint32_t>(voice) >> 7;
        if (c >= kChannels || (g_generation[c].load() & kGenMask) != gen) return -1;
        return c;
    }

    // Converts a clip to the device's format once and reuses the result. An address match alone is
    // not trusted: the weak owner must still be the same clip.
    Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) {
            if (it->second.owner.lock() == clip) return it->second.chunk;
            Mix_FreeChunk(it->second.chunk);  // a freed clip's address came back for another clip
            chunks_.erase(it);
        }
        // Runs only on a cache miss, so replaying a cached clip does not scan the map.
        pruneExpired();
        ChunkEntry e;
        e.owner = clip;
        const auto& samples = clip->samples();
        if (samples.empty()) return nullptr;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, AudioClip::kRate, format_, static_cast<Uint8>(channels_), rate_) < 0)
            return nullptr;
        size_t bytes = samples.size() * sizeof(float);
        // SDL converts in place, so the buffer must have room for the largest intermediate size,
        // len * len_mult, and not just for the input.
        e.data.resize(bytes * static_cast<size_t>(cvt.len_mult) + 16);
        std::memcpy(e.data.data(), samples.data(), bytes);
        cvt.buf = e.data.data();
        cvt.len = static_cast<int>(bytes);
        size_t outBytes = bytes;
        if (cvt.needed) {
            if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
            outBytes = static_cast<size_t>(cvt.len_cvt);
        }
        e.chunk = Mix_QuickLoad_RAW(e.data.data(), static_cast<Uint32>(outBytes));
        if (!e.chunk) return nullptr;
        Mix_Chunk* chunk = e.chunk;
        chunks_.emplace(clip.get(), std::move(e));
        return chunk;
    }

    void pruneExpired() {
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            if (it->second.owner.expired()) {
                // Has to precede the erase, which releases the samples a channel may still be
                // reading.
                Mix_FreeChunk(it->second.chunk);  // halts any channel still playing it
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }

    int rate_;
    Uint16 format_;
    int channels_;
    bool dummy_;
    std::unordered_map<const AudioClip*, ChunkEntry> chunks_;
};

bool openDevice(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(AudioClip::kRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        // Undoes the init, so the next attempt starts the subsystem afresh and picks up a changed
        // driver hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioOutput> openMixerOutput(std::string& why, bool& usedDummyDriver) {
    usedDummyDriver = false;
    [[maybe_unused]] QuietAlsa quiet;  // an empty stand-in where there is no ALSA
    if (!openDevice(why)) {
        std::string first = why;
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice(why)) {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            why = first + "; dummy driver: " + why;
            return nullptr;
        }
        usedDummyDriver = true;
        why = first;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(channelDone);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return std::make_unique<MixerOutput>(rate, format, channels, usedDummyDriver);
}

}  // namespace eng
