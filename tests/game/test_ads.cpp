// Advertising on the offline networks, driven by their scripted fill: the interstitial rotation
// and its fallback, banners, the interstitial that a scene shows when one is due, rewarded videos
// that unlock items, and the screen held while an ad is open.
#include <cmath>

#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/OfflineAds.h"
#include "engine/services/Settings.h"
#include "engine/ui/SafeArea.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/RewardedVideoScript.h"
#include "game/shell/ShowingAd.h"
#include "tests/game/GameWorld.h"

namespace {

// Plays the ad manager inside a stepped test world and judges it by its flags, the stored
// settings, the analytics log and the "AdCard" object that stands for an open full-screen ad. The
// fixture clears the shared settings, marks the launch as a later one and builds the world;
// start() then chooses how the networks fill before it creates the manager, because the first
// loads are asked for within the frames it steps. Tests change the fill afterwards to decide what
// later loads bring. The rewarded fixture builds on this one with a locked item, its unlock button
// and two popups. Settings, the due flag and the time scale are global, so each test sets the ones
// it depends on.
struct Ads : ::testing::Test {
    std::unique_ptr<gw::World> w;
    MobAdsNetwork* ads = nullptr;

    void SetUp() override {
        // The store is shared by the whole process, so keys left by another test would change the
        // launch count or the fill. It is emptied before the world is built and again in TearDown.
        eng::Settings::shared().deleteAll();
        eng::Settings::shared().setInt("AdLaunches", 5);  // not the first launch
        eng::Settings::shared().setInt("Privacy", 1);     // the privacy notice answered
        w = std::make_unique<gw::World>();
        eng::Device::setInternetReachable(true);
    }
    void TearDown() override { eng::Settings::shared().deleteAll(); }

    // The manager as the first scene holds it; the networks fill as `fill` says.
    void start(const std::string& fill = "always", const std::string& secondary = "") {
        eng::Settings::shared().setString("AdFill", fill);
        // Without a second argument the secondary key is not written at all, so that network keeps
        // whatever it does when nothing is scripted for it.
        if (!secondary.empty()) eng::Settings::shared().setString("AdFillSecondary", secondary);
        ads = eng::GameObject::create("Ads")->addComponent<MobAdsNetwork>();
        w->frames(4);  // wake, first run, initialisation, loads
    }
    // Play goes on for `s` seconds of game time (in whole-second frames: the clock, not the room,
    // is what counts here).
    void play(float s) {
        // A part of a second is rounded up to a whole frame: 180 gives 180 steps of one second,
        // 0.5 would give one.
        for (int i = 0; i < int(std::ceil(s)); ++i) w->engine.step(1.f);
    }
    // Looked up by name on every call instead of being kept, since a closed card is gone. A null
    // result is how the tests see that no ad is open.
    static eng::GameObject* card() { return eng::GameObject::find("AdCard"); }
    // A failed assertion here leaves only this helper, not the test that called it. The two frames
    // after the close give its notification time to reach the manager before the test reads any
    // flags.
    void closeCard() {
        ASSERT_NE(card(), nullptr);
        card()->getComponent<eng::AdCard>()->close();
        w->frames(2);
    }
};

TEST_F(Ads, NotificationsArriveInALaterFrameNeverInsideTheCall) {
    // Does by hand what start() does, because the four frames of start() would run past the states
    // checked here: asked for after frame 1, initialised after frame 2, loaded after frame 3.
    eng::Settings::shared().setString("AdFill", "always");
    ads = eng::GameObject::create("Ads")->addComponent<MobAdsNetwork>();
    w->frames(1);  // first run: initialisation asked for
    EXPECT_FALSE(ads->initialized);
    w->frames(1);
    EXPECT_TRUE(ads->initialized);
    EXPECT_FALSE(ads->slotReady(1));  // the loads were only asked for
    w->frames(1);
    EXPECT_TRUE(ads->slotReady(1) && ads->slotReady(2) && ads->slotReady(3));
    EXPECT_TRUE(ads->rewardedLoaded());
    EXPECT_TRUE(eng::Ads::secondary().isInitialized());
}

TEST_F(Ads, RotationShowsTheFirstReadySlotAndOnlySlotOneClearsTheDueFlag) {
    start();
    // The ads loaded by start() stay; only later loads come back empty. If slot 1 refilled after
    // its close, it would be the first ready slot again and the rotation would never get to slots
    // 2 and 3.
    eng::Settings::shared().setString("AdFill", "never");  // closed slots come back empty
    GameManager::showAds = true;
    ads->ShowInterstitial();
    w->frames(1);
    ASSERT_NE(card(), nullptr);
    EXPECT_FALSE(ads->slotReady(1));
    EXPECT_TRUE(ads->adOpen());
    closeCard();
    EXPECT_FALSE(GameManager::showAds);  // slot 1 closed
    EXPECT_TRUE(ads->bannerVisible());
    EXPECT_FALSE(ads->adOpen());

    // Slot 1 has just cleared the flag, so it is raised again to see whether slot 2 leaves it
    // alone. The gap must also be played through, or the next call would show nothing.
    GameManager::showAds = true;
    play(MobAdsNetwork::kInterstitialGap);
    ads->ShowInterstitial();  // slot 2
    w->frames(1);
    EXPECT_FALSE(ads->slotReady(2));
    EXPECT_TRUE(ads->slotReady(3));
    closeCard();
    EXPECT_TRUE(GameManager::showAds);  // slot 2 leaves the flag set

    play(MobAdsNetwork::kInterstitialGap);
    ads->ShowInterstitial();  // slots 1 and 2 empty: slot 3, nothing requested
    w->frames(1);
    EXPECT_NE(card(), nullptr);
    EXPECT_FALSE(ads->slotReady(3));
    closeCard();
    EXPECT_TRUE(GameManager::showAds);
}

// Full-screen adverts come sparingly: after one, the next waits for kInterstitialGap seconds of
// play. Time under a paused game or with an advert open is no play.
TEST_F(Ads, AnInterstitialWaitsForThreeMinutesOfPlayAfterTheLastOne) {
    start();
    // The amounts of play below are worked out for a gap of 180 seconds, so a changed constant
    // stops the test here instead of failing in a confusing place later.
    ASSERT_EQ(MobAdsNetwork::kInterstitialGap, 180.f);
    // Asks once and tells whether a card came up. A shown card is closed at once, so a true result
    // also starts a new gap, while a false one costs just a frame.
    auto shows = [&] {
        ads->ShowInterstitial();
        w->frames(1);
        bool shown = card() != nullptr;
        if (shown) closeCard();
        return shown;
    };
    ASSERT_TRUE(ads->interstitialReady());
    EXPECT_TRUE(shows());  // the first of the run
    EXPECT_FALSE(ads->interstitialReady());
    EXPECT_FALSE(shows());  // straight after: never two without play between them
    // Brings the clock to about 178 of the 180 seconds. The 600 seconds at time scale 0 must add
    // nothing, so the call after them is still refused, and 3 more seconds make about 181, which
    // is enough.
    play(MobAdsNetwork::kInterstitialGap - 2);
    EXPECT_FALSE(shows());
    eng::Time::setTimeScale(0);  // a popup holds the game: the clock of play stands
    play(600);
    eng::Time::setTimeScale(1);
    EXPECT_FALSE(shows());
    play(3);
    EXPECT_TRUE(shows());

    // An advert left open for long is no play either; the rotation goes on where it was.
    ads->ShowRewardedAd([] {}, [] {});
    w->frames(1);
    ASSERT_NE(card(), nullptr);
    // These 190 seconds would pass the gap on their own if open time counted. The 160 seconds
    // after the close are still too few, and 20 more complete the 180.
    play(MobAdsNetwork::kInterstitialGap + 10);
    closeCard();
    play(MobAdsNetwork::kInterstitialGap - 20);
    EXPECT_FALSE(shows());
    play(20);
    EXPECT_TRUE(shows());
}

TEST_F(Ads, NoPrimarySlotReadyFallsBackToTheSecondaryNetworkAndRequestsTheSlotsAgain) {
    start("never", "always");
    ASSERT_TRUE(eng::Ads::secondary().isInitialized());
    EXPECT_FALSE(ads->slotReady(1) || ads->slotReady(2) || ads->slotReady(3));
    // The slots failed to load in start(). With the fill switched now, the one call below must do
    // two things: show the secondary network's ad and ask for the three primary slots again, which
    // then succeed.
    eng::Settings::shared().setString("AdFill", "always");
    ads->ShowInterstitial();
    w->frames(2);
    EXPECT_NE(card(), nullptr);  // the secondary interstitial
    EXPECT_TRUE(ads->slotReady(1) && ads->slotReady(2) && ads->slotReady(3));
    EXPECT_TRUE(ads->adOpen());
    // Raised just before the close, so the check after it shows that closing a secondary ad does
    // not clear the flag as closing slot 1 does.
    GameManager::showAds = true;
    closeCard();
    EXPECT_TRUE(GameManager::showAds);
    EXPECT_FALSE(ads->adOpen());
}

TEST_F(Ads, NothingReadyAnywhereShowsNothingAndAFailedLoadIsRetriedOnTheNextRequest) {
    start("never", "never");
    ads->ShowInterstitial();
    w->frames(2);
    EXPECT_EQ(card(), nullptr);
    EXPECT_FALSE(ads->adOpen());

    // Every second load fails: slots 1 and 3 fill, slot 2 and the rewarded ad do not.
    eng::Settings::shared().setString("AdFill", "failEvery:2");
    ads->ShowInterstitial();  // nothing ready: all three asked for again
    w->frames(2);
    // Asks for one filled slot, whichever it is, so the check does not hang on where the count of
    // loads stands when the retry begins.
    EXPECT_TRUE(ads->slotReady(1) || ads->slotReady(2) || ads->slotReady(3));
    EXPECT_TRUE(eng::Log::contains("failed to load an ad with error"));
}

TEST_F(Ads, BannersFollowTheirWantedStateAndStandInsideTheSafeArea) {
    eng::Screen::setSafeArea({100, 40, 1080, 640});
    eng::Settings::shared().setString("AdFill", "always");
    ads = eng::GameObject::create("Ads")->addComponent<MobAdsNetwork>();
    // Set before the first frame, which is why start() is not used: the custom banner then appears
    // as soon as it has loaded, while the ordinary one loads but stays hidden until it is asked
    // for.
    ads->statusOfCustomBanner = BannerStatus::Show;
    w->frames(4);
    EXPECT_FALSE(ads->bannerVisible());  // loaded hidden: nobody wants it yet
    EXPECT_TRUE(ads->customBannerVisible());
    ads->ShowBanner();
    EXPECT_TRUE(ads->bannerVisible());  // shown without a new request
    w->frames(2);
    eng::Rect r{};
    bool found = false;
    // Banners are found by the start of their root's name. Once one has given its rectangle,
    // `found` stops further lookups from overwriting `r`, so the bounds below are all those of the
    // same banner.
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& g) {
        if (g.name.rfind("AdBanner", 0) == 0 && g.activeSelf())
            if (auto* b = g.transform().find("SafeArea/Banner")) found = found || b->gameObject().getComponent<eng::RectTransform>()->screenRect(r);
    });
    ASSERT_TRUE(found);
    EXPECT_GE(r.x, 100 - 0.5f);
    EXPECT_GE(r.y, 40 - 0.5f);
    // The right edge of the safe area is 100 + 1080 = 1180; the half pixel allows for rounding.
    EXPECT_LE(r.x + r.w, 1180 + 0.5f);
    ads->HideBanner();
    ads->HideCustomBanner();
    EXPECT_FALSE(ads->bannerVisible());
    EXPECT_FALSE(ads->customBannerVisible());
    // The screen is shared by all tests, so the inset must not stay behind for the next one.
    eng::Screen::clearSafeArea();
}

TEST_F(Ads, ASceneStartsWithAnInterstitialWhenOneIsDueButNeverOnTheFirstLaunchsFirstScene) {
    start();
    GameManager::showAds = true;
    auto* panel = eng::GameObject::create("AdPanel");
    panel->setActive(false);
    // The panel is assigned before any frame is stepped, so the component has it at its first run.
    // It stands alone at first, and within 1.6 seconds it gives way to the card.
    eng::GameObject::create("ShowingAd")->addComponent<ShowingAd>()->panel = panel;
    w->frames(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(card(), nullptr);
    w->seconds(1.6f);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_NE(card(), nullptr);
    closeCard();
    EXPECT_FALSE(GameManager::showAds);

    // Offline, nothing happens even when one is due.
    GameManager::showAds = true;
    eng::Device::setInternetReachable(false);
    eng::GameObject::create("ShowingAd2")->addComponent<ShowingAd>()->panel = panel;
    w->seconds(2.f);
    EXPECT_EQ(card(), nullptr);
}

TEST(AdsFirstLaunch, NoInterstitialInTheVeryFirstScene) {
    // Runs without the fixture, whose SetUp stores a launch count of 5. The store has to be empty
    // for this to count as the first launch, and the flag must still be set at the end: the ad
    // stays due.
    eng::Settings::shared().deleteAll();
    gw::World w;
    eng::Device::setInternetReachable(true);
    eng::Settings::shared().setString("AdFill", "always");
    eng::GameObject::create("Ads")->addComponent<MobAdsNetwork>();
    GameManager::showAds = true;
    eng::GameObject::create("ShowingAd")->addComponent<ShowingAd>();
    w.seconds(2.f);
    EXPECT_EQ(eng::GameObject::find("AdCard"), nullptr);
    EXPECT_TRUE(GameManager::showAds);
    eng::Settings::shared().deleteAll();
}

TEST_F(Ads, ALaterCopyDestroysItselfAndTheFirstSurvivesSceneLoads) {
    start();
    auto* copy = eng::GameObject::create("Ads2")->addComponent<MobAdsNetwork>();
    // The copy destroys itself during the next frame, which would leave a plain pointer dangling.
    // The Ref turns false instead and can be tested.
    eng::Ref<eng::GameObject> copyObj(&copy->gameObject());
    w->frames(1);
    EXPECT_FALSE(copyObj);
    EXPECT_EQ(MobAdsNetwork::instance.get(), ads);
    // A loader that accepts any name and builds nothing, so the scene change needs no file. The
    // manager and its loaded slot must come through it.
    eng::SceneManager::setLoader([](const std::string&, eng::Scene&, std::string&) { return true; });
    ASSERT_TRUE(eng::SceneManager::loadNow("Next"));
    w->frames(1);
    EXPECT_EQ(MobAdsNetwork::instance.get(), ads);
    EXPECT_TRUE(ads->slotReady(1));
}

TEST_F(Ads, WorldInputIsBlockedWhileAnAdIsOpen) {
    start();
    Interactable* cup = w->item("Cup", {0, 0, 0});
    w->frames(1);
    ads->ShowInterstitial();
    w->frames(1);
    EXPECT_TRUE(GameManager::Instance().ForUI);
    w->down({0, 0, 0});
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    w->up();
    // A release clears the pan lock 0.05 seconds later. Waiting 0.1 seconds lets that pass, so it
    // cannot take the claim away from the second press.
    w->seconds(0.1f);
    closeCard();
    EXPECT_FALSE(GameManager::Instance().ForUI);
    // The same press at the same spot now picks the cup up, which proves that the first one was
    // stopped by the open ad and did not simply miss.
    w->down({0, 0, 0});
    EXPECT_EQ(ItemMover::selectedItem.get(), &cup->gameObject());
    w->up();
}

TEST_F(Ads, EveryNetworkEventIsAnAnalyticsAdEvent) {
    start("failEvery:3");  // slot 3 fails to load
    ads->ShowInterstitial();
    w->frames(1);
    closeCard();
    struct Seen {
        const char *action, *adType, *network, *placement;
    };
    // Each row has to turn up somewhere among the sent events. Their order, repeats and any
    // further events are not checked, so a new kind of event does not break the test.
    const Seen expected[] = {
        {"request", "banner", "Primary", "banner"},
        {"loaded", "banner", "Primary", "banner"},
        {"request", "interstitial", "Primary", "interstitial1"},
        {"loaded", "interstitial", "Primary", "interstitial1"},
        {"failedLoad", "interstitial", "Primary", "interstitial3"},
        {"request", "rewardedVideo", "Primary", "rewarded"},
        {"loaded", "rewardedVideo", "Primary", "rewarded"},
        {"loaded", "interstitial", "Secondary", "Interstitial_Android"},
        {"loaded", "rewardedVideo", "Secondary", "Rewarded_Android"},
        {"show", "interstitial", "Primary", "interstitial1"},
        {"closed", "interstitial", "Primary", "interstitial1"},
    };
    for (const Seen& e : expected) {
        bool found = false;
        for (const auto& ev : eng::Analytics::sent())
            found = found || (ev.value("kind", "") == "ad" && ev.value("action", "") == e.action &&
                              ev.value("adType", "") == e.adType && ev.value("network", "") == e.network &&
                              ev.value("placement", "") == e.placement);
        EXPECT_TRUE(found) << e.action << " " << e.adType << " " << e.network << " " << e.placement;
    }
}

// ---------------- rewarded videos ----------------

struct Rewarded : Ads {
    RewardedVideoScript* script = nullptr;
    Interactable* kite = nullptr;
    eng::GameObject* badge = nullptr;
    eng::GameObject *askPopup = nullptr, *sorryPopup = nullptr;

    void build() {
        w->ground("Floor", {0, -2, 0}, 20, 0.4f);
        kite = w->item("Kite", {2, 0, 0});
        // The locked look is set by hand: not draggable and tinted to half brightness. unlocked()
        // later looks for the red channel at exactly 1.
        kite->isAllowToDrag = false;
        kite->getComponent<eng::SpriteRenderer>()->color = {0.5f, 0.5f, 0.5f, 1};
        // The button's name doubles as the settings key under which the unlock is stored;
        // unlocked() reads the same "UnlockKite", so the two must change together.
        badge = gw::spawn("UnlockKite", &kite->transform(), [](eng::GameObject& g) {
            gw::addSprite(g, 0.4f, 0.4f, 30);
            gw::addBox(g, 0.4f, 0.4f);
            g.addComponent<VideoAdButton>();
        });
        askPopup = eng::GameObject::create("Ask");
        askPopup->setActive(false);
        sorryPopup = eng::GameObject::create("Sorry");
        sorryPopup->setActive(false);
        script = eng::GameObject::create("Videos")->addComponent<RewardedVideoScript>();
        // The script gets its button and popups before the frame below, so that its first run can
        // already apply a stored unlock to them.
        script->videoAdButton.emplace_back(badge);
        script->videoAdPopUp = askPopup;
        script->RewardedVideoNotAvailablePopUp = sorryPopup;
        w->frames(1);
    }
    // All three signs must agree: the item can be dragged, has its full colour and is stored as
    // unlocked. Half an unlock counts as locked.
    bool unlocked() const {
        return kite->isAllowToDrag && kite->getComponent<eng::SpriteRenderer>()->color.r == 1 &&
               eng::Settings::shared().getInt("UnlockKite") == 1;
    }
    // The press must stop time, open the question and hide the button within the call, with no
    // frame between. Yes has to set time going again, since the tests go on to step the video in
    // game time.
    void askAndAccept() {
        badge->getComponent<VideoAdButton>()->press();
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        EXPECT_TRUE(askPopup->activeSelf());
        EXPECT_FALSE(badge->activeSelf());
        script->YesPressed();
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        w->frames(1);
    }
};

TEST_F(Rewarded, WatchedToItsEndUnlocksTheItemForGood) {
    start();
    build();
    askAndAccept();
    ASSERT_NE(card(), nullptr);
    // The video is still running after 2 seconds and must be over by 5.5. The reward is checked
    // before the card is closed, so it comes from reaching the end and not from the close.
    w->seconds(2.f);
    EXPECT_FALSE(unlocked());  // still playing
    w->seconds(3.5f);
    EXPECT_TRUE(unlocked());
    EXPECT_FALSE(askPopup->activeSelf());
    bool rewarded = false;
    for (const auto& ev : eng::Analytics::sent())
        rewarded = rewarded || (ev.value("action", "") == "rewardReceived" && ev.value("adType", "") == "rewardedVideo");
    EXPECT_TRUE(rewarded);
    closeCard();
    EXPECT_TRUE(unlocked());

    // A fresh start on the same stored settings shows it unlocked at once, without its button.
    w.reset();
    eng::Settings::resetShared();
    w = std::make_unique<gw::World>();
    start();
    build();
    EXPECT_TRUE(unlocked());
    EXPECT_FALSE(badge->activeSelf());
}

TEST_F(Rewarded, ClosedEarlyStaysLockedAndOffersTheButtonAgain) {
    start();
    build();
    askAndAccept();
    // One second is well inside the video, which the test above finds still running after two, so
    // this close is an early one and earns nothing.
    w->seconds(1.f);
    closeCard();
    EXPECT_FALSE(unlocked());
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FALSE(askPopup->activeSelf());
}

TEST_F(Rewarded, NoVideoAnywhereSaysSoAndRestoresTheButtonAndTime) {
    start("never", "never");
    build();
    askAndAccept();
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(sorryPopup->activeSelf());
    EXPECT_FALSE(unlocked());
    script->OkButtonPressedForRewardedVideoNotAvailable();
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(Rewarded, SaidNoRestoresTheButtonAndTime) {
    start();
    build();
    // Pressed directly, because askAndAccept() would answer yes. No frame is stepped before the
    // checks: saying no must put everything back within the call.
    badge->getComponent<VideoAdButton>()->press();
    script->NoPressed();
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FALSE(askPopup->activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(Rewarded, ASkippedSecondaryVideoStillUnlocks) {
    start("never", "always");
    build();
    askAndAccept();
    // The secondary network steps in after the primary has nothing to show, and its card is given
    // one frame more than the one askAndAccept() steps.
    w->frames(1);
    ASSERT_NE(card(), nullptr);
    w->seconds(1.f);
    // Closed after one second, just as in the early-close test, yet here the item unlocks: a
    // skipped video from the secondary network still counts.
    closeCard();
    EXPECT_TRUE(unlocked());
}

}  // namespace
