#pragma once
// The settings panel behind a scene's settings button: sound effects, music and vibration, each
// stored ("Volume", "Music", "Vibration", 1 = on) and applied when the panel first runs in a scene,
// so a choice holds in every later scene and after a restart. While the panel is open the game
// stands still (time scale 0) and holds the screen (GameManager.ForUI). The optional home button
// goes to "MainMenu" through the menu loading screen.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/Claims.h"

class SettingPopup : public eng::Component {
public:
    using SpriteRef = std::shared_ptr<eng::Sprite>;

    float transformValue = 50;
    eng::Ref<eng::GameObject> SettingPanelPopup;
    eng::Ref<eng::Button> SettingOpenButton;
    eng::Ref<eng::Button> SettingCloseButton;
    eng::Ref<eng::Button> HomeButton;
    eng::Ref<eng::Button> VolumeButton;
    eng::Ref<eng::Image> VolumeText;
    SpriteRef VolumeOn, VolumeOff;
    eng::Ref<eng::GameObject> VolumeBtnPosition;
    eng::Ref<eng::Button> MusicButton;
    eng::Ref<eng::Image> MusicText;
    SpriteRef MusicOn, MusicOff;
    eng::Ref<eng::GameObject> MusicBtnPosition;
    eng::Ref<eng::Button> VibrationButton;
    eng::Ref<eng::Image> VibrationText;
    SpriteRef VibrationOn, VibrationOff;
    eng::Ref<eng::GameObject> VibrationBtnPosition;

    void settingPanelOpen();
    void settingPanelClose();
    void VolumeBtn();
    void MusicBtn();
    void HomeBtn();

    bool isOpen() const;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void VibrationBtn();
    void waitingforSound();
    void BackBtnPress();
    Claim screen_;         // held while the panel is open
    bool paused_ = false;  // the panel set the time scale to 0 and has not set it back
};
