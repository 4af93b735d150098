#pragma once
// The two main menus and their popups.
//   _1MainMenu     the title ("Start"): an animated play button into the play world (build index 1,
//                  through "Loading"), a privacy popup, a rate button, an exit popup on the back key.
//   MainMenu       the lunch-box menu ("MainMenu"): a privacy notice accepted once ("Privacy"),
//                  play into "SelectionScene" through "LoadingMenu", a rate button.
//   PrivacyPolicy  shows and accepts the lunch-box menu's privacy notice.
//   ExitPopUp      asks before quitting when the back key is held on the lunch-box menu.
// Everything that leaves the game (store page, website, privacy page) asks the parental gate first.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/Claims.h"
#include "game/core/PlayState.h"

// The store page of an application.
std::string StoreAddress(const std::string& applicationId);

class _1MainMenu : public eng::Component {
public:
    eng::Ref<eng::Button> PlayBtn;
    eng::Ref<eng::GameObject> PrivacyPopup;
    eng::Ref<eng::Button> PolicyBtn;
    eng::Ref<eng::Button> PolicyOkBtn;
    eng::Ref<eng::Button> RateNow;
    // The store page to open; empty: this application's own identifier.
    std::string GooglePackage;
    static PlayValue<std::string> GooglePackageLoc;
    eng::Ref<eng::GameObject> ExitPopup;
    eng::Ref<eng::Button> YesBtn;
    eng::Ref<eng::Button> NoBtn;
    // The studio's pages.
    std::string PrivacyPolicyUrl = "https://www.pretendplay.example/privacy";
    std::string WebsiteUrl = "https://www.pretendplay.example/";

    void awake() override;
    void start() override;
    void update() override;

private:
    void PlayBtnPress();
    void PolicyBtnPress();
    void PolicyOkBtnPress();
    void YesBtnPress();
    void NoBtnPress();
    void RateUsNow();
    void VisitWebsite();
    void VisitWebsitePolicy();
    void startPlay();
    Claim screen_;  // held while a popup is open and between play and the load
};

class MainMenu : public eng::Component {
public:
    eng::Ref<eng::GameObject> PrivacyBox;
    static PlayValue<bool> ExitIsOk;
    eng::Ref<eng::Button> SettingButton;
    eng::Ref<eng::Button> PrivacyPolicy;
    eng::Ref<eng::Button> RateUs;

    void PlayFunction();
    void RateUsButton();

    void awake() override;
    void start() override;

private:
    void goPlay();
};

class PrivacyPolicy : public eng::Component {
public:
    eng::Ref<eng::GameObject> privacyPanel;
    void ShowPrivacy();
    void PrivacyOkay();
    void awake() override;
};

class ExitPopUp : public eng::Component {
public:
    eng::Ref<eng::GameObject> ExitPopBg;
    eng::Ref<eng::GameObject> playButtonOfMainPage;
    eng::Ref<eng::GameObject> rateButtonOfMainPage;
    eng::Ref<eng::GameObject> blackTexture;
    eng::Ref<eng::GameObject> SettingPannal;

    void YesButton();
    void NoButton();
    void awake() override;
    void start() override;
    void update() override;

private:
};
