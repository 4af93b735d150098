#pragma once
// What lockers and curtains share: the placing areas inside them, locked and shut while closed and
// freed when open (hidden too, if so set); the press of the child when they work on their own; the
// silent first closing; the tenth of a second before an opened look frees the contents; and the
// pressable shapes measured from a picture's sprite or collider.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "game/props/PressableProp.h"

class OpenableContainer : public PressableProp {
public:
    std::vector<eng::Ref<eng::Collider2D>> arrayOfAreaUnderConsidration;
    bool isToHideAlsoWhenClosed = false;
    bool isWorkingIndependently = true;
    bool isColliderBased = false;
    std::shared_ptr<eng::AudioClip> openingSound;
    std::shared_ptr<eng::AudioClip> closingSound;

    // Neither changes the state: callers set it first.
    virtual void OpenTheLocker() = 0;
    virtual void CloseTheLocker() = 0;
    void LockObjects();

    void awake() override;

protected:
    // `nestedItems`: every item anywhere below an area is reached too, not only those resting on it.
    explicit OpenableContainer(bool nestedItems) : nestedItems_(nestedItems) {}

    // Frees the contents; also run by the delayed call "UnlockObjects".
    void UnlockObjects();
    // Frees the contents a tenth of a second from now, replacing an unlock already due.
    void unlockSoon();
    // An opening still under way must not free the contents after all.
    void cancelUnlock();
    // The closing sound, except for the first closing (the one made as the container starts).
    void playClosingSound();
    // Runs the transition into the state just stored.
    void enter(bool open);
    // The pressable box of a picture: its collider's bounds when isColliderBased, else its sprite's.
    eng::Bounds2D boundsOf(const eng::GameObject* g) const;

    bool listensToTouches() const override { return isWorkingIndependently; }

    bool isfirst = false;

private:
    void setContentsFree(bool free);
    bool nestedItems_;
};
