#pragma once
// A thing that answers a tap with a short show: it punches, swings, hops, shakes or turns a part,
// changes its look (for a while, or until the next tap), blinks a part, plays an animator state,
// puffs particles, and plays its sound through the sound manager (so the sound settings hold).
//
// A tap is a press on its own collider that lifts again soon and near where it began. It takes no
// claim: a press that goes on into a pan or a carry is never held up, and nothing is left locked.
// On an item (a teddy, a clock) the press also picks the item up; the show then plays once the
// item is back where its drop sends it, and a new pick-up cuts it short. What is changed for a
// while always comes back, so a room that is left or saved mid-show keeps nothing odd.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

class TapReaction : public eng::Component {
public:
    // ---- what moves ----
    eng::Ref<eng::Transform> target;  // this object's transform when not set
    eng::Vec3 punch{};                // punched scale (none when zero)
    float swing = 0;                  // degrees of a to-and-fro that dies away
    float shake = 0;                  // degrees of a quick rattle (an alarm clock ringing)
    float hop = 0;                    // world units up and down again
    eng::Ref<eng::Transform> spinPart;
    float spin = 0;                   // degrees `spinPart` turns, numerically (360: once round)
    float duration = 0.5f;            // of the moves above

    // ---- what it shows ----
    eng::Ref<eng::SpriteRenderer> look;               // this object's renderer when not set
    std::vector<std::shared_ptr<eng::Sprite>> looks;  // the other looks, one more per tap
    // Objects whose active flags each tap inverts (curtains drawn, a flame put out).
    std::vector<eng::Ref<eng::GameObject>> toggle;
    // More than 0: looks and toggled objects come back after this many seconds; 0: they stay
    // until the next tap.
    float backAfter = 0;
    // Objects that blink on and off this many times over `duration` and end as they were.
    std::vector<eng::Ref<eng::GameObject>> blink;
    int blinks = 0;
    eng::Ref<eng::Animator> animator;
    std::string animatorState;
    // With `backAfter`: the state played then, unless a thing now stands in this place (a music
    // box that plays for what is put on it keeps playing).
    std::string animatorBackState;
    eng::Ref<eng::ParticleSystem> particles;
    int particleCount = 0;
    std::shared_ptr<eng::AudioClip> sound;

    // A carried item that touches its trigger answers like a tap (a flame put out with a cup).
    bool answerCarried = false;

    // The toggled objects are switched from how the scene set them (curtains drawn, a flame out).
    bool isSwitched() const { return taps_ % 2 != 0; }
    int answered() const { return answered_; }

    // The show, without any touch test: what a tap sets off.
    void React();

    void awake() override;
    void onDisable() override;
    void onMouseDown() override;
    void onMouseUp() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

private:
    eng::Routine afterDrop();
    eng::Routine comeBack(int tapNumber);
    eng::Routine blinking();
    void showLook(int i);
    void putBack();
    bool holdsSomething() const;
    void flipBlinkers();
    eng::Transform& moved();

    std::shared_ptr<eng::Sprite> restLook_;
    int lookIndex_ = 0;  // 0: the rest look; i: looks[i - 1]
    int taps_ = 0;       // taps since the toggled objects were last as the scene set them
    int answered_ = 0;
    bool showing_ = false;
    bool pressed_ = false;
    float pressTime_ = 0;
    eng::Vec3 pressPoint_{};
    eng::Ref<eng::GameObject> heldAtPress_;  // an item still settling from an earlier drop
    int blinkFlips_ = 0;
    eng::Tween punch_, swing_, hop_, spin_;
};
