#pragma once
// Animator: plays a controller's clips as states by name; the first clip is the idle state and plays
// as soon as the animator has a controller. Animators advance in game time after the frame's tweens
// (they stand still at time scale 0); one that is disabled, or whose object is inactive, does not
// advance, and starts again from its idle state when it is next enabled unless a state was asked
// for in between. Legacy Animation: clips by name, a current clip, play, stop, is-playing.
//
// Clip events fire once per pass: on the first advance after a (re)start for an event at 0, on the
// wrap of a looping clip, and at the end of a clip that plays once for an event at its end.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace eng {

namespace detail {
// A clip being played on an object: its time, the objects its tracks drive, event firing.
class ClipPlayback {
public:
    void start(std::shared_ptr<AnimationClip> clip, GameObject& root);
    void clear();
    // Advances `dt` seconds: fires the events passed over, then applies the clip at its new time.
    void advance(float dt, GameObject& root);
    void sample();
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    float time() const { return time_; }
    bool finished() const { return finished_; }

private:
    void step(float dt, GameObject& root);
    // Fires events with from <= t < to (or <= to when `includeEnd`); false when an event restarted
    // the playback or the object went away, which ends this advance.
    bool fire(float from, float to, bool includeEnd, GameObject& root);

    std::shared_ptr<AnimationClip> clip_;
    float time_ = 0;
    bool finished_ = false;
    uint64_t generation_ = 0;
    std::vector<Ref<GameObject>> targets_;  // one per track
};
}  // namespace detail

// The event being delivered to an animation-event method (its parameters), or null outside one.
const AnimEvent* currentAnimationEvent();

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1.f;  // negative values are taken as 0

    // Restarts the named state (a clip of the controller); an unknown name logs once and does nothing.
    void play(const std::string& stateName);
    // Plays the state unless it is already the current one (then it goes on undisturbed).
    void playUnlessCurrent(const std::string& stateName);
    std::string currentState() const;
    float stateTime() const { return playback_.time(); }
    // A state that plays once has reached its end.
    bool stateFinished() const { return playback_.finished(); }
    bool hasState(const std::string& name) const;
    // The controller's first clip (idle), or null.
    std::shared_ptr<AnimationClip> firstClip() const;
    std::shared_ptr<AnimationClip> currentClip() const { return playback_.clip(); }

    void onEnable() override;
    void onDisable() override;
    // Advances by dt (called by the animation system).
    void advance(float dt);

private:
    void bindController();

    detail::ClipPlayback playback_;
    const AnimatorController* bound_ = nullptr;  // the controller the state belongs to
    std::set<std::string> warned_;
};

class Animation : public Component {
public:
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::shared_ptr<AnimationClip> clip;  // the current clip
    bool playAutomatically = true;

    bool play();                         // the current clip, from its start
    bool play(const std::string& name);  // makes it current
    void stop();
    bool isPlaying() const { return playing_; }
    std::shared_ptr<AnimationClip> getClip(const std::string& name) const;

    // With playAutomatically, plays the current clip each time it is enabled.
    void onEnable() override;
    void onDisable() override;
    void advance(float dt);

private:
    bool playing_ = false;
    detail::ClipPlayback playback_;
};

}  // namespace eng
