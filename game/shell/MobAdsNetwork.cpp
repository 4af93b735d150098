/*
 * Loads, shows and reloads the game's adverts: two banners, three interstitial slots and a
 * rewarded video from a primary network, with a secondary network standing in for the full-screen
 * kinds. A single object lives on across scenes. InitializeAds starts both networks, whose
 * callbacks request the first adverts, record what has arrived and ask for a replacement after a
 * close. Because those callbacks can come late, each one that needs the object first checks that
 * it still exists. A claim on the screen is held from the show of a full-screen advert to its
 * close, and play time between interstitials is counted only outside it.
 */
#include "game/shell/MobAdsNetwork.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/render/RendererFields.h"
#include "engine/scene/Scene.h"
#include "engine/services/Device.h"
#include "engine/services/OfflineAds.h"
#include "engine/services/Settings.h"
#include "game/core/GameManager.h"
#include "game/shell/AdAnalytics.h"
#include "game/shell/BackPress.h"
#include "game/shell/ParentalGate.h"

// Set by the first object's awake and null before that, so the menus and loading screens test it
// before each use.
eng::Ref<MobAdsNetwork> MobAdsNetwork::instance;

namespace {
// The primary network's published test units: real ones are set in the scene for a release.
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
// These two names tell the networks apart in the AdAnalytics reports.
constexpr const char* kPrimary = "Primary";
constexpr const char* kSecondary = "Secondary";

// Failures of the networks are written to the debug log, never raised.
template <class F>
void guarded(const char* what, F&& f) {
    // Covers only what f does before it returns. A callback handed to a network inside f and
    // called later runs outside this try, and its exceptions are not caught here.
    try {
        f();
    } catch (const std::exception& e) {
        eng::Log::debug(std::string(what) + " failed: " + e.what());
    } catch (...) {
        eng::Log::debug(std::string(what) + " failed");
    }
}
}  // namespace

// Every unit starts as a test unit, so an object whose scene sets no ids still has something to
// request. The three interstitial slots share one unit until the scene tells them apart.
MobAdsNetwork::MobAdsNetwork()
    : BannerUnitId(kTestBanner),
      CustomBannerUnitId(kTestBanner),
      InterstitialUnitId1(kTestInterstitial),
      InterstitialUnitId2(kTestInterstitial),
      InterstitialUnitId3(kTestInterstitial),
      RewardedUnitId(kTestRewarded) {}

// The first object to wake becomes the instance and stays through scene loads. When a scene that
// carries another one is loaded, that one finds the instance taken and destroys its own game
// object.
void MobAdsNetwork::awake() {
    eng::SceneManager::dontDestroyOnLoad(&gameObject());
    if (!instance) {
        instance = this;
        eng::Settings& s = eng::Settings::shared();
        // Counted only by the object that becomes the instance, so coming back to its scene adds
        // nothing. The first launch reads 0 and stores 1, the second reads 1 and stores 2;
        // inFirstSceneOfFirstLaunch takes 1 as the first.
        launches_ = s.getInt("AdLaunches", 0) + 1;
        s.setInt("AdLaunches", launches_);
        launchScene_ = eng::SceneManager::activeScene();
        launchSceneName_ = launchScene_ ? launchScene_->name() : "";
    } else if (instance.get() != this) {
        eng::GameObject::destroy(&gameObject());
    }
}

void MobAdsNetwork::start() {
    // A spare object that awake has given up for destruction must not set the look or start the
    // networks, should start still reach it.
    if (instance.get() != this) return;
    // Starts from the look in force and replaces only the pictures, so its other settings stay as
    // they are. It is handed over before InitializeAds, so the first advert already has it.
    // Without a video picture the rewarded advert uses the interstitial's.
    eng::OfflineAdLook look = eng::OfflineAds::look();
    look.interstitialPicture = adPicture;
    look.rewardedPicture = videoPicture.empty() ? adPicture : videoPicture;
    look.bannerPicture = bannerPicture;
    look.closePicture = closePicture;
    look.framePicture = framePicture;
    look.roundPicture = roundPicture;
    eng::OfflineAds::setLook(look);
    InitializeAds();
}

void MobAdsNetwork::update() {
    const eng::Scene* now = eng::SceneManager::activeScene();
    // The name is compared as well as the pointer, because a later scene may be created at the
    // address the launch scene had. The stored pointer is only compared here, never followed.
    // Nothing here sets the flag back, so a return to the launch scene still counts as having left
    // it.
    if (now != launchScene_ || (now && now->name() != launchSceneName_)) sceneChanged_ = true;
    if (instance.get() != this) return;
    if (adOpen()) {
        // The advert in front answers the back key (a real network's card takes it itself): the
        // press is nobody else's, not even once the card has gone while the key is still held.
        if (eng::Input::backKey() || eng::Input::backKeyUp()) BackPress::Take();
    } else {
        // Only time without an open advert counts towards the gap, so a long advert does not bring
        // the next one closer.
        playSinceInterstitial_ += eng::Time::deltaTime();
    }
}

// Read from the settings at each call, so the answer given in PrivacyPolicy::PrivacyOkay counts
// from the next call on, without this object being told.
bool MobAdsNetwork::adsAllowed() const { return eng::Settings::shared().getInt("Privacy") == 1; }

// The gap applies only once an interstitial has been shown; the one before that needs just the
// answered notice and a screen free of adverts.
bool MobAdsNetwork::interstitialAllowed() const {
    return adsAllowed() && !adOpen() && (!interstitialShown_ || playSinceInterstitial_ >= kInterstitialGap);
}

// Tells the loading screens whether to announce an advert, so it must agree with ShowInterstitial:
// the same permission first, then slots 1 to 3, then the secondary network. If one is changed
// without the other, an advert is announced that does not come.
bool MobAdsNetwork::interstitialReady() const {
    if (!interstitialAllowed()) return false;
    for (int n = 1; n <= 3; ++n)
        if (slotReady(n)) return true;
    return secondaryInterstitialReady_ && eng::Ads::secondary().isInitialized();
}

// True only while launches_ is at most 1 and no other scene has been active. The scene is compared
// directly as well as through sceneChanged_, since a change may have happened after the last
// update.
bool MobAdsNetwork::inFirstSceneOfFirstLaunch() const {
    const eng::Scene* now = eng::SceneManager::activeScene();
    bool same = !sceneChanged_ && now == launchScene_ && (!now || now->name() == launchSceneName_);
    return launches_ <= 1 && same;
}

// ---------------- initialisation ----------------

std::shared_ptr<eng::SecondaryListener> MobAdsNetwork::listener() {
    // Built once and handed to every initialise, load and show call of the secondary network, so
    // all of its answers arrive in the same handlers.
    if (listener_) return listener_;
    auto l = std::make_shared<eng::SecondaryListener>();
    eng::Ref<MobAdsNetwork> self(this);
    // The first secondary loads wait for this answer rather than following the initialise call
    // directly.
    l->initializationComplete = [self] {
        if (MobAdsNetwork* m = self.get()) {
            m->LoadSecondaryInterstitial();
            m->LoadSecondaryRewarded();
        }
        eng::Log::debug("Secondary ads initialised");
    };
    l->initializationFailed = [](const std::string& e) { eng::Log::debug("Secondary ads failed to initialise: " + e); };
    l->loaded = [self](const std::string& pid) {
        eng::Log::debug("Secondary ad loaded: " + pid);
        // Only the interstitial placement has a ready flag. For the rewarded one no arrival is
        // recorded, so ShowRewardedAd relies on showFailed to learn that there was nothing to
        // show.
        if (MobAdsNetwork* m = self.get(); m && pid == m->InterstitialPlacementId) m->secondaryInterstitialReady_ = true;
        AdAnalytics::report(AdEvent::Loaded, kSecondary, pid);
    };
    l->loadFailed = [self](const std::string& pid, const std::string& e) {
        eng::Log::debug("Secondary ad " + pid + " failed to load: " + e);
        if (MobAdsNetwork* m = self.get(); m && pid == m->InterstitialPlacementId) m->secondaryInterstitialReady_ = false;
        AdAnalytics::report(AdEvent::FailedLoad, kSecondary, pid);
    };
    l->showFailed = [self](const std::string& pid, const std::string& e) {
        eng::Log::debug("Secondary ad " + pid + " failed to show: " + e);
        AdAnalytics::report(AdEvent::FailedShow, kSecondary, pid);
        if (MobAdsNetwork* m = self.get()) m->closed();  // held from the show on; nothing came
        // A video that cannot be shown is a failure for the caller too: left unanswered, the
        // item's video button would stay hidden until the scene is loaded again.
        if (MobAdsNetwork* m = self.get(); m && pid == m->RewardedPlacementId && m->failAction) m->failAction();
    };
    l->showStarted = [self](const std::string& pid) {
        eng::Log::debug("Secondary ad started: " + pid);
        AdAnalytics::report(AdEvent::Show, kSecondary, pid);
        // An interstitial that starts with no advert counted as open, as from
        // ShowSecondaryInterstitial, takes the claim and starts the gap here. One claimed at the
        // show has its gap running already, so only the claim is held again.
        if (MobAdsNetwork* m = self.get()) {
            if (pid == m->InterstitialPlacementId && !m->adOpen())
                m->shownInterstitial();
            else
                m->opened();
        }
    };
    l->showClicked = [](const std::string& pid) { eng::Log::debug("Secondary ad clicked: " + pid); };
    l->showCompleted = [self](const std::string& pid, eng::ShowCompletion) {
        MobAdsNetwork* m = self.get();
        AdAnalytics::report(AdEvent::Closed, kSecondary, pid);
        if (m) {
            // The claim goes first, so the success callback below runs with the screen already
            // given back.
            m->closed();
            // As the network reports it, a skipped video rewards like a watched one.
            if (pid == m->InterstitialPlacementId) {
                m->LoadSecondaryInterstitial();
            } else if (pid == m->RewardedPlacementId) {
                AdAnalytics::report(AdEvent::RewardReceived, kSecondary, pid);
                if (m->successAction) m->successAction();
                // successAction is the caller's code and may have taken this object away, so it is
                // looked up again before the next load.
                if (MobAdsNetwork* again = self.get()) again->LoadSecondaryRewarded();
            }
        }
        eng::Log::debug("Secondary ad completed: " + pid);
    };
    listener_ = l;
    return l;
}

void MobAdsNetwork::InitializeAds() {
    if (initialized) return;
    eng::Ref<MobAdsNetwork> self(this);
    guarded("InitializeAds", [&] {
        // Everything is requested as soon as the primary network answers, so that the adverts can
        // load before anyone asks to show one.
        eng::Ads::primary().initialize([self] {
            MobAdsNetwork* m = self.get();
            if (!m) return;
            m->initialized = true;
            m->RequestBanner();
            m->RequestCustomBanner();
            for (int n = 1; n <= 3; ++n) m->RequestInterstitial(n);
            m->RequestRewarded();
        });
        _gameId = SecondaryGameIdAndroid;
        eng::SecondaryAdNetwork& second = eng::Ads::secondary();
        // Started beside the primary network, not from its callback, so it can step in even if the
        // primary never answers. It is skipped where it is unsupported or already running.
        if (!second.isInitialized() && second.isSupported()) second.initialize(_gameId, TestMode, listener());
    });
}

// ---------------- banners ----------------

void MobAdsNetwork::RequestBanner() {
    guarded("RequestBanner", [&] {
        if (bannerView) bannerView->destroy();
        eng::AdSize size = _bannerType == AdSizes::SmartBanner ? eng::AdSize::smartBanner() : eng::AdSize::banner();
        bannerView = eng::Ads::primary().createBanner(BannerUnitId, size, _bannerPosition);
        eng::Ref<MobAdsNetwork> self(this);
        // What is wanted may change while the banner loads, so it is read on arrival. After a
        // HideBanner during the load, for example, the status is Hide and the new banner is hidden
        // at once.
        bannerView->onLoaded = [self] {
            MobAdsNetwork* m = self.get();
            if (!m || !m->bannerView) return;
            AdAnalytics::report(AdEvent::Loaded, kPrimary, "banner");
            if (m->statusOfBanner == BannerStatus::Hide || !m->adsAllowed())
                m->bannerView->hide();
            else
                m->ShowBanner();
        };
        bannerView->onFailedToLoad = [](const std::string& e) {
            eng::Log::error("Banner failed to load an ad with error : " + e);
            AdAnalytics::report(AdEvent::FailedLoad, kPrimary, "banner");
        };
        AdAnalytics::report(AdEvent::Request, kPrimary, "banner");
        // Called last, once both handlers are in place, so that even an immediate answer finds
        // them.
        bannerView->load();
    });
}

void MobAdsNetwork::ShowBanner() {
    // Recorded before the checks, so the wish survives when nothing can be shown yet: onLoaded
    // reads it when the banner arrives.
    statusOfBanner = BannerStatus::Show;
    if (!adsAllowed()) {
        // Wanted, but not before the privacy notice is answered (its answer shows it).
        if (bannerView) bannerView->hide();
        return;
    }
    if (bannerView) {
        bannerView->show();
        AdAnalytics::report(AdEvent::Show, kPrimary, "banner");
    } else {
        // Nothing appears yet. Once the new view has loaded, its onLoaded calls ShowBanner again,
        // which then finds a view to show.
        RequestBanner();
    }
}

void MobAdsNetwork::HideBanner() {
    statusOfBanner = BannerStatus::Hide;
    if (bannerView) bannerView->hide();
}

// Gives up the view itself, where HideBanner keeps it. The wanted status stays as it was, and the
// next ShowBanner with the notice answered has to request a new view.
void MobAdsNetwork::RemoveBanner() {
    guarded("RemoveBanner", [&] {
        if (bannerView) bannerView->destroy();
        bannerView.reset();
    });
}

void MobAdsNetwork::RequestCustomBanner() {
    // Follows the same steps as RequestBanner with a view, position and status of its own, so the
    // two banners can be shown and hidden independently. This one sends nothing to AdAnalytics.
    guarded("RequestCustomBanner", [&] {
        if (customBannerView) customBannerView->destroy();
        customBannerView = eng::Ads::primary().createBanner(CustomBannerUnitId, eng::AdSize::mediumRectangle(), _customBannerPosition);
        eng::Ref<MobAdsNetwork> self(this);
        customBannerView->onLoaded = [self] {
            MobAdsNetwork* m = self.get();
            if (!m || !m->customBannerView) return;
            if (m->statusOfCustomBanner == BannerStatus::Hide || !m->adsAllowed())
                m->customBannerView->hide();
            else
                m->ShowCustomBanner();
        };
        customBannerView->onFailedToLoad = [](const std::string& e) {
            eng::Log::error("Custom banner failed to load an ad with error : " + e);
        };
        customBannerView->load();
    });
}

void MobAdsNetwork::ShowCustomBanner() {
    // As with the plain banner, the wish is kept even when the notice is unanswered or no view
    // exists.
    statusOfCustomBanner = BannerStatus::Show;
    if (!adsAllowed()) {
        if (customBannerView) customBannerView->hide();
        return;
    }
    if (customBannerView)
        customBannerView->show();
    else
        RequestCustomBanner();
}

void MobAdsNetwork::HideCustomBanner() {
    statusOfCustomBanner = BannerStatus::Hide;
    if (customBannerView) customBannerView->hide();
}

bool MobAdsNetwork::bannerVisible() const { return bannerView && bannerView->visible(); }
bool MobAdsNetwork::customBannerVisible() const { return customBannerView && customBannerView->visible(); }

// ---------------- interstitials ----------------

std::shared_ptr<eng::InterstitialAd>& MobAdsNetwork::slot(int n) {
    // Returns the slot by reference so that callers can empty or refill it in place. Slots are
    // numbered 1 to 3, and any other number lands on the third. unitOf and slotReady choose in the
    // same way and must stay in step.
    return n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3;
}

const std::string& MobAdsNetwork::unitOf(int n) const {
    return n == 1 ? InterstitialUnitId1 : n == 2 ? InterstitialUnitId2 : InterstitialUnitId3;
}

bool MobAdsNetwork::slotReady(int n) const {
    const auto& s = n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3;
    return s && s->canShow();
}

void MobAdsNetwork::RequestInterstitial(int n) {
    guarded("RequestInterstitial", [&] {
        // The slot is emptied before the load, so slotReady is false until the new advert arrives.
        // After a failed load it stays empty until another request, such as the one
        // ShowInterstitial makes when no slot could show.
        if (auto& s = slot(n)) s->destroy();
        slot(n).reset();
        eng::Ref<MobAdsNetwork> self(this);
        std::string name = "interstitial" + std::to_string(n);
        AdAnalytics::report(AdEvent::Request, kPrimary, name);
        eng::Ads::primary().loadInterstitial(unitOf(n), [self, n, name](std::shared_ptr<eng::InterstitialAd> ad, const std::string& error) {
            MobAdsNetwork* m = self.get();
            if (!m) return;
            if (!ad) {
                eng::Log::error("interstitial ad" + std::to_string(n) + " failed to load an ad with error : " + error);
                AdAnalytics::report(AdEvent::FailedLoad, kPrimary, name);
                return;
            }
            eng::Log::debug("Interstitial ad" + std::to_string(n) + " loaded");
            AdAnalytics::report(AdEvent::Loaded, kPrimary, name);
            ad->onOpened = [self, name] {
                AdAnalytics::report(AdEvent::Show, kPrimary, name);
                if (MobAdsNetwork* mm = self.get()) mm->opened();
            };
            ad->onClosed = [self, n, name] {
                MobAdsNetwork* mm = self.get();
                AdAnalytics::report(AdEvent::Closed, kPrimary, name);
                if (!mm) return;
                mm->closed();
                eng::Log::debug("Interstitial ad" + std::to_string(n) + " closed");
                if (n == 1) {
                    GameManager::showAds = false;
                    mm->ShowBanner();
                }
                // Kept last: it drops the slot's hold on the very advert whose handler is running,
                // so nothing captured should be used after it.
                mm->RequestInterstitial(n);
            };
            // Stored only after its handlers are set, so an advert that slotReady offers already
            // reports its opening and closing.
            m->slot(n) = std::move(ad);
        });
    });
}

void MobAdsNetwork::ShowInterstitial() {
    if (!interstitialAllowed()) {
        // Not yet: the notice is unanswered, an advert is open, or too little play since the last
        // one. It stays due (GameManager.showAds) for a later scene.
        eng::Log::debug("Interstitial not shown: " + std::string(!adsAllowed() ? "the privacy notice is unanswered"
                                                               : adOpen()      ? "an advert is open"
                                                                               : "too soon after the last one"));
        return;
    }
    guarded("ShowInterstitial", [&] {
        // A slot that holds no ad (never loaded, loading, or failed) is passed over like one that cannot show.
        for (int n = 1; n <= 3; ++n)
            if (slotReady(n)) {
                // The claim and the gap start before the show, so a second call made before the
                // advert reports open is turned away. If slot 1 is still loading and slot 2 is
                // ready, slot 2 is shown and slot 3 is kept for later.
                shownInterstitial();
                slot(n)->show();
                return;
            }
        eng::SecondaryAdNetwork& second = eng::Ads::secondary();
        if (second.isInitialized()) {
            // Reached only when no primary slot could show. The claim is taken ahead only if the
            // placement is known to be loaded; otherwise showStarted takes it if an advert does
            // come. The flag is spent by the show and set again by the next loaded answer.
            if (secondaryInterstitialReady_) shownInterstitial();
            secondaryInterstitialReady_ = false;
            second.show(InterstitialPlacementId, listener());
        } else
            LoadSecondaryInterstitial();
        // No slot could show, so all three are asked for again to have one for a later call.
        for (int n = 1; n <= 3; ++n) RequestInterstitial(n);
    });
}

// ---------------- rewarded ----------------

void MobAdsNetwork::RequestRewarded() {
    guarded("RequestRewarded", [&] {
        if (rewardedAd) rewardedAd->destroy();
        rewardedAd.reset();
        eng::Ref<MobAdsNetwork> self(this);
        AdAnalytics::report(AdEvent::Request, kPrimary, "rewarded");
        eng::Ads::primary().loadRewarded(RewardedUnitId, [self](std::shared_ptr<eng::RewardedAd> ad, const std::string& error) {
            MobAdsNetwork* m = self.get();
            if (!m) return;
            if (!ad) {
                eng::Log::error("Rewarded ad failed to load an ad with error : " + error);
                AdAnalytics::report(AdEvent::FailedLoad, kPrimary, "rewarded");
                m->isRewardedAdLoaded = false;
                return;
            }
            eng::Log::debug("Rewarded ad loaded");
            AdAnalytics::report(AdEvent::Loaded, kPrimary, "rewarded");
            m->isRewardedAdLoaded = true;
            ad->onOpened = [self] {
                AdAnalytics::report(AdEvent::Show, kPrimary, "rewarded");
                if (MobAdsNetwork* mm = self.get()) mm->opened();
            };
            ad->onClosed = [self] {
                AdAnalytics::report(AdEvent::Closed, kPrimary, "rewarded");
                MobAdsNetwork* mm = self.get();
                if (!mm) return;
                mm->closed();
                // Closing without a reward counts as skipping. A caller of the two-callback form
                // passed no skippedAction and hears nothing in that case.
                if (!mm->rewardEarned_ && mm->skippedAction) mm->skippedAction();
                // Looked up again, as skippedAction may have removed this object.
                if (MobAdsNetwork* again = self.get()) again->RequestRewarded();
                eng::Log::debug("Rewarded ad closed");
            };
            m->rewardedAd = std::move(ad);
        });
    });
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail) {
    ShowRewardedAd(std::move(Success), std::move(Fail), nullptr);
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail, std::function<void()> Skipped) {
    // Kept as members because the answer comes later and through different handlers: the primary
    // advert's own, or the secondary listener shared by all calls.
    successAction = std::move(Success);
    failAction = std::move(Fail);
    skippedAction = std::move(Skipped);
    // Cleared for each video; a reward left over from the last one would make a skipped video look
    // watched.
    rewardEarned_ = false;
    if (!adsAllowed() || adOpen()) {
        // No video before the privacy notice is answered, and never one over another advert.
        if (failAction) failAction();
        return;
    }
    guarded("ShowRewardedAd", [&] {
        eng::Ref<MobAdsNetwork> self(this);
        if (isRewardedAdLoaded) {
            // A loaded flag with no ad that can show ends here: nothing shown, neither callback.
            if (rewardedAd && rewardedAd->canShow()) {
                opened();  // the screen is the card's from now, not only once it reports open
                rewardedAd->show([self] {
                    AdAnalytics::report(AdEvent::RewardReceived, kPrimary, "rewarded");
                    MobAdsNetwork* m = self.get();
                    if (!m) return;
                    // Set before the callback runs and read by onClosed, which uses it to tell a
                    // watched video from a skipped one.
                    m->rewardEarned_ = true;
                    if (m->successAction) m->successAction();
                });
            }
            return;
        }
        // Tried only when no primary video is marked as loaded. The claim is taken before the
        // show, and showFailed gives it back and runs failAction if nothing can be played.
        if (eng::Ads::secondary().isInitialized()) {
            opened();
            eng::Ads::secondary().show(RewardedPlacementId, listener());
            return;
        }
        AdAnalytics::report(AdEvent::FailedShow, kPrimary, "rewarded");
        if (failAction) failAction();
        // With neither network able to play, the caller is told first and a new video is then
        // requested, provided the object is still there after failAction.
        if (MobAdsNetwork* m = self.get()) m->RequestRewarded();
    });
}

void MobAdsNetwork::ShowRewardedAd() {
    // When no video can show, nothing appears now; one is only requested for a later call.
    if (rewardedAd && rewardedAd->canShow())
        rewardedAd->show([] {});
    else
        RequestRewarded();
}

// ---------------- secondary ----------------

void MobAdsNetwork::LoadSecondaryInterstitial() {
    // The outcome comes through the listener, whose loaded and loadFailed handlers set the ready
    // flag.
    guarded("LoadSecondaryInterstitial", [&] { eng::Ads::secondary().load(InterstitialPlacementId, listener()); });
}

void MobAdsNetwork::LoadSecondaryRewarded() {
    guarded("LoadSecondaryRewarded", [&] { eng::Ads::secondary().load(RewardedPlacementId, listener()); });
}

void MobAdsNetwork::ShowSecondaryInterstitial() {
    guarded("ShowSecondaryInterstitial", [&] {
        if (eng::Ads::secondary().isInitialized()) eng::Ads::secondary().show(InterstitialPlacementId, listener());
    });
}

// Runs the usual choice again with the callbacks of the last call, so a loaded primary video still
// comes first. They are copied into the parameters before the members are overwritten, and
// skippedAction is cleared.
void MobAdsNetwork::ShowSecondaryRewarded() { ShowRewardedAd(successAction, failAction); }

// The store page leaves the game: a grown-up passes the gate first. An empty PackageName stands
// for the game's own identifier (an address without one would lead nowhere).
void MobAdsNetwork::RateUs() {
    std::string id = PackageName.empty() ? eng::Device::applicationIdentifier() : PackageName;
    std::string url = eng::Device::storePageAddress(id);
    // The address is worked out beforehand and copied into the callback, so it does not depend on
    // this object still existing when the gate is passed.
    ParentalGate::Ask("rate", [url] { eng::Device::openURL(url); });
}

// ---------------- the screen while an ad is open ----------------

void MobAdsNetwork::opened() { screenClaim_.hold(ClaimKind::UI); }

// The screen is the card's from the show on; the gap to the next one starts then.
void MobAdsNetwork::shownInterstitial() {
    opened();
    interstitialShown_ = true;
    playSinceInterstitial_ = 0;
}
void MobAdsNetwork::closed() { screenClaim_.release(); }

// The values can differ on purpose: with slot 1 loaded but the gap still running, "slots" begins
// with true while "interstitialReady" is false.
eng::Json MobAdsNetwork::dumpExtra() const {
    return eng::Json{{"slots", {slotReady(1), slotReady(2), slotReady(3)}},
                     {"rewardedLoaded", isRewardedAdLoaded},
                     {"secondaryInitialized", eng::Ads::secondary().isInitialized()},
                     {"bannerVisible", bannerVisible()},
                     {"customBannerVisible", customBannerVisible()},
                     {"adOpen", adOpen()},
                     {"interstitialReady", interstitialReady()}};
}

// Unit ids set by a scene take the place of the constructor's test units. The two banner statuses
// are listed as well, so a scene can decide whether a banner appears or stays hidden when it first
// loads.
ENG_COMPONENT(MobAdsNetwork, "MobAdsNetwork", [](auto& t) {
    eng::addDumpExtra(t, &MobAdsNetwork::dumpExtra);
    t.field("PackageName", &MobAdsNetwork::PackageName);
    t.field("TestMode", &MobAdsNetwork::TestMode);
    t.field("SecondaryGameIdAndroid", &MobAdsNetwork::SecondaryGameIdAndroid);
    t.field("RewardedPlacementId", &MobAdsNetwork::RewardedPlacementId);
    t.field("InterstitialPlacementId", &MobAdsNetwork::InterstitialPlacementId);
    t.field("_bannerType", &MobAdsNetwork::_bannerType);
    t.field("_bannerPosition", &MobAdsNetwork::_bannerPosition);
    t.field("statusOfBanner", &MobAdsNetwork::statusOfBanner);
    t.field("BannerUnitId", &MobAdsNetwork::BannerUnitId);
    t.field("_customBannerPosition", &MobAdsNetwork::_customBannerPosition);
    t.field("statusOfCustomBanner", &MobAdsNetwork::statusOfCustomBanner);
    t.field("CustomBannerUnitId", &MobAdsNetwork::CustomBannerUnitId);
    t.field("InterstitialUnitId1", &MobAdsNetwork::InterstitialUnitId1);
    t.field("InterstitialUnitId2", &MobAdsNetwork::InterstitialUnitId2);
    t.field("InterstitialUnitId3", &MobAdsNetwork::InterstitialUnitId3);
    t.field("RewardedUnitId", &MobAdsNetwork::RewardedUnitId);
    t.field("initialized", &MobAdsNetwork::initialized);
    t.field("adPicture", &MobAdsNetwork::adPicture);
    t.field("videoPicture", &MobAdsNetwork::videoPicture);
    t.field("bannerPicture", &MobAdsNetwork::bannerPicture);
    t.field("closePicture", &MobAdsNetwork::closePicture);
    t.field("framePicture", &MobAdsNetwork::framePicture);
    t.field("roundPicture", &MobAdsNetwork::roundPicture);
});
