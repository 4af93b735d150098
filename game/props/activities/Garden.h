#pragma once
// The garden: a mud patch dug with the shovel, sown from a seed bag, covered, and watered with the
// can until its flower has grown; the can is filled at the tap.
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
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

// On a mud patch (the topmost object of its hierarchy, tagged "MudArea").
class MudDigging : public eng::Component {
public:
    bool isDigged = false;
    bool isSeeded = false;
    bool isReady = false;
    eng::Ref<eng::BoxCollider2D> DigArea;
    eng::Ref<eng::BoxCollider2D> SeedArea;
    eng::Ref<eng::BoxCollider2D> AfterDigArea;
    eng::Ref<eng::GameObject> Flower;
    std::vector<std::shared_ptr<eng::Sprite>> FlowerImage;

    // One growth step while the can pours over the patch.
    void FlowerGrowing();

    // The patch's art child at `index` (1: the covered mound, 2: the fresh soil, 3: the open hole).
    eng::GameObject* artChild(int index) const;

    void start() override;
    // The flower grows from the middle of the patch: what rests on the patch's soil stands around its
    // stem and is drawn behind the flower; things on the grass in front of the patch stay in front.
    void update() override;

private:
    int flowerOrder_ = 0;  // the flower's own drawing order, as the scene gives it
};

// Drives the shovel: dropped on a fresh patch it digs, on a sown patch it covers.
class ShovalCollision : public eng::Component {
public:
    eng::Ref<Interactable> Shoval;

    void onEnable() override;
    void onDisable() override;
    void OnShovelReleased();

private:
    eng::Routine afterRelease(std::shared_ptr<void> hold);
    void digChain(MudDigging& mud, std::shared_ptr<void> hold);
    void coverChain(MudDigging& mud, std::shared_ptr<void> hold);
    eng::Ref<eng::GameObject> Mud;
    eng::Ref<Interactable> listening_;
};

// A seed bag: emptied into a dug hole, it decides which flower grows there.
class SeedBag : public eng::Component {
public:
    int numberOfBag = 0;

    void onEnable() override;
    void onDisable() override;
    void OnBagReleased();

private:
    eng::Routine afterRelease(std::shared_ptr<void> hold);
    eng::Ref<Interactable> Bag;
    eng::Ref<eng::GameObject> Mud;
};

class CollisionForWater;

// The watering can: filled at the tap, poured over a patch.
class WaterCan : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> LowerLayer;
    eng::Ref<eng::SpriteRenderer> UpperLayer;
    eng::Ref<eng::GameObject> CanToRotate;
    bool IsFilling = false;
    bool IsEmpty = false;
    eng::Ref<eng::ParticleSystem> waterParticles;
    std::shared_ptr<eng::AudioClip> WaterSound;
    eng::Ref<CollisionForWater> CFW;

    static constexpr float kLowerFull = 0.66f;
    static constexpr float kUpperFull = 0.07f;

    void WaterPlant();
    void StopWatering();
    void ForTapUp();
    float waterLevel() const;  // both layers together, 0 to 0.73

    void start() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    eng::Routine tapUp();
    void stopPouring();
    eng::Ref<Interactable> Can;
    eng::Tween tilt_;
};

// The can's spout trigger.
class CollisionForWater : public eng::Component {
public:
    bool isTriggered = false;
    eng::Ref<WaterCan> WC;

    void onTriggerEnter2D(eng::Collider2D& other) override;
    void onTriggerStay2D(eng::Collider2D& other) override;
    void onTriggerExit2D(eng::Collider2D& other) override;
};

// The garden tap: a press turns it on and off; it fills a can standing under it, or makes a puddle.
class WaterCanFill : public eng::Component, public eng::TouchTarget {
public:
    eng::Ref<eng::GameObject> WaterCan;
    eng::Ref<eng::Transform> CheckChildOf;
    eng::Ref<eng::GameObject> TapToPress;
    std::shared_ptr<eng::AnimationClip> TapOn;
    std::shared_ptr<eng::AnimationClip> TapOff;
    eng::Ref<eng::GameObject> GroundSplash;
    std::shared_ptr<eng::AudioClip> TapClick;

    bool turnedOn() const { return isTurned; }

    void start() override;
    void update() override;
    // The tap's handle.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

private:
    eng::BoxCollider2D* tapBox() const;
    ::WaterCan* can() const;
    void setFilling(bool on) const;
    eng::Transform* stream() const;
    bool hasChild = false;
    eng::Ref<eng::AudioSource> WaterRunning;
    bool isTurned = false;
};
