#pragma once
// What a component on an item's object can add to the item. The mover, the drop and the placing
// areas look these up on the item's object (getComponent / getComponents), so Interactable never
// names the kinds of item that offer them: a new kind implements the interfaces it needs.
#include <memory>
#include <vector>

namespace eng {
class AnimationClip;
class AudioClip;
}  // namespace eng

// "Is a character": the ground re-layering orders it by the characters' rule, it takes the name of
// the animation it plays, and it says one of its voices when picked up.
class CharacterRole {
public:
    virtual ~CharacterRole() = default;
    // Sitting in the character bar: it keeps its drawing order when its neighbours are re-layered.
    virtual bool isInCharacterBar() const = 0;
    // The animation it plays now: called by the mover at pick-up and by an owner-animated area that
    // sends its owner back to idle, each time with the first clip of its controller (never null).
    virtual void setAnimationName(const std::shared_ptr<eng::AnimationClip>& clip) = 0;
    // What it may say when picked up (the mover draws one of the first three).
    virtual const std::vector<std::shared_ptr<eng::AudioClip>>& pickUpVoices() const = 0;
};

// "Answers for pick-up": told once the mover has taken the item (detached, at its own scale, on the
// drag layer's way). A folding cloth shows its unfolded picture and refits its collider here.
class PickUpListener {
public:
    virtual ~PickUpListener() = default;
    virtual void OnItemPickedUp() = 0;
};

// "Restores its own state on reset": ResetMe() calls it after the item's fields, sprite and collider
// are back as they started (a glass empties, a cloth refits its collider to the restored picture).
class ItemResetListener {
public:
    virtual ~ItemResetListener() = default;
    virtual void OnItemReset() = 0;
};
