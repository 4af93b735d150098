// The shell played through its real scenes: loading screens, doors, the settings popup, the menus,
// their popups and the grown-ups' gate, with injected touches and keys.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneFiles.h"
#include "engine/services/Device.h"
#include "engine/services/OfflineAds.h"
#include "engine/services/Settings.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/props/DoorScripts.h"
#include "game/shell/Loading.h"
#include "game/shell/Menus.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/MyButton.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/RewardedVideoScript.h"
#include "game/shell/SafeAreaPanel.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SettingPopup.h"
#include "game/shell/SplashController.h"
#include "tests/game/FreshAppTest.h"

namespace {

struct Shell : fresh::FreshAppTest {
    void open(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(eng::SceneManager::loadNow(scene, &error)) << error;
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(gw::kDt);
    }
    void seconds(float s) { engine.run(s, gw::kDt); }
    // Inactive objects too (a closed popup); the persistent ones (the music) by name.
    static eng::GameObject* obj(const std::string& path) {
        eng::GameObject* g = eng::SceneManager::activeScene()->find(path);
        return g ? g : eng::GameObject::find(path);
    }
    template <class T>
    static T* comp(const std::string& path) {
        eng::GameObject* g = obj(path);
        return g ? g->getComponent<T>() : nullptr;
    }
    static bool shown(const std::string& path) {
        eng::GameObject* g = obj(path);
        return g && g->activeInHierarchy();
    }

    // A finger down and up at a screen point, `holdFrames` frames apart.
    void tapAt(eng::Vec2 p, int holdFrames = 1) {
        eng::Input::touchDown(0, p);
        frames(holdFrames);
        eng::Input::touchUp(0);
        frames(1);
    }
    // A tap at the centre of a shown UI element.
    void click(const std::string& path) {
        eng::GameObject* g = obj(path);
        ASSERT_NE(g, nullptr) << path;
        eng::Rect r;
        ASSERT_TRUE(eng::Ui::screenRectOf(*g, r)) << path << " is not shown";
        tapAt({r.x + r.w / 2, r.y + r.h / 2});
    }
    void holdAt(const std::string& path, float secondsHeld) {
        eng::GameObject* g = obj(path);
        ASSERT_NE(g, nullptr) << path;
        eng::Rect r;
        ASSERT_TRUE(eng::Ui::screenRectOf(*g, r)) << path;
        eng::Input::touchDown(0, {r.x + r.w / 2, r.y + r.h / 2});
        engine.run(secondsHeld, gw::kDt);
        eng::Input::touchUp(0);
        frames(1);
    }
    void tapWorld(eng::Vec3 world) {
        eng::Vec3 s = eng::Camera::main()->worldToScreenPoint(world);
        tapAt({s.x, s.y});
    }
    void backKey() {
        eng::Input::backKeyEvent(true);
        frames(1);
        eng::Input::backKeyEvent(false);
        frames(1);
    }
    static int logLinesWith(const std::string& s) {
        auto& l = eng::Log::lines();
        return int(std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; }));
    }
    static int played(const std::string& source, const std::string& clip) {
        auto* audio = eng::AudioSystem::current();
        if (!audio) return 0;
        auto& p = audio->played();
        return int(std::count_if(p.begin(), p.end(), [&](const eng::PlayedSound& x) { return x.source == source && x.clip == clip; }));
    }
    static eng::Settings& store() { return eng::Settings::shared(); }
    // Passes the grown-ups' gate the way a grown-up does.
    void passGate() {
        ParentalGate* gate = ParentalGate::instance.get();
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(gate->isOpen());
        holdAt("ParentalGate/Gate/Panel/HoldButton", 3.1f);
        ASSERT_TRUE(gate->questionShown());
        for (char digit : std::to_string(gate->correctAnswer())) typeDigit(digit - '0');
    }
    static std::string keyOf(int index) { return "ParentalGate/Gate/Panel/Question/Answers/Key" + std::to_string(index); }
    // Taps the gate's key that carries `digit`.
    void typeDigit(int digit) {
        auto& keys = ParentalGate::instance->offered();
        auto at = std::find(keys.begin(), keys.end(), digit);
        ASSERT_NE(at, keys.end()) << digit;
        click(keyOf(int(at - keys.begin())));
    }
};

// ---------------------------------------------------------------- loading screens

TEST_F(Shell, TheIndexScreenFillsInFiveSecondsThenLoadsItsIndex) {
    open("Start");
    Loading::LoadingScene(1);
    EXPECT_EQ(*Loading::SceneToLoad, 1);
    frames(2);
    ASSERT_EQ(scene(), "Loading");
    auto* bar = comp<eng::Image>("Screen/BarFrame/Bar");
    ASSERT_NE(bar, nullptr);
    seconds(2.5f);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.03f);
    seconds(2.3f);
    EXPECT_EQ(scene(), "Loading");
    seconds(0.4f);
    EXPECT_EQ(scene(), "Home");
    EXPECT_FALSE(GameManager::Instance().ForUI);
}

TEST_F(Shell, TheIndexScreenLeadsOnEvenWithoutItsBar) {
    open("Start");
    Loading::LoadingScene(1);
    frames(2);
    ASSERT_EQ(scene(), "Loading");
    eng::GameObject::destroy(obj("Screen/BarFrame/Bar"));
    frames(1);
    ASSERT_EQ(comp<Loading>("Screen") ? comp<Loading>("Screen")->Bar.get() : nullptr, nullptr);
    seconds(5.2f);
    EXPECT_EQ(scene(), "Home");
}

TEST_F(Shell, EverySecondTripThroughTheIndexScreenAnnouncesAnAdvertisement) {
    store().setInt("Privacy", 1);
    open("Start");
    std::vector<bool> ads;
    for (int i = 0; i < 5; ++i) {
        Loading::LoadingScene(1);
        ads.push_back(*Loading::LoadingAd);
    }
    EXPECT_EQ(ads, (std::vector<bool>{false, true, false, true, false}));
    frames(6);  // the queued trips

    // The label: the ad text only when online and announced.
    struct Case {
        bool online, announced, adText;
    };
    for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        eng::Device::setInternetReachable(c.online);
        Loading::LoadingAd = c.announced;
        open("Loading");
        EXPECT_EQ(shown("Screen/LoadingAdText"), c.adText) << c.online << c.announced;
        EXPECT_EQ(shown("Screen/LoadingText"), !c.adText);
    }
}

TEST_F(Shell, TheMenuScreenRunsTwoHalvesOfTwoSecondsAndShowsTheAdPictureFromTheMiddleWhenOffline) {
    store().setInt("Privacy", 1);
    open("MainMenu");
    GameManager::showAds = true;
    LoadingMenuScene::Go("MainMenu");
    frames(1);
    ASSERT_EQ(scene(), "LoadingMenu");
    EXPECT_EQ(*LoadingMenuScene::sceneName, "MainMenu");
    auto* bar = comp<eng::Image>("Screen/BarFrame/Bar");
    auto* ad = comp<eng::Image>("Screen/LoadingAd");
    ASSERT_TRUE(bar && ad);
    seconds(1.f);
    EXPECT_NEAR(bar->fillAmount(), 0.25f, 0.03f);
    EXPECT_EQ(ad->sprite, nullptr);  // offline: no picture in the first half
    seconds(1.1f);
    ASSERT_NE(ad->sprite, nullptr);
    EXPECT_EQ(ad->sprite->name(), "ad_badge");
    seconds(1.7f);
    EXPECT_EQ(scene(), "LoadingMenu");
    seconds(0.3f);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(Shell, ATargetThatIsNotInTheGameIsReportedOnceAndTheGameStaysWhereItIs) {
    open("Home");
    Loading::LoadingScene(42);
    LoadingMenuScene::Go("Nowhere");
    frames(3);
    EXPECT_EQ(scene(), "Home");
    EXPECT_EQ(logLinesWith("build index 42 is not in the build list"), 1);
    EXPECT_EQ(logLinesWith("scene \"Nowhere\" is not in the build list"), 1);

    // A door to a room that does not exist leaves the curtain open and the room as it is.
    auto* door = comp<DoorScripts>("Door");
    ASSERT_NE(door, nullptr);
    door->nextSceneName = "Attic";
    tapWorld(obj("Door/Closed")->transform().position() + eng::Vec3{-0.6f, 0, 0});
    ASSERT_TRUE(door->isOpen());
    click("Door/DoorCanvas/GoButton");
    seconds(2.5f);
    EXPECT_EQ(scene(), "Home");
    EXPECT_FALSE(door->leaving());
    EXPECT_EQ(comp<eng::Animator>("SceneCurtain")->currentState(), "Open");
    EXPECT_EQ(logLinesWith("scene \"Attic\" is not in the build list"), 1);

    // The back key to nowhere: one line, still here.
    comp<BackButtonScript>("BackKey")->goToSceneName = "Cellar";
    backKey();
    backKey();
    frames(3);
    EXPECT_EQ(scene(), "Home");
    EXPECT_EQ(logLinesWith("scene \"Cellar\" is not in the build list"), 1);
}

TEST_F(Shell, TheBackKeyLoadsItsTargetOnce) {
    open("Home");
    eng::Ref<BackButtonScript> back(comp<BackButtonScript>("BackKey"));
    ASSERT_TRUE(back);
    eng::Input::backKeyEvent(true);
    frames(1);
    EXPECT_TRUE(back->started());
    back->update();  // the key reads as pressed again before the room is gone
    eng::Input::backKeyEvent(false);
    frames(2);
    ASSERT_EQ(scene(), "Start");
    EXPECT_FALSE(back);
    eng::Ref<eng::GameObject> menu(obj("Menu"));
    frames(10);
    EXPECT_TRUE(menu);  // no second load replaced the title
    EXPECT_FALSE(eng::SceneManager::loadPending());
    // The press was made in the room: its release on the title does not ask to leave the game.
    EXPECT_FALSE(shown("Menu/ExitPopup"));
    EXPECT_FALSE(GameManager::Instance().ForUI);
    // A press made on the title does.
    backKey();
    EXPECT_TRUE(shown("Menu/ExitPopup"));
}

// ---------------------------------------------------------------- doors and the curtain

TEST_F(Shell, OneBackPressLeavesOnceAndIsNotAlsoTheNextScenesPress) {
    // From a room to the title, whose menu asks to quit on the back key's release; from the level
    // selection to the lunch-box menu, whose exit question opens while the key is held.
    store().setInt("Privacy", 1);
    struct Case {
        const char* from;
        const char* to;
        const char* question;
    };
    for (const Case& c : {Case{"Home", "Start", "Menu/ExitPopup"}, Case{"SelectionScene", "MainMenu", "MenuPopups/ExitPopBg"}}) {
        SCOPED_TRACE(c.from);
        open(c.from);
        eng::Input::backKeyEvent(true);
        frames(8);  // a finger is slower than the load
        ASSERT_EQ(scene(), c.to);
        eng::Input::backKeyEvent(false);
        frames(3);
        EXPECT_FALSE(shown(c.question));
        EXPECT_FALSE(GameManager::Instance().ForUI);
        backKey();  // a new press there asks
        frames(1);
        EXPECT_TRUE(shown(c.question));
    }
}

// The settings panel is drawn behind the curtain and holds the game still. Asked for while the
// curtain still opens, the curtain is opened at once; asked for while a door's curtain closes, it
// stays shut, or the child would be left before a frozen curtain with nothing to tap.
TEST_F(Shell, TheSettingsNeverOpenBehindTheCurtain) {
    open("Home");
    auto* curtain = comp<eng::Animator>("SceneCurtain");
    ASSERT_FALSE(curtain->stateFinished());  // still opening
    click("SettingsUI/SafeArea/SettingsButton");
    EXPECT_TRUE(shown("SettingsUI/Popup"));
    EXPECT_TRUE(curtain->stateFinished());
    click("SettingsUI/Popup/Panel/CloseButton");

    eng::Vec3 at = obj("Door/Closed")->transform().position() + eng::Vec3{-0.6f, 0, 0};
    tapWorld(at);
    click("Door/DoorCanvas/GoButton");
    seconds(0.8f);
    click("SettingsUI/SafeArea/SettingsButton");
    EXPECT_FALSE(shown("SettingsUI/Popup"));
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    seconds(1.5f);
    frames(3);
    EXPECT_EQ(scene(), "Station");
    seconds(1.f);
    click("SettingsUI/SafeArea/SettingsButton");
    EXPECT_TRUE(shown("SettingsUI/Popup"));
}

TEST_F(Shell, ADoorOpensClosesAndLeadsOnTwoSecondsAfterItsButtonBehindTheClosingCurtain) {
    open("Home");
    auto* door = comp<DoorScripts>("Door");
    ASSERT_NE(door, nullptr);
    // Closed as the scene starts, with its closing sound, and the curtain opening.
    EXPECT_FALSE(door->isOpen());
    EXPECT_FALSE(shown("Door/DoorCanvas/GoButton"));
    EXPECT_EQ(played("SoundManager/effectSource", "close"), 1);
    EXPECT_EQ(SplashController::instance.get(), comp<SplashController>("SceneCurtain"));
    EXPECT_EQ(comp<eng::Animator>("SceneCurtain")->currentState(), "Open");

    // The door stands at the right edge of the first screen: press its visible part.
    eng::Vec3 at = obj("Door/Closed")->transform().position() + eng::Vec3{-0.6f, -0.8f, 0};  // below its Go button
    tapWorld(at);
    EXPECT_TRUE(door->isOpen());
    EXPECT_TRUE(shown("Door/Open"));
    EXPECT_TRUE(shown("Door/DoorCanvas/GoButton"));
    EXPECT_EQ(played("SoundManager/effectSource", "open"), 1);
    tapWorld(at);
    EXPECT_FALSE(door->isOpen());
    EXPECT_FALSE(shown("Door/DoorCanvas/GoButton"));
    EXPECT_EQ(played("SoundManager/effectSource", "close"), 2);
    tapWorld({at.x + 3, at.y, 0});  // beside the door: nothing
    EXPECT_FALSE(door->isOpen());

    // A popup holding the screen: the door ignores presses.
    Claim popup = Claim::take(ClaimKind::UI);
    tapWorld(at);
    EXPECT_FALSE(door->isOpen());
    popup.release();

    tapWorld(at);
    ASSERT_TRUE(door->isOpen());
    eng::Ref<DoorScripts> first(door);
    click("Door/DoorCanvas/GoButton");
    click("Door/DoorCanvas/GoButton");  // a second quick click changes nothing
    EXPECT_TRUE(door->leaving());
    EXPECT_EQ(comp<eng::Animator>("SceneCurtain")->currentState(), "Close");
    EXPECT_EQ(played("SoundManager/effectSource", "click"), 1);
    seconds(1.8f);
    EXPECT_TRUE(first);  // still the same room
    seconds(0.4f);
    frames(3);
    EXPECT_FALSE(first);  // the next room of the loop
    EXPECT_EQ(scene(), "Station");
    EXPECT_NE(comp<DoorScripts>("Door"), nullptr);
}

// ---------------------------------------------------------------- settings popup

TEST_F(Shell, TheFirstRunStoresEverySettingOnAndTheLayoutStaysOn) {
    open("Home");
    EXPECT_EQ(store().getInt("IsFirstTime"), 1);
    EXPECT_EQ(store().getInt("Music"), 1);
    EXPECT_EQ(store().getInt("Volume"), 1);
    EXPECT_EQ(store().getInt("Vibration"), 1);
    EXPECT_EQ(comp<eng::Image>("SettingsUI/Popup/Panel/MusicRow/MusicToggle")->sprite->name(), "toggle_on");
    EXPECT_FLOAT_EQ(obj("SettingsUI/Popup/Panel/MusicRow/MusicToggle/Knob")->transform().localPosition().x, -45);
    EXPECT_FALSE(shown("SettingsUI/Popup"));
}

TEST_F(Shell, OpeningTheSettingsPausesTheGameAndHoldsTheScreenButClicksStillFinish) {
    open("Home");
    eng::GameObject* probe = eng::GameObject::create("Probe");
    eng::Tweens::moveX(probe->transform(), 10, 1.f);
    bool waited = false;
    auto* sm = SoundManager::instance.get();
    ASSERT_NE(sm, nullptr);

    click("SettingsUI/SafeArea/SettingsButton");
    ASSERT_TRUE(shown("SettingsUI/Popup"));
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    EXPECT_TRUE(GameManager::Instance().ForUI);
    EXPECT_TRUE(comp<eng::Button>("SettingsUI/Popup/Panel/CloseButton")->interactable);
    float x = probe->transform().position().x;
    engine.addRoutine(sm, [](bool& flag) -> eng::Routine {
        co_await eng::wait(0.5f);
        flag = true;
    }(waited));
    ASSERT_GT(eng::AudioSystem::current()->oneShotCount(*sm->effectSource), 0);  // the pop of the panel
    seconds(3.f);
    EXPECT_FLOAT_EQ(probe->transform().position().x, x);  // tweens stand still
    EXPECT_FALSE(waited);                                 // and so do waits
    EXPECT_EQ(eng::AudioSystem::current()->oneShotCount(*sm->effectSource), 0);  // the sound finished

    // World input is blocked: the door and the items ignore presses.
    auto* door = comp<DoorScripts>("Door");
    tapWorld(obj("Door/Closed")->transform().position() + eng::Vec3{-0.6f, 0, 0});
    eng::Vec3 duck = eng::Camera::main()->worldToScreenPoint(obj("Room/Duck")->transform().position());
    eng::Input::touchDown(0, {duck.x, duck.y});
    frames(1);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    eng::Input::touchUp(0);
    frames(1);
    EXPECT_FALSE(door->isOpen());

    click("SettingsUI/Popup/Panel/CloseButton");
    EXPECT_FALSE(shown("SettingsUI/Popup"));
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::Instance().ForUI);
    seconds(0.6f);
    EXPECT_TRUE(waited);
    EXPECT_GT(probe->transform().position().x, x);
}

TEST_F(Shell, OnlyOnePopupAtATime) {
    open("Home");
    Claim other = Claim::take(ClaimKind::UI);  // another popup holds the screen
    click("SettingsUI/SafeArea/SettingsButton");
    EXPECT_FALSE(shown("SettingsUI/Popup"));
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    other.release();

    // On the title: the privacy popup keeps the exit popup and the play button away.
    open("Start");
    frames(70);  // the play button has arrived
    click("Menu/SafeArea/PolicyBtn");
    EXPECT_TRUE(shown("Menu/PrivacyPopup"));
    click("Menu/SafeArea/PlayArea/PlayBtn");
    seconds(1.5f);
    EXPECT_EQ(scene(), "Start");
    click("Menu/PrivacyPopup/Panel/OkButton");
    EXPECT_FALSE(GameManager::Instance().ForUI);
    backKey();
    EXPECT_TRUE(shown("Menu/ExitPopup"));
    EXPECT_TRUE(GameManager::Instance().ForUI);
    click("Menu/ExitPopup/Panel/NoButton");
    EXPECT_FALSE(shown("Menu/ExitPopup"));
    EXPECT_FALSE(GameManager::Instance().ForUI);
    backKey();
    click("Menu/ExitPopup/Panel/YesButton");
    EXPECT_TRUE(eng::Device::quitRequested());
}

TEST_F(Shell, EachToggleIsStoredAndAppliedInTheNextScene) {
    open("Home");
    auto* sm = SoundManager::instance.get();
    auto* music = comp<eng::AudioSource>("BgSound");
    ASSERT_TRUE(sm && music);
    click("SettingsUI/SafeArea/SettingsButton");
    const std::string panel = "SettingsUI/Popup/Panel/";
    float knobX = obj(panel + "SoundRow/SoundToggle/Knob")->transform().localPosition().x;
    const float otherLoopVolume = sm->OtherloopSource->volume();

    click(panel + "SoundRow/SoundToggle");
    EXPECT_EQ(store().getInt("Volume"), 0);
    for (auto* s : {sm->effectSource.get(), sm->loopSource.get(), sm->fireOtherloopSource.get(), sm->owlOtherloopSource.get()})
        EXPECT_EQ(s->volume(), 0.f) << s->gameObject().name;
    EXPECT_EQ(sm->OtherloopSource->volume(), otherLoopVolume);  // the second general loop is the scene's
    EXPECT_EQ(comp<eng::Image>(panel + "SoundRow/SoundToggle")->sprite->name(), "toggle_off");
    EXPECT_FLOAT_EQ(obj(panel + "SoundRow/SoundToggle/Knob")->transform().localPosition().x, knobX + 80);

    click(panel + "MusicRow/MusicToggle");
    EXPECT_EQ(store().getInt("Music"), 0);
    EXPECT_EQ(music->volume(), 0.f);

    int before = eng::Device::vibrationCount();
    click(panel + "VibrationRow/VibrationToggle");
    EXPECT_EQ(store().getInt("Vibration"), 0);
    EXPECT_EQ(eng::Device::vibrationCount(), before);  // switching off does not vibrate
    click(panel + "VibrationRow/VibrationToggle");
    EXPECT_EQ(store().getInt("Vibration"), 1);
    EXPECT_EQ(eng::Device::vibrationCount(), before + 1);  // switching on vibrates once
    click(panel + "VibrationRow/VibrationToggle");

    // The lunch-box menu starts with the choices applied; the music object is the same one.
    store().setInt("Privacy", 1);  // no privacy notice over the settings button
    open("MainMenu");
    auto* sm2 = SoundManager::instance.get();
    ASSERT_NE(sm2, sm);
    EXPECT_EQ(sm2->effectSource->volume(), 0.f);
    EXPECT_EQ(comp<eng::AudioSource>("BgSound"), music);
    EXPECT_EQ(music->volume(), 0.f);
    EXPECT_EQ(comp<eng::Image>(panel + "SoundRow/SoundToggle")->sprite->name(), "toggle_off");
    EXPECT_EQ(comp<eng::Image>(panel + "VibrationRow/VibrationToggle")->sprite->name(), "toggle_off");
    EXPECT_FLOAT_EQ(obj(panel + "MusicRow/MusicToggle/Knob")->transform().localPosition().x, knobX + 80);

    // Switching back on there moves the knob back and turns the music up everywhere.
    click("SettingsUI/SafeArea/SettingsButton");
    click(panel + "MusicRow/MusicToggle");
    EXPECT_EQ(music->volume(), 1.f);
    EXPECT_FLOAT_EQ(obj(panel + "MusicRow/MusicToggle/Knob")->transform().localPosition().x, knobX);
}

TEST_F(Shell, TheHomeButtonResumesTheGameAndGoesToTheLunchBoxMenuThroughTheMenuScreen) {
    open("Home");
    click("SettingsUI/SafeArea/SettingsButton");
    click("SettingsUI/Popup/Panel/HomeButton");
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::Instance().ForUI);
    EXPECT_TRUE(GameManager::showAds);
    EXPECT_EQ(scene(), "Home");
    seconds(0.3f);
    EXPECT_EQ(scene(), "LoadingMenu");
    EXPECT_EQ(*LoadingMenuScene::sceneName, "MainMenu");
    seconds(4.2f);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(Shell, LeavingARoomWithAPausingPopupOpenDoesNotFreezeTheNextScene) {
    // The settings' own direct way back to the play world (reached by name), and a load that
    // replaces a room while its video question holds the game still.
    open("Home");
    click("SettingsUI/SafeArea/SettingsButton");
    ASSERT_EQ(eng::Time::timeScale(), 0.f);
    ASSERT_TRUE(comp<SettingPopup>("SettingsUI")->callInvokable("BackBtnPress"));
    frames(4);
    ASSERT_EQ(scene(), "Home");
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(GameManager::Instance().ForUI);
    EXPECT_FALSE(comp<SettingPopup>("SettingsUI")->isOpen());  // the room afresh

    comp<VideoAdButton>("Room/Robot/UnlockRobot")->press();
    ASSERT_TRUE(shown("VideoUnlockUI/Ask"));
    ASSERT_EQ(eng::Time::timeScale(), 0.f);
    open("Start");
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

// A popup closes on the back key as its own close or "no" button does, and only then does the
// next press do the screen's own thing (leave the room, ask whether to leave the game).
TEST_F(Shell, TheBackKeyClosesTheOpenPopupBeforeAnythingElse) {
    auto backHeld = [](Shell& t) {  // the lunch-box menu asks on a held key
        eng::Input::backKeyEvent(true);
        t.frames(3);
        eng::Input::backKeyEvent(false);
        t.frames(1);
    };
    struct Case {
        const char* name;
        const char* scene;
        std::function<void(Shell&)> openIt;
        const char* popup;         // shown once opened, hidden after one back press
        const char* stays;         // still shown after that press (what the popup was opened from)
        const char* nextScene;     // the scene after a second press
        const char* nextShows;     // shown after a second press
        const char* nextHides;     // hidden after a second press
    };
    const Case cases[] = {
        {"settings in a room", "Home", [](Shell& t) { t.click("SettingsUI/SafeArea/SettingsButton"); },
         "SettingsUI/Popup", nullptr, "Start", nullptr, nullptr},
        {"video question in a room", "Home",
         [](Shell&) { comp<VideoAdButton>("Room/Robot/UnlockRobot")->press(); }, "VideoUnlockUI/Ask", nullptr, "Start",
         nullptr, nullptr},
        {"exit question on the title", "Start", [](Shell& t) { t.backKey(); }, "Menu/ExitPopup", nullptr, "Start",
         "Menu/ExitPopup", nullptr},
        {"privacy note on the title", "Start", [](Shell& t) { t.click("Menu/SafeArea/PolicyBtn"); },
         "Menu/PrivacyPopup", nullptr, "Start", "Menu/ExitPopup", nullptr},
        {"gate over the title's privacy note", "Start",
         [](Shell& t) {
             t.click("Menu/SafeArea/PolicyBtn");
             t.click("Menu/PrivacyPopup/Panel/ReadButton");
         },
         "ParentalGate/Gate", "Menu/PrivacyPopup", "Start", nullptr, "Menu/PrivacyPopup"},
        {"exit question on the lunch-box menu", "MainMenu", backHeld, "MenuPopups/ExitPopBg", "Menu/SafeArea/PlayButton",
         "MainMenu", "MenuPopups/ExitPopBg", nullptr},
        {"settings on the lunch-box menu", "MainMenu", [](Shell& t) { t.click("SettingsUI/SafeArea/SettingsButton"); },
         "SettingsUI/Popup", nullptr, "MainMenu", "MenuPopups/ExitPopBg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setInt("Privacy", 1);  // the lunch-box menu's notice accepted
        open(c.scene);
        frames(70);  // the title's play button has arrived
        c.openIt(*this);
        ASSERT_TRUE(shown(c.popup));

        backKey();
        frames(4);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_FALSE(shown(c.popup));
        if (c.stays) {
            EXPECT_TRUE(shown(c.stays));
        }
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));  // closing a popup does not ask to leave
        EXPECT_FALSE(shown("Menu/ExitPopup"));
        if (!c.stays) {
            EXPECT_FALSE(GameManager::Instance().ForUI);
        }

        backKey();
        frames(4);
        EXPECT_EQ(scene(), c.nextScene);
        if (c.nextShows) {
            EXPECT_TRUE(shown(c.nextShows));
        }
        if (c.nextHides) {
            EXPECT_FALSE(shown(c.nextHides));
        }
    }
}

// ---------------------------------------------------------------- menus

TEST_F(Shell, TheTitlesPlayButtonLoadsOnceThroughTheIndexScreen) {
    open("Start");
    frames(70);
    click("Menu/SafeArea/PlayArea/PlayBtn");
    EXPECT_TRUE(GameManager::Instance().ForUI);
    click("Menu/SafeArea/PlayArea/PlayBtn");
    seconds(0.9f);
    EXPECT_EQ(scene(), "Start");
    seconds(0.2f);
    frames(1);
    EXPECT_EQ(scene(), "Loading");
    EXPECT_EQ(*Loading::CounterforDisplayAds, 1);  // one trip
    EXPECT_EQ(*Loading::SceneToLoad, 1);
    EXPECT_EQ(played("SoundManager/effectSource", "bell"), 1);
}

TEST_F(Shell, TheTitlesSecondButtonGoesToTheLunchBoxMenuAndItsDoorButtonComesBack) {
    open("Start");
    click("Menu/SafeArea/LunchBoxButton");
    frames(1);
    ASSERT_EQ(scene(), "Loading");
    EXPECT_EQ(*Loading::SceneToLoad, eng::SceneManager::buildIndexOf("MainMenu"));
    seconds(5.2f);
    ASSERT_EQ(scene(), "MainMenu");
    click("MenuPopups/PrivacyBox/Panel/OkButton");
    click("Menu/SafeArea/RoomButton");
    frames(1);
    EXPECT_EQ(*Loading::SceneToLoad, 1);
    seconds(5.2f);
    EXPECT_EQ(scene(), "Home");
}

// The lunch-box menu shows the banner; the rooms never do: it would cover the toys on the floor
// and swallow the taps on them.
TEST_F(Shell, TheMenusBannerStaysOutOfTheRooms) {
    eng::Device::setInternetReachable(true);
    store().setInt("Privacy", 1);
    open("MainMenu");
    frames(4);  // the banner loads
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->bannerVisible());
    click("Menu/SafeArea/RoomButton");
    seconds(5.5f);
    ASSERT_EQ(scene(), "Home");
    EXPECT_FALSE(ads->bannerVisible());
    // Back at the lunch-box menu by the title's second button: the menu shows it again.
    backKey();
    frames(4);
    ASSERT_EQ(scene(), "Start");
    click("Menu/SafeArea/LunchBoxButton");
    seconds(5.5f);
    ASSERT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(ads->bannerVisible());
}

TEST_F(Shell, ThePrivacyNoticeIsShownUntilAcceptedAndKeepsTheExitPopupAway) {
    open("MainMenu");
    EXPECT_EQ(store().getInt("ConsentSet"), 1);
    EXPECT_TRUE(shown("MenuPopups/PrivacyBox"));
    EXPECT_FALSE(MainMenu::ExitIsOk);
    eng::Input::backKeyEvent(true);
    frames(5);
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    eng::Input::backKeyEvent(false);
    frames(1);

    click("MenuPopups/PrivacyBox/Panel/OkButton");
    EXPECT_FALSE(shown("MenuPopups/PrivacyBox"));
    EXPECT_EQ(store().getInt("Privacy"), 1);
    EXPECT_TRUE(MainMenu::ExitIsOk);
    eng::Input::backKeyEvent(true);
    frames(2);
    eng::Input::backKeyEvent(false);
    frames(1);
    EXPECT_TRUE(shown("MenuPopups/ExitPopBg"));
    EXPECT_TRUE(shown("MenuPopups/BlackTexture"));
    EXPECT_FALSE(shown("Menu/SafeArea/PlayButton"));
    click("MenuPopups/ExitPopBg/NoButton");
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    EXPECT_TRUE(shown("Menu/SafeArea/PlayButton"));

    // Not over the settings panel (the key's release closes the panel instead).
    click("SettingsUI/SafeArea/SettingsButton");
    eng::Input::backKeyEvent(true);
    frames(2);
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    eng::Input::backKeyEvent(false);
    frames(1);
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    EXPECT_FALSE(shown("SettingsUI/Popup"));

    // The next start shows no notice; it can be opened again.
    open("MainMenu");
    EXPECT_FALSE(shown("MenuPopups/PrivacyBox"));
    EXPECT_TRUE(MainMenu::ExitIsOk);
    click("Menu/SafeArea/PrivacyButton");
    EXPECT_TRUE(shown("MenuPopups/PrivacyBox"));
    EXPECT_FALSE(MainMenu::ExitIsOk);
}

TEST_F(Shell, TheLunchBoxMenusPlayButtonLeadsToTheLevelSelectionAndBack) {
    store().setInt("Privacy", 1);
    GameManager::counter = 3;
    open("MainMenu");
    EXPECT_EQ(*GameManager::counter, 0);
    click("Menu/SafeArea/PlayButton");
    EXPECT_FALSE(comp<eng::Button>("Menu/SafeArea/RateButton")->interactable);
    seconds(0.6f);
    ASSERT_EQ(scene(), "LoadingMenu");
    EXPECT_EQ(*LoadingMenuScene::sceneName, "SelectionScene");
    seconds(4.1f);
    ASSERT_EQ(scene(), "SelectionScene");
    // The stand-in scene leads back.
    backKey();
    frames(3);
    EXPECT_EQ(scene(), "MainMenu");
}

// ---------------------------------------------------------------- the grown-ups' gate

TEST_F(Shell, AGrownUpOpensTheStorePageThroughTheGateAndAChildsRandomTapsNeverDo) {
    open("Start");
    frames(70);
    click("Menu/SafeArea/RateNow");
    ParentalGate* gate = ParentalGate::instance.get();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->isOpen());
    EXPECT_TRUE(GameManager::Instance().ForUI);

    // A child at the screen: taps of every length up to a second, anywhere, for a long while.
    eng::Random::seed(20261223);
    int reopened = 0;
    for (int i = 0; i < 1500; ++i) {
        if (!gate->isOpen()) {
            ++reopened;
            click("Menu/SafeArea/RateNow");  // the child finds the star again
            if (!gate->isOpen()) frames(1);
        }
        eng::Vec2 p{eng::Random::rangef(0, 1280), eng::Random::rangef(0, 720)};
        tapAt(p, eng::Random::range(1, 60));
        ASSERT_TRUE(eng::Device::openedUrls().empty()) << "passed after " << i << " taps";
        ASSERT_EQ(scene(), "Start");
    }
    EXPECT_TRUE(eng::Device::openedUrls().empty());
    EXPECT_GT(reopened, 0);  // the taps did reach the gate's buttons

    // A grown-up: hold, then the sum.
    if (!gate->isOpen()) click("Menu/SafeArea/RateNow");
    passGate();
    ASSERT_EQ(eng::Device::openedUrls().size(), 1u);
    // A desktop has no store app: the store's web page.
    EXPECT_EQ(eng::Device::openedUrls()[0], "https://play.google.com/store/apps/details?id=" + eng::Device::applicationIdentifier());
    EXPECT_FALSE(gate->isOpen());
    EXPECT_FALSE(GameManager::Instance().ForUI);
}

// Which address the store button opens is the device's to say, by platform: the store's web page
// on a desktop, the store app's address where there is one (a platform layer puts its own in).
TEST_F(Shell, TheStoreButtonsOpenTheStorePageAsTheDeviceSaysItsPlatformOpensIt) {
    store().setInt("Privacy", 1);
    store().setInt("ParentalGate", 1);
    const std::string id = eng::Device::applicationIdentifier();
    struct Case {
        const char* platform;
        std::function<std::string(const std::string&)> maker;  // null: the default of this build
        std::string address;
    };
    const Case cases[] = {
        {"desktop", nullptr, "https://play.google.com/store/apps/details?id=" + id},
        {"a phone with the store app", [](const std::string& app) { return "market://details?id=" + app; },
         "market://details?id=" + id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        eng::Device::setStorePageMaker(c.maker);
        for (const char* where : {"Start", "MainMenu"}) {
            SCOPED_TRACE(where);
            eng::Device::reset();
            eng::Device::setStorePageMaker(c.maker);
            open(where);
            frames(70);
            click(std::string(where) == "Start" ? "Menu/SafeArea/RateNow" : "Menu/SafeArea/RateButton");
            passGate();
            ASSERT_EQ(eng::Device::openedUrls().size(), 1u);
            EXPECT_EQ(eng::Device::openedUrls()[0], c.address);
        }
    }
    eng::Device::setStorePageMaker(nullptr);
}

TEST_F(Shell, TheTitlesPrivacyPopupOpensThePrivacyPageAndTheWebsiteIsReachedByItsName) {
    open("Start");
    frames(70);
    auto* menu = comp<_1MainMenu>("Menu");
    ASSERT_NE(menu, nullptr);
    // The two messages open what their names do not say (the privacy popup's button sends the
    // first; the privacy page through it is checked with the gate below).
    ASSERT_NE(menu->WebsiteUrl, menu->PrivacyPolicyUrl);
    ASSERT_TRUE(menu->callInvokable("VisitWebsite"));
    passGate();
    ASSERT_TRUE(menu->callInvokable("VisitWebsitePolicy"));
    passGate();
    EXPECT_EQ(eng::Device::openedUrls(), (std::vector<std::string>{menu->PrivacyPolicyUrl, menu->WebsiteUrl}));
}

TEST_F(Shell, AChildWhoHoldsTheGatesButtonStillAlmostNeverGuessesTheAnswer) {
    open("Start");
    frames(70);
    ParentalGate* gate = nullptr;
    eng::Random::seed(7);
    int passed = 0;
    const int tries = 120;
    for (int i = 0; i < tries; ++i) {
        click("Menu/SafeArea/RateNow");
        gate = ParentalGate::instance.get();
        ASSERT_TRUE(gate && gate->isOpen());
        holdAt("ParentalGate/Gate/Panel/HoldButton", 3.1f);  // the shiny hand, held long enough
        ASSERT_TRUE(gate->questionShown());
        for (int k = 0; k < 2 && gate->isOpen(); ++k) click(keyOf(eng::Random::range(10)));
        if (gate->isOpen()) click("ParentalGate/Gate/Panel/CloseButton");
        passed = int(eng::Device::openedUrls().size());
    }
    // About one in a hundred; four answers to pick from would let a quarter through.
    EXPECT_LE(passed, 6) << passed << " of " << tries;
}

TEST_F(Shell, AWrongAnswerClosesTheGateAndTheGateCanBeSwitchedOff) {
    open("Start");
    frames(70);
    click("Menu/SafeArea/RateNow");
    ParentalGate* gate = ParentalGate::instance.get();
    ASSERT_TRUE(gate && gate->isOpen());
    holdAt("ParentalGate/Gate/Panel/HoldButton", 1.5f);  // too short: still no sum
    EXPECT_FALSE(gate->questionShown());
    holdAt("ParentalGate/Gate/Panel/HoldButton", 3.1f);
    ASSERT_TRUE(gate->questionShown());
    EXPECT_NE(comp<eng::Text>("ParentalGate/Gate/Panel/Question/Sum")->text.find(" plus "), std::string::npos);
    // A wrong first digit, and a right first digit with a wrong second one: each closes the gate.
    for (bool firstRight : {false, true}) {
        SCOPED_TRACE(firstRight ? "wrong second digit" : "wrong first digit");
        if (firstRight) {
            click("Menu/SafeArea/RateNow");
            holdAt("ParentalGate/Gate/Panel/HoldButton", 3.1f);
            ASSERT_TRUE(gate->questionShown());
        }
        std::string answer = std::to_string(gate->correctAnswer());
        ASSERT_EQ(answer.size(), 2u);
        if (firstRight) {
            typeDigit(answer[0] - '0');
            EXPECT_TRUE(gate->isOpen());
            EXPECT_EQ(comp<eng::Text>("ParentalGate/Gate/Panel/Question/Entry")->text, std::string(1, answer[0]) + " _");
        }
        char right = answer[firstRight ? 1 : 0];
        typeDigit(right == '9' ? 0 : right - '0' + 1);
        EXPECT_FALSE(gate->isOpen());
        EXPECT_FALSE(GameManager::Instance().ForUI);
        EXPECT_TRUE(eng::Device::openedUrls().empty());
    }

    // The privacy page from the privacy popup, behind the gate.
    click("Menu/SafeArea/PolicyBtn");
    click("Menu/PrivacyPopup/Panel/ReadButton");
    passGate();
    ASSERT_EQ(eng::Device::openedUrls().size(), 1u);
    EXPECT_EQ(eng::Device::openedUrls()[0], "https://www.pretendplay.example/privacy");
    EXPECT_TRUE(GameManager::Instance().ForUI);  // the privacy popup still holds the screen
    click("Menu/PrivacyPopup/Panel/OkButton");

    store().setInt("ParentalGate", 0);
    click("Menu/SafeArea/RateNow");
    EXPECT_FALSE(gate->isOpen());
    EXPECT_EQ(eng::Device::openedUrls().size(), 2u);
}

// ---------------------------------------------------------------- safe area and MyButton

TEST_F(Shell, PanelsFollowTheSafeAreaInTheFrameItChanges) {
    eng::Screen::setSafeArea({64, 0, 1152, 720});
    open("Home");
    auto* panel = comp<eng::RectTransform>("SettingsUI/SafeArea");
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->anchorMin.x, 0.05f, 1e-4);
    EXPECT_NEAR(panel->anchorMax.x, 0.95f, 1e-4);

    eng::Screen::setSafeArea({0, 36, 1280, 648});  // the phone turned
    frames(1);
    EXPECT_NEAR(panel->anchorMin.x, 0.f, 1e-4);
    EXPECT_NEAR(panel->anchorMin.y, 0.05f, 1e-4);
    EXPECT_NEAR(panel->anchorMax.y, 0.95f, 1e-4);

    // A disabled panel keeps its anchors.
    comp<SafeAreaPanel>("SettingsUI/SafeArea")->setEnabled(false);
    eng::Screen::setSafeArea({100, 0, 1080, 720});
    frames(1);
    EXPECT_NEAR(panel->anchorMin.x, 0.f, 1e-4);
}

struct Receiver : eng::Component, IntMessageReceiver {
    std::vector<std::string> got;
    void awake() override {
        registerInvokable("Wave", [this] { got.push_back("Wave()"); });
    }
    bool ReceiveMessage(const std::string& name, int value) override {
        if (name != "Wave") return false;
        got.push_back("Wave(" + std::to_string(value) + ")");
        return true;
    }
};

TEST(MyButtonMessage, SendsItsMessageWithOrWithoutTheNumber) {
    gw::World w(false);
    auto* target = eng::GameObject::create("Target");
    auto* r = target->addComponent<Receiver>();
    struct Case {
        int parameter;
        const char* expected;
    };
    float x = -3;
    std::vector<std::string> want;
    for (Case c : {Case{-1, "Wave()"}, Case{0, "Wave(0)"}, Case{7, "Wave(7)"}}) {
        auto* g = eng::GameObject::create("Button" + std::to_string(c.parameter));
        g->transform().setPosition({x, 0, 0});
        gw::addBox(*g, 1, 1);
        auto* b = g->addComponent<MyButton>();
        b->targetObject = target;
        b->methodName = "Wave";
        b->parameterInt = c.parameter;
        w.begin();
        w.down({x, 0, 0});
        w.up();
        want.push_back(c.expected);
        EXPECT_EQ(r->got, want);
        x += 2;
    }
}

}  // namespace

namespace {

// Every play-world room carries the shell's pieces, and the doors join the rooms in one loop.
TEST_F(Shell, TheRoomsDoorsFormOneLoopAndEveryRoomHasSettingsACurtainAndABackKey) {
    std::map<std::string, std::string> next;  // room -> where its door leads
    for (const std::string& name : eng::SceneManager::buildList()) {
        SCOPED_TRACE(name);
        open(name);
        std::vector<DoorScripts*> doors;
        eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& g) {
            for (auto* d : g.getComponentsInChildren<DoorScripts>(true)) doors.push_back(d);
        });
        if (doors.empty()) continue;  // not a room of the play world
        for (DoorScripts* d : doors) {
            EXPECT_NE(eng::SceneManager::buildIndexOf(d->nextSceneName), -1) << "door to " << d->nextSceneName;
            EXPECT_TRUE(d->nextButton && d->closeDoor && d->openDoor);
        }
        next[name] = doors.front()->nextSceneName;
        EXPECT_NE(comp<SettingPopup>("SettingsUI"), nullptr);
        EXPECT_NE(comp<eng::Button>("SettingsUI/SafeArea/SettingsButton"), nullptr);
        EXPECT_NE(SplashController::instance.get(), nullptr);
        auto* back = comp<BackButtonScript>("BackKey");
        ASSERT_NE(back, nullptr);
        EXPECT_NE(eng::SceneManager::buildIndexOf(back->goToSceneName), -1);
    }
    ASSERT_TRUE(next.count("Home"));
    EXPECT_EQ(eng::SceneManager::buildIndexOf("Home"), 1);
    // Following the doors from the first room visits every room once and comes back.
    std::set<std::string> seen;
    std::string at = "Home";
    for (size_t i = 0; i < next.size(); ++i) {
        seen.insert(at);
        ASSERT_TRUE(next.count(at)) << at << " has no door";
        at = next[at];
    }
    EXPECT_EQ(at, "Home");
    EXPECT_EQ(seen.size(), next.size());
}

}  // namespace

// ---------------------------------------------------------------- screen shapes

// Phones are wider than 16:9 and tablets narrower: every screen of the shell and the lunch box
// is drawn to its edges, the levels are seen across their whole width, and every level button of
// the selection is whole on the screen.
TEST_F(Shell, EveryShellScreenFillsPhoneAndTabletScreensAndTheLevelButtonsFit) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1280, 720}, {2400, 1080}, {2048, 1536}, {1280, 1024}};
    struct Backdrop {
        const char* scene;
        const char* path;
    };
    const Backdrop backdrops[] = {{"Start", "Backdrop"},         {"Loading", "Backdrop"},
                                  {"LoadingMenu", "Backdrop"},   {"MainMenu", "Backdrop"},
                                  {"SelectionScene", "Background"}, {"Level1", "Background"}};
    auto covers = [](const eng::Bounds2D& b, eng::Rect v) {
        const float e = 1e-3f;
        return !b.empty && b.min.x <= v.x + e && b.min.y <= v.y + e && b.max.x >= v.x + v.w - e &&
               b.max.y >= v.y + v.h - e;
    };
    for (Size s : sizes) {
        eng::Screen::setSize(s.w, s.h);
        for (const Backdrop& d : backdrops) {
            SCOPED_TRACE(std::string(d.scene) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
            open(d.scene);
            auto* sr = comp<eng::SpriteRenderer>(d.path);
            ASSERT_NE(sr, nullptr);
            EXPECT_TRUE(covers(sr->bounds(), eng::Camera::main()->visibleRect()));
            // The levels' boxes and plates stand across the whole 16:9 width.
            if (std::string(d.scene) == "Level1") {
                EXPECT_GE(eng::Camera::main()->visibleRect().w, 17.7f - 1e-3f);
            }
            if (std::string(d.scene) != "SelectionScene") continue;
            for (int i = 0; i < 11; ++i) {
                std::string button = "Canvas/Levels/Level" + std::to_string(i) + "Button";
                eng::Rect r;
                ASSERT_TRUE(eng::Ui::screenRectOf(*obj(button), r)) << button;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s.w && r.y + r.h <= s.h) << button;
            }
        }
    }

    // A screen that changes shape while a backdrop is shown (a turned phone, a resized window).
    eng::Screen::setSize(1280, 720);
    open("Start");
    eng::Screen::setSize(2400, 1080);
    frames(1);
    EXPECT_TRUE(covers(comp<eng::SpriteRenderer>("Backdrop")->bounds(), eng::Camera::main()->visibleRect()));
}
// ---------------------------------------------------------------- the back key and adverts

// The robot's video in "Home": the back key answers what is in front, the "no video" note as its
// OK button, a video card as its close button (closed early: no reward), and never the room
// behind them. `fill` is both networks' fill; `front` what the child faces after Yes.
void backOnTheRobotsVideo(Shell& t, const char* fill, const char* front) {
    eng::Settings::shared().setInt("Privacy", 1);
    eng::Settings::shared().setString("AdFill", fill);
    eng::Settings::shared().setString("AdFillSecondary", fill);
    eng::Device::setInternetReachable(true);
    t.open("Home");
    t.frames(4);  // the networks load
    Shell::comp<VideoAdButton>("Room/Robot/UnlockRobot")->press();
    t.click("VideoUnlockUI/Ask/Panel/Yes");
    t.frames(2);
    ASSERT_TRUE(Shell::shown(front));

    t.backKey();
    t.frames(4);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Home");
    EXPECT_FALSE(Shell::shown(front));
    EXPECT_FALSE(Shell::shown("VideoUnlockUI/Ask"));
    EXPECT_FALSE(Shell::shown("VideoUnlockUI/Sorry"));
    EXPECT_TRUE(Shell::shown("Room/Robot/UnlockRobot"));  // offered again
    EXPECT_FALSE(GameManager::Instance().ForUI);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    t.seconds(6);  // a video left running would have ended by now
    EXPECT_NE(eng::Settings::shared().getInt("UnlockRobot"), 1);
    EXPECT_TRUE(Shell::shown("Room/Robot/UnlockRobot"));

    t.backKey();  // nothing in front now: the room's way back
    t.frames(4);
    EXPECT_EQ(eng::SceneManager::activeScene()->name(), "Start");
}

TEST_F(Shell, TheBackKeyAnswersTheNoVideoNoteNotTheRoom) { backOnTheRobotsVideo(*this, "never", "VideoUnlockUI/Sorry"); }
TEST_F(Shell, TheBackKeyClosesAVideoEarlyWithoutItsReward) { backOnTheRobotsVideo(*this, "always", "AdCard"); }

// An interstitial in the lunch-box menu: holding the back key never opens the exit question
// behind the card, nor once the card has gone while the key is still held. Once its close button
// shows, the key closes it, and only that.
TEST_F(Shell, NoPopupOpensBehindAnAdvertAndTheKeyClosesTheCardOnceItsCloseButtonShows) {
    store().setInt("Privacy", 1);
    store().setInt("AdLaunches", 5);  // not the first launch
    eng::Device::setInternetReachable(true);
    open("Start");
    frames(4);  // the networks load
    GameManager::showAds = true;
    open("MainMenu");
    EXPECT_TRUE(shown("AdAnnounce/Panel"));
    eng::Input::backKeyEvent(true);  // held over the announcement and the card
    seconds(2.f);
    ASSERT_TRUE(obj("AdCard"));
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    auto closeButton = [] {
        eng::GameObject* card = eng::GameObject::find("AdCard");
        eng::Transform* close = card ? card->transform().find("Close") : nullptr;
        return close ? &close->gameObject() : nullptr;
    };
    ASSERT_TRUE(closeButton());
    EXPECT_FALSE(closeButton()->activeSelf());  // not there yet
    seconds(3.f);
    ASSERT_TRUE(closeButton()->activeSelf());
    eng::Rect r;
    ASSERT_TRUE(eng::Ui::screenRectOf(*closeButton(), r));
    tapAt({r.x + r.w / 2, r.y + r.h / 2});
    frames(3);
    EXPECT_FALSE(obj("AdCard"));
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    eng::Input::backKeyEvent(false);
    frames(3);
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    EXPECT_FALSE(GameManager::Instance().ForUI);

    // The next card: the key does nothing before the close button shows, then closes it.
    GameManager::showAds = true;
    seconds(MobAdsNetwork::kInterstitialGap);
    MobAdsNetwork::instance->ShowInterstitial();
    frames(2);
    ASSERT_TRUE(obj("AdCard"));
    backKey();
    frames(2);
    EXPECT_TRUE(obj("AdCard"));
    seconds(3.f);
    backKey();
    frames(3);
    EXPECT_FALSE(obj("AdCard"));
    EXPECT_FALSE(shown("MenuPopups/ExitPopBg"));
    EXPECT_EQ(scene(), "MainMenu");

    eng::Input::backKeyEvent(true);  // a new press, nothing in front: the question
    frames(2);
    eng::Input::backKeyEvent(false);
    frames(1);
    EXPECT_TRUE(shown("MenuPopups/ExitPopBg"));
}

// A second press that the device reports while the room's last frame runs (a slow frame: the
// next scene being put in place), as a child's quick second press comes.
struct SecondPressWhileLeaving : eng::Component {
    int leavingFrames = 0;
    void update() override {
        if (!SceneFlow::Leaving() || ++leavingFrames != 2) return;
        eng::Input::backKeyEvent(true);
        eng::Input::backKeyEvent(false);
    }
};

// Two quick presses in a room: the first leads to the title, the second arrived while the room was
// leaving and is spent, so the title does not ask to leave the game.
TEST_F(Shell, ASecondQuickBackPressWhileTheRoomLeavesIsSpent) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> press;
    };
    const Case cases[] = {
        {"both pressed before a frame", [](Shell& t) {
             for (bool down : {true, false, true, false}) eng::Input::backKeyEvent(down);
             t.frames(1);
         }},
        {"the second reported during the room's last frame", [](Shell& t) {
             eng::GameObject::create("Finger")->addComponent<SecondPressWhileLeaving>();
             t.backKey();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("Home");
        c.press(*this);
        frames(10);
        ASSERT_EQ(scene(), "Start");
        EXPECT_FALSE(shown("Menu/ExitPopup"));
        EXPECT_FALSE(GameManager::Instance().ForUI);
        backKey();  // a press made on the title asks
        EXPECT_TRUE(shown("Menu/ExitPopup"));
    }
}

// The first launch: no banner, announcement or card until the grown-up has answered the privacy
// notice, on the menu loading screen or under the notice in the lunch-box menu.
TEST_F(Shell, NoAdvertOfAnyKindBeforeThePrivacyNoticeIsAnswered) {
    store().setInt("AdLaunches", 5);
    eng::Device::setInternetReachable(true);
    open("Start");
    frames(4);
    MobAdsNetwork* ads = MobAdsNetwork::instance.get();
    ASSERT_NE(ads, nullptr);
    GameManager::showAds = true;
    LoadingMenuScene::Go("MainMenu");
    frames(3);
    ASSERT_EQ(scene(), "LoadingMenu");
    EXPECT_FALSE(ads->bannerVisible());
    seconds(2.5f);
    EXPECT_EQ(comp<eng::Image>("Screen/LoadingAd")->sprite, nullptr);
    seconds(2.f);
    ASSERT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(shown("MenuPopups/PrivacyBox"));
    seconds(3.f);
    EXPECT_FALSE(shown("AdAnnounce/Panel"));
    EXPECT_FALSE(obj("AdCard"));
    EXPECT_FALSE(ads->bannerVisible());
    ads->ShowInterstitial();  // asked for directly: still nothing
    frames(3);
    EXPECT_FALSE(obj("AdCard"));

    click("MenuPopups/PrivacyBox/Panel/OkButton");
    frames(2);
    EXPECT_TRUE(ads->bannerVisible());
    open("MainMenu");  // still due: now it comes
    EXPECT_TRUE(shown("AdAnnounce/Panel"));
    seconds(1.6f);
    EXPECT_TRUE(obj("AdCard"));
}

// With nothing to show (no fill on either network), nothing is announced: not the menu's panel,
// not the loading screens' picture or label.
TEST_F(Shell, AnAdvertIsAnnouncedOnlyWhenOneIsReadyToShow) {
    store().setInt("Privacy", 1);
    store().setInt("AdLaunches", 5);
    store().setString("AdFill", "never");
    store().setString("AdFillSecondary", "never");
    eng::Device::setInternetReachable(true);
    open("Start");
    frames(4);  // the networks answer: nothing
    GameManager::showAds = true;
    open("MainMenu");
    EXPECT_FALSE(shown("AdAnnounce/Panel"));
    seconds(2.f);
    EXPECT_FALSE(obj("AdCard"));
    LoadingMenuScene::Go("SelectionScene");
    seconds(3.f);
    ASSERT_EQ(scene(), "LoadingMenu");
    EXPECT_EQ(comp<eng::Image>("Screen/LoadingAd")->sprite, nullptr);
    Loading::LoadingAd = true;
    open("Loading");
    EXPECT_FALSE(shown("Screen/LoadingAdText"));
    EXPECT_TRUE(shown("Screen/LoadingText"));

}

// A level finished right after the menu's interstitial makes one due again, but the level
// selection announces and shows nothing until three minutes of play have passed.
TEST_F(Shell, ALevelFinishedSoonAfterAnAdvertBringsNoSecondOne) {
    store().setInt("Privacy", 1);
    store().setInt("AdLaunches", 5);
    eng::Device::setInternetReachable(true);
    open("Start");
    frames(4);
    GameManager::showAds = true;
    open("MainMenu");
    seconds(1.6f);
    ASSERT_TRUE(obj("AdCard"));
    seconds(3.5f);
    eng::GameObject::find("AdCard")->getComponent<eng::AdCard>()->close();
    frames(2);
    for (int visit = 0; visit < 2; ++visit) {
        GameManager::showAds = true;  // as a level's next button sets it
        open("SelectionScene");
        EXPECT_FALSE(shown("AdAnnounce/Panel"));
        seconds(2.f);
        EXPECT_FALSE(obj("AdCard"));
        seconds(60.f);  // play in the selection
    }
    seconds(60.f);
    open("SelectionScene");  // three minutes of play since the last: it comes
    EXPECT_TRUE(shown("AdAnnounce/Panel"));
    seconds(1.6f);
    EXPECT_TRUE(obj("AdCard"));
}

// ---------------------------------------------------------------- sound off everywhere

// Sound and music switched off on an earlier run stay off in whichever scene the game starts or
// goes on in, with or without a settings popup there: the sound manager and the music read the
// stored choice themselves.
struct SoundOff : fresh::FreshAppTest, ::testing::WithParamInterface<const char*> {};

TEST_P(SoundOff, StoredSoundAndMusicOffHoldFromTheScenesFirstFrame) {
    eng::Settings& store = eng::Settings::shared();
    store.setInt("IsFirstTime", 1);
    store.setInt("Volume", 0);
    store.setInt("Music", 0);
    store.setInt("Vibration", 1);
    store.setInt("Privacy", 1);
    std::string error;
    ASSERT_TRUE(eng::SceneManager::loadNow(GetParam(), &error)) << error;
    engine.step(gw::kDt);
    SoundManager* sm = SoundManager::instance.get();
    ASSERT_NE(sm, nullptr);
    int sources = 0;
    for (eng::AudioSource* s : {sm->effectSource.get(), sm->loopSource.get(), sm->fireOtherloopSource.get(), sm->owlOtherloopSource.get()})
        if (s) {
            ++sources;
            EXPECT_EQ(s->volume(), 0.f) << s->gameObject().name;
        }
    EXPECT_GT(sources, 0);
    eng::GameObject* music = eng::GameObject::find("BgSound");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getComponent<eng::AudioSource>()->volume(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfScene, SoundOff,
                         ::testing::Values("Start", "Loading", "LoadingMenu", "MainMenu", "SelectionScene", "Level1", "Home"));

// The level selection and the levels have the settings gear too, where the other scenes have it:
// it opens the popup over a game held still, its buttons work, and the back key closes it.
TEST_F(Shell, TheLevelSelectionAndTheLevelsHaveAWorkingSettingsGear) {
    store().setInt("Privacy", 1);
    for (const char* where : {"SelectionScene", "Level1"}) {
        SCOPED_TRACE(where);
        open(where);
        eng::Rect gear;
        ASSERT_TRUE(eng::Ui::screenRectOf(*obj("SettingsUI/SafeArea/SettingsButton"), gear));
        EXPECT_GE(gear.x + gear.w, eng::Screen::width() - 40.f);  // top right
        EXPECT_GE(gear.y + gear.h, eng::Screen::height() - 40.f);
        EXPECT_GE(gear.w, 100.f);  // large
        click("SettingsUI/SafeArea/SettingsButton");
        ASSERT_TRUE(shown("SettingsUI/Popup"));
        // The house button leads to the lunch-box menu and shows that menu's own sign (the
        // title's button into it), not a house.
        EXPECT_EQ(comp<eng::Image>("SettingsUI/Popup/Panel/HomeButton")->sprite->name(), "btn_lunchbox");
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        EXPECT_TRUE(GameManager::Instance().ForUI);
        int sound = store().getInt("Volume");
        click("SettingsUI/Popup/Panel/SoundRow/SoundToggle");
        EXPECT_NE(store().getInt("Volume"), sound);
        EXPECT_EQ(SoundManager::instance->effectSource->volume(), float(store().getInt("Volume")));
        click("SettingsUI/Popup/Panel/SoundRow/SoundToggle");
        int music = store().getInt("Music");
        click("SettingsUI/Popup/Panel/MusicRow/MusicToggle");
        EXPECT_NE(store().getInt("Music"), music);
        click("SettingsUI/Popup/Panel/MusicRow/MusicToggle");
        backKey();
        frames(3);
        EXPECT_EQ(scene(), where);
        EXPECT_FALSE(shown("SettingsUI/Popup"));
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        EXPECT_FALSE(GameManager::Instance().ForUI);
        click("SettingsUI/SafeArea/SettingsButton");
        click("SettingsUI/Popup/Panel/CloseButton");
        EXPECT_FALSE(shown("SettingsUI/Popup"));
        click("SettingsUI/SafeArea/SettingsButton");
        click("SettingsUI/Popup/Panel/HomeButton");
        seconds(0.5f);
        EXPECT_EQ(scene(), "LoadingMenu");
        EXPECT_EQ(*LoadingMenuScene::sceneName, "MainMenu");
    }
}
