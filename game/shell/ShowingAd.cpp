#include "game/shell/ShowingAd.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/Device.h"
#include "game/core/GameManager.h"
#include "game/shell/MobAdsNetwork.h"


// Owned by this component, so the call dies with it.
void ShowingAd::awake() { registerInvokable("Delay", [this] { Delay(); }); }

void ShowingAd::start() {
    // No interstitial in the very first scene of the game's very first launch: a child who has
    // just opened the game for the first time meets the game first.
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    if (!ads || !eng::Device::internetReachable() || !GameManager::showAds || ads->inFirstSceneOfFirstLaunch()) return;
    if (!ads->interstitialReady()) return;  // nothing would follow the announcement
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    screen_.hold(ClaimKind::UI);
    invoke("Delay", 1.5f);
    ads->HideBanner();
}

void ShowingAd::Delay() {
    if (GameManager::showAds) {
        eng::Log::debug("Showing an interstitial");
        if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
    }
    if (eng::GameObject* p = panel.get()) p->setActive(false);
    screen_.release();  // the advert holds the screen itself from its show on
}

ENG_COMPONENT(ShowingAd, "ShowingAd", [](auto& t) {
    t.field("panel", &ShowingAd::panel);
});
