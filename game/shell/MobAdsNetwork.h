#pragma once
// The advertising manager: one persistent component that owns both ad networks (the primary one
// with its banner, custom banner, three interstitial slots and rewarded ad; the secondary one as
// the fallback), rotates interstitials over the slots, and shows rewarded videos for callers.
// Every notification of the networks arrives on the main thread in a later frame (eng::Ads).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/services/Ads.h"
#include "game/core/Claims.h"

enum class AdSizes : int32_t { Banner = 0, SmartBanner = 1 };
enum class BannerStatus : int32_t { Show = 0, Hide = 1 };

class MobAdsNetwork : public eng::Component {
public:
    static eng::Ref<MobAdsNetwork> instance;

    // A children's game shows full-screen adverts sparingly: after one, the next waits for this
    // much play (game time with no advert open; a paused game does not count).
    static constexpr float kInterstitialGap = 180.f;

    std::string PackageName;
    bool TestMode = true;
    std::string SecondaryGameIdAndroid = "offline-game";
    std::string RewardedPlacementId = "Rewarded_Android";
    std::string InterstitialPlacementId = "Interstitial_Android";
    AdSizes _bannerType = AdSizes::Banner;
    eng::AdPosition _bannerPosition = eng::AdPosition::Bottom;
    BannerStatus statusOfBanner = BannerStatus::Hide;
    std::string BannerUnitId;
    eng::AdPosition _customBannerPosition = eng::AdPosition::TopRight;
    BannerStatus statusOfCustomBanner = BannerStatus::Hide;
    std::string CustomBannerUnitId;
    std::string InterstitialUnitId1;
    std::string InterstitialUnitId2;
    std::string InterstitialUnitId3;
    std::string RewardedUnitId;
    bool initialized = false;
    std::function<void()> successAction;
    std::function<void()> failAction;
    std::function<void()> skippedAction;

    // The offline networks' pictures (sprite names) and the close button's count-down.
    std::string adPicture;
    std::string videoPicture;
    std::string bannerPicture;
    std::string closePicture;
    std::string framePicture;
    std::string roundPicture;

    MobAdsNetwork();

    void InitializeAds();
    void ShowBanner();
    void HideBanner();
    void RemoveBanner();
    void ShowCustomBanner();
    void HideCustomBanner();
    void ShowInterstitial();
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail);
    // As above; `Skipped` runs when the video is closed before it has earned its reward, so the
    // caller can offer it again.
    void ShowRewardedAd(std::function<void()> Success, std::function<void()> Fail, std::function<void()> Skipped);
    void ShowRewardedAd();
    void LoadSecondaryInterstitial();
    void LoadSecondaryRewarded();
    void ShowSecondaryInterstitial();
    void ShowSecondaryRewarded();
    void RateUs();

    // What tests and the dump read.
    bool slotReady(int n) const;
    bool rewardedLoaded() const { return isRewardedAdLoaded; }
    bool bannerVisible() const;
    bool customBannerVisible() const;
    bool adOpen() const { return screenClaim_.held(); }
    // No advert of any kind (banner, card, announcement) before the grown-up has answered the
    // privacy notice ("Privacy").
    bool adsAllowed() const;
    // An interstitial may be shown now: allowed, and enough play since the last one.
    bool interstitialAllowed() const;
    // ...and one is there to show (a primary slot, or the secondary network's placement): the
    // only time an advert is announced.
    bool interstitialReady() const;
    float playSinceInterstitial() const { return playSinceInterstitial_; }
    // The scene this run started in, on the game's very first launch: no interstitial there.
    bool inFirstSceneOfFirstLaunch() const;
    eng::Json dumpExtra() const;

    void awake() override;
    void start() override;
    void update() override;

private:
    void RequestBanner();
    void RequestCustomBanner();
    void RequestInterstitial(int n);
    void RequestRewarded();
    std::shared_ptr<eng::InterstitialAd>& slot(int n);
    const std::string& unitOf(int n) const;
    std::shared_ptr<eng::SecondaryListener> listener();
    // While an ad covers the screen the game's world and menus take no input.
    void opened();
    void closed();
    void shownInterstitial();

    std::shared_ptr<eng::InterstitialAd> interstitial1, interstitial2, interstitial3;
    std::shared_ptr<eng::BannerView> bannerView, customBannerView;
    std::shared_ptr<eng::RewardedAd> rewardedAd;
    std::string _gameId;
    bool isRewardedAdLoaded = false;
    bool rewardEarned_ = false;
    std::shared_ptr<eng::SecondaryListener> listener_;
    Claim screenClaim_;
    int launches_ = 0;
    const eng::Scene* launchScene_ = nullptr;
    std::string launchSceneName_;
    bool sceneChanged_ = false;
    bool interstitialShown_ = false;     // one has been shown in this run
    float playSinceInterstitial_ = 0;    // game time played since it closed
    bool secondaryInterstitialReady_ = false;
};

namespace eng {
template <>
struct EnumNames<AdSizes> {
    static const std::vector<std::pair<const char*, AdSizes>>& values() {
        static const std::vector<std::pair<const char*, AdSizes>> v{{"Banner", AdSizes::Banner},
                                                                    {"SmartBanner", AdSizes::SmartBanner}};
        return v;
    }
};
template <>
struct EnumNames<BannerStatus> {
    static const std::vector<std::pair<const char*, BannerStatus>>& values() {
        static const std::vector<std::pair<const char*, BannerStatus>> v{{"Show", BannerStatus::Show},
                                                                         {"Hide", BannerStatus::Hide}};
        return v;
    }
};
template <>
struct EnumNames<AdPosition> {
    static const std::vector<std::pair<const char*, AdPosition>>& values() {
        static const std::vector<std::pair<const char*, AdPosition>> v{
            {"Top", AdPosition::Top},           {"Bottom", AdPosition::Bottom},         {"TopLeft", AdPosition::TopLeft},
            {"TopRight", AdPosition::TopRight}, {"BottomLeft", AdPosition::BottomLeft}, {"BottomRight", AdPosition::BottomRight},
            {"Center", AdPosition::Center}};
        return v;
    }
};
}  // namespace eng
