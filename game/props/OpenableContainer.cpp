/*
 * Supplies the steps that derived containers combine into their transitions: locking and freeing
 * the contents, the delayed unlock, the silent first closing and the measuring of pictures. enter
 * only chooses between the two virtual transitions, so the state must already be stored when it
 * runs.
 */
#include "game/props/OpenableContainer.h"

#include <string>

#include "engine/render/SpriteRenderer.h"
#include "game/props/ContainerContents.h"
#include "game/shell/SoundManager.h"

namespace {
constexpr float kUnlockDelay = 0.1f;
const std::string kUnlockObjects = "UnlockObjects";
}  // namespace

void OpenableContainer::awake() {
    eng::Ref<OpenableContainer> self(this);
    // The delayed call finds its function by this name, so it is registered in awake, ahead of any
    // unlockSoon.
    registerInvokable(kUnlockObjects, [self] {
        if (OpenableContainer* c = self.get()) c->UnlockObjects();
    });
}

void OpenableContainer::enter(bool open) {
    if (open)
        OpenTheLocker();
    else
        CloseTheLocker();
}

void OpenableContainer::unlockSoon() {
    // Restarts the delay: openings at 0.00 s and 0.06 s free the contents once, at 0.16 s.
    cancelInvoke(kUnlockObjects);
    invoke(kUnlockObjects, kUnlockDelay);
}

void OpenableContainer::cancelUnlock() { cancelInvoke(kUnlockObjects); }

void OpenableContainer::playClosingSound() {
    // False means no closing has happened yet; that first one only sets the flag.
    if (isfirst)
        SoundManager::Effect(closingSound);
    else
        isfirst = true;
}

eng::Bounds2D OpenableContainer::boundsOf(const eng::GameObject* g) const {
    if (!g) return {};
    if (isColliderBased) {
        auto* c = g->getComponent<eng::Collider2D>();
        return c ? c->bounds() : eng::Bounds2D{};
    }
    auto* sr = g->getComponent<eng::SpriteRenderer>();
    return sr ? sr->bounds() : eng::Bounds2D{};
}

void OpenableContainer::setContentsFree(bool free) {
    SetContentsFree(arrayOfAreaUnderConsidration, free,
                    ContentsReach{.pointlessAreaItems = true, .nested = nestedItems_, .hideAreas = isToHideAlsoWhenClosed});
}

void OpenableContainer::LockObjects() { setContentsFree(false); }
void OpenableContainer::UnlockObjects() { setContentsFree(true); }
