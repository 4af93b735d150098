#pragma once
// Tweens: animated changes bound to a target object, run in game time.
//
//   Tweens::move(item.transform(), point, 0.25f).onComplete([ref] { ... });
//
// Every tween has a duration, an optional delay, an easing (default out-quad), loops (a count or
// forever; restart or back and forth) and callbacks on start (after the delay) and on completion.
// A tween's target is an engine object; all tweens of a target can be paused, resumed or killed,
// and a target's destruction kills its tweens (without their completion callbacks).
// Start values are taken when the tween starts, after its delay.
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Transform;

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// Eased fraction of t in [0, 1]. Every curve gives 0 at 0 and 1 at 1.
float easeValue(Ease e, float t);

enum class LoopType { Restart, Yoyo };
enum class RotateMode { Shortest, Numeric };  // Numeric: through every turn (720 = two turns)

// Something whose colour can be tweened (sprite renderers, UI images).
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color tweenColor() const = 0;
    virtual void setTweenColor(Color c) = 0;
};
// Something with a fill amount in [0, 1] (UI images).
class FillTarget {
public:
    virtual ~FillTarget() = default;
    virtual float tweenFill() const = 0;
    virtual void setTweenFill(float f) = 0;
};

// Handle to a running tween. Reads as inactive once the tween ends or is killed.
class Tween {
public:
    Tween() = default;
    explicit Tween(uint64_t id) : id_(id) {}

    Tween& setDelay(float seconds);
    Tween& setEase(Ease e);
    Tween& setLoops(int count, LoopType type = LoopType::Restart);  // -1: forever
    Tween& onStart(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);
    // The callback's owner: callbacks are skipped once it is destroyed (default: the target).
    Tween& setOwner(const Object* owner);

    void kill(bool complete = false);
    void pause();
    void play();
    bool isActive() const;
    bool isPlaying() const;
    float elapsed() const;  // seconds since start, delay excluded
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
};

class Tweens {
public:
    // Generic: drives a value from its start (read by `get` when the tween starts) to `end`.
    static Tween floatTo(const Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween vec3To(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
    static Tween colorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);

    // Transforms.
    static Tween move(Transform& t, Vec3 to, float duration);
    static Tween moveX(Transform& t, float to, float duration);
    static Tween moveY(Transform& t, float to, float duration);
    static Tween moveZ(Transform& t, float to, float duration);
    static Tween localMove(Transform& t, Vec3 to, float duration);
    static Tween localMoveX(Transform& t, float to, float duration);
    static Tween localMoveY(Transform& t, float to, float duration);
    static Tween localMoveZ(Transform& t, float to, float duration);
    static Tween rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween localRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween scale(Transform& t, Vec3 to, float duration);
    static Tween scale(Transform& t, float to, float duration) { return scale(t, Vec3{to, to, to}, duration); }
    // Shakes the scale around its start value and comes back to it. vibrato: oscillations;
    // elasticity 0..1: how far the swing goes past the start value on the way back.
    static Tween punchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

    // Colours and fill (target: the component implementing the interface).
    static Tween color(Object& target, ColorTarget& c, Color to, float duration);
    static Tween fade(Object& target, ColorTarget& c, float alpha, float duration);
    static Tween fill(Object& target, FillTarget& f, float to, float duration);

    // By target.
    static int pauseAll(const Object* target);
    static int playAll(const Object* target);
    static int killAll(const Object* target, bool complete = false);
    static int killAll();  // every tween
    static int activeCount();
    static int countFor(const Object* target);

    // Engine internal: advance every tween by `dt` seconds of game time.
    static void update(float dt);
};

}  // namespace eng
