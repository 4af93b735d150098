#include "game/shell/Loading.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/services/Device.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/shell/BackPress.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SoundManager.h"

PlayValue<int> Loading::SceneToLoad{"Loading.SceneToLoad", 0};
PlayValue<bool> Loading::LoadingAd{"Loading.LoadingAd", false};
PlayValue<int> Loading::CounterforDisplayAds{"Loading.CounterforDisplayAds", 0};
PlayValue<std::string> LoadingMenuScene::sceneName{"LoadingMenuScene.sceneName", ""};

namespace {
// An advert is announced only when one could be shown now (the notice answered, one loaded, not
// too soon after the last).
bool adReady() {
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    return ads && ads->interstitialReady();
}
}  // namespace

// ---- the index loading screen ----

void Loading::LoadingScene(int sceneNumber) {
    if (!SceneFlow::IsInBuild(sceneNumber)) {
        SceneFlow::Load(sceneNumber);  // reports it and leaves the scene as it is
        return;
    }
    SceneToLoad = sceneNumber;
    if (!SceneFlow::Load("Loading")) return;
    // Every second trip through the screen announces an advertisement.
    int& trips = CounterforDisplayAds;
    if (++trips == 2) {
        trips = 0;
        LoadingAd = true;
    } else {
        LoadingAd = false;
    }
}

void Loading::start() {
    // This screen leads into the play world (or on to a menu that shows the banner itself): the
    // rooms carry no banner, which would hide the toys on the floor and swallow the taps on them.
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
    // The screen's own bar starts empty whatever the layout shows.
    fill_ = 0;
    if (eng::Image* bar = Bar.get()) bar->setFillAmount(0);
    bool ad = eng::Device::internetReachable() && LoadingAd && adReady();
    if (eng::GameObject* t = LoadingAdText.get()) t->setActive(ad);
    if (eng::GameObject* t = LoadingText.get()) t->setActive(!ad);
    isLoading = true;
    SceneFlow::Preload(SceneToLoad);  // built and drawn ahead while the bar fills
}

void Loading::update() {
    // The fill is kept here as well as on the bar, so a screen whose bar is missing still leads on.
    if (!isLoading || fill_ >= 1.f) return;
    fill_ = std::min(1.f, fill_ + eng::Time::deltaTime() * 0.2f);
    if (eng::Image* bar = Bar.get()) bar->setFillAmount(fill_);
    if (fill_ < 1.f) return;
    isLoading = false;
    eng::Tweens::killAll();
    // GameManager.ForUI is clear here: the claims of the scene before went with it.
    SceneFlow::Load(SceneToLoad);
}

// ---- the menu loading screen ----

void LoadingMenuScene::Go(const std::string& target) {
    if (!SceneFlow::IsInBuild(target)) {
        SceneFlow::Load(target);  // reports it
        return;
    }
    sceneName = target;
    SceneFlow::Load("LoadingMenu");
}

void LoadingMenuScene::showAdPicture() {
    eng::Image* ad = loadingAd.get();
    if (!ad || !AdImage) return;
    ad->sprite = AdImage;
    ad->color = {1, 1, 1, 1};
}

void LoadingMenuScene::start() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowBanner();
    if (eng::Device::internetReachable() && GameManager::showAds && adReady()) showAdPicture();
    fill_ = 0;
    if (eng::Image* bar = fillBar.get()) bar->setFillAmount(0);
    SceneFlow::Preload(sceneName);  // built and drawn ahead while the bar fills
    eng::Ref<LoadingMenuScene> self(this);
    auto get = [self] { return self ? self->fill_ : 0.f; };
    auto set = [self](float f) {
        if (!self) return;
        self->fill_ = f;
        if (eng::Image* bar = self->fillBar.get()) bar->setFillAmount(f);
    };
    eng::Tweens::floatTo(this, get, set, 0.5f, 2.f)
        .setEase(eng::Ease::Linear)
        .onComplete([self, get, set] {
            if (!self) return;
            if (GameManager::showAds && adReady()) self->showAdPicture();
            eng::Tweens::floatTo(self.get(), get, set, 1.f, 2.f)
                .setEase(eng::Ease::Linear)
                .onComplete([self] {
                    if (self) SceneFlow::Load(sceneName);
                });
        });
}

// ---- scene-load button ----

void LoadNextScene::start() {
    if (!sceneName.empty()) {
        int index = eng::SceneManager::buildIndexOf(sceneName);
        if (index >= 0)
            SceneToLoad = index;
        else
            eng::Log::warning("LoadNextScene on \"" + gameObject().name + "\": scene \"" + sceneName +
                              "\" is not in the build list; keeping build index " + std::to_string(SceneToLoad));
    }
    myButton = getComponent<eng::Button>();
    if (eng::Button* b = myButton.get())
        b->onClick.add(this, &LoadNextScene::clickMe);
    else
        eng::Log::warning("LoadNextScene on \"" + gameObject().name + "\": no Button on the object");
}

void LoadNextScene::clickMe() {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->SelectClick);
    Loading::LoadingScene(SceneToLoad);
}

// ---- back key ----

void BackButtonScript::update() {
    // While a popup holds the screen or the game still, the back key is the popup's: it closes on
    // the release.
    if (stop || !BackPress::Pressed() || GameManager::ForUI || eng::Time::timeScale() == 0.f) return;
    BackPress::Take();
    stop = true;
    load_ = SceneFlow::LoadAsync(goToSceneName);
}

ENG_COMPONENT(Loading, "Loading", [](auto& t) {
    t.field("LoadingText", &Loading::LoadingText);
    t.field("LoadingAdText", &Loading::LoadingAdText);
    t.field("Bar", &Loading::Bar);
});
ENG_COMPONENT(LoadingMenuScene, "LoadingMenuScene", [](auto& t) {
    t.field("fillBar", &LoadingMenuScene::fillBar);
    t.field("loadingAd", &LoadingMenuScene::loadingAd);
    t.field("AdImage", &LoadingMenuScene::AdImage);
});
ENG_COMPONENT(LoadNextScene, "LoadNextScene", [](auto& t) {
    t.field("SceneToLoad", &LoadNextScene::SceneToLoad);
    t.field("sceneName", &LoadNextScene::sceneName);
});
ENG_COMPONENT(BackButtonScript, "BackButtonScript",
              [](auto& t) { t.field("goToSceneName", &BackButtonScript::goToSceneName); });
