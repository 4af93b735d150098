#include "game/props/TapReaction.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/props/PressableProp.h"
#include "game/shell/SoundManager.h"

namespace {
// A tap lifts within this time and this far (world units) from where it began.
constexpr float kTapSeconds = 0.6f;
constexpr float kTapSlop = 0.3f;
// An item's show waits for its drop to bring it back (the move onto a point takes 0.25 s).
constexpr float kAfterDrop = 0.4f;
constexpr float kPi = 3.14159265f;

bool pointerInWorld(eng::Vec3& out) {
    eng::Camera* c = eng::Camera::main();
    if (!c) return false;
    out = c->screenToWorldPoint(eng::Input::mousePosition());
    out.z = 0;
    return true;
}
}  // namespace

void TapReaction::awake() {
    if (!look) look = getComponent<eng::SpriteRenderer>();
    if (eng::SpriteRenderer* sr = look.get()) restLook_ = sr->sprite;
}

eng::Transform& TapReaction::moved() {
    eng::Transform* t = target.get();
    return t ? *t : transform();
}

// ---------------- the touch ----------------

void TapReaction::onMouseDown() {
    pressed_ = false;
    if (GameManager::Instance().ForUI) return;
    if (!pointerInWorld(pressPoint_)) return;
    // A prop drawn in front (a closed curtain) takes this press; the mover and the props have not
    // seen it yet, so they are as the press found them.
    if (PressableProp::coversPress(eng::Input::mousePosition(), gameObject())) return;
    heldAtPress_ = ItemMover::selectedItem.get();
    pressed_ = true;
    pressTime_ = eng::Time::time();
}

void TapReaction::onMouseUp() {
    if (!pressed_) return;
    pressed_ = false;
    eng::Vec3 here;
    if (GameManager::Instance().ForUI || !pointerInWorld(here)) return;
    if (eng::Time::time() - pressTime_ > kTapSeconds || (here - pressPoint_).length() > kTapSlop) return;
    eng::GameObject* held = ItemMover::selectedItem.get();
    if (held == &gameObject()) {
        // This item was picked up by the press: it answers once its drop has put it back.
        startRoutine(afterDrop());
        return;
    }
    // The press took something else up (an item drawn in front): that is a carry, not a tap. An
    // item held since before the press is only settling from its drop (a tap just before).
    if (held && held != heldAtPress_.get()) return;
    React();
}

void TapReaction::onTriggerEnter2D(eng::Collider2D& other) {
    if (!answerCarried) return;
    eng::GameObject* held = ItemMover::selectedItem.get();
    if (!held || &other.gameObject() != held) return;
    // Only while it shows as the scene set it: a flame already out stays out until it comes back.
    if (taps_ % 2 != 0) return;
    React();
}

eng::Routine TapReaction::afterDrop() {
    co_await eng::wait(kAfterDrop + 0.05f);
    // Picked up again meanwhile: the child is carrying it, and the show is not wanted now.
    if (ItemMover::selectedItem.get() == &gameObject()) co_return;
    React();
}

// ---------------- the show ----------------

void TapReaction::React() {
    ++answered_;
    if (sound) SoundManager::Effect(sound);

    eng::Transform& t = moved();
    const float d = duration > 0 ? duration : 0.5f;
    // A show still running ends where it began, so the next starts from rest.
    for (eng::Tween* tw : {&punch_, &swing_, &hop_, &spin_})
        if (tw->isActive()) tw->kill(true);
    if (punch.x != 0 || punch.y != 0 || punch.z != 0) punch_ = eng::Tweens::punchScale(t, punch, d, 6, 0.6f).setOwner(this);
    if (swing != 0 || shake != 0) {
        eng::Ref<eng::Transform> ref(&t);
        eng::Vec3 e = t.localEulerAngles();
        const float amp = swing != 0 ? swing : shake;
        const float turns = swing != 0 ? 2.5f : 9.f;  // slow sways, or a rattle
        swing_ = eng::Tweens::floatTo(
            &t, [] { return 0.f; },
            [ref, e, amp, turns](float p) {
                if (eng::Transform* tr = ref.get())
                    tr->setLocalEulerAngles({e.x, e.y, e.z + amp * std::sin(p * turns * 2 * kPi) * (1 - p)});
            },
            1.f, d)
            .setEase(eng::Ease::Linear)
            .setOwner(this);
    }
    if (hop != 0) {
        eng::Ref<eng::Transform> ref(&t);
        eng::Vec3 lp = t.localPosition();
        const float h = hop;
        hop_ = eng::Tweens::floatTo(
            &t, [] { return 0.f; },
            [ref, lp, h](float p) {
                if (eng::Transform* tr = ref.get()) tr->setLocalPosition({lp.x, lp.y + h * std::sin(p * kPi), lp.z});
            },
            1.f, d)
            .setEase(eng::Ease::Linear)
            .setOwner(this);
    }
    if (eng::Transform* s = spinPart.get(); s && spin != 0) {
        eng::Vec3 e = s->localEulerAngles();
        spin_ = eng::Tweens::localRotate(*s, {e.x, e.y, e.z - spin}, d, eng::RotateMode::Numeric)
            .setEase(eng::Ease::OutCubic)
            .setOwner(this);
    }
    if (eng::Animator* a = animator.get(); a && !animatorState.empty()) a->play(animatorState);
    if (eng::ParticleSystem* ps = particles.get(); ps && particleCount > 0) ps->emit(particleCount);
    if (!blink.empty() && blinks > 0 && !showing_) {
        showing_ = true;
        startRoutine(blinking());
    }

    // The look and the toggled objects: the next one now; with `backAfter`, the scene's after a while.
    if (!looks.empty()) showLook((lookIndex_ + 1) % int(looks.size() + 1));
    if (!toggle.empty()) {
        for (auto& r : toggle)
            if (eng::GameObject* g = r.get()) g->setActive(!g->activeSelf());
        ++taps_;
    }
    if (backAfter > 0 && (!looks.empty() || !toggle.empty() || !animatorBackState.empty()))
        startRoutine(comeBack(answered_));
}

void TapReaction::showLook(int i) {
    lookIndex_ = i;
    eng::SpriteRenderer* sr = look.get();
    if (!sr) return;
    sr->sprite = i == 0 ? restLook_ : looks[size_t(i - 1)];
}

eng::Routine TapReaction::comeBack(int tapNumber) {
    co_await eng::wait(backAfter);
    // A later tap started its own wait: that one puts things back.
    if (tapNumber != answered_) co_return;
    putBack();
    eng::Animator* a = animator.get();
    if (a && !animatorBackState.empty() && a->currentState() == animatorState && !holdsSomething())
        a->play(animatorBackState);
}

bool TapReaction::holdsSomething() const {
    const auto* area = getComponent<PlacingObjectData>();
    if (!area) return false;
    for (const auto& p : area->arrayOfPoints)
        if (const eng::Transform* t = p.get(); t && t->childCount() > 0) return true;
    return false;
}

eng::Routine TapReaction::blinking() {
    const float step = (duration > 0 ? duration : 0.5f) / float(2 * blinks);
    for (int i = 0; i < 2 * blinks; ++i) {
        flipBlinkers();
        co_await eng::wait(step);
    }
    showing_ = false;
}

void TapReaction::flipBlinkers() {
    for (auto& r : blink)
        if (eng::GameObject* g = r.get()) g->setActive(!g->activeSelf());
    ++blinkFlips_;
}

void TapReaction::putBack() {
    if (lookIndex_ != 0) showLook(0);
    if (taps_ % 2 != 0)
        for (auto& r : toggle)
            if (eng::GameObject* g = r.get()) g->setActive(!g->activeSelf());
    taps_ = 0;
}

// Leaving mid-show (the room is switched off or left) puts every passing change back.
void TapReaction::onDisable() {
    pressed_ = false;
    if (backAfter > 0) putBack();
    // Cut short mid-blink: an odd number of flips is undone, so they end as they were.
    if (blinkFlips_ % 2 != 0) flipBlinkers();
    blinkFlips_ = 0;
    showing_ = false;
}

ENG_COMPONENT(TapReaction, "TapReaction", [](auto& t) {
    t.field("target", &TapReaction::target);
    t.field("punch", &TapReaction::punch);
    t.field("swing", &TapReaction::swing);
    t.field("shake", &TapReaction::shake);
    t.field("hop", &TapReaction::hop);
    t.field("spinPart", &TapReaction::spinPart);
    t.field("spin", &TapReaction::spin);
    t.field("duration", &TapReaction::duration);
    t.field("look", &TapReaction::look);
    t.field("looks", &TapReaction::looks);
    t.field("toggle", &TapReaction::toggle);
    t.field("backAfter", &TapReaction::backAfter);
    t.field("blink", &TapReaction::blink);
    t.field("blinks", &TapReaction::blinks);
    t.field("animator", &TapReaction::animator);
    t.field("animatorState", &TapReaction::animatorState);
    t.field("animatorBackState", &TapReaction::animatorBackState);
    t.field("particles", &TapReaction::particles);
    t.field("particleCount", &TapReaction::particleCount);
    t.field("sound", &TapReaction::sound);
    t.field("answerCarried", &TapReaction::answerCarried);
});
