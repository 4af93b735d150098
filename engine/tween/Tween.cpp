/*
 * Runs value animations from one shared store of heap records, which callers reach through handles
 * that carry just an id. The factories build a pair of closures, one that reads the start value
 * and one that writes the value for a given fraction, and add() stores them. Each frame update()
 * works through delay, start, easing, loops and completion, then sweeps out the records marked
 * dead. Ending a tween marks it dead first and frees it later, because setters and callbacks may
 * kill or create tweens while the list is being walked.
 */
#include "engine/tween/Tween.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

// Between the ends a curve may leave [0, 1]: OutBack at 0.5 gives 1 - 0.338 + 0.425, about 1.088.
// Setters must cope with values a little beyond start and end.
float easeValue(Ease e, float t) {
    t = clamp01(t);
    // c3 is c1 + 1 so that InBack lands on 1 at t = 1: c3 - c1 = 1.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.f;
    constexpr float c4 = (2.f * kPi) / 3.f, c5 = (2.f * kPi) / 4.5f;
    // Four parabolas that meet at height 1. At x = 2 / 2.75 the second one gives 7.5625 * (0.5 /
    // 2.75)^2 + 0.75 = 0.25 + 0.75, so a change to one offset breaks the join with its neighbour.
    auto outBounce = [](float x) {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1.f / d1) return n1 * x * x;
        if (x < 2.f / d1) {
            x -= 1.5f / d1;
            return n1 * x * x + 0.75f;
        }
        if (x < 2.5f / d1) {
            x -= 2.25f / d1;
            return n1 * x * x + 0.9375f;
        }
        x -= 2.625f / d1;
        return n1 * x * x + 0.984375f;
    };
    // The ends are returned exactly because some formulas miss them slightly: InElastic would give
    // about -0.0005 at 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InSine: return 1 - std::cos((t * kPi) / 2);
        case Ease::OutSine: return std::sin((t * kPi) / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic: return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached when e holds a value outside the enum; it then acts as Linear.
    return t;
}

namespace {

// The target decides whether the tween goes on running; the owner just gates onStart and
// onComplete. They start out equal and differ after setOwner().
struct TweenData {
    uint64_t id;
    ObjectId target;
    ObjectId owner;
    float duration;
    float delay = 0;
    float delayLeft = 0;
    float elapsed = 0;  // within the current loop
    // Unlike elapsed, this is not reset when a loop ends; Tween::elapsed() reports it.
    float total = 0;    // since start, all loops
    int loops = 1;      // -1: forever
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool started = false;
    bool paused = false;
    bool dead = false;
    bool rawCurve = false;  // ignores the easing (punch)
    // Captures the start value; it must run once before the first apply, which interpolates from
    // what it stored.
    std::function<void()> startup;
    std::function<void(float)> apply;
    std::function<void()> onStart, onComplete;
};

// The list owns the records and byId points at them, so both must drop a record together. Records
// sit on the heap so that these pointers stay valid when the list grows or is compacted.
struct Store {
    std::vector<std::unique_ptr<TweenData>> list;
    std::unordered_map<uint64_t, TweenData*> byId;
    // Starts at 1, so a default Tween, whose id is 0, matches no record.
    uint64_t nextId = 1;
    bool updating = false;
};
Store& store() {
    static Store s;
    return s;
}

// A dead record counts as gone even before it is swept, so calls on an ended tween's handle do
// nothing and chained setters still return the handle.
TweenData* find(uint64_t id) {
    auto& m = store().byId;
    auto it = m.find(id);
    return it == m.end() || it->second->dead ? nullptr : it->second;
}

// Nothing is read or applied here. The caller can still set delay, easing and callbacks on the
// returned handle before the next update() starts the tween.
Tween add(const Object* target, float duration, std::function<void()> startup, std::function<void(float)> apply) {
    Store& s = store();
    auto d = std::make_unique<TweenData>();
    d->id = s.nextId++;
    d->target = target ? target->id() : ObjectId{};
    d->owner = d->target;
    d->duration = duration < 0 ? 0 : duration;
    d->startup = std::move(startup);
    d->apply = std::move(apply);
    Tween h(d->id);
    s.byId[d->id] = d.get();
    s.list.push_back(std::move(d));
    return h;
}

// A tween made without a target is not tied to an object's life and runs until it ends or is
// killed.
bool targetAlive(const TweenData& d) { return d.target.isNull() || ObjectTable::get(d.target) != nullptr; }

// A tween that ends lets go of its callbacks at once, and of whatever they captured with them (a
// claim, a handle): a killed tween's completion can never run, so it must not keep them alive.
void complete(TweenData& d) {
    // Taken out of the record first, so the record no longer holds the callback while it runs.
    std::function<void()> done = std::move(d.onComplete);
    d.onComplete = nullptr;
    d.onStart = nullptr;
    d.startup = nullptr;
    if (done && (d.owner.isNull() || ObjectTable::get(d.owner))) done();
}

void finish(TweenData& d, bool withCompletion) {
    if (d.dead) return;
    // Set before the calls below, so a kill of the same tween from its setter or completion
    // callback finds it dead and returns.
    d.dead = true;
    if (withCompletion) {
        // A tween still waiting or not yet updated has no start value, so it is captured before
        // apply. onStart is not called on this path.
        if (!d.started) {
            d.started = true;
            if (d.startup) d.startup();
        }
        d.apply(1.f);
        complete(d);
    }
    // apply is kept until the record is dropped, because a setter can kill its own tween and would
    // otherwise be destroyed while running.
    d.onComplete = nullptr;
    d.onStart = nullptr;
    d.startup = nullptr;
}

// Helpers for transform tweens: capture a handle, never the transform itself.
Ref<Transform> refOf(Transform& t) { return Ref<Transform>(&t); }

}  // namespace

// ---------------- handle ----------------

Tween& Tween::setDelay(float s) {
    // The countdown is checked before the started flag, so a delay set on a running tween holds it
    // at its current value for that long.
    if (auto* d = find(id_)) d->delay = d->delayLeft = s < 0 ? 0 : s;
    return *this;
}
Tween& Tween::setEase(Ease e) {
    if (auto* d = find(id_)) d->ease = e;
    return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
    if (auto* d = find(id_)) {
        // A count of 0 plays once; any negative count repeats forever.
        d->loops = count == 0 ? 1 : count;
        d->loopType = type;
    }
    return *this;
}
Tween& Tween::onStart(std::function<void()> fn) {
    if (auto* d = find(id_)) d->onStart = std::move(fn);
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    if (auto* d = find(id_)) d->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::setOwner(const Object* owner) {
    // A null owner lifts the check, and the callbacks then run whether or not the target still
    // exists.
    if (auto* d = find(id_)) d->owner = owner ? owner->id() : ObjectId{};
    return *this;
}
void Tween::kill(bool complete) {
    // Without complete, the value stays where the last update left it.
    if (auto* d = find(id_)) finish(*d, complete);
}
void Tween::pause() {
    if (auto* d = find(id_)) d->paused = true;
}
void Tween::play() {
    if (auto* d = find(id_)) d->paused = false;
}
bool Tween::isActive() const { return find(id_) != nullptr; }
bool Tween::isPlaying() const {
    auto* d = find(id_);
    // Also true while the delay is still counting down.
    return d && !d->paused;
}
float Tween::elapsed() const {
    auto* d = find(id_);
    return d ? d->total : 0;
}

// ---------------- constructors ----------------

Tween Tweens::floatTo(const Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    // Shared by the two closures: startup writes it and apply reads it. From 2 to 10, a fraction
    // of 0.25 sets 4.
    auto start = std::make_shared<float>(0);
    return add(target, duration, [get, start] { *start = get(); },
               [set, start, end](float e) { set(lerpf(*start, end, e)); });
}

Tween Tweens::vec3To(const Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    auto start = std::make_shared<Vec3>();
    return add(target, duration, [get, start] { *start = get(); },
               [set, start, end](float e) { set(Vec3::lerp(*start, end, e)); });
}

Tween Tweens::colorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    auto start = std::make_shared<Color>();
    return add(target, duration, [get, start] { *start = get(); },
               [set, start, end](float e) { set(Color::lerp(*start, end, e)); });
}

Tween Tweens::move(Transform& t, Vec3 to, float duration) {
    auto r = refOf(t);
    return vec3To(&t, [r] { return r->position(); }, [r](Vec3 v) { if (r) r->setPosition(v); }, to, duration);
}

namespace {
// Each step reads the whole position again and replaces one axis, so moveX and moveY can run on
// the same transform together without undoing each other.
Tween axisMove(Transform& t, int axis, float to, float duration, bool local) {
    auto r = refOf(t);
    auto get = [r, axis, local] {
        Vec3 p = local ? r->localPosition() : r->position();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    auto set = [r, axis, local](float v) {
        if (!r) return;
        Vec3 p = local ? r->localPosition() : r->position();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        if (local)
            r->setLocalPosition(p);
        else
            r->setPosition(p);
    };
    return Tweens::floatTo(&t, get, set, to, duration);
}
}  // namespace

Tween Tweens::moveX(Transform& t, float to, float d) { return axisMove(t, 0, to, d, false); }
Tween Tweens::moveY(Transform& t, float to, float d) { return axisMove(t, 1, to, d, false); }
Tween Tweens::moveZ(Transform& t, float to, float d) { return axisMove(t, 2, to, d, false); }
Tween Tweens::localMoveX(Transform& t, float to, float d) { return axisMove(t, 0, to, d, true); }
Tween Tweens::localMoveY(Transform& t, float to, float d) { return axisMove(t, 1, to, d, true); }
Tween Tweens::localMoveZ(Transform& t, float to, float d) { return axisMove(t, 2, to, d, true); }

Tween Tweens::localMove(Transform& t, Vec3 to, float duration) {
    auto r = refOf(t);
    return vec3To(&t, [r] { return r->localPosition(); }, [r](Vec3 v) { if (r) r->setLocalPosition(v); }, to, duration);
}

namespace {
Tween rotateImpl(Transform& t, Vec3 eulerTo, float duration, RotateMode mode, bool local) {
    auto r = refOf(t);
    auto startQ = std::make_shared<Quat>();
    auto startE = std::make_shared<Vec3>();
    auto set = [r, local](Quat q) {
        if (!r) return;
        if (local)
            r->setLocalRotation(q);
        else
            r->setRotation(q);
    };
    Quat endQ = Quat::euler(eulerTo);
    return add(
        &t,
        duration,
        [r, startQ, startE, local] {
            *startQ = local ? r->localRotation() : r->rotation();
            *startE = startQ->eulerAngles();
        },
        [set, startQ, startE, endQ, eulerTo, mode](float e) {
            // Slerp sees just orientations, so whole turns vanish: from 0, a target of 720 degrees
            // does not move. Numeric interpolates the angles themselves, and a quarter of the way
            // to 720 is 180.
            if (mode == RotateMode::Shortest)
                set(Quat::slerp(*startQ, endQ, e));
            else
                set(Quat::euler(Vec3::lerp(*startE, eulerTo, e)));
        });
}
}  // namespace

Tween Tweens::rotate(Transform& t, Vec3 e, float d, RotateMode m) { return rotateImpl(t, e, d, m, false); }
Tween Tweens::localRotate(Transform& t, Vec3 e, float d, RotateMode m) { return rotateImpl(t, e, d, m, true); }

Tween Tweens::scale(Transform& t, Vec3 to, float duration) {
    auto r = refOf(t);
    return vec3To(&t, [r] { return r->localScale(); }, [r](Vec3 v) { if (r) r->setLocalScale(v); }, to, duration);
}

Tween Tweens::punchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    auto r = refOf(t);
    auto start = std::make_shared<Vec3>();
    elasticity = clamp01(elasticity);
    // This counts half waves. With 2, the scale swings out once and back once.
    int osc = vibrato < 1 ? 1 : vibrato;
    Tween h = add(&t, duration, [r, start] { *start = r->localScale(); },
                  [r, start, punch, osc, elasticity](float x) {
                      if (!r) return;
                      // The last step and a completing kill both pass 1, which puts back the
                      // captured scale.
                      if (x >= 1) {
                          r->setLocalScale(*start);
                          return;
                      }
                      // A decaying oscillation: first swing to the full punch, back swings scaled by elasticity.
                      float wave = std::sin(x * static_cast<float>(osc) * kPi);
                      // With osc 2 and elasticity 0.5, x = 0.25 gives a wave of 1 and an amp of
                      // 0.75; x = 0.75 gives -1, halved to -0.5, and an amp of -0.125.
                      if (wave < 0) wave *= elasticity;
                      float amp = (1 - x) * wave;
                      r->setLocalScale(*start + punch * amp);
                  });
    // The wave needs plain time: the default OutQuad would turn 0.25 into 0.4375. setEase()
    // therefore has no effect on a punch.
    if (auto* d = find(h.id())) d->rawCurve = true;
    return h;
}

Tween Tweens::color(Object& target, ColorTarget& c, Color to, float duration) {
    // A plain pointer, guarded by the handle to target. c must therefore live at least as long as
    // target, as it does when target itself implements it.
    ColorTarget* cp = &c;
    Ref<Object> ref(&target);
    return colorTo(&target, [cp] { return cp->tweenColor(); },
                   [cp, ref](Color v) { if (ref) cp->setTweenColor(v); }, to, duration);
}

Tween Tweens::fade(Object& target, ColorTarget& c, float alpha, float duration) {
    ColorTarget* cp = &c;
    Ref<Object> ref(&target);
    return floatTo(&target, [cp] { return cp->tweenColor().a; },
                   [cp, ref](float a) {
                       if (!ref) return;
                       // The colour is read again at each step, so changes made to the other
                       // channels meanwhile are kept.
                       Color col = cp->tweenColor();
                       col.a = a;
                       cp->setTweenColor(col);
                   },
                   alpha, duration);
}

Tween Tweens::fill(Object& target, FillTarget& f, float to, float duration) {
    FillTarget* fp = &f;
    Ref<Object> ref(&target);
    return floatTo(&target, [fp] { return fp->tweenFill(); }, [fp, ref](float v) { if (ref) fp->setTweenFill(v); }, to, duration);
}

// ---------------- by target ----------------

int Tweens::pauseAll(const Object* target) {
    int n = 0;
    // Null does not select the tweens that were made without a target.
    if (!target) return 0;
    for (auto& d : store().list)
        if (!d->dead && d->target == target->id() && !d->paused) {
            d->paused = true;
            ++n;
        }
    return n;
}
int Tweens::playAll(const Object* target) {
    int n = 0;
    if (!target) return 0;
    for (auto& d : store().list)
        if (!d->dead && d->target == target->id() && d->paused) {
            d->paused = false;
            ++n;
        }
    return n;
}
int Tweens::killAll(const Object* target, bool complete) {
    int n = 0;
    if (!target) return 0;
    ObjectId id = target->id();
    // Collected first, because finish() can run callbacks that add tweens, and growing the list
    // would break a loop over it.
    std::vector<TweenData*> hit;
    for (auto& d : store().list)
        if (!d->dead && d->target == id) hit.push_back(d.get());
    for (auto* d : hit) {
        finish(*d, complete);
        ++n;
    }
    return n;
}
int Tweens::killAll() {
    Store& s = store();
    int n = 0;
    for (auto& d : s.list)
        if (!d->dead) {
            d->dead = true;
            d->onComplete = nullptr;
            d->onStart = nullptr;
            d->startup = nullptr;
            ++n;
        }
    // During update() the records are just marked, since its loop still holds a pointer to one;
    // its sweep then drops them. No value is moved to its end and no completion runs.
    if (!s.updating) {
        s.list.clear();
        s.byId.clear();
    }
    return n;
}
int Tweens::activeCount() {
    int n = 0;
    // A tween killed between updates stays in the list until the next sweep, hence the check.
    for (auto& d : store().list)
        if (!d->dead) ++n;
    return n;
}
int Tweens::countFor(const Object* target) {
    int n = 0;
    if (!target) return 0;
    for (auto& d : store().list)
        if (!d->dead && d->target == target->id()) ++n;
    return n;
}

// ---------------- update ----------------

void Tweens::update(float dt) {
    Store& s = store();
    s.updating = true;
    size_t n = s.list.size();  // tweens made by callbacks start next frame
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index each time, as callbacks may grow the list and move its storage. The
        // record itself stays put.
        TweenData* d = s.list[i].get();
        // A paused tween's delay stands still too.
        if (d->dead || d->paused) continue;
        if (!targetAlive(*d)) {
            d->dead = true;  // the target went away: no callbacks
            continue;
        }
        float step = dt;
        if (d->delayLeft > 0) {
            if (step < d->delayLeft) {
                d->delayLeft -= step;
                continue;
            }
            // Time beyond the delay goes to the tween: with 0.10 s left and a 0.16 s frame, it
            // starts 0.06 s in.
            step -= d->delayLeft;
            d->delayLeft = 0;
        }
        if (!d->started) {
            d->started = true;
            // Runs before onStart, so a value changed by that callback does not alter the captured
            // start.
            if (d->startup) d->startup();
            if (d->onStart && (d->owner.isNull() || ObjectTable::get(d->owner))) d->onStart();
            if (d->dead) continue;
        }
        d->elapsed += step;
        d->total += step;
        // The tolerance stops rounding in the summed steps from costing an extra frame. A duration
        // of 0 ends on its first step and must not reach the division below.
        bool loopEnded = d->duration <= 0 || d->elapsed + 1e-6f >= d->duration;
        float x = d->duration <= 0 ? 1.f : clamp01(d->elapsed / d->duration);
        bool backward = d->loopType == LoopType::Yoyo && (d->loopsDone % 2 == 1);
        // Time is mirrored before easing, so the way back retraces the same curve: OutQuad at x =
        // 0.25 going back gives 0.9375, its value at 0.75.
        float pos = backward ? 1.f - x : x;
        float eased = d->rawCurve ? pos : easeValue(d->ease, pos);
        // The tolerance can end a loop just short of its end, so the exact end is forced.
        if (loopEnded) eased = backward ? 0.f : 1.f;
        d->apply(eased);
        // The setter may have killed this tween.
        if (d->dead) continue;
        if (!loopEnded) continue;
        ++d->loopsDone;
        if (d->loops < 0 || d->loopsDone < d->loops) {
            // Time past the loop's end is not carried into the next loop.
            d->elapsed = 0;
            continue;
        }
        // Marked before the callback, which thus sees its own tween as inactive.
        d->dead = true;
        complete(*d);
    }
    // Drop finished tweens (only when some ended: most frames nothing does).
    bool anyDead = false;
    for (auto& d : s.list)
        if (d->dead) {
            anyDead = true;
            break;
        }
    if (anyDead) {
        // Compacts in place and keeps creation order: with A, dead B and C, C moves to slot 1 and
        // the list shrinks to 2. It covers the full current size, so tweens added by callbacks are
        // kept.
        size_t w = 0;
        for (size_t r = 0; r < s.list.size(); ++r) {
            if (s.list[r]->dead) {
                // Erased while the record still exists, as its id is read from it.
                s.byId.erase(s.list[r]->id);
                continue;
            }
            if (w != r) s.list[w] = std::move(s.list[r]);
            ++w;
        }
        s.list.resize(w);
    }
    s.updating = false;
}

// ---------------- the system ----------------

namespace {
// Tweens' share of the frame, after the routines. Each engine starts and ends with none running.
class TweenSystem final : public EngineSystem {
public:
    // The store is static and outlives an engine, so leftovers are cleared here as well as at
    // shutdown.
    TweenSystem() { Tweens::killAll(); }
    void run(FramePhase, float dt) override { Tweens::update(dt); }
    void shutdown() override { Tweens::killAll(); }
};
}  // namespace

ENG_REGISTER_SYSTEM(TweenSystem, FramePhase::Tweens);

}  // namespace eng
