/*
 * Plays animation clips on scene objects. AnimationSystem walks the enabled Animator and Animation
 * components and advances each one's ClipPlayback, which moves its time, fires the events it
 * passed and then writes the pose to the targets found when the clip started. Events and active
 * tracks can run code that restarts or clears the same playback, so start() and clear() raise a
 * generation counter, and sample() and fire() stop when they see it change. An Animator picks its
 * clip from a controller by state name, while an Animation holds its clips itself.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {
namespace {

// Set only while fire() calls an event's methods, null otherwise. It points into the clip, so a
// method that needs the event later must copy it.
const AnimEvent* g_currentEvent = nullptr;

// Enabled animators and animations of active objects, in the order they were enabled.
std::vector<Ref<Animator>>& runningAnimators() {
    static std::vector<Ref<Animator>> list;
    return list;
}
std::vector<Ref<Animation>>& runningAnimations() {
    static std::vector<Ref<Animation>> list;
    return list;
}

// The pair of keys around `t` and how far between them.
void locate(const std::vector<AnimKey>& keys, float t, size_t& i, float& f) {
    if (t <= keys.front().time || keys.size() == 1) {
        i = 0;
        f = 0;
        return;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        f = 0;
        return;
    }
    // Finds the first key later than t, so i is the last key at or before it. Keys at 0, 0.5 and 1
    // with t = 0.75 give i = 1 and f = 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
    i = static_cast<size_t>(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0 ? (t - keys[i].time) / span : 0;
}

float component(const AnimTrack& tr, size_t i, float f, int c) {
    float a = tr.keys[i].v[c];
    if (tr.stepped || f <= 0 || i + 1 >= tr.keys.size()) return a;
    return lerpf(a, tr.keys[i + 1].v[c], f);
}

void applyTrack(const AnimTrack& tr, GameObject& target, float t) {
    size_t i = 0;
    float f = 0;
    locate(tr.keys, t, i, f);
    auto v3 = [&] { return Vec3{component(tr, i, f, 0), component(tr, i, f, 1), component(tr, i, f, 2)}; };
    Transform& xf = target.transform();
    switch (tr.property) {
        case AnimProperty::Position:
            if (Vec3 p = v3(); !(xf.localPosition() == p)) xf.setLocalPosition(p);
            break;
        case AnimProperty::Scale:
            if (Vec3 s = v3(); !(xf.localScale() == s)) xf.setLocalScale(s);
            break;
        case AnimProperty::Rotation:
            // The angles are interpolated before the quaternion is built, so 0 to 360 makes a full
            // turn; between the two end rotations themselves there would be no turn at all.
            xf.setLocalRotation(Quat::euler(v3()));
            break;
        case AnimProperty::RotationZ:
            xf.setLocalRotation(Quat::euler(0, 0, component(tr, i, f, 2)));
            break;
        case AnimProperty::Sprite:
            if (auto* sr = target.getComponent<SpriteRenderer>()) sr->sprite = tr.keys[i].sprite;
            break;
        case AnimProperty::Color:
            if (auto* sr = target.getComponent<SpriteRenderer>())
                sr->color = {component(tr, i, f, 0), component(tr, i, f, 1), component(tr, i, f, 2), component(tr, i, f, 3)};
            break;
        case AnimProperty::Active:
            target.setActive(tr.keys[i].v[0] != 0);
            break;
    }
}

}  // namespace

const AnimEvent* currentAnimationEvent() { return g_currentEvent; }

// ---------------- ClipPlayback ----------------

namespace detail {

// Restarts from time 0, even for the clip already playing. Track paths are looked up once, here,
// so an object added or renamed later is noticed only at the next start. A null clip leaves the
// playback empty.
void ClipPlayback::start(std::shared_ptr<AnimationClip> clip, GameObject& root) {
    ++generation_;
    clip_ = std::move(clip);
    time_ = 0;
    finished_ = false;
    targets_.clear();
    if (!clip_) return;
    for (auto& tr : clip_->tracks) {
        GameObject* target = &root;
        if (!tr.path.empty()) {
            Transform* found = root.transform().find(tr.path);
            target = found ? &found->gameObject() : nullptr;
            if (!target)
                Log::warning("animation \"" + clip_->name() + "\": no object \"" + tr.path + "\" under \"" + root.name +
                             "\"; that track is skipped");
        }
        // A missing target is stored as null to keep targets_ in step with the clip's tracks,
        // which sample() indexes together.
        targets_.push_back(target);
    }
}

// Writes nothing to the targets, so they keep the last sampled pose.
void ClipPlayback::clear() {
    ++generation_;
    clip_.reset();
    targets_.clear();
    time_ = 0;
    finished_ = false;
}

void ClipPlayback::sample() {
    if (!clip_) return;
    auto clip = clip_;  // a track may deactivate objects whose components restart this playback
    uint64_t gen = generation_;
    for (size_t i = 0; i < clip->tracks.size() && i < targets_.size(); ++i) {
        GameObject* target = targets_[i].get();
        if (!target) continue;
        applyTrack(clip->tracks[i], *target, time_);
        if (gen != generation_) return;
    }
}

// Fires the events in [from, to), or [from, to] with includeEnd. The open end keeps an event from
// firing twice: in steps 0 to 0.5 and 0.5 to 1, one at 0.5 fires in the second only. Returns false
// when a called method restarted or cleared the playback or destroyed the root; the caller must
// then leave time_ alone.
bool ClipPlayback::fire(float from, float to, bool includeEnd, GameObject& root) {
    if (clip_->events.empty()) return true;
    auto clip = clip_;  // keep the events alive while methods run
    uint64_t gen = generation_;
    Ref<GameObject> rootRef(&root);
    for (auto& ev : clip->events) {
        if (ev.time < from) continue;
        if (ev.time > to || (ev.time == to && !includeEnd)) break;
        GameObject* target = &root;
        if (!ev.path.empty()) {
            Transform* found = root.transform().find(ev.path);
            if (!found) {
                Log::warning("animation \"" + clip->name() + "\": event \"" + ev.function + "\": no object \"" + ev.path +
                             "\" under \"" + root.name + "\"; the call is skipped");
                continue;
            }
            target = &found->gameObject();
        }
        // A called method may add or remove components, so the loop runs over a copy and checks
        // each Ref before the call.
        std::vector<Ref<Component>> comps;
        for (auto& c : target->components()) comps.emplace_back(c.get());
        const AnimEvent* outer = g_currentEvent;
        g_currentEvent = &ev;
        for (auto& c : comps)
            if (Component* comp = c.get()) comp->callInvokable(ev.function);
        g_currentEvent = outer;
        if (gen != generation_ || !rootRef) return false;
    }
    return true;
}

void ClipPlayback::advance(float dt, GameObject& root) {
    if (clip_ && !finished_ && dt > 0) step(dt, root);
    sample();  // also after an event restarted the playback: the new state shows at once
}

void ClipPlayback::step(float dt, GameObject& root) {
    const float len = clip_->length;
    if (len <= 0) {  // a pose: its events fire once
        // Set before the events fire, so that a method which starts a clip is not overruled:
        // start() resets finished_, and nothing here writes it afterwards.
        finished_ = true;
        fire(0, 0, true, root);
        return;
    }
    float t0 = time_, t1 = time_ + dt;
    if (t1 < len) {
        // On false, time_ already belongs to the restarted playback and must stay.
        if (fire(t0, t1, false, root)) time_ = t1;
    } else if (!clip_->loop) {
        finished_ = true;
        time_ = len;
        fire(t0, len, true, root);
    } else {
        int passes = 0;
        // Each pass runs to the end, including events exactly there, then goes on from 0. With
        // length 1, time 0.75 and dt 0.5, it fires [0.75, 1], leaves t1 at 0.25 and then fires [0,
        // 0.25). Landing exactly on the end gives time 0, and events at 0 wait for the next step.
        while (t1 >= len) {
            if (!fire(t0, len, true, root)) return;
            t1 -= len;
            t0 = 0;
            if (++passes >= 16) {  // a huge step over a tiny clip: skip the rest of the passes
                t1 = std::fmod(t1, len);
                break;
            }
        }
        if (fire(0, t1, false, root)) time_ = t1;
    }
}

}  // namespace detail

// ---------------- Animator ----------------

std::shared_ptr<AnimationClip> Animator::firstClip() const {
    if (!runtimeAnimatorController || runtimeAnimatorController->clips.empty()) return nullptr;
    return runtimeAnimatorController->clips.front();
}

bool Animator::hasState(const std::string& name) const {
    return runtimeAnimatorController && runtimeAnimatorController->find(name) != nullptr;
}

std::string Animator::currentState() const { return playback_.clip() ? playback_.clip()->stateName() : std::string(); }

void Animator::bindController() {
    bound_ = runtimeAnimatorController.get();
    playback_.start(firstClip(), gameObject());
}

void Animator::play(const std::string& stateName) {
    auto clip = runtimeAnimatorController ? runtimeAnimatorController->find(stateName) : nullptr;
    if (!clip) {
        // Warns once per name, and the current clip plays on.
        if (warned_.insert(stateName).second)
            Log::warning("animator on \"" + gameObject().name + "\" has no state \"" + stateName + "\"");
        return;
    }
    // Without this the next advance() could take the controller for a new one and start its first
    // clip over the requested one.
    bound_ = runtimeAnimatorController.get();
    playback_.start(std::move(clip), gameObject());
}

void Animator::playUnlessCurrent(const std::string& stateName) {
    // A finished clip still counts as current and is not restarted. After a controller swap the
    // same state name may mean another clip, so bound_ must match too.
    if (bound_ == runtimeAnimatorController.get() && playback_.clip() &&
        (playback_.clip()->stateName() == stateName || playback_.clip()->name() == stateName))
        return;
    play(stateName);
}

void Animator::onEnable() { runningAnimators().push_back(this); }

void Animator::onDisable() {
    std::erase(runningAnimators(), Ref<Animator>(this));
    // Back to idle when enabled again, unless a state is asked for before that.
    playback_.clear();
    bound_ = nullptr;
}

void Animator::advance(float dt) {
    if (bound_ != runtimeAnimatorController.get() || (!playback_.clip() && runtimeAnimatorController)) bindController();
    // A negative speed counts as 0, which holds the pose instead of playing backwards.
    playback_.advance(dt * std::max(0.f, speed), gameObject());
}

// ---------------- Animation ----------------

std::shared_ptr<AnimationClip> Animation::getClip(const std::string& name) const {
    for (auto& c : clips)
        if (c && (c->stateName() == name || c->name() == name)) return c;
    if (clip && (clip->stateName() == name || clip->name() == name)) return clip;
    return nullptr;
}

bool Animation::play() {
    if (!clip) return false;
    playing_ = true;
    playback_.start(clip, gameObject());
    return true;
}

bool Animation::play(const std::string& name) {
    auto c = getClip(name);
    if (!c) {
        Log::warning("animation on \"" + gameObject().name + "\" has no clip \"" + name + "\"");
        return false;
    }
    // The named clip becomes the default, so a later play() without a name repeats it.
    clip = std::move(c);
    return play();
}

void Animation::stop() {
    playing_ = false;
    playback_.clear();
}

void Animation::onEnable() {
    runningAnimations().push_back(this);
    // onDisable() leaves playing_ and the playback as they are, so a clip cut off midway resumes
    // once enabled; one that had ended starts again if playAutomatically is set.
    if (playAutomatically && clip && !playing_) play();
}

void Animation::onDisable() { std::erase(runningAnimations(), Ref<Animation>(this)); }

void Animation::advance(float dt) {
    if (!playing_) return;
    playback_.advance(dt, gameObject());
    // An event that restarted the clip has reset the finished flag, so the component goes on
    // playing. Once playing_ is false the pose is no longer written, whereas an Animator keeps
    // writing its last pose.
    if (playback_.finished()) playing_ = false;
}

// ---------------- the system ----------------

namespace {

class AnimationSystem final : public EngineSystem {
public:
    void run(FramePhase, float dt) override {
        // Snapshots: animation events may enable or disable animators.
        scratchAnimators_ = runningAnimators();
        for (auto& a : scratchAnimators_)
            if (Animator* an = a.get(); an && an->isActiveAndEnabled()) an->advance(dt);
        // Copied only after the animators ran, so an Animation enabled by one of their events
        // advances in this same frame.
        scratchAnimations_ = runningAnimations();
        for (auto& a : scratchAnimations_)
            if (Animation* an = a.get(); an && an->isActiveAndEnabled()) an->advance(dt);
        std::erase_if(runningAnimators(), [](const Ref<Animator>& r) { return !r; });
        std::erase_if(runningAnimations(), [](const Ref<Animation>& r) { return !r; });
    }

private:
    std::vector<Ref<Animator>> scratchAnimators_;
    std::vector<Ref<Animation>> scratchAnimations_;
};

}  // namespace

ENG_REGISTER_SYSTEM(AnimationSystem, FramePhase::Animation);

ENG_COMPONENT(Animator, "Animator", [](auto& t) {
    t.engineType();
    t.field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
    t.field("speed", &Animator::speed);
    // The state is an empty string while no clip is bound, as after onDisable().
    t.dumpExtra([](const Animator& a, Json& out) { out["state"] = a.currentState(); });
});

ENG_COMPONENT(Animation, "Animation", [](auto& t) {
    t.engineType();
    t.field("clip", &Animation::clip);
    t.field("clips", &Animation::clips);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.dumpExtra([](const Animation& a, Json& out) {
        out["clip"] = a.clip ? Json(a.clip->name()) : Json(nullptr);
        out["playing"] = a.isPlaying();
    });
});

}  // namespace eng
