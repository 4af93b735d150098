#pragma once
// An audio source. play() starts the clip from its beginning (looping when `loop`); pause()/unPause()
// keep the position; isPlaying() is false while paused; playOneShot() overlaps with whatever plays
// and is stopped by stop(). Volume changes apply at once to what is playing, one-shots included.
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
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the current clip (the main voice, not one-shots).
    float time() const;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    float volume_ = 1.f;
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0;  // seconds into the clip
    int voice_ = -1;      // back-end voice of the main clip
};

}  // namespace eng
