/*
 * Shows the level chosen in GameManager and reports its start and completion to analytics. The
 * shared selectedlevelNo carries the choice from one run of the level scene to the next: start()
 * reads it, and NextLevel() overwrites it just before leaving. Both ways out report a completion
 * only while leaving() is still false, so repeated presses count once.
 */
#include "game/lunchbox/LevelHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/shell/SoundManager.h"

eng::Ref<LevelHandler> LevelHandler::instance;

// The number is followed by a fixed "1": level 3 gives "Level31", level 0 gives "Level01".
std::string LevelHandler::LevelName(int levelNo) { return "Level" + std::to_string(levelNo) + "1"; }

void LevelHandler::start() {
    int n = GameManager::Instance().selectedlevelNo;
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Start, LevelName(n),
                                     "Level " + std::to_string(n) + "1" + " Start", 4);
    instance = this;
    if (n < 0 || n >= int(levels.size()) || !levels[size_t(n)]) {
        // Outside the scene's levels: the first level is shown rather than an empty screen.
        eng::Log::warning("LevelHandler: no level " + std::to_string(n) + " in \"levels\"; showing level 0");
        n = 0;
    }
    // Checked again because the fallback to 0 can still find an empty list or an unset entry; then
    // nothing is activated.
    if (n < int(levels.size()))
        if (eng::GameObject* root = levels[size_t(n)].get()) root->setActive(true);
}

void LevelHandler::NextButtonClick() {
    int n = GameManager::Instance().selectedlevelNo;
    // Asked before the base class handles the press.
    if (!leaving())  // one completion, however often it is pressed
        eng::Analytics::progressionEvent(eng::ProgressionStatus::Complete, LevelName(n),
                                         "Level " + std::to_string(n) + "1" + " Completed", 4);
    GameManager::showAds = true;
    StickerReward::NextButtonClick();
}

void LevelHandler::NextLevel(int levelNo) {
    if (levelNo < 0 || levelNo >= int(levels.size()) || !levels[size_t(levelNo)]) {
        eng::Log::warning("LevelHandler: no level " + std::to_string(levelNo) + " to go on to; back to the selection");
        NextButtonClick();
        return;
    }
    // A second press gets only the click sound, so the level chosen first stays selected.
    if (leaving()) {
        if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
        return;
    }
    // Read before the selection changes: going from 2 to 3 reports "Level21" completed, then
    // stores 3.
    int n = GameManager::Instance().selectedlevelNo;
    eng::Analytics::progressionEvent(eng::ProgressionStatus::Complete, LevelName(n),
                                     "Level " + std::to_string(n) + "1" + " Completed", 4);
    GameManager::showAds = true;
    // The level scene shows the chosen level when it starts again.
    GameManager::Instance().selectedlevelNo = levelNo;
    leaveFor("Level1");
}

bool LevelHandler::callLunch(const std::string& method, int argument) {
    if (method == "NextLevel") {
        NextLevel(argument);
        return true;
    }
    // Names other than NextLevel are left to the base class, whose result is passed back.
    return StickerReward::callLunch(method, argument);
}

ENG_COMPONENT(LevelHandler, "LevelHandler", [](auto& t) {
    t.field("levels", &LevelHandler::levels);
    t.field("stickerGrid", &LevelHandler::stickerGrid);
    t.field("ScrolviewButons", &LevelHandler::ScrolviewButons);
    t.field("Particals", &LevelHandler::Particals);
    t.field("Stickers", &LevelHandler::Stickers);
    t.field("stickersGrid", &LevelHandler::stickersGrid);
    t.field("NextButton", &LevelHandler::NextButton);
});
