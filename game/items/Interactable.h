#pragma once
// An item of the play world: something the child picks up, carries and puts down. It knows its
// drawing order (and how to re-layer the items on the ground around it), its sounds, where it stood
// when the scene opened, and where it lands when let go (InteractedWith).
//
// Characters, folding cloths and thread attachers derive from it and override the drop through the
// two virtual operations. What only some items have (being a character, unfolding when carried,
// state to restore on reset) comes from capability interfaces (ItemCapabilities.h) that components
// on the item's object implement; this file names none of them.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/input/TouchArea.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "game/core/Claims.h"
#include "game/items/ItemCapabilities.h"

class PlacingObjectData;

using OnTocuhStart = eng::Event<>;
using OnTocuhEnded = eng::Event<>;

class Interactable : public eng::Component, public eng::TouchTarget {
public:
    // ---- settings (authored per item) ----
    std::vector<eng::Ref<eng::Collider2D>> arrayOfAreasToCollideWith;
    bool isAllowToDrag = true;
    bool isCheckDownwards = true;
    bool isAlreadyOnGround = false;
    bool isAllowToChangeAnimation = true;
    std::shared_ptr<eng::AnimationClip> animationToTrigger;
    std::shared_ptr<eng::AudioClip> tappingSound;
    std::vector<std::shared_ptr<eng::AudioClip>> arrayOfObjectPlacedSounds;
    bool isLoopType = false;
    float ClipVolume = 0.5f;
    eng::Ref<eng::AudioSource> myAudioSource;
    eng::Vec3 originalScale{1, 1, 1};
    eng::Vec3 originalPosition{};
    eng::Quat originalRotation{};

protected:
    eng::Ref<eng::Transform> initParent;
    int initSortingOrder = 0;
    bool initAllowToDrag = true;
    bool initChildOfPAO = false;
    std::shared_ptr<eng::Sprite> initSprite;

public:
    bool ChildOfPAO = false;
    bool setMySpriteOnReset = false;
    bool deleteOnReset = false;
    OnTocuhStart OnTouchDown;
    OnTocuhEnded OnTouchEnded;
    eng::Ref<eng::GameObject> ObjectToTurnOnTap;

    // ---- the drop (virtual slots, in this order) ----
    virtual void InteractedWith();
    virtual void DetectNearestGround(bool onGround);

    // The child presses it where its colliders are (grown to a finger's size), while it can be picked up.
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;
    bool ownAreaHolds(eng::Vec2 p, const std::vector<eng::Bounds2D>& areas) const override;

    // ---- events ----
    void StartAction();
    void EndAction();

    // ---- drawing order ----
    int GetLowesetSortingOrder() const;
    int GetHighestSortingOrder() const;
    int GetHighestSortingOrderTapping() const;
    void ChangeMySortingOrderAccordingToGround(int l, const std::string& sortingOrderLayer);
    void ChangeMySortingOrderAccordingToPlace(int l, const std::string& sortingOrderLayer);
    void ChangeMySortingOrderAccordingToWorld();

    // ---- sounds ----
    void PlayLoopSound();
    void StopLoopSound();

    // ---- reset ----
    void ResetMe();
    // How many times it has been sent back (a drop that found nothing takes it home).
    int resets() const { return resets_; }

    // ---- the drag lock ----
    // The item holds the drag lock (`ItemMover.stop`) from its pick-up until its drop has settled;
    // the lock goes with the item if the item is destroyed first.
    void holdDragLock() { dragLock_.hold(ClaimKind::Drag); }
    void releaseDragLock() { dragLock_.release(); }

    void awake() override;
    void start() override;

    // Nested resets triggered by a reset's own drop settle in place instead of dropping again.
    bool resettingInProgress() const { return resetDrop_; }

    // The pick-up switches off the colliders of the item's own placing areas (hidden ones too), so
    // the drop cannot put the item into itself; the drop turns exactly those back on.
    void switchOffOwnAreasForCarry();

protected:
    void PlayARandomPlaceOrItemSound(const std::vector<std::shared_ptr<eng::AudioClip>>& PODSounds, bool isLoop,
                                     const eng::Ref<eng::AudioSource>& mySource);
    // Index of the chosen point of area `Index` of arrayOfAreasToCollideWith, or -1 when none is free.
    int FindNearestAvailableChildPointInArea(int Index);

    // Pieces of the drop shared with subclasses.
    enum class DropPass { UnderFinger, Below };
    // The area the k-th entry names, when `hit` is that very collider and its area is enabled.
    PlacingObjectData* usableAreaFor(const eng::Collider2D* hit, size_t k) const;
    // Both passes: the areas of `hit` that this item may use, in the order it lists them; true
    // once one of them has taken the item.
    bool TryAreasOf(eng::Collider2D& hit, DropPass pass);
    // An area without points takes the item where it is (under the finger) or where it falls to (below).
    void PlaceInFreeArea(PlacingObjectData& area);
    void FallIntoFreeArea(PlacingObjectData& area, const eng::Collider2D& hit);
    // On a ground under the drop point but below the room's resting view: steps up into it and
    // settles there (true), or nothing to do (false).
    bool StepUpIntoView(const eng::Collider2D& ground);
    // The lock handed on to whatever settles the item later (a tween's completion): released
    // there, or when that tween is killed.
    std::shared_ptr<Claim> passDragLock() { return std::make_shared<Claim>(std::move(dragLock_)); }
    void TurnOnOwnAreas();
    void OrderByPlace(PlacingObjectData& area);
    void PlaceAtPoint(PlacingObjectData& area, int p, DropPass pass);
    void FinishA();
    void FinishB(PlacingObjectData& area);
    void playOwnAnimation(const std::shared_ptr<eng::AnimationClip>& clip);
    int resets_ = 0;

private:
    // A reset whose start spot is taken and whose own drop found nothing: the item goes to the
    // ground below its start, or to the nearest free point it may use, never onto the taken spot.
    void SettleAwayFromTakenStart();

    bool resetDrop_ = false;
    Claim dragLock_;
    std::vector<eng::Ref<eng::Collider2D>> areasOffForCarry_;
};
