#pragma once
// Animator: plays a controller's clips as states by name; the first clip is the idle state and plays
// when the animator starts. An animator whose object is inactive (or that is disabled) does not
// advance. Legacy Animation: clips by name, a current clip, play, stop, is-playing.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace eng {

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1.f;

    // Restarts the named state (a clip of the controller); an unknown name logs and does nothing.
    void play(const std::string& stateName);
    std::string currentState() const;
    float stateTime() const { return time_; }
    bool hasState(const std::string& name) const;
    // The controller's first clip (idle), or null.
    std::shared_ptr<AnimationClip> firstClip() const;

    void start() override;
    // Advances by dt (called by the animation system).
    void advance(float dt);

private:
    std::shared_ptr<AnimationClip> current_;
    float time_ = 0;
    bool started_ = false;
};

class Animation : public Component {
public:
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::shared_ptr<AnimationClip> clip;  // the current clip
    bool playAutomatically = true;

    bool play();                         // the current clip
    bool play(const std::string& name);  // makes it current
    void stop();
    bool isPlaying() const { return playing_; }
    std::shared_ptr<AnimationClip> getClip(const std::string& name) const;

    void start() override;
    void advance(float dt);

private:
    bool playing_ = false;
    float time_ = 0;
};

// Applies a clip at `time` to `root` (and descendants named by track paths), calling events
// in (fromTime, toTime]. Shared by Animator and Animation.
void sampleClip(const AnimationClip& clip, class GameObject& root, float time);
void fireClipEvents(const AnimationClip& clip, class GameObject& root, float fromTime, float toTime);

}  // namespace eng
