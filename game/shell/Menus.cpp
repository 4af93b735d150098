/*
 * Runs the title screen and the lunch-box menu: their buttons, popups, back key, privacy notice
 * and way on into play. On the title a single claim, screen_, stands for an open popup or a launch
 * under way, and GameManager::ForUI is read before anything new opens, so that two things never
 * stack up. On the lunch-box menu the static ExitIsOk links the privacy notice to the exit
 * question: the question stays shut until the notice has been answered. The title's buttons are
 * bound in start, while the methods registered in awake are reached by name, two of them through a
 * delayed invoke.
 */
#include "game/shell/Menus.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/shell/BackPress.h"
#include "game/shell/G_Analytics.h"
#include "game/shell/Loading.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/SoundManager.h"

PlayValue<std::string> _1MainMenu::GooglePackageLoc{"_1MainMenu.GooglePackageLoc", ""};
PlayValue<bool> MainMenu::ExitIsOk{"MainMenu.ExitIsOk", false};

namespace {

// Takes a pointer to a member of SoundManager, so a caller can name a clip without having a
// manager: the clip is read only once the manager is known to exist, and without one the call is
// silent.
void playClip(SoundManager::Clip SoundManager::*clip) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->*clip);
}

void banner(bool show) {
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    if (!ads) return;
    if (show)
        ads->ShowBanner();
    else
        ads->HideBanner();
}

void setActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* o = g.get()) o->setActive(on);
}

// Looks at the whole hierarchy, so a popup that is switched on under a hidden parent counts as not
// shown. A missing reference counts as not shown too.
bool isShown(const eng::Ref<eng::GameObject>& g) {
    eng::GameObject* o = g.get();
    return o && o->activeInHierarchy();
}

void setInteractable(const eng::Ref<eng::Button>& b, bool on) {
    if (eng::Button* x = b.get()) x->interactable = on;
}

// Addresses leave the game: a grown-up opens them.
void openAddress(const std::string& what, const std::string& url) {
    ParentalGate::Ask(what, [url] { eng::Device::openURL(url); });
}

}  // namespace

// The device decides how its platform opens a store page (the store app, or its web page).
std::string StoreAddress(const std::string& applicationId) { return eng::Device::storePageAddress(applicationId); }

// ---- the title ----

void _1MainMenu::awake() {
    // PlayBtnPress invokes "startPlay" by this string after its delay, so the two spellings must
    // stay alike.
    registerInvokable("VisitWebsite", [this] { VisitWebsite(); });
    registerInvokable("VisitWebsitePolicy", [this] { VisitWebsitePolicy(); });
    registerInvokable("startPlay", [this] { startPlay(); });
}

void _1MainMenu::start() {
    // Settled before any button can be pressed, because RateUsNow reads only this static and never
    // GooglePackage itself.
    GooglePackageLoc = GooglePackage.empty() ? eng::Device::applicationIdentifier() : GooglePackage;
    screen_.release();
    eng::Device::setKeepScreenAwake(true);
    eng::Input::setMultiTouchEnabled(false);

    // A button the scene leaves out is passed over, so a title without, say, a rate button still
    // works.
    auto bind = [this](const eng::Ref<eng::Button>& button, void (_1MainMenu::*method)()) {
        if (eng::Button* b = button.get()) b->onClick.add(this, method);
    };
    bind(PlayBtn, &_1MainMenu::PlayBtnPress);
    bind(PolicyBtn, &_1MainMenu::PolicyBtnPress);
    bind(PolicyOkBtn, &_1MainMenu::PolicyOkBtnPress);
    bind(RateNow, &_1MainMenu::RateUsNow);
    bind(YesBtn, &_1MainMenu::YesBtnPress);
    bind(NoBtn, &_1MainMenu::NoBtnPress);

    // The No button swells to 1.1 in half a second and shrinks back in the next, so one full pulse
    // takes a second. The loop count of -1 makes it endless; startPlay's killAll ends it.
    if (eng::Button* no = NoBtn.get())
        eng::Tweens::scale(no->transform(), 1.1f, 0.5f).setEase(eng::Ease::Linear).setLoops(-1, eng::LoopType::Yoyo);
    if (eng::Button* playButton = PlayBtn.get()) {
        // The slide takes a second, and the button may be gone by the time it completes, so the
        // callback keeps a checked reference rather than a pointer. The endless pulse starts only
        // after the slide has ended.
        eng::Ref<eng::Transform> t(&playButton->transform());
        eng::Tweens::localMove(playButton->transform(), {26, -240, 0}, 1.f).onComplete([t] {
            if (eng::Transform* x = t.get())
                eng::Tweens::scale(*x, eng::Vec3{0.6f, 0.6f, 1}, 0.8f).setLoops(-1, eng::LoopType::Yoyo);
        });
    }
}

void _1MainMenu::update() {
    if (!BackPress::Released()) return;
    if (ParentalGate* gate = ParentalGate::instance.get(); gate && gate->isOpen()) return;  // it answers itself
    // The back key closes what it opened: the exit question, or the privacy note, as their buttons do.
    if (isShown(ExitPopup)) {
        BackPress::Take();
        NoBtnPress();
        return;
    }
    if (isShown(PrivacyPopup)) {
        BackPress::Take();
        PolicyOkBtnPress();
        return;
    }
    // Tested after the two popups, not before them: their own claim raises ForUI, and an earlier
    // test would keep the back key from ever closing them. It also keeps the exit question away
    // during the second between Play and the load.
    if (GameManager::ForUI) return;
    BackPress::Take();
    screen_.hold(ClaimKind::UI);
    playClip(&SoundManager::buttonClick);
    setActive(ExitPopup, true);
}

void _1MainMenu::PlayBtnPress() {
    if (GameManager::ForUI) return;
    // Claimed before the wait begins, so that another tap on Play within that second stops at the
    // ForUI test and startPlay is not queued twice.
    screen_.hold(ClaimKind::UI);
    playClip(&SoundManager::LetsPlay);
    invoke("startPlay", 1.f);
}

void _1MainMenu::startPlay() {
    screen_.release();
    // The pulses begun in start have no end of their own, so they are stopped before the scene is
    // left.
    eng::Tweens::killAll();
    Loading::LoadingScene(1);  // the play world's first room
}

void _1MainMenu::PolicyBtnPress() {
    if (GameManager::ForUI) return;
    screen_.hold(ClaimKind::UI);
    playClip(&SoundManager::buttonClick);
    setActive(PrivacyPopup, true);
}

// Reached from the OK button and from the back key in update. Giving up the claim is what makes
// Play, the policy button and the exit question answer again.
void _1MainMenu::PolicyOkBtnPress() {
    screen_.release();
    playClip(&SoundManager::buttonClick);
    setActive(PrivacyPopup, false);
}

void _1MainMenu::YesBtnPress() {
    playClip(&SoundManager::buttonClick);
    eng::Device::quit();
}

void _1MainMenu::NoBtnPress() {
    playClip(&SoundManager::buttonClick);
    setActive(ExitPopup, false);
    screen_.release();
}

void _1MainMenu::RateUsNow() {
    playClip(&SoundManager::buttonClick);
    openAddress("the store page", StoreAddress(GooglePackageLoc));
}

// The names are the other way round from what they open: "VisitWebsite" is the privacy page,
// "VisitWebsitePolicy" the studio's home page. Scenes send the name of the page they want.
void _1MainMenu::VisitWebsite() {
    playClip(&SoundManager::buttonClick);
    openAddress("the privacy page", PrivacyPolicyUrl);
}

void _1MainMenu::VisitWebsitePolicy() {
    playClip(&SoundManager::buttonClick);
    openAddress("the website", WebsiteUrl);
}

// ---- the lunch-box menu ----

void MainMenu::awake() {
    registerInvokable("PlayFunction", [this] { PlayFunction(); });
    registerInvokable("RateUsButton", [this] { RateUsButton(); });
    registerInvokable("goPlay", [this] { goPlay(); });
}

void MainMenu::start() {
    // PlayFunction switches these three off on the way out, so the menu turns them on whenever it
    // starts.
    setInteractable(SettingButton, true);
    setInteractable(PrivacyPolicy, true);
    setInteractable(RateUs, true);
    GameManager::Instance().counter = 0;
    eng::Device::setKeepScreenAwake(true);
    eng::Input::setMultiTouchEnabled(false);
    setActive(PrivacyBox, false);
    eng::Settings::shared().setInt("ConsentSet", 1);
    // The ads object outlives scene loads, so on a return to this menu it is usually initialised
    // already and is left alone.
    if (MobAdsNetwork* ads = MobAdsNetwork::instance.get(); ads && !ads->initialized) ads->InitializeAds();
    banner(true);
    // "Privacy" becomes 1 in PrivacyOkay. While it is 0 the box opens, the banner wanted just
    // above is withdrawn, and ExitIsOk keeps the back key from raising the exit question over the
    // notice.
    if (eng::Settings::shared().getInt("Privacy") != 0) {
        setActive(PrivacyBox, false);
        ExitIsOk = true;
    } else {
        banner(false);
        setActive(PrivacyBox, true);
        ExitIsOk = false;
    }
    G_Analytics::initialize();
}

void MainMenu::PlayFunction() {
    G_Analytics::LogEvent("MainMenu", "PlayButtonClicked", 0);
    playClip(&SoundManager::buttonClick);
    // The load comes half a second later; until then these buttons are dead, so none of them can
    // open something over a menu that is about to go.
    setInteractable(SettingButton, false);
    setInteractable(PrivacyPolicy, false);
    setInteractable(RateUs, false);
    invoke("goPlay", 0.5f);
}

void MainMenu::goPlay() { LoadingMenuScene::Go("SelectionScene"); }

void MainMenu::RateUsButton() {
    G_Analytics::LogEvent("MainMenu", "RateButtonClicked", 0);
    playClip(&SoundManager::buttonClick);
    openAddress("the store page", StoreAddress(eng::Device::applicationIdentifier()));
}

// ---- privacy notice ----

void PrivacyPolicy::awake() {
    registerInvokable("ShowPrivacy", [this] { ShowPrivacy(); });
    registerInvokable("PrivacyOkay", [this] { PrivacyOkay(); });
}

// Puts the menu in the same state as an unanswered notice does in MainMenu::start: no banner and
// no exit question while the panel is up. PrivacyOkay undoes both.
void PrivacyPolicy::ShowPrivacy() {
    playClip(&SoundManager::PopUpOpen);
    banner(false);
    MainMenu::ExitIsOk = false;
    setActive(privacyPanel, true);
}

void PrivacyPolicy::PrivacyOkay() {
    playClip(&SoundManager::PopUpClose);
    // Must be written before the banner is asked for: ShowBanner reads this setting and, finding
    // anything but 1, would keep the banner hidden.
    eng::Settings::shared().setInt("Privacy", 1);
    banner(true);
    setActive(privacyPanel, false);
    MainMenu::ExitIsOk = true;
}

// ---- exit question ----

void ExitPopUp::awake() {
    registerInvokable("YesButton", [this] { YesButton(); });
    registerInvokable("NoButton", [this] { NoButton(); });
}

void ExitPopUp::start() {
    setActive(ExitPopBg, false);
    setActive(blackTexture, false);
}

void ExitPopUp::update() {
    eng::GameObject* bg = ExitPopBg.get();
    eng::GameObject* settings = SettingPannal.get();
    // There is no separate flag for an open question: whether ExitPopBg is active is the state
    // itself, which is why start switches it off whatever the layout shows.
    if (bg && bg->activeSelf()) {
        // Open: a later press closes it (the one that opened it was taken, its release too).
        if (!BackPress::Released()) return;
        BackPress::Take();
        NoButton();
        return;
    }
    // A press that something else answered (an advert takes every press made while it is open)
    // never opens the question, nor does one while another popup holds the screen.
    if (!MainMenu::ExitIsOk || !bg || !BackPress::Held() || GameManager::ForUI) return;
    // With the settings panel up the key is left untaken, so the panel's own code can still answer
    // it.
    if (settings && settings->activeInHierarchy()) return;
    if (ParentalGate* gate = ParentalGate::instance.get(); gate && gate->isOpen()) return;
    BackPress::Take();
    eng::Log::debug("exit popup: shown");
    bg->setActive(true);
    setActive(blackTexture, true);
    setActive(playButtonOfMainPage, false);
    setActive(rateButtonOfMainPage, false);
}

void ExitPopUp::YesButton() {
    playClip(&SoundManager::buttonClick);
    eng::Device::quit();
}

// Answers both the No button and the back key, and brings back the play and rate buttons that
// update hid when it opened the question.
void ExitPopUp::NoButton() {
    playClip(&SoundManager::buttonClick);
    setActive(ExitPopBg, false);
    setActive(blackTexture, false);
    setActive(playButtonOfMainPage, true);
    setActive(rateButtonOfMainPage, true);
}

// Lists the fields by name so that a scene can fill them. GooglePackageLoc is not among them,
// since start derives it from GooglePackage.
ENG_COMPONENT(_1MainMenu, "_1MainMenu", [](auto& t) {
    t.field("PlayBtn", &_1MainMenu::PlayBtn);
    t.field("PrivacyPopup", &_1MainMenu::PrivacyPopup);
    t.field("PolicyBtn", &_1MainMenu::PolicyBtn);
    t.field("PolicyOkBtn", &_1MainMenu::PolicyOkBtn);
    t.field("RateNow", &_1MainMenu::RateNow);
    t.field("GooglePackage", &_1MainMenu::GooglePackage);
    t.field("ExitPopup", &_1MainMenu::ExitPopup);
    t.field("YesBtn", &_1MainMenu::YesBtn);
    t.field("NoBtn", &_1MainMenu::NoBtn);
    t.field("PrivacyPolicyUrl", &_1MainMenu::PrivacyPolicyUrl);
    t.field("WebsiteUrl", &_1MainMenu::WebsiteUrl);
});
ENG_COMPONENT(MainMenu, "MainMenu", [](auto& t) {
    t.field("PrivacyBox", &MainMenu::PrivacyBox);
    t.field("SettingButton", &MainMenu::SettingButton);
    t.field("PrivacyPolicy", &MainMenu::PrivacyPolicy);
    t.field("RateUs", &MainMenu::RateUs);
});
ENG_COMPONENT(PrivacyPolicy, "PrivacyPolicy", [](auto& t) { t.field("privacyPanel", &PrivacyPolicy::privacyPanel); });
ENG_COMPONENT(ExitPopUp, "ExitPopUp", [](auto& t) {
    t.field("ExitPopBg", &ExitPopUp::ExitPopBg);
    t.field("playButtonOfMainPage", &ExitPopUp::playButtonOfMainPage);
    t.field("rateButtonOfMainPage", &ExitPopUp::rateButtonOfMainPage);
    t.field("blackTexture", &ExitPopUp::blackTexture);
    t.field("SettingPannal", &ExitPopUp::SettingPannal);
});
