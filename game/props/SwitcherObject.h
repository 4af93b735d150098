#pragma once
// An on/off switch: a lamp, a siren, a fountain. A tap on it toggles a set of scene objects, or
// starts and stops particle effects, with a looping or a one-shot sound. It watches the pointer
// itself every frame and tests its own box.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/TouchArea.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Routine.h"
#include "game/props/PressClaims.h"

class SwitcherObject : public eng::Component, public eng::TouchTarget {
public:
    bool isParticleSystemBased = false;
    std::vector<eng::Ref<eng::GameObject>> arrayOfToTurnOn;
    bool isAlreadyOn = false;
    std::vector<eng::Ref<eng::ParticleSystem>> arrayOfParticleSystems;
    bool isParticleLoopBased = true;
    std::shared_ptr<eng::AudioClip> tappingSound;
    eng::Ref<eng::AudioSource> audioSourceObject;
    // True while the switch is off (the next tap turns it on).
    bool touchCount = true;

    // A tap at a world point; ignored unless it lands on the switch's box.
    void Tapped(eng::Vec3 worldPoint);
    // The same toggle without any touch, for other props, buttons and animation events.
    void CustomCallFromOthers();
    // A room given back as it was left: on or off without a tap (what it switches is the room's).
    void RestoreOn(bool on);

    bool isOn() const { return !touchCount; }

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    // Its box.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

    template <class B>
    static void describe(B& t);

private:
    void Up();
    void toggle(bool byTap);
    eng::Routine TurnOffSoundAfterTime(float timer);

    bool isTapped = false;
    PressClaims claims_;
};
