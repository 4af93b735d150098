#pragma once
// Shows an interstitial when its scene starts and one is due (`GameManager.showAds`): a short
// panel announces it, and 1.5 s later the ad manager shows one. An advert is announced only when
// the ad manager has one ready to show (and may show it now); the announcement holds the screen,
// so no popup opens under the advert that follows.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/Claims.h"

class ShowingAd : public eng::Component {
public:
    eng::Ref<eng::GameObject> panel;

    void Delay();
    void awake() override;
    void start() override;

private:
    Claim screen_;  // held while the announcement shows
};
