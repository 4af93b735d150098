/*
 * Steps a prop through a list of sprites or animator states, one per press, and plays a sound or
 * toggles a loop along with it. The press handler, re-enabling and the restore of a kept state all
 * draw through show, and all rely on touchCount being one past the look on display. The component
 * references are filled on demand by takeParts, since a press or a restore can come before start.
 */
#include "game/props/StateChangerObject.h"

#include "engine/core/Registry.h"
#include "game/core/GameManager.h"
#include "game/items/ItemMover.h"
#include "game/shell/LoopingSource.h"
#include "game/shell/SoundManager.h"

namespace {
// Applies only to a source added here; one already on the object is used as it is.
constexpr float kOwnSourceVolume = 0.3f;
}

// Fills only the empty references, so repeated calls add no second audio source.
void StateChangerObject::takeParts() {
    if (!mySpriteRenderer) mySpriteRenderer = getComponent<eng::SpriteRenderer>();
    if (!myAnimator) myAnimator = getComponent<eng::Animator>();
    if (!myAudio) {
        auto* own = getComponent<eng::AudioSource>();
        myAudio = own ? own : AddLoopingSource(gameObject(), kOwnSourceVolume);
    }
}

void StateChangerObject::start() { takeParts(); }

int StateChangerObject::lookCount() const {
    return int(isSpriteBased ? arrayOfSpritesToChangeWith.size() : arrayOfAnimatioinClips.size());
}

// An index out of range leaves the present look alone, which covers an empty list and a touchCount
// of 0, where callers pass -1.
void StateChangerObject::show(int i) {
    if (i < 0 || i >= lookCount()) return;
    if (isSpriteBased) {
        if (eng::SpriteRenderer* sr = mySpriteRenderer.get()) sr->sprite = arrayOfSpritesToChangeWith[size_t(i)];
    } else if (eng::Animator* a = myAnimator.get()) {
        if (const auto& clip = arrayOfAnimatioinClips[size_t(i)]) a->play(clip->name());
    }
}

void StateChangerObject::onMouseDown() {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    takeParts();  // a press may come before the first run
    claims_.take(false);

    if (tappingSound) {
        if (!isLopping) {
            if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(tappingSound);
        } else if (eng::AudioSource* src = myAudio.get()) {
            // The flag, not the source, decides between stop and play, because onEnable and the
            // kept state need it later. Without a source it stays unchanged.
            if (isPlaying) {
                src->stop();
                isPlaying = false;
            } else {
                src->clip = tappingSound;
                src->play();
                isPlaying = true;
            }
        }
    }

    int i = touchCount;
    // With three looks, presses show 0, 1, 2 and leave touchCount at 1, 2, 3; the fourth finds 3
    // out of range and shows 0 again.
    if (i < 0 || i >= lookCount()) {
        i = 0;
        touchCount = 0;
    }
    show(i);
    // True from the first press on, despite its name. Until then onEnable leaves the prop's
    // initial look and sound alone.
    isFirstTime = true;
    touchCount = i + 1;
}

void StateChangerObject::onMouseUp() { claims_.release(); }

void StateChangerObject::onEnable() {
    if (!isFirstTime) return;
    if (eng::AudioSource* src = myAudio.get()) {
        if (isPlaying) {
            src->clip = tappingSound;
            src->play();
        } else {
            src->stop();
        }
    }
    // touchCount already points at the next look, so the one on display is one less.
    show(touchCount - 1);
}

void StateChangerObject::onDisable() { claims_.release(); }

template <class B>
void StateChangerObject::describe(B& t) {
    // Kept between visits: the look it shows and whether its loop plays.
    t.template keep<std::vector<int>>(
        "look", [](const StateChangerObject& s) { return std::vector<int>{s.touchCount, s.isPlaying ? 1 : 0, s.isFirstTime ? 1 : 0}; },
        [](StateChangerObject& s, const std::vector<int>& v) {
            // Checked before anything is written, so a malformed value leaves the prop unchanged.
            // Three presses on a looping prop with three looks, silent at first, keep [3, 1, 1]:
            // look 2 is shown and the loop starts again.
            if (v.size() != 3) throw eng::FieldError("[look, loop playing, shown]");
            s.takeParts();
            s.touchCount = v[0];
            s.isPlaying = v[1] != 0;
            s.isFirstTime = v[2] != 0;
            // Never pressed when it was kept: the numbers are taken over, but the look and the
            // source stay untouched.
            if (!s.isFirstTime) return;
            s.show(s.touchCount - 1);
            if (eng::AudioSource* src = s.myAudio.get()) {
                if (s.isPlaying && s.tappingSound) {
                    src->clip = s.tappingSound;
                    src->play();
                } else {
                    src->stop();
                }
            }
        });
    t.field("isSpriteBased", &StateChangerObject::isSpriteBased);
    t.field("arrayOfSpritesToChangeWith", &StateChangerObject::arrayOfSpritesToChangeWith);
    t.field("arrayOfAnimatioinClips", &StateChangerObject::arrayOfAnimatioinClips);
    t.field("tappingSound", &StateChangerObject::tappingSound);
    t.field("isLopping", &StateChangerObject::isLopping);
    t.field("isPlaying", &StateChangerObject::isPlaying);
    t.field("touchCount", &StateChangerObject::touchCount);
    t.field("isFirstTime", &StateChangerObject::isFirstTime);
}

ENG_COMPONENT(StateChangerObject, "StateChangerObject", [](auto& t) { StateChangerObject::describe(t); });
