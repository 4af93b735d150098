#include "game/shell/SplashController.h"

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

void SplashController::OpenSplash() { play(openingAnimation); }
void SplashController::CloseSplash() { play(closingAnimation); }

ENG_COMPONENT(SplashController, "SplashController", [](auto& t) {
    t.field("openingAnimation", &SplashController::openingAnimation);
    t.field("closingAnimation", &SplashController::closingAnimation);
});
