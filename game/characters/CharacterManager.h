#pragma once
// A person or animal of the play world. It comes out of the character bar, is carried like any item,
// says one of its voice lines when picked up, sits on chairs, beds and sofas, holds things in its
// two hands (each a placing area with one point) and changes dresses and shoes.
//
// Its drop differs from an item's: a wider search under the finger, hands that stop taking items
// while it sits, an area that may ask for the hands' items back, and, when nothing takes it, the way
// back to the bar or to where it was picked up.
#include <memory>
#include <string>
#include <vector>

#include "game/items/Interactable.h"
#include "game/items/ItemCapabilities.h"

class PlacingObjectData;

namespace characters_detail {
// The character's role as the mover and the ground re-layering see it. Kept apart so the
// character's own field `isInCharacterBar` can carry the plain name.
class CharacterRoleBridge : public CharacterRole {
public:
    bool isInCharacterBar() const final { return sitsInBar(); }

protected:
    virtual bool sitsInBar() const = 0;
};
}  // namespace characters_detail

class CharacterManager : public Interactable,
                         public characters_detail::CharacterRoleBridge,
                         public PickUpListener {
public:
    // ---- settings ----
    std::vector<std::shared_ptr<eng::AudioClip>> CharacterVoices;
    bool isInCharacterBar = true;
    bool willChangeDress = true;
    std::vector<eng::Ref<eng::GameObject>> arrayOfDress;
    std::vector<eng::Ref<eng::GameObject>> arrayOfShoes;
    eng::Ref<eng::GameObject> Smile;
    eng::Ref<eng::GameObject> Sad;
    eng::Ref<eng::GameObject> Surprize;
    eng::Ref<eng::GameObject> Normal;
    bool AutoGetParts = false;
    // [0] the left hand, [1] the right hand: placing areas whose first child is their point.
    std::vector<eng::Ref<eng::Transform>> arrayOfHands{eng::Ref<eng::Transform>(), eng::Ref<eng::Transform>()};

private:
    bool stopRecursion = false;
    bool stopAnimationEvent = false;

public:
    int currentDressNumber = -1;
    int currentShoesNumber = -1;

private:
    std::string MyClipOnDisable;
    bool pickedFromBar_ = false;

public:
    // ---- the drop ----
    void InteractedWith() override;
    void ResetMyCharacter();

    // ---- animation ----
    void SetMyAnimationName(const std::shared_ptr<eng::AnimationClip>& anim);
    const std::string& animationNameOnEnable() const { return MyClipOnDisable; }
    // A room given back as it was left: the state it showed, played again outside the bar.
    void RestoreAnimationName(const std::string& name);
    // Hooks called by the character's clips (see the .cpp for what they do to the held items).
    void ChangeLeftHandSorting(int orderNumber);
    void ChangeRightHandSorting(int orderNumber);
    void ResetMyAnimatorEventValues();
    bool animationEventLatched() const { return stopAnimationEvent; }

    // ---- clothes ----
    void GetActiveDressNumber();
    void GetActiveShoesNumber();
    void ChangeMyDressTo(int index);
    void ChangeMyShoesTo(int index);

    // The item held in hand 0 (left) or 1 (right), or null.
    Interactable* heldItem(int hand) const;
    // The hand's point (its first child), or null.
    eng::Transform* handPoint(int hand) const;

    // ---- CharacterRole ----
    void setAnimationName(const std::shared_ptr<eng::AnimationClip>& clip) override { SetMyAnimationName(clip); }
    const std::vector<std::shared_ptr<eng::AudioClip>>& pickUpVoices() const override { return CharacterVoices; }

    // ---- PickUpListener: remembers whether it came out of the bar ----
    void OnItemPickedUp() override { pickedFromBar_ = isInCharacterBar; }
    bool pickedFromBar() const { return pickedFromBar_; }

    void awake() override;
    void onEnable() override;
    void start() override;

protected:
    bool sitsInBar() const override { return isInCharacterBar; }

private:
    // The landing: only its own drop calls it. Overriding the item's keeps a character out of the
    // item's reset (which would put it back on its first standing point at the wrong layer).
    void DetectNearestGround(bool onGround) override;

    // The entry k of arrayOfAreasToCollideWith is this very collider and carries an area (enabled
    // or not: an area the character lists always counts).
    PlacingObjectData* listedAreaFor(const eng::Collider2D* hit, size_t k) const;
    // Tries the areas the hit names; true when the character was settled by one of them.
    bool tryArea(eng::Collider2D& hit, bool fallInto);
    void SeatAtPoint(PlacingObjectData& A, int p);
    void setOwnAreasOn(bool on);
    void handSorting(int hand, int orderNumber);
    // Last resort when neither the bar nor a re-drop takes it: standing on the nearest floor.
    void standOnNearestGround();
    void putIntoBar(int index);
};
