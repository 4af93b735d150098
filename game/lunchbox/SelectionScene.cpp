/*
 * Marks the finished levels on the selection screen and carries a tap through to the level scene.
 * At start each button's badge is set from the settings entry that StickerReward writes when a
 * sticker is chosen. A tap comes in through callLunch, leaves the level number in GameManager and,
 * half a second later, opens the level scene through the loading screen.
 */
#include "game/lunchbox/SelectionScene.h"

#include "engine/core/Registry.h"
#include "engine/services/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/services/Analytics.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchScenes.h"
#include "game/lunchbox/StickerReward.h"
#include "game/shell/G_Analytics.h"
#include "game/shell/MobAdsNetwork.h"
#include "game/shell/SoundManager.h"

void SelectionScene::start() {
    showFinishedLevels();
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, "Selection", "SelectionSceneStart", 0);
    if (!GameManager::showAds)
        if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowBanner();
}

// The level number of button i is i (the scene binds them so).
void SelectionScene::showFinishedLevels() {
    for (size_t i = 0; i < LevelButton.size(); ++i) {
        eng::Button* b = LevelButton[i].get();
        eng::Transform* badge = b ? b->gameObject().transform().find("Sticker") : nullptr;
        if (!badge) continue;
        // The entry holds the sticker's index plus one, and 0 means none was chosen: a stored 3
        // shows StickerSprites[2]. A number past the end of the list hides the badge.
        int chosen = eng::Settings::shared().getInt(LevelStickerKey(int(i)), 0);
        bool shown = chosen >= 1 && chosen <= int(StickerSprites.size()) && StickerSprites[size_t(chosen - 1)];
        auto* image = badge->gameObject().getComponent<eng::Image>();
        if (shown && image) image->sprite = StickerSprites[size_t(chosen - 1)];
        badge->gameObject().setActive(shown);
    }
}

void SelectionScene::ChangeScene(int levelNo) {
    GameManager::Instance().selectedlevelNo = levelNo;
    GameManager::showAds = true;
    G_Analytics::LogEvent("Selection", "Level" + std::to_string(levelNo) + "1" + "ButtonSelected", 0);
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    // A second tap within the wait changes the level chosen; one trip to the level scene.
    if (waiting_) return;
    // Nothing here clears the flag again, so one instance of this component starts a single trip.
    waiting_ = true;
    startRoutine(wait());
}

eng::Routine SelectionScene::wait() {
    co_await eng::wait(0.5f);
    // The scene name is the same for every level; selectedlevelNo, set in ChangeScene, tells them
    // apart.
    lunch::OpenThroughLoading("Level1");
}

bool SelectionScene::callLunch(const std::string& method, int argument) {
    if (method != "ChangeScene") return false;
    ChangeScene(argument);
    return true;
}

ENG_COMPONENT(SelectionScene, "SelectionScene", [](auto& t) {
    t.field("LevelButton", &SelectionScene::LevelButton);
    t.field("levels", &SelectionScene::levels);
    t.field("Btn_name", &SelectionScene::Btn_name);
    t.field("StickerSprites", &SelectionScene::StickerSprites);
});
