#pragma once
// A prop that steps through its looks on each press (a traffic light, a TV): sprites, or animator
// states named like its clips, starting again at the first after the last; optionally with a sound
// that each press turns on and off.
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/props/PressClaims.h"

class StateChangerObject : public eng::Component {
public:
    bool isSpriteBased = true;
    std::vector<std::shared_ptr<eng::Sprite>> arrayOfSpritesToChangeWith;
    std::vector<std::shared_ptr<eng::AnimationClip>> arrayOfAnimatioinClips;
    std::shared_ptr<eng::AudioClip> tappingSound;
    bool isLopping = false;
    // Index of the look the next press shows.
    int touchCount = 0;

    bool loopPlaying() const { return isPlaying; }

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onMouseDown() override;
    void onMouseUp() override;

    template <class B>
    static void describe(B& t);

private:
    int lookCount() const;
    void show(int i);
    void takeParts();

    eng::Ref<eng::SpriteRenderer> mySpriteRenderer;
    eng::Ref<eng::Animator> myAnimator;
    eng::Ref<eng::AudioSource> myAudio;
    bool isPlaying = false;
    bool isFirstTime = false;
    PressClaims claims_;
};
