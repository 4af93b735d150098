#pragma once
// Shows an interstitial when its scene starts and one is due (`GameManager.showAds`): a short
// panel announces it, and 1.5 s later the ad manager shows one.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ShowingAd : public eng::Component {
public:
    eng::Ref<eng::GameObject> panel;

    void Delay();
    void awake() override;
    void start() override;
};
