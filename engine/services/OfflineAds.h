#pragma once
// Offline ad networks: no network, no account, but they behave like real ones. Loads answer a
// frame (or a scripted time) later, shown ads are cards drawn over everything on a canvas of
// their own, and closing, rewards and failures come as the interfaces say.
//
// Fill is scripted by the settings store, read at each load, so tests and demos can drive every
// path of the game's rotation and fallback:
//   "AdFill"           "always" (default) | "never" | "after:N" (answers after N s) | "failEvery:K"
//                      (every K-th load of that network fails)
//   "AdFillSecondary"  the same for the secondary network (default: as "AdFill")
//   "AdSecondary"      int, 0: the secondary network says it is not supported (default 1)
//
// The cards: an interstitial is a full-screen card with the game's picture and a large close
// button that appears after a short count-down; a rewarded "video" is an animated card with a
// count-down and a progress bar that grants the reward only when it has run to its end (its close
// button is there from the start: closing early grants nothing). Both block the pointer for what
// lies behind them, and the back key's release closes a card as its close button does, once that
// shows. No card has anything that leads out of the game. Banners are drawn at their
// anchor and size inside the screen's safe area.
#include <string>

#include "engine/core/Component.h"
#include "engine/services/Ads.h"

namespace eng {

// The drawing order of a banner's canvas: behind every canvas of a scene (their orders are 0 and
// up), so every popup's dimming covers the banner. A banner shares no room with the scene's
// controls (it stands in the screen's edge strip), so nothing else hides it.
inline constexpr int kBannerCanvasOrder = -1;

// The pictures the cards show (sprite names); the game sets them, empty names draw plain cards.
struct OfflineAdLook {
    std::string interstitialPicture;
    std::string rewardedPicture;
    std::string bannerPicture;
    std::string closePicture;
    std::string framePicture;  // drawn nine-sliced around the picture
    std::string roundPicture;  // behind the count-down
    // Seconds before the interstitial's close button appears (at most 5), and a video's length.
    float interstitialCountdown = 3.f;
    float videoLength = 5.f;
};

class OfflineAds {
public:
    static void setLook(const OfflineAdLook& look);
    static const OfflineAdLook& look();
    // The fill script as the settings store holds it now (see above).
    struct Fill {
        enum Kind { Always, Never, After, FailEvery } kind = Always;
        float seconds = 0;
        int every = 0;
    };
    static Fill parseFill(const std::string& text);
};

// The card on screen (one at a time); its close button ends it. Found by tests and scripts by its
// object name "AdCard".
class AdCard : public Component {
public:
    enum class Kind { Interstitial, Video };
    Kind kind = Kind::Interstitial;
    float countdown = 3.f;  // seconds left before closing (interstitial) or before the reward (video)
    float length = 3.f;
    bool rewarded() const { return rewarded_; }

    void update() override;
    // A card taken away by anything else (another card, the end of the game) still reports its close.
    void onDestroy() override;
    // Closes the card as its close button does.
    void close();

    std::function<void()> onReward;
    std::function<void()> onClose;

private:
    friend class OfflineCards;
    bool rewarded_ = false;
    bool closed_ = false;
    Ref<GameObject> closeButton_;
    Ref<Component> countdownText_;
    Ref<Component> progress_;
    Ref<GameObject> picture_;
};

}  // namespace eng
