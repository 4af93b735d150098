/*
 * Keeps the playback state of one sound source and passes its actions on to the current audio
 * system. A source has one main voice, started by play(), and any number of one-shots, which the
 * system tracks on its behalf. Pausing and stopping cover both kinds, while play() restarts only
 * the main voice. The state is kept even when there is no audio system, so each call checks for
 * one.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace eng {

AudioSource::~AudioSource() {
    // Normally stopped by onDestroy; objects freed without it (detached fixtures) end here.
    if (voice_ >= 0 || playing_)
        if (AudioSystem* sys = AudioSystem::current()) {
            if (voice_ >= 0) sys->out().stop(voice_);
            sys->stopOneShots(*this);
        }
}

bool AudioSource::canPlay(const char* what) const {
    // Must come first, because the checks and the log message below go through the owner.
    if (!ownerPtr()) return false;  // not attached to an object yet (a template copy being made)
    if (enabled() && !destroyRequested() && gameObject().activeInHierarchy()) return true;
    Log::debug(std::string("audio: ") + what + " ignored on the disabled or inactive source of \"" + gameObject().name + "\"");
    return false;
}

void AudioSource::setVolume(float v) {
    // The stored value is clamped, and the system is told at once so that sounds already playing
    // can follow.
    volume_ = clamp01(v);
    if (AudioSystem* sys = AudioSystem::current()) sys->applyVolume(*this);
}

// Resets the main voice only: one-shots and the paused flag are left to the caller, which lets
// play() still see that the source was paused.
void AudioSource::stopMainVoice() {
    if (voice_ >= 0)
        if (AudioSystem* sys = AudioSystem::current()) sys->out().stop(voice_);
    voice_ = -1;
    voiceLoops_ = false;
    voiceWaiting_ = false;
    playing_ = false;
    position_ = 0;
    playingClip_.reset();
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    if (!clip) {
        Log::debug("audio: play without a clip on \"" + gameObject().name + "\"");
        return;
    }
    // Playing again starts over from the beginning instead of layering a second main voice.
    stopMainVoice();
    AudioSystem* sys = AudioSystem::current();
    if (paused_) {
        paused_ = false;  // the source plays again: its paused one-shots go on too
        if (sys) sys->pauseOneShots(*this, false);
    }
    playing_ = true;
    position_ = 0;
    // Remembers the clip that was started, as `clip` may be reassigned during playback.
    playingClip_ = clip;
    if (sys) {
        // The fields above are set first, because the system receives the source itself and not
        // separate arguments.
        sys->startMainVoice(*this);
        sys->record(*this, *clip, false);
        sys->track(*this);
    }
}

void AudioSource::pause() {
    AudioSystem* sys = AudioSystem::current();
    // One-shots alone are enough to pause. With nothing sounding the flag stays false, so a pause
    // does not carry over to a later sound.
    bool anything = playing_ || (sys && sys->oneShotCount(*this) > 0);
    if (paused_ || !anything) return;
    paused_ = true;
    if (sys) {
        if (voice_ >= 0) sys->out().pause(voice_);
        sys->pauseOneShots(*this, true);
    }
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioSystem* sys = AudioSystem::current()) {
        // A source paused without a main voice has voice_ at -1, and then only its one-shots
        // resume.
        if (voice_ >= 0) sys->out().resume(voice_);
        sys->pauseOneShots(*this, false);
    }
}

void AudioSource::stop() {
    stopMainVoice();
    paused_ = false;
    if (AudioSystem* sys = AudioSystem::current()) sys->stopOneShots(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    if (!c) {
        Log::debug("audio: playOneShot without a clip on \"" + gameObject().name + "\"");
        return;
    }
    if (AudioSystem* sys = AudioSystem::current()) sys->addOneShot(*this, std::move(c), volumeScale);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

// Disabling ends playback for good: enabling again starts from the beginning, and only with
// playOnAwake and a clip.
void AudioSource::onDisable() { stop(); }
void AudioSource::onDestroy() { stop(); }

ENG_COMPONENT(AudioSource, "AudioSource", [](auto& t) {
    t.engineType();
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    // Goes through the setter, so a volume set by way of the registry is clamped too.
    t.template property<float>(
        "volume", [](const AudioSource& s) { return s.volume(); }, [](AudioSource& s, const float& v) { s.setVolume(v); });
    t.dumpExtra([](const AudioSource& s, Json& out) {
        out["clip"] = s.clip ? Json(s.clip->name()) : Json(nullptr);
        out["playing"] = s.isPlaying();
        out["paused"] = s.isPaused();
        out["loop"] = s.loop;
        out["volume"] = s.volume();
    });
});

}  // namespace eng
