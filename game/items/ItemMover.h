#pragma once
// Picks up the item under the finger, carries it within the scene's limits (smaller the higher it is
// carried) and hands it to its own drop logic 0.05 s after the finger lifts. Its static fields are
// the shared record of what is held now.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Layers.h"
#include "engine/render/Sprite.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "game/core/Claims.h"
#include "game/core/PlayState.h"

class Interactable;

class ItemMover : public eng::Component {
public:
    static eng::Ref<ItemMover> instance;

    eng::Ref<eng::GameObject> leftStop;
    eng::Ref<eng::GameObject> rightStop;
    eng::LayerMask interactableLayer{};
    bool isScalingEffectUse = true;
    float TopYLimit = 0;
    float BottomYLimit = -2;
    float minScaling = 0.4f;
    float maxScaling = 1;
    // The carried item lifts: drawn this much larger, with a soft shadow under it, until it is let go.
    float liftScale = 1.08f;
    std::shared_ptr<eng::Sprite> carryShadow;  // "carry_shadow" when not set
    // A placing that is refused (let go over a place that does not take it) or that falls
    // through to a reset: the item wobbles and this sounds ("boing" when not set).
    std::shared_ptr<eng::AudioClip> refusedSound;

    // The held item, or none.
    static PlayValue<eng::Ref<eng::GameObject>> selectedItem;
    // The held item's world position when it was picked up.
    static PlayValue<eng::Vec3> previousPosition;
    // The drag lock: no item can be picked up while it is set (Claim::take(ClaimKind::Drag)).
    static const ClaimFlag stop;

    eng::Ref<eng::Camera> camera;
    float screenMaxHeight = 0;
    eng::Vec3 offset{};

    void OnTouchBegin(eng::Vec3 mosPos);
    // Takes this very item into the hand as a press would (a dispenser hands one out under the
    // finger). False, and nothing taken, when a press could not pick anything up now.
    bool PickUpHanded(Interactable& item);
    void OnTouchMoved();
    void OnTouchEnded();
    void ChangeMyScaleAccordingToWorld(eng::Transform& objectToScale);
    // The lowest height at which the item, standing where it is now, shows at least three
    // quarters of itself in the room's resting view (without the character panel's lowering).
    float lowestRestingY(eng::GameObject& item);
    // The camera's height in the room's resting view (without the character panel's lowering).
    float restingCameraY() const { return restCameraY_; }
    // The union of the bounds of the item's own active pictures (not of the items standing on it).
    static eng::Bounds2D ownPictureBounds(eng::GameObject& item);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    // The shadow under the carried item (none before the first carry).
    eng::GameObject* shadowObject() const { return shadow_.get(); }

    // The item a press at this world point picks up: the frontmost draggable one under the finger,
    // or else one smaller than a finger whose finger-sized margin takes the press; null for none.
    Interactable* ItemUnder(eng::Vec3 world) const;

private:
    void takeUp(Interactable& chosen, eng::Camera& c);
    Interactable* itemByMargin(eng::Vec3 world) const;
    // The release routine: waits 0.05 s, then drops the item that was held at the release it
    // belongs to, if it is still held (the character bar may have taken it meanwhile), and lets go
    // of that hold's pan lock. A release that held nothing does nothing: a press in those 50 ms
    // picks up an item of its own and keeps it.
    eng::Routine x(eng::Ref<eng::GameObject> heldAtRelease, Claim pan);
    // The lift of the carried item: on at pick-up, off when it is let go (or taken by the bar).
    void lift(eng::GameObject& item);
    void setDown();
    void placeShadow(eng::GameObject& item);
    bool makeShadow();
    // Runs the item's drop and shows it when the placing was refused or fell through.
    void dropWithFeel(Interactable& item);
    float scaleForHeight(float y) const;
    float keepMostlyOnScreen(eng::GameObject& item, float y, eng::Camera& c) const;
    eng::Camera* cam();
    // The camera's height when the room is shown as it rests (taken when the camera is first
    // found): the character panel lowers the camera only while it is open.
    float restCameraY_ = 0;

    // The pan lock taken at pick-up; handed to the release routine of that hold, which lets it go.
    Claim panClaim_;
    // The held item whose finger has lifted: until its release routine drops it, a new press's
    // moves must not carry it on (they would undo where the release left it).
    eng::Ref<eng::GameObject> released_;
    eng::Ref<eng::GameObject> lifted_;  // the carried item drawn lifted
    eng::Vec3 carryScale_{1, 1, 1};     // its scale by the carry's rules, before the lift
    eng::Ref<eng::GameObject> shadow_;
};

// Marks the carried item's shadow: a part of the mover's, never a part of a room's kept state.
class CarryShadow : public eng::Component {};
