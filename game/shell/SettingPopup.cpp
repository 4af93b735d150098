/*
 * Turns button presses into stored 0/1 settings, source volumes, indicator sprites and knob
 * positions. start wires the buttons and brings the scene in line with the store; after that each
 * toggle reads its stored value, flips it and applies the change. Opening and closing the panel
 * take and give back two shared things, the time scale and the claim on the screen. Going home
 * takes two steps, HomeBtn and then a delayed waitingforSound.
 */
#include "game/shell/SettingPopup.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/shell/BackPress.h"
#include "game/shell/Loading.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SoundManager.h"
#include "game/shell/SplashController.h"

namespace {

eng::Settings& store() { return eng::Settings::shared(); }

// The argument is a pointer to a SoundManager member, so a caller can name a sound without having
// a manager at hand; in a scene without one nothing plays.
void click(SoundManager::Clip SoundManager::*clip) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->*clip);
}

// The sources that carry sound effects, in this order: the loop, the one-shots, the fire and the
// owl. The second general loop (OtherloopSource) keeps the volume its scene gives it.
void setEffectVolume(float v) {
    SoundManager* sm = SoundManager::instance.get();
    if (!sm) return;
    for (eng::AudioSource* s :
         {sm->loopSource.get(), sm->effectSource.get(), sm->fireOtherloopSource.get(), sm->owlOtherloopSource.get()})
        if (s) s->setVolume(v);
}

// The music source is not part of the sound manager: it is looked up by object name on each call,
// and a scene without "BgSound" is passed over.
void setMusicVolume(float v) {
    eng::GameObject* bg = eng::GameObject::find("BgSound");
    if (eng::AudioSource* s = bg ? bg->getComponent<eng::AudioSource>() : nullptr) s->setVolume(v);
}

// The shift is relative, so each call must go with one real change of state. With a step of 50 a
// knob at 20 goes to 70 when switched off and back to 20 when switched on; a second shift the same
// way would put it at 120.
void moveKnob(const eng::Ref<eng::GameObject>& knob, float dx) {
    eng::GameObject* g = knob.get();
    if (!g) return;
    eng::Vec3 p = g->transform().localPosition();
    g->transform().setLocalPosition({p.x + dx, p.y, 0});
}

void show(const eng::Ref<eng::Image>& indicator, const std::shared_ptr<eng::Sprite>& sprite) {
    if (eng::Image* i = indicator.get()) i->sprite = sprite;
}

}  // namespace

void SettingPopup::awake() {
    // HomeBtn reaches waitingforSound through invoke by this string, so the two spellings must
    // match.
    registerInvokable("waitingforSound", [this] { waitingforSound(); });
    registerInvokable("BackBtnPress", [this] { BackBtnPress(); });
}

// Asks the panel object itself, so there is no separate flag to keep in step; an unset panel
// counts as closed.
bool SettingPopup::isOpen() const {
    eng::GameObject* p = SettingPanelPopup.get();
    return p && p->activeSelf();
}

void SettingPopup::start() {
    // The panel starts hidden and its close button stays inert until settingPanelOpen enables it.
    if (eng::GameObject* p = SettingPanelPopup.get()) p->setActive(false);
    if (eng::Button* b = SettingCloseButton.get()) b->interactable = false;

    // A button the scene leaves unset is skipped, which is what lets the home button be optional.
    auto bind = [this](const eng::Ref<eng::Button>& button, void (SettingPopup::*method)()) {
        if (eng::Button* b = button.get()) b->onClick.add(this, method);
    };
    bind(MusicButton, &SettingPopup::MusicBtn);
    bind(VolumeButton, &SettingPopup::VolumeBtn);
    bind(VibrationButton, &SettingPopup::VibrationBtn);
    bind(HomeButton, &SettingPopup::HomeBtn);
    bind(SettingOpenButton, &SettingPopup::settingPanelOpen);
    bind(SettingCloseButton, &SettingPopup::settingPanelClose);

    // The flag is 1 once an earlier run has written the defaults. The knobs are taken to stand at
    // their "on" place in the scene, so only a setting that is off shifts its knob.
    if (store().getInt("IsFirstTime") == 1) {
        // A stored value other than 1 counts as off, here and for the two settings below.
        if (store().getInt("Volume") == 1) {
            setEffectVolume(1);
            show(VolumeText, VolumeOn);
        } else {
            setEffectVolume(0);
            show(VolumeText, VolumeOff);
            moveKnob(VolumeBtnPosition, transformValue);
        }
        if (store().getInt("Music") == 1) {
            setMusicVolume(1);
            show(MusicText, MusicOn);
        } else {
            setMusicVolume(0);
            show(MusicText, MusicOff);
            moveKnob(MusicBtnPosition, transformValue);
        }
        if (store().getInt("Vibration") == 1) {
            show(VibrationText, VibrationOn);
        } else {
            show(VibrationText, VibrationOff);
            moveKnob(VibrationBtnPosition, transformValue);
        }
    } else {
        // Defaults of the first run, all on. Knobs and indicators are not touched, so the scene
        // itself must show them in their "on" look.
        store().setInt("IsFirstTime", 1);
        store().setInt("Music", 1);
        store().setInt("Volume", 1);
        store().setInt("Vibration", 1);
        if (SoundManager* sm = SoundManager::instance.get()) {
            if (eng::AudioSource* s = sm->effectSource.get()) s->setVolume(1);
            if (eng::AudioSource* s = sm->loopSource.get()) s->setVolume(1);
        }
        setMusicVolume(1);
    }
}

// Leaving the scene while the panel holds the game still (the back key, the direct way back to the
// play world) must not leave the next scene frozen.
void SettingPopup::onDestroy() {
    // The flag limits this to a panel that still holds the clock; without it, destroying a closed
    // panel would overwrite a time scale set elsewhere.
    if (paused_) eng::Time::setTimeScale(1);
    paused_ = false;
}

// The back key closes the open panel, as its close button does, instead of leaving the scene.
void SettingPopup::update() {
    // With the panel closed the method returns before it asks about the key, and Take is called
    // only for a press that this panel then acts on.
    if (!isOpen() || !BackPress::Released()) return;
    BackPress::Take();
    settingPanelClose();
}

void SettingPopup::settingPanelOpen() {
    eng::Log::debug(std::string("settings: open asked, GameManager.ForUI = ") + (GameManager::ForUI ? "true" : "false"));
    if (GameManager::ForUI) return;  // another popup holds the screen
    // The panel is drawn behind the scene's curtain and holds the game still: opened while a door's
    // curtain closes it would hide there with the curtain and the way on frozen in front of it, so
    // it waits for the next room; a curtain still opening is opened the rest of the way at once.
    if (SplashController* curtain = SplashController::instance.get()) {
        // Nothing has changed yet at this point: the panel, the claim and the time scale stay as
        // they were.
        if (curtain->isClosing()) return;
        curtain->finishOpening();
    }
    if (eng::GameObject* p = SettingPanelPopup.get()) p->setActive(true);
    if (eng::Button* b = SettingCloseButton.get()) b->interactable = true;
    click(&SoundManager::PopUpOpen);
    // The claim and the stopped clock go together: settingPanelClose and HomeBtn undo both, and a
    // new way out of the panel has to do the same.
    screen_.hold(ClaimKind::UI);
    eng::Time::setTimeScale(0);
    paused_ = true;
}

void SettingPopup::settingPanelClose() {
    // A repeated close ends here, before it can play the sound again or set a time scale that is
    // no longer the panel's.
    if (!isOpen()) return;
    eng::Time::setTimeScale(1);
    paused_ = false;
    click(&SoundManager::PopUpClose);
    screen_.release();
    if (eng::Button* b = SettingCloseButton.get()) b->interactable = false;
    if (eng::GameObject* p = SettingPanelPopup.get()) p->setActive(false);
}

// The stored value decides the direction. Each branch changes store, knob, volume and indicator
// together; leaving one out would put the knob or the picture out of step with the setting.
void SettingPopup::VolumeBtn() {
    click(&SoundManager::buttonClick);
    if (store().getInt("Volume") == 1) {
        store().setInt("Volume", 0);
        moveKnob(VolumeBtnPosition, transformValue);
        setEffectVolume(0);
        show(VolumeText, VolumeOff);
    } else {
        store().setInt("Volume", 1);
        moveKnob(VolumeBtnPosition, -transformValue);
        setEffectVolume(1);
        show(VolumeText, VolumeOn);
    }
}

// The same toggle as VolumeBtn, but the volume goes to the "BgSound" source and the sound
// manager's sources are left alone.
void SettingPopup::MusicBtn() {
    click(&SoundManager::buttonClick);
    if (store().getInt("Music") == 1) {
        store().setInt("Music", 0);
        setMusicVolume(0);
        moveKnob(MusicBtnPosition, transformValue);
        show(MusicText, MusicOff);
    } else {
        store().setInt("Music", 1);
        setMusicVolume(1);
        moveKnob(MusicBtnPosition, -transformValue);
        show(MusicText, MusicOn);
    }
}

void SettingPopup::VibrationBtn() {
    click(&SoundManager::buttonClick);
    if (store().getInt("Vibration") == 1) {
        store().setInt("Vibration", 0);
        moveKnob(VibrationBtnPosition, transformValue);
        show(VibrationText, VibrationOff);
    } else {
        store().setInt("Vibration", 1);
        // Only switching on vibrates the device; switching off does not.
        eng::Device::vibrate();
        moveKnob(VibrationBtnPosition, -transformValue);
        show(VibrationText, VibrationOn);
    }
}

// Raises showAds, which a ShowingAd in the scenes that follow reads as an interstitial being due.
// The clock and the claim are given back at once, though the panel is not closed here, and the
// scene change waits 0.25 s. Clearing paused_ keeps onDestroy from setting the time scale a second
// time.
void SettingPopup::HomeBtn() {
    GameManager::showAds = true;
    click(&SoundManager::buttonClick);
    eng::Time::setTimeScale(1);
    paused_ = false;
    screen_.release();
    invoke("waitingforSound", 0.25f);
}

void SettingPopup::waitingforSound() {
    // settingPanelOpen can take the claim again during the delay, so it is released once more
    // before leaving.
    screen_.release();
    LoadingMenuScene::Go("MainMenu");
}

void SettingPopup::BackBtnPress() {
    click(&SoundManager::buttonClick);
    screen_.release();
    // Goes by build index: if 1 is not in the list, SceneFlow logs it and the scene stays, with
    // the claim already released.
    SceneFlow::Load(1);
}

// The strings are registered names, separate from the C++ members, so renaming a member does not
// rename its field. screen_ and paused_ are run-time state and are not listed.
ENG_COMPONENT(SettingPopup, "SettingPopup", [](auto& t) {
    t.field("transformValue", &SettingPopup::transformValue);
    t.field("SettingPanelPopup", &SettingPopup::SettingPanelPopup);
    t.field("SettingOpenButton", &SettingPopup::SettingOpenButton);
    t.field("SettingCloseButton", &SettingPopup::SettingCloseButton);
    t.field("HomeButton", &SettingPopup::HomeButton);
    t.field("VolumeButton", &SettingPopup::VolumeButton);
    t.field("VolumeText", &SettingPopup::VolumeText);
    t.field("VolumeOn", &SettingPopup::VolumeOn);
    t.field("VolumeOff", &SettingPopup::VolumeOff);
    t.field("VolumeBtnPosition", &SettingPopup::VolumeBtnPosition);
    t.field("MusicButton", &SettingPopup::MusicButton);
    t.field("MusicText", &SettingPopup::MusicText);
    t.field("MusicOn", &SettingPopup::MusicOn);
    t.field("MusicOff", &SettingPopup::MusicOff);
    t.field("MusicBtnPosition", &SettingPopup::MusicBtnPosition);
    t.field("VibrationButton", &SettingPopup::VibrationButton);
    t.field("VibrationText", &SettingPopup::VibrationText);
    t.field("VibrationOn", &SettingPopup::VibrationOn);
    t.field("VibrationOff", &SettingPopup::VibrationOff);
    t.field("VibrationBtnPosition", &SettingPopup::VibrationBtnPosition);
});
