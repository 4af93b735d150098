/*
 * Plays the curtain's two clips on the Animator beside it and compares the animator's current
 * state name with a clip's to tell what is under way. play looks the animator up if start has not
 * yet done so, whereas isClosing and finishOpening do nothing without it.
 */
#include "game/shell/SplashController.h"

#include <algorithm>

#include "engine/core/Registry.h"

eng::Ref<SplashController> SplashController::instance;

void SplashController::awake() { instance = this; }

void SplashController::start() {
    myAnimator = getComponent<eng::Animator>();
    OpenSplash();
}

void SplashController::play(const std::shared_ptr<eng::AnimationClip>& clip) {
    if (!myAnimator) myAnimator = getComponent<eng::Animator>();
    if (eng::Animator* a = myAnimator.get(); a && clip) a->play(clip->stateName());
}

bool SplashController::isClosing() const {
    eng::Animator* a = myAnimator.get();
    return a && closingAnimation && a->currentState() == closingAnimation->stateName();
}

void SplashController::finishOpening() {
    eng::Animator* a = myAnimator.get();
    if (!a || !openingAnimation || a->currentState() != openingAnimation->stateName() || a->stateFinished()) return;
    // Steps over the time left plus a millisecond: a 1 s clip at 0.4 s advances by 0.601 s, just
    // past its end.
    a->advance(std::max(0.f, openingAnimation->length - a->stateTime()) + 1e-3f);
}

void SplashController::OpenSplash() { play(openingAnimation); }
void SplashController::CloseSplash() { play(closingAnimation); }

ENG_COMPONENT(SplashController, "SplashController", [](auto& t) {
    t.field("openingAnimation", &SplashController::openingAnimation);
    t.field("closingAnimation", &SplashController::closingAnimation);
});
