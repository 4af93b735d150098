/*
 * Stands in for two advert networks using cards built from the engine's own UI. A load reads the
 * fill script from the settings and puts its answer in the AdsSystem mailbox, which runs once in
 * its frame phase, so callbacks reach the game from there and not from inside load() or show().
 * Showing an ad opens an AdCard, whose update() counts down and posts the reward, and whose close
 * or destruction posts the close handler once. Banners have their own canvas and are visible only
 * while both loaded and wanted. The networks live in AdsSystem, so one must exist before they are
 * asked for.
 */
#include "engine/services/OfflineAds.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"

namespace eng {

// ---------------- fill script ----------------

OfflineAds::Fill OfflineAds::parseFill(const std::string& text) {
    // Starts as Always, which an empty or unknown text keeps; only the unknown one is logged.
    Fill f;
    auto number = [&](size_t from) { return std::strtod(text.c_str() + from, nullptr); };
    if (text == "never") {
        f.kind = Fill::Never;
    } else if (text.rfind("after:", 0) == 0) {
        f.kind = Fill::After;
        // 6 is the length of "after:". strtod() gives 0 when no number follows, so "after:"
        // answers at the mailbox's next run, and "after:9999" is held to 3600 seconds.
        f.seconds = std::clamp(float(number(6)), 0.f, 3600.f);
    } else if (text.rfind("failEvery:", 0) == 0) {
        f.kind = Fill::FailEvery;
        // The lower bound of 1 keeps the remainder in answerLoad() from dividing by zero;
        // "failEvery:0" thus fails every load.
        f.every = std::clamp(int(number(10)), 1, 1000000);
    } else if (!text.empty() && text != "always") {
        Log::warning("AdFill: unknown value \"" + text + "\" (always, never, after:N, failEvery:K): filling always");
    }
    return f;
}

namespace {

// One look for all ads, read when a card or banner is built. Setting another changes the next one
// built, not those already on screen.
OfflineAdLook& lookStore() {
    static OfflineAdLook look;
    return look;
}

// ---------------- the mailbox and the engine's networks ----------------

class AdsSystem final : public EngineSystem {
public:
    AdsSystem();
    ~AdsSystem() override;
    static AdsSystem& get();

    void run(FramePhase, float) override {
        float now = Time::unscaledTime();
        // What was posted before this frame runs now; what these post waits for the next one.
        std::vector<std::function<void()>> due;
        // Due entries are moved out before any callback runs, because a callback may call
        // postAfter(), and growing timed_ would invalidate this iterator. The small tolerance lets
        // an entry whose time falls a rounding error after now run in this frame.
        for (auto it = timed_.begin(); it != timed_.end();)
            if (it->first <= now + 1e-5f) {
                due.push_back(std::move(it->second));
                it = timed_.erase(it);
            } else {
                ++it;
            }
        // The mailbox is emptied before its functions run, so a callback that posts again waits
        // for the next run. A game that reloads on each "No fill" therefore takes one step a frame
        // instead of looping here.
        std::vector<std::function<void()>> queued(std::make_move_iterator(mail_.begin()), std::make_move_iterator(mail_.end()));
        mail_.clear();
        for (auto& fn : queued) fn();
        // Timed answers run after the plain mail of the frame, in the order they were added, not
        // by their due time.
        for (auto& fn : due) fn();
    }

    std::unique_ptr<PrimaryAdNetwork> primary;
    std::unique_ptr<SecondaryAdNetwork> secondary;
    std::deque<std::function<void()>> mail_;
    // Pairs of due time, on the unscaled clock, and function. A game slowed or paused through the
    // time scale still gets its answers.
    std::vector<std::pair<float, std::function<void()>>> timed_;
};

// The living AdsSystem, set by its constructor. While it is null, post() and postAfter() drop what
// they are given and get() throws.
AdsSystem* g_ads = nullptr;

// Answers a load after the fill script's delay, or fails it.
void answerLoad(int& loads, const char* key, std::function<void()> fill, std::function<void(const std::string&)> fail) {
    // The key is read at each load, so a changed script works from the next load on. An empty
    // "AdFillSecondary" falls back to "AdFill".
    Settings& s = Settings::shared();
    std::string text = s.getString(key, "");
    if (text.empty() && std::string(key) != "AdFill") text = s.getString("AdFill", "");
    OfflineAds::Fill f = OfflineAds::parseFill(text);
    // Counted for every kind of fill, so switching to failEvery midway goes on from the loads
    // already made.
    ++loads;
    switch (f.kind) {
    case OfflineAds::Fill::Never:
        Ads::post([fail] { fail("No fill"); });
        break;
    case OfflineAds::Fill::After:
        Ads::postAfter(f.seconds, std::move(fill));
        break;
    case OfflineAds::Fill::FailEvery:
        // With failEvery:3, loads 1 and 2 are filled, 3 fails, 4 and 5 are filled and 6 fails.
        if (loads % f.every == 0)
            Ads::post([fail] { fail("Internal error"); });
        else
            Ads::post(std::move(fill));
        break;
    case OfflineAds::Fill::Always:
        Ads::post(std::move(fill));
        break;
    }
}

}  // namespace

// ---------------- cards ----------------

class OfflineCards {
public:
    // With anchors {0,0} and {1,1} a size of {0,0} fills the parent, because the size is added to
    // the anchored area. With both anchors equal it is the object's own size.
    static GameObject* uiObject(const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size,
                                Vec2 pos = {}) {
        GameObject* g = GameObject::create(name, parent);
        auto* rt = g->addComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        return g;
    }
    static Image* image(GameObject& g, const std::string& sprite, Color c) {
        auto* im = g.addComponent<Image>();
        im->color = c;
        // An empty name gives a plain coloured rectangle. A picture that can't be loaded is logged
        // and the card goes on without it, so missing art does not stop an ad's callbacks.
        if (!sprite.empty()) {
            std::string error;
            im->sprite = Assets::get<Sprite>(sprite, &error);
            if (!im->sprite) Log::warning("Ad card picture: " + error);
        }
        return im;
    }
    static Text* text(GameObject& g, const std::string& s, float size, Color c) {
        auto* t = g.addComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->bold = true;
        t->color = c;
        return t;
    }
    static GameObject* canvas(const std::string& name, int order) {
        GameObject* root = GameObject::create(name);
        root->addComponent<Canvas>()->sortingOrder = order;
        // Keeps the canvas through a scene change, so an open card can still report its close and
        // a banner stays up.
        SceneManager::dontDestroyOnLoad(root);
        return root;
    }

    // Builds a card of either kind and leaves the handlers to the caller, who must set onClose and
    // onReward on the returned card.
    static AdCard* open(AdCard::Kind kind) {
        const OfflineAdLook& look = lookStore();
        // Keeps to one card at a time. The old card's onDestroy() posts its onClose, so the game
        // that showed it still hears of the end.
        if (GameObject* old = GameObject::find("AdCard")) GameObject::destroy(old);
        GameObject* root = canvas("AdCard", 32000);
        Transform* top = &root->transform();
        // The backdrop takes every touch: nothing behind the card can be reached while it is open.
        image(*uiObject("Backdrop", top, {0, 0}, {1, 1}, {0, 0}), "", {0.13f, 0.16f, 0.32f, 0.94f});
        bool video = kind == AdCard::Kind::Video;
        GameObject* frame = uiObject("Frame", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {860, 500}, {0, -40});
        Image* frameImage = image(*frame, look.framePicture, {1, 0.97f, 0.88f, 1});
        // The tint of a plain frame would discolour a picture, so it becomes white once one is
        // named.
        if (!look.framePicture.empty()) {
            frameImage->type = ImageType::Sliced;
            frameImage->color = {1, 1, 1, 1};
        }
        // 780 by 439 is 16:9. Measured from centres, the picture's lower edge is about 30 above
        // the frame's and the progress bar reaches up to 35, so a video's picture is raised by 16
        // to clear it.
        GameObject* pic = uiObject("Picture", &frame->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {780, 439}, {0, video ? 16.f : 0.f});
        image(*pic, video ? look.rewardedPicture : look.interstitialPicture, {1, 1, 1, 1});
        GameObject* tag = uiObject("Label", top, {0, 1}, {0, 1}, {160, 56}, {110, -60});
        image(*tag, "", {1, 0.8f, 0.2f, 1});
        text(*uiObject("Text", &tag->transform(), {0, 0}, {1, 1}, {0, 0}), video ? "Video" : "Ad", 34, {0.2f, 0.15f, 0.1f, 1});

        auto* card = root->addComponent<AdCard>();
        card->kind = kind;
        // At least 0.5 seconds for a video keeps the progress division sound. An interstitial is
        // held to 5 seconds, so a look set to 30 can't keep the player from the close button
        // longer than that.
        card->length = video ? std::max(0.5f, look.videoLength) : std::clamp(look.interstitialCountdown, 0.f, 5.f);
        card->countdown = card->length;
        card->picture_ = pic;
        GameObject* count = uiObject("Countdown", top, {1, 1}, {1, 1}, {120, 120}, {-90, -80});
        image(*count, look.roundPicture, {1, 1, 1, 0.95f});
        card->countdownText_ = text(*uiObject("Text", &count->transform(), {0, 0}, {1, 1}, {0, 0}), "", 64, {0.2f, 0.2f, 0.35f, 1});
        if (video) {
            GameObject* bar = uiObject("Progress", &frame->transform(), {0.5f, 0}, {0.5f, 0}, {760, 18}, {0, 26});
            image(*bar, "", {1, 1, 1, 0.5f});
            GameObject* fill = uiObject("Fill", &bar->transform(), {0, 0}, {1, 1}, {0, 0});
            Image* f = image(*fill, "", {1, 0.55f, 0.2f, 1});
            f->setFillAmount(0);
            card->progress_ = f;
        }
        // A large close button in the corner: shown at once for a video (closing early grants
        // nothing), after the count-down for an interstitial.
        GameObject* close = uiObject("Close", top, {1, 1}, {1, 1}, {140, 140}, {-90, -80});
        image(*close, look.closePicture, look.closePicture.empty() ? Color{0.93f, 0.3f, 0.3f, 1} : Color{1, 1, 1, 1});
        if (look.closePicture.empty()) text(*uiObject("X", &close->transform(), {0, 0}, {1, 1}, {0, 0}), "X", 80, {1, 1, 1, 1});
        auto* button = close->addComponent<Button>();
        button->onClick.add(card, &AdCard::close);
        card->closeButton_ = close;
        if (video) count->transform().setLocalPosition({-240, -80, 0});
        // An interstitial with a count-down of 0 has its button from the start; otherwise update()
        // turns it on.
        close->setActive(video || card->countdown <= 0);
        // Puts in the count-down text and the bar's fill now, as both were created empty.
        card->update();
        return card;
    }
};

void AdCard::update() {
    // A closed card may still be updated before it is gone; it must not grant a reward then.
    if (closed_) return;
    // The back key answers the card in front, as a network's own full-screen advert does: like
    // its close button once that shows (a video closed so has ended early: no reward), nothing
    // before.
    if (Input::backKeyUp()) {
        GameObject* c = closeButton_.get();
        if (c && c->activeSelf()) {
            close();
            return;
        }
    }
    // Unscaled time, so a card shown while the game is paused through the time scale still runs
    // out.
    countdown = std::max(0.f, countdown - Time::unscaledDeltaTime());
    // Rounds up, so the number shown is the second in progress: 2.5 gives 3 and 0.5 gives 1, and
    // the text goes blank at 0. The casts here and below hold because open() stores only a Text in
    // countdownText_ and only an Image in progress_.
    if (auto* t = static_cast<Text*>(countdownText_.get())) t->text = countdown > 0 ? std::to_string(int(countdown + 0.999f)) : "";
    // With 1 of 5 seconds left the bar stands at 0.8. An interstitial has no bar, so its reference
    // is empty.
    if (auto* p = static_cast<Image*>(progress_.get())) p->setFillAmount(length > 0 ? 1 - countdown / length : 1);
    if (GameObject* pic = picture_.get()) {
        // The video card's picture bobs gently while it plays.
        float s = kind == Kind::Video && countdown > 0 ? 1 + 0.03f * std::sin(Time::unscaledTime() * 5) : 1;
        pic->transform().setLocalScale({s, s, 1});
    }
    if (countdown > 0) return;
    if (GameObject* c = closeButton_.get(); c && !c->activeSelf()) c->setActive(true);
    // The flag lets the reward through once, though this point is reached in every later frame. It
    // is posted here, while the card is still open, so it stands in the mailbox ahead of the
    // close.
    if (kind == Kind::Video && !rewarded_) {
        rewarded_ = true;
        if (onReward) Ads::post(onReward);
    }
}

void AdCard::onDestroy() {
    if (closed_) return;
    // Reached with closed_ unset only when something other than close() removes the card.
    closed_ = true;
    if (onClose) Ads::post(onClose);
}

void AdCard::close() {
    if (closed_) return;
    // Set before the object is destroyed, since onDestroy() would otherwise post onClose a second
    // time.
    closed_ = true;
    if (onClose) Ads::post(onClose);
    GameObject::destroy(&gameObject());
}

ENG_COMPONENT(AdCard, "AdCard", [](auto& t) {
    t.field("countdown", &AdCard::countdown);
    t.field("length", &AdCard::length);
});

namespace {

// ---------------- primary ----------------

class OfflineBanner final : public BannerView {
public:
    OfflineBanner(std::string unit, AdSize size, AdPosition pos) : unit_(std::move(unit)), size_(size), pos_(pos) {}
    ~OfflineBanner() override { destroy(); }

    void load() override {
        // The objects are not touched here, so a banner already on screen stays there while its
        // replacement loads.
        loaded_ = false;
        // The answer comes in a later run, when the game may have let go of the banner. The weak
        // pointer makes such an answer do nothing instead of reaching a dead object.
        auto self = weak();
        answerLoad(loads_, "AdFill",
                   [self] {
                       if (auto b = self.lock()) b->finishLoad();
                   },
                   [self](const std::string& e) {
                       if (auto b = self.lock(); b && b->onFailedToLoad) b->onFailedToLoad(e);
                   });
    }
    void show() override {
        // Only notes the wish: show() may come before the load is answered, and finishLoad() then
        // makes the banner appear.
        wanted_ = true;
        sync();
    }
    void hide() override {
        wanted_ = false;
        sync();
    }
    void destroy() override {
        if (GameObject* g = root_.get()) GameObject::destroy(g);
        root_ = nullptr;
        loaded_ = false;
    }
    bool visible() const override {
        GameObject* g = root_.get();
        return g && g->activeSelf();
    }
    std::weak_ptr<OfflineBanner> weak() { return self_; }
    // Filled by createBanner(); a banner made without it would never get its load answers. It is
    // weak, so the banner does not keep itself alive.
    std::weak_ptr<OfflineBanner> self_;

private:
    void finishLoad() {
        // The banner is built and set visible or hidden before onLoaded runs, so the handler can
        // call hide() or destroy() with lasting effect.
        loaded_ = true;
        build();
        sync();
        if (onLoaded) onLoaded();
    }
    void sync() {
        if (GameObject* g = root_.get()) g->setActive(loaded_ && wanted_);
    }
    void build() {
        // A reload keeps the objects already built, along with the picture they were given.
        if (root_) return;
        static int serial = 0;
        // Behind every canvas of the scene: a banner never shines through the shade of a
        // question put to the child.
        GameObject* root = OfflineCards::canvas("AdBanner" + std::to_string(++serial), kBannerCanvasOrder);
        // Hidden until sync() decides, so a loaded banner nobody has asked to show does not
        // appear.
        root->setActive(false);
        GameObject* safe = OfflineCards::uiObject("SafeArea", &root->transform(), {0, 0}, {1, 1}, {0, 0});
        safe->addComponent<SafeArea>();
        Vec2 a{0.5f, 0.5f};
        switch (pos_) {
        case AdPosition::Top: a = {0.5f, 1}; break;
        case AdPosition::Bottom: a = {0.5f, 0}; break;
        case AdPosition::TopLeft: a = {0, 1}; break;
        case AdPosition::TopRight: a = {1, 1}; break;
        case AdPosition::BottomLeft: a = {0, 0}; break;
        case AdPosition::BottomRight: a = {1, 0}; break;
        case AdPosition::Center: break;
        }
        // A negative width means as wide as the safe area: the anchors run from 0 to 1 across and
        // the added width is 0. The height is still the one given.
        bool smart = size_.width < 0;
        GameObject* b = OfflineCards::uiObject("Banner", &safe->transform(), smart ? Vec2{0, a.y} : a,
                                               smart ? Vec2{1, a.y} : a,
                                               {smart ? 0.f : float(size_.width), float(size_.height)});
        // Using the anchor point as pivot lets the banner grow inwards from its edge. For
        // BottomRight, {1,0}, its lower right corner sits in that corner of the safe area.
        b->getComponent<RectTransform>()->pivot = a;
        OfflineCards::image(*b, lookStore().bannerPicture, {1, 1, 1, 1});
        GameObject* tag = OfflineCards::uiObject("Label", &b->transform(), {0, 1}, {0, 1}, {60, 26}, {34, -15});
        OfflineCards::image(*tag, "", {1, 0.8f, 0.2f, 1});
        OfflineCards::text(*OfflineCards::uiObject("Text", &tag->transform(), {0, 0}, {1, 1}, {0, 0}), "Ad", 20,
                           {0.2f, 0.15f, 0.1f, 1});
        root_ = root;
        Log::debug("Offline banner " + unit_ + " ready");
    }

    std::string unit_;
    AdSize size_;
    AdPosition pos_;
    Ref<GameObject> root_;
    bool loaded_ = false;
    bool wanted_ = false;
    int loads_ = 0;
};

template <class Base>
class OfflineFullScreen : public Base {
public:
    bool canShow() const override { return ready_; }
    void destroy() override { ready_ = false; }
    // True from the start, because these objects are made only when a load is filled. show() or
    // destroy() ends it, and another ad needs another load.
    bool ready_ = true;

protected:
    AdCard* present(AdCard::Kind kind) {
        ready_ = false;  // an ad is shown once
        AdCard* card = OfflineCards::open(kind);
        // Copied now, so handlers must be set before show(), and the card can outlive the ad
        // object. The "this->" is needed because the members come from a template parameter's
        // base.
        auto opened = this->onOpened;
        auto closed = this->onClosed;
        if (opened) Ads::post(opened);
        card->onClose = closed;
        return card;
    }
};

class OfflineInterstitial final : public OfflineFullScreen<InterstitialAd> {
public:
    void show() override {
        if (!ready_) return;
        present(AdCard::Kind::Interstitial);
    }
};

class OfflineRewarded final : public OfflineFullScreen<RewardedAd> {
public:
    void show(std::function<void()> onReward) override {
        if (!ready_) return;
        present(AdCard::Kind::Video)->onReward = std::move(onReward);
    }
};

class OfflinePrimary final : public PrimaryAdNetwork {
public:
    void initialize(std::function<void()> completion) override {
        if (completion) Ads::post(std::move(completion));
    }
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override {
        auto b = std::make_shared<OfflineBanner>(unitId, size, position);
        // Gives the banner the weak pointer its load() answers go through.
        b->self_ = b;
        return b;
    }
    void loadInterstitial(const std::string&, LoadResult<InterstitialAd> result) override {
        // The closures hold the result handler and not the network, so an answer still on its way
        // survives setPrimary(). A filled load gives an object and an empty error, a failed one
        // null and the reason.
        answerLoad(loads_, "AdFill", [result] { result(std::make_shared<OfflineInterstitial>(), ""); },
                   [result](const std::string& e) { result(nullptr, e); });
    }
    void loadRewarded(const std::string&, LoadResult<RewardedAd> result) override {
        answerLoad(loads_, "AdFill", [result] { result(std::make_shared<OfflineRewarded>(), ""); },
                   [result](const std::string& e) { result(nullptr, e); });
    }

private:
    // Interstitials and rewarded ads share this count, so under failEvery:2 an interstitial load
    // followed by a rewarded one fails the rewarded one. Each banner counts for itself.
    int loads_ = 0;
};

// ---------------- secondary ----------------

class OfflineSecondary final : public SecondaryAdNetwork {
public:
    bool isSupported() const override { return Settings::shared().getInt("AdSecondary", 1) != 0; }
    bool isInitialized() const override { return initialized_; }
    void initialize(const std::string& gameId, bool, std::shared_ptr<SecondaryListener> l) override {
        if (gameId.empty()) {
            Ads::post([l] {
                if (l && l->initializationFailed) l->initializationFailed("No game id");
            });
            return;
        }
        // True at once, though the listener hears of it only at the next mailbox run.
        initialized_ = true;
        Ads::post([l] {
            if (l && l->initializationComplete) l->initializationComplete();
        });
    }
    void load(const std::string& pid, std::shared_ptr<SecondaryListener> l) override {
        answerLoad(loads_, "AdFillSecondary",
                   [ready = ready_, pid, l] {
                       (*ready)[pid] = true;
                       if (l && l->loaded) l->loaded(pid);
                   },
                   [pid, l](const std::string& e) {
                       if (l && l->loadFailed) l->loadFailed(pid, e);
                   });
    }
    void show(const std::string& pid, std::shared_ptr<SecondaryListener> l) override {
        // Needs both an initialised network and a filled load for this placement. The refusal is
        // posted too, so the listener is not called from inside show().
        if (!initialized_ || !(*ready_)[pid]) {
            Ads::post([pid, l] {
                if (l && l->showFailed) l->showFailed(pid, "Placement not ready");
            });
            return;
        }
        (*ready_)[pid] = false;
        // The placement's name alone picks the card, and case counts: "levelRewarded" gets a
        // video, "levelrewarded" an interstitial.
        bool video = pid.find("Rewarded") != std::string::npos;
        AdCard* card = OfflineCards::open(video ? AdCard::Kind::Video : AdCard::Kind::Interstitial);
        Ads::post([pid, l] {
            if (l && l->showStarted) l->showStarted(pid);
        });
        // A completed card reports Completed, one closed early Skipped.
        card->onClose = [pid, l, len = card->length, started = Time::unscaledTime()] {
            ShowCompletion state = Time::unscaledTime() - started + 1e-3f >= len ? ShowCompletion::Completed : ShowCompletion::Skipped;
            if (l && l->showCompleted) l->showCompleted(pid, state);
        };
    }

private:
    bool initialized_ = false;
    // Shared with the load answers still on their way (the network may be replaced meanwhile).
    std::shared_ptr<std::map<std::string, bool>> ready_ = std::make_shared<std::map<std::string, bool>>();
    int loads_ = 0;
};

// Defined down here because the offline networks must be complete types before they can be
// created.
AdsSystem::AdsSystem() : primary(new OfflinePrimary()), secondary(new OfflineSecondary()) { g_ads = this; }
AdsSystem::~AdsSystem() {
    // Cleared before the members are destroyed, so a post() made during their destruction is
    // dropped instead of reaching a dying queue. The comparison leaves a newer system's pointer
    // alone.
    if (g_ads == this) g_ads = nullptr;
}

AdsSystem& AdsSystem::get() {
    if (!g_ads) throw std::logic_error("no engine runs: ads need one");
    return *g_ads;
}

}  // namespace

void OfflineAds::setLook(const OfflineAdLook& look) { lookStore() = look; }
const OfflineAdLook& OfflineAds::look() { return lookStore(); }

PrimaryAdNetwork& Ads::primary() { return *AdsSystem::get().primary; }
SecondaryAdNetwork& Ads::secondary() { return *AdsSystem::get().secondary; }
// The replaced network is destroyed here, so a reference kept from primary() no longer holds; ask
// again after a change. Null puts a fresh offline network in, with its load count at 0.
void Ads::setPrimary(std::unique_ptr<PrimaryAdNetwork> n) {
    AdsSystem::get().primary = n ? std::move(n) : std::make_unique<OfflinePrimary>();
}
void Ads::setSecondary(std::unique_ptr<SecondaryAdNetwork> n) {
    AdsSystem::get().secondary = n ? std::move(n) : std::make_unique<OfflineSecondary>();
}
void Ads::post(std::function<void()> fn) {
    // Empty functions are left out, so run() can call each entry without checking it.
    if (g_ads && fn) g_ads->mail_.push_back(std::move(fn));
}
void Ads::postAfter(float seconds, std::function<void()> fn) {
    // A negative delay counts as 0. Even then the function waits for a mailbox run and is not
    // called from here.
    if (g_ads && fn) g_ads->timed_.emplace_back(Time::unscaledTime() + std::max(0.f, seconds), std::move(fn));
}

ENG_REGISTER_SYSTEM(AdsSystem, FramePhase::ServiceMail);

}  // namespace eng
