#pragma once
// The kitchen: a juicer that fills its jug with the juice of the fruit put in, glasses that the jug
// pours into, an oven that bakes the chicken, a fire place lit with a lighter once wood lies on it,
// and a bubble machine whose bubbles take the colour of what touches it.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/items/Interactable.h"
#include "game/items/ItemCapabilities.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/props/activities/KitchenLid.h"

class JucierMachine : public eng::Component, public eng::TouchTarget {
public:
    eng::Ref<eng::Transform> myChild;
    eng::Ref<eng::Transform> JucierChild;
    eng::Ref<eng::SpriteRenderer> button;
    eng::Ref<KitchenLocker> Cap;
    eng::Ref<eng::GameObject> juiceLayer;
    eng::Ref<eng::GameObject> JUG;
    eng::Ref<eng::GameObject> JUGCollider;
    std::vector<std::shared_ptr<eng::Sprite>> jucieLayeimages;
    std::vector<std::shared_ptr<eng::Sprite>> jucieGlassLayerimages;
    std::vector<eng::Color> ParticleColor;
    int setLayer = 0;
    bool isEmpty = true;
    eng::Ref<eng::ParticleSystem> pouring;
    std::shared_ptr<eng::AudioClip> JucierSound;

    static constexpr float kJugFull = 0.54f;

    void StartFilling();
    void StopFilling();
    void EmptyMe();
    bool juicing() const { return juicing_; }
    float juiceLevel() const;
    // The glass sprite of the present juice, or null when the kinds give none.
    std::shared_ptr<eng::Sprite> glassJuiceSprite() const;

    void start() override;
    void update() override;
    // The button, and the jug's spout.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

private:
    Interactable* jug() const;
    Interactable* fruit() const;
    eng::BoxCollider2D* jugBox() const;
    void startJuicing(Interactable& jugItem, Interactable& fruitItem);
    eng::Ref<eng::BoxCollider2D> myCollider;
    eng::Tween tilt_;
    bool juicing_ = false;
};

// The jug's spout: pours into the glass it is held over.
class CollisionForJuiceMachine : public eng::Component {
public:
    eng::Ref<JucierMachine> JM;
    void onTriggerEnter2D(eng::Collider2D& other) override;
    void onTriggerStay2D(eng::Collider2D& other) override;
    void onTriggerExit2D(eng::Collider2D& other) override;
};

// A glass (tagged "Glass"): filled from the jug, emptied when the glass item is reset.
class FillingGlass : public eng::Component, public ItemResetListener {
public:
    eng::Ref<eng::SpriteRenderer> MyFillingLayer;
    bool isFilled = false;

    static constexpr float kFull = 0.33f;

    void FillMe();
    void ResetMe();
    void OnItemReset() override { ResetMe(); }
};

class ForBaking : public eng::Component, public eng::TouchTarget {
public:
    eng::Ref<eng::Transform> OvenPlacingArea;
    std::shared_ptr<eng::Sprite> BakedChicken;
    eng::Ref<KitchenLocker> ovenDoor;
    eng::Ref<eng::BoxCollider2D> myCollider;
    eng::Ref<eng::SpriteRenderer> Chicken;

    bool baking() const { return startBaking; }
    bool ready() const { return hasChild; }

    void start() override;
    void update() override;
    void onDisable() override;
    // The start button, while it can be pressed.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;

private:
    bool hasChild = false;
    bool isTapped = false;
    bool startBaking = false;
    activity::PressClaims claims_;
};

class ForFireArea : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> checkForChild;
    eng::Ref<eng::ParticleSystem> Fire;
    std::shared_ptr<eng::AudioClip> FireSound;

    bool hasWood() const { return HasWood; }
    bool canBurn() const { return CanBurn; }

    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;
    void onTriggerStay2D(eng::Collider2D& other) override;

private:
    void light();
    bool HasWood = false;
    bool CanBurn = false;
};

class ForBublleMachine : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> myBubbles;
    eng::Color BlueColor{0.2f, 0.5f, 1, 1};
    eng::Color RedColor{1, 0.25f, 0.25f, 1};
    eng::Color PurpleColor{0.65f, 0.3f, 0.9f, 1};
    eng::Color GreenColor{0.3f, 0.85f, 0.35f, 1};

    void onTriggerEnter2D(eng::Collider2D& other) override;
};
