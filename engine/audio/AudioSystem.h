#pragma once
// The audio system: the state of every audio source (what plays, where, paused or not) and the
// output that makes it heard. The state model is the same whatever the output:
//   - a source's main clip and its one-shots advance with unscaled frame time (sound goes on while
//     the game is paused at time scale 0, as a click on a pause menu must be heard);
//   - a clip that does not loop ends by itself; a looping one wraps;
//   - a voice the output cannot take (all mixer channels busy) is silent, but its source keeps its
//     state and ends or loops on time.
// Outputs: the SDL2_mixer device, or silence. Tests and headless runs use silence (the default);
// the window build asks for the mixer with setBackendPreference(Mixer) before creating the Engine.
// A missing sound device is not an error: the mixer falls back to SDL's "dummy" driver, or to
// silence, with one log line.
//
// A recipe clip asked to play before its samples exist is not rendered by the thread that asked:
// it goes to the rendering worker and its voice starts on the first frame it is ready (from its
// beginning, so a loop is heard whole). A clip that does not loop and is still not ready
// kLateStartSeconds after it was asked for is dropped: a click heard late is worse than none. The
// source's state (position, end, loop) runs from the moment it was asked either way, and stopping it
// first means its voice never starts.
//
// Everything played is recorded (time, source object path, clip, one-shot) for tests and for the
// state dump section "sounds".
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace eng {

class AudioSource;

// Where voices are heard. Handles are >= 0; -1 means "no voice" (silent but tracked).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Whether the output plays samples, so a clip must be rendered before it starts (the silent
    // output only keeps time and never needs them).
    virtual bool needsSamples() const { return true; }
};

struct PlayedSound {
    float time = 0;      // unscaled seconds since the engine started (frame time of the call)
    std::string source;  // object path of the source's scene object
    std::string clip;    // clip name
    bool oneShot = false;
};

class AudioSystem : public EngineSystem {
public:
    enum class Backend { Silent, Mixer };
    // Chosen before the Engine is created (default Silent). Only the mixer output touches SDL audio.
    static void setBackendPreference(Backend b);
    static Backend backendPreference();
    static constexpr int kMixerChannels = 64;
    static constexpr float kLateStartSeconds = 0.25f;

    AudioSystem();
    ~AudioSystem() override;
    // The running engine's audio system, or null.
    static AudioSystem* current();

    // The output in use: Mixer only when a device (real or SDL's dummy driver) was opened.
    Backend backend() const { return backend_; }
    // Replaces the output (tests).
    void setOutput(std::unique_ptr<AudioOutput> out);

    const std::vector<PlayedSound>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }
    Json playedJson() const;

    // One-shots of a source still sounding.
    int oneShotCount(const AudioSource& src) const;

    void run(FramePhase phase, float dt) override;

private:
    friend class AudioSource;
    struct OneShot {
        ObjectId source;
        std::shared_ptr<AudioClip> clip;
        float position = 0;
        float volumeScale = 1;
        bool paused = false;
        int voice = -1;
        bool waiting = false;     // its clip is being rendered: the voice starts once it is ready
        bool startedLate = false; // its voice began after the state did: it ends by itself
    };
    void track(AudioSource& src);
    void record(const AudioSource& src, const AudioClip& clip, bool oneShot);
    void addOneShot(AudioSource& src, std::shared_ptr<AudioClip> clip, float volumeScale);
    void stopOneShots(const AudioSource& src);
    void pauseOneShots(const AudioSource& src, bool pause);
    void applyVolume(const AudioSource& src);
    // Starts the main voice of `src` (its playing clip, its loop flag), or leaves it waiting for the
    // clip's samples from the rendering worker.
    void startMainVoice(AudioSource& src);
    // Whether `clip` can start on the output now; if not, it is queued for the rendering worker.
    bool readyToStart(const AudioClip& clip);
    AudioOutput& out() { return *output_; }

    std::unique_ptr<AudioOutput> output_;
    Backend backend_ = Backend::Silent;
    std::vector<ObjectId> tracked_;  // sources with a main voice or one-shots
    std::vector<OneShot> oneShots_;
    std::vector<PlayedSound> played_;
};

// The mixer output (MixerOutput.cpp). Null with `why` set when no device could be opened at all.
std::unique_ptr<AudioOutput> openMixerOutput(std::string& why, bool& usedDummyDriver);

}  // namespace eng
