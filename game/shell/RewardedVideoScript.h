#pragma once
// Items locked behind a rewarded video: each has a video button (its name is the stored key of
// the item's unlock state); pressing it asks whether to watch, a video watched to its end unlocks
// the item for good, and a failure says that no video is available.
//
// A locked item's "slot" is the video button's parent: its picture (an Image, or the sprite of a
// play-world item) and its first child's picture are tinted while locked, and its button (a UI
// Button, or the item's dragging) is off. A video button is pressed through a VideoAdButton.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/Claims.h"

class RewardedVideoScript : public eng::Component {
public:
    static eng::Ref<RewardedVideoScript> instance;

    std::vector<eng::Ref<eng::GameObject>> videoAdButton;
    eng::Ref<eng::GameObject> NoInternetPopUp;
    eng::Ref<eng::GameObject> RewardedVideoNotAvailablePopUp;
    eng::Ref<eng::GameObject> videoAdPopUp;
    eng::Ref<eng::ParticleSystem> taskCompletePS;

    void VideoAdButtonPressed(int index);
    void YesPressed();
    void NoPressed();
    void OkButtonPressedForRewardedVideoNotAvailable();
    void OKButtonPressedForNoInternet();
    void ShowRewardedAd();
    void RewardSuccessfull();
    void RewardFailed();
    void UnlockItems();

    int pressedIndex() const { return buttonIndex; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    eng::GameObject* button(int i) const;
    void showUnlocked(eng::GameObject& videoButton);
    // While one of the popups shows it holds the screen: the room behind waits, and the back key
    // is the popup's (it answers on the release).
    void syncScreen();
    int buttonIndex = 0;
    Claim screen_;
};

// The press of one video button: a tap on its own collider (a badge on a play-world item) or a
// click of its UI Button. Ignored while a popup holds the screen or an item is carried.
class VideoAdButton : public eng::Component {
public:
    int index = 0;
    void press();
    void onMouseUp() override;
    void onEnable() override;
    void onDisable() override;
};
