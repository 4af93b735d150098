#pragma once
// An audio source. play() starts `clip` from its beginning (looping when `loop`); pause()/unPause()
// keep the position (one-shots pause with it); isPlaying() is about the main clip and is false while
// paused; playOneShot() overlaps with whatever plays and is stopped by stop(). Volume changes apply
// at once to what is playing, one-shots included.
//
// Assigning `clip` while the source plays does not stop it: the clip that was started goes on (and
// time() follows it) until stop() or its end; the next play() starts the new clip.
// A source that is disabled, or whose object is inactive, plays nothing (play and one-shots are
// ignored with a debug line) and stops when it becomes so. With playOnAwake and a clip, it plays
// each time it is enabled on an active object, the first time right after it wakes.
// State is kept without an engine too (no sound is made then).
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
public:
    ~AudioSource() override;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1

    void play();
    void pause();
    void unPause();
    void stop();
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the main clip that plays (or is paused); 0 when stopped.
    float time() const { return playing_ ? position_ : 0.f; }
    // The clip the main voice plays (may differ from `clip` after a reassignment), or null.
    const std::shared_ptr<AudioClip>& playingClip() const { return playingClip_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    bool canPlay(const char* what) const;
    void stopMainVoice();

    float volume_ = 1.f;
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0;  // seconds into playingClip_
    int voice_ = -1;      // output voice of the main clip
    bool voiceLoops_ = false;  // the output voice was started looping
    bool voiceWaiting_ = false;  // the voice waits for its clip's samples (see AudioSystem.h)
    std::shared_ptr<AudioClip> playingClip_;
};

}  // namespace eng
