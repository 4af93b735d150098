#pragma once
// The scene's curtain: it opens when the scene starts and closes before a door leads on.
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SplashController : public eng::Component {
public:
    // The curtain of the scene that woke last.
    static eng::Ref<SplashController> instance;

    std::shared_ptr<eng::AnimationClip> openingAnimation;
    std::shared_ptr<eng::AnimationClip> closingAnimation;

    void OpenSplash();
    void CloseSplash();
    // The curtain is closing or shut (a door is leading on).
    bool isClosing() const;
    // An opening still under way jumps to its end, the curtain standing open.
    void finishOpening();

    void awake() override;
    void start() override;

private:
    void play(const std::shared_ptr<eng::AnimationClip>& clip);
    eng::Ref<eng::Animator> myAnimator;
};
