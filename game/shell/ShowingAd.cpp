#include "game/shell/ShowingAd.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "game/core/GameManager.h"
#include "game/shell/MobAdsNetwork.h"

namespace {
// No interstitial in the very first scene of the game's very first launch: a child who has just
// opened the game for the first time meets the game first.
PlayValue<int> scenesStarted{"ShowingAd.scenesStarted", 0, NotDumped};

bool firstSceneOfFirstLaunch() {
    eng::Settings& s = eng::Settings::shared();
    int launches = s.getInt("AdLaunches", 0);
    if (scenesStarted == 0) s.setInt("AdLaunches", ++launches);
    ++scenesStarted;
    return launches <= 1 && scenesStarted == 1;
}
}  // namespace

// Owned by this component, so the call dies with it.
void ShowingAd::awake() { registerInvokable("Delay", [this] { Delay(); }); }

void ShowingAd::start() {
    bool first = firstSceneOfFirstLaunch();
    if (!eng::Device::internetReachable() || !GameManager::showAds || first) return;
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    invoke("Delay", 1.5f);
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
}

void ShowingAd::Delay() {
    if (GameManager::showAds) {
        eng::Log::debug("Showing an interstitial");
        if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
    }
    if (eng::GameObject* p = panel.get()) p->setActive(false);
}

ENG_COMPONENT(ShowingAd, "ShowingAd", [](auto& t) {
    t.field("panel", &ShowingAd::panel);
});
