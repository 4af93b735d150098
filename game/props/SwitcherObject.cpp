/*
 * Works a switch that flips objects on and off, runs a looping sound, or plays particle systems,
 * depending on its flags. Taps are polled in update and tested against the box collider, while
 * other code can flip the switch through CustomCallFromOthers; both end in toggle. The shared
 * state is touchCount, a bool that reads backwards: true means off, so the next toggle switches
 * on. isTapped records that there is a state for onEnable to apply again after the switch was
 * disabled.
 */
#include "game/props/SwitcherObject.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/services/Settings.h"
#include "game/core/GameManager.h"
#include "game/items/ItemMover.h"
#include "game/shell/LoopingSource.h"

namespace {
constexpr float kOwnSourceVolume = 0.3f;
// Music is on unless the child turned it off in the settings.
bool musicOn() { return eng::Settings::shared().getInt("Music", 1) == 1; }
}  // namespace

void SwitcherObject::start() {
    // False means on, so the first toggle switches it off. Nothing is played or activated here.
    if (isAlreadyOn) touchCount = false;
    if (!audioSourceObject) {
        auto* own = getComponent<eng::AudioSource>();
        audioSourceObject = own ? own : AddLoopingSource(gameObject(), kOwnSourceVolume);
    }
    // The box serves as the tap area; as a trigger it does not act as a solid obstacle.
    if (auto* box = getComponent<eng::BoxCollider2D>()) box->isTrigger = true;
}

void SwitcherObject::update() {
    if (eng::Input::getMouseButtonDown()) {
        if (eng::Camera* cam = eng::Camera::main()) {
            eng::Vec3 p = cam->screenToWorldPoint(eng::Input::mousePosition());
            p.z = 0;
            Tapped(p);
        }
    }
    // Handled wherever the pointer is, so a press that slides off the switch still gives back its
    // pan lock.
    if (eng::Input::getMouseButtonUp()) Up();
}

void SwitcherObject::Tapped(eng::Vec3 worldPoint) {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    auto* box = getComponent<eng::BoxCollider2D>();
    // Without a box the switch cannot be tapped, but CustomCallFromOthers still works it.
    if (!box || !eng::TouchArea::pressGoesTo(*this, box->bounds(), worldPoint.xy())) return;
    claims_.take(false);
    toggle(true);
}

// Reports the same box that Tapped tests, and nothing while the collider is inactive.
void SwitcherObject::touchAreas(std::vector<eng::Bounds2D>& out) const {
    auto* box = getComponent<eng::BoxCollider2D>();
    if (box && box->isActiveAndEnabled()) out.push_back(box->bounds());
}

// Passing false leaves isTapped as it was: a switch worked only by others does not reapply its
// state in onEnable.
void SwitcherObject::CustomCallFromOthers() { toggle(false); }

// What it switches on or off is given back by the room itself; here only the switch, its loop
// and its particles.
void SwitcherObject::RestoreOn(bool on) {
    // Sets the state directly instead of calling toggle, which flips the objects relative to their
    // present state and would undo what the room has already given back.
    touchCount = !on;
    isTapped = true;
    eng::AudioSource* src = audioSourceObject.get();
    // Only a looping switch has something to resume; a one-shot sound or effect is not played
    // again by a restore.
    bool loops = isParticleLoopBased && on;
    if (loops && src && tappingSound) {
        src->clip = tappingSound;
        src->play();
    } else if (!on) {
        StopAndClear(audioSourceObject);
    }
    if (isParticleSystemBased)
        for (auto& ps : arrayOfParticleSystems)
            if (eng::ParticleSystem* p = ps.get()) {
                if (loops) p->play();
                else p->stop();
            }
}

// Two separate paths. Without particles, the sound is handled and the listed objects are flipped.
// With particles, sound and systems start or stop together, and the listed objects are not
// touched.
void SwitcherObject::toggle(bool byTap) {
    eng::AudioSource* src = audioSourceObject.get();
    if (!isParticleSystemBased) {
        if (isParticleLoopBased) {
            if (touchCount) {
                if (src) {
                    src->clip = tappingSound;
                    if (tappingSound) src->play();
                }
            } else {
                StopAndClear(audioSourceObject);
            }
        } else if (src && tappingSound && musicOn()) {
            // Only this one-shot sound asks the music setting; the loops and the particle sounds
            // play regardless.
            src->playOneShot(tappingSound);
        }
        // Each object flips its own active flag, so a list holding one shown and one hidden object
        // swaps the two on every toggle.
        for (auto& o : arrayOfToTurnOn)
            if (eng::GameObject* g = o.get()) g->setActive(!g->activeSelf());
        if (byTap) isTapped = true;
        touchCount = !touchCount;
        return;
    }

    if (touchCount) {
        if (src) {
            src->clip = tappingSound;
            if (tappingSound) src->play();
        }
        for (auto& ps : arrayOfParticleSystems)
            if (eng::ParticleSystem* p = ps.get()) p->play();
        if (isParticleLoopBased) {
            if (byTap) isTapped = true;
            touchCount = false;
        } else {
            // A one-shot effect: the switch stays off, and each tap plays the effect again.
            eng::ParticleSystem* first = arrayOfParticleSystems.empty() ? nullptr : arrayOfParticleSystems[0].get();
            // Ends the timer of an earlier tap. With a 2 second effect tapped at 0 and again at
            // 1.5, the old timer would cut the new sound at 2; now it lasts until 3.5.
            stopAllRoutines();
            // The first system's duration alone sets how long the sound lasts; with no first
            // system the wait is 0.
            startRoutine(TurnOffSoundAfterTime(first ? first->duration : 0.f));
        }
        return;
    }
    StopAndClear(audioSourceObject);
    for (auto& ps : arrayOfParticleSystems)
        if (eng::ParticleSystem* p = ps.get()) p->stop();
    // Also reached by a one-shot switch that began as already on: its first toggle only stops
    // things, and later ones play the effect.
    if (byTap) isTapped = true;
    touchCount = true;
}

eng::Routine SwitcherObject::TurnOffSoundAfterTime(float timer) {
    co_await eng::wait(timer);
    StopAndClear(audioSourceObject);
}

// Only the pan lock this switch took is given back.
void SwitcherObject::Up() { claims_.release(); }

// Brings sound and particles back in line with touchCount. The flipped objects are left out, since
// toggling them here would reverse them.
void SwitcherObject::onEnable() {
    if (!isTapped) return;
    if (touchCount) {
        StopAndClear(audioSourceObject);
        for (auto& ps : arrayOfParticleSystems)
            if (eng::ParticleSystem* p = ps.get()) p->stop();
    } else {
        // The clip is tested because a switch can be on with no clip set on its source.
        if (eng::AudioSource* src = audioSourceObject.get())
            if (src->clip) src->play();
        for (auto& ps : arrayOfParticleSystems)
            if (eng::ParticleSystem* p = ps.get()) p->play();
    }
}

void SwitcherObject::onDisable() { claims_.release(); }

template <class B>
void SwitcherObject::describe(B& t) {
    // Kept between visits: on or off (a lamp lit, a loop playing).
    t.template keep<bool>(
        "on", [](const SwitcherObject& s) { return s.isOn(); },
        [](SwitcherObject& s, const bool& on) { s.RestoreOn(on); });
    t.field("isParticleSystemBased", &SwitcherObject::isParticleSystemBased);
    t.field("arrayOfToTurnOn", &SwitcherObject::arrayOfToTurnOn);
    t.field("isAlreadyOn", &SwitcherObject::isAlreadyOn);
    t.field("arrayOfParticleSystems", &SwitcherObject::arrayOfParticleSystems);
    t.field("isParticleLoopBased", &SwitcherObject::isParticleLoopBased);
    t.field("tappingSound", &SwitcherObject::tappingSound);
    t.field("audioSourceObject", &SwitcherObject::audioSourceObject);
    t.field("touchCount", &SwitcherObject::touchCount);
    t.field("isTapped", &SwitcherObject::isTapped);
}

ENG_COMPONENT(SwitcherObject, "SwitcherObject", [](auto& t) { SwitcherObject::describe(t); });
