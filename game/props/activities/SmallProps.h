#pragma once
// Single props with a little reaction of their own: a pair of linked items, a box that hands out
// what it holds, a bed, instruments, a hanger spot, a pouring item, drawing paper, a jointed arm,
// disco lights, a flipping card and a blinking star.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "game/items/Interactable.h"
#include "game/props/activities/ActivityCommon.h"

// One of a pair of items that are put into hands together and go back to their holder together.
class HandlingTwoItems : public eng::Component {
public:
    bool isHanded = false;
    eng::Ref<HandlingTwoItems> MySecondBrother;

    void SetInHands();
    void BackToInitial();
    void CallFromBrother();
    int GetHighestSortingOrder() const;

    void awake() override;
    void start() override;

private:
    void goHome();
    eng::Ref<eng::BoxCollider2D> myCollider;
    eng::Vec3 initialPos{};
    eng::Ref<eng::Transform> initialParent;
    eng::Tween homeTween_;
};

// A tap on the prop pulls its item out and puts it under the finger, carried from then on.
class ForHandItemTapped : public eng::Component, public eng::TouchTarget {
public:
    eng::Ref<Interactable> MyParent;
    eng::Ref<Interactable> ObjectToSwitch;

    void start() override;
    void update() override;
    void onDisable() override;
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

private:
    eng::Ref<eng::BoxCollider2D> myCollider;
    bool isTapped = false;
    activity::PressClaims claims_;
};

// A bed whose own collider is off while someone lies on its spot.
class HandlingBedIssue : public eng::Component {
public:
    eng::Ref<eng::Transform> myChild;
    void start() override;
    void update() override;

private:
    bool hasChild = false;
};

// An instrument that plays while something is placed on it.
class HandlingSoundsOfInstruments : public eng::Component {
public:
    eng::Ref<eng::AudioSource> myAudio;
    bool isPlayOnAwake = true;

    void start() override;
    void onEnable() override;
    void update() override;

private:
    bool hasChild = false;
};

// A spot that keeps its first child centred on it.
class ForSettingClothesInCenter : public eng::Component {
public:
    void update() override;
};

// An item that tilts, pours particles and plays a loop while it is held.
class InteractableEventHandler : public eng::Component {
public:
    float rotationAngle = 0;
    eng::Ref<eng::ParticleSystem> grainPS;
    std::shared_ptr<eng::AudioClip> soundToPlay;

    void StartEffect();
    void EndEffect();

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    float initialAngle = 0;
    eng::Ref<Interactable> item_;  // the item whose events it listens to
    eng::Tween tilt_;
    bool looping_ = false;
};

// Paper on which the pencil draws a picture and the eraser rubs it out.
class ForPaperCollision : public eng::Component {
public:
    std::vector<std::shared_ptr<eng::Sprite>> myChangingImages;

    void start() override;
    void onTriggerStay2D(eng::Collider2D& other) override;

private:
    void showRandomPicture();
    eng::Ref<eng::SpriteRenderer> myRenderer;
};

// A jointed arm whose end the child drags; the arm's chain follows its end target.
class HingeMachinesObjects : public eng::Component {
public:
    eng::Ref<eng::Transform> IK_CCD;
    eng::Ref<eng::Transform> focusPoint;

    void onMouseDown() override;
    void onMouseDrag() override;
    void onMouseUp() override;
    void onDisable() override;

private:
    eng::Vec3 offset{};
    eng::Vec3 curScreenPoint{};
    eng::Vec3 curPosition{};
    bool pressed_ = false;
    activity::PressClaims claims_;
};

// A light that changes to a random colour at random moments.
class DacingLights : public eng::Component {
public:
    std::vector<eng::Color> ColorToChange;
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void showRandom();
    eng::Routine chain();
};

// A card that keeps flipping between its back and its face.
class FlipImage : public eng::Component {
public:
    std::shared_ptr<eng::Sprite> faceSprite;
    std::shared_ptr<eng::Sprite> backSprite;
    bool isFacedUp() const { return facedUp; }
    void start() override;

private:
    eng::Routine flips();
    eng::Ref<eng::SpriteRenderer> rend;
    bool facedUp = false;
};

// A sprite that blinks on and off at random moments.
class BlinkEffect : public eng::Component {
public:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    eng::Routine chain();
};
