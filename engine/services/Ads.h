#pragma once
// The advertising service: two ad networks behind small interfaces, as the game's ad manager
// needs them.
//
// - The primary network serves banner views (by ad-unit id, size and screen anchor), interstitial
//   ads and rewarded ads, each loaded by ad-unit id; a load answers with an ad or an error.
// - The secondary network (the fallback) serves an interstitial and a rewarded placement by
//   placement id after initialising with a game id; it reports through a listener.
//
// Every notification (load results, opens, closes, rewards, the listener's calls) is delivered on
// the main thread at the start of a later frame, never inside the call that caused it, so a caller
// may call again from a notification without re-entering itself. Notifications still queued when
// the engine ends are dropped.
//
// The default back ends need no network and no account (OfflineAds.h): they show the game's own
// cards and fill as the settings store's "AdFill" key says. A real SDK plugs in behind the same
// interfaces (Ads::setPrimary, Ads::setSecondary); docs/ads.md describes the Android binding.
#include <functional>
#include <memory>
#include <string>

namespace eng {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner's size in density-independent points (canvas units at the reference resolution).
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize banner() { return {320, 50}; }
    // As wide as the screen allows, banner height.
    static AdSize smartBanner() { return {-1, 50}; }
    static AdSize mediumRectangle() { return {300, 250}; }
};

class BannerView {
public:
    virtual ~BannerView() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
    virtual void load() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual bool visible() const = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    virtual bool canShow() const = 0;
    // `onReward` comes once the viewer has earned the reward (before onClosed).
    virtual void show(std::function<void()> onReward) = 0;
    virtual void destroy() = 0;
};

class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;
    template <class Ad>
    using LoadResult = std::function<void(std::shared_ptr<Ad> ad, const std::string& error)>;

    // `completion` is called once, when the network is ready.
    virtual void initialize(std::function<void()> completion) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& unitId, LoadResult<InterstitialAd> result) = 0;
    virtual void loadRewarded(const std::string& unitId, LoadResult<RewardedAd> result) = 0;
};

enum class ShowCompletion { Completed, Skipped, Unknown };

// What the secondary network reports; any part may be left empty.
struct SecondaryListener {
    std::function<void()> initializationComplete;
    std::function<void(const std::string& error)> initializationFailed;
    std::function<void(const std::string& placementId)> loaded;
    std::function<void(const std::string& placementId, const std::string& error)> loadFailed;
    std::function<void(const std::string& placementId, const std::string& error)> showFailed;
    std::function<void(const std::string& placementId)> showStarted;
    std::function<void(const std::string& placementId)> showClicked;
    std::function<void(const std::string& placementId, ShowCompletion state)> showCompleted;
};

class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode, std::shared_ptr<SecondaryListener> listener) = 0;
    virtual void load(const std::string& placementId, std::shared_ptr<SecondaryListener> listener) = 0;
    virtual void show(const std::string& placementId, std::shared_ptr<SecondaryListener> listener) = 0;
};

class Ads {
public:
    // The running engine's networks (the offline ones unless replaced).
    static PrimaryAdNetwork& primary();
    static SecondaryAdNetwork& secondary();
    static void setPrimary(std::unique_ptr<PrimaryAdNetwork> n);
    static void setSecondary(std::unique_ptr<SecondaryAdNetwork> n);
    // Runs `fn` on the main thread at the start of the next frame (back ends deliver through it).
    static void post(std::function<void()> fn);
    // Runs `fn` once `seconds` of unscaled time have passed, at the start of a frame.
    static void postAfter(float seconds, std::function<void()> fn);
};

}  // namespace eng
