#include "game/lunchbox/LevelHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Analytics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchLevel.h"
#include "game/lunchbox/LunchScenes.h"
#include "game/shell/SoundManager.h"

eng::Ref<LevelHandler> LevelHandler::instance;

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
    if (n < int(levels.size()))
        if (eng::GameObject* root = levels[size_t(n)].get()) root->setActive(true);
}

void LevelHandler::RandomParticleGenerator() { PlayNextCelebration(Particals, paticelIndex); }

void LevelHandler::StickerActive(int index) {
    if (index < 0 || index >= int(Stickers.size()) || index >= int(ScrolviewButons.size())) {
        eng::Log::warning("LevelHandler: no sticker " + std::to_string(index));
        return;
    }
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    RandomParticleGenerator();
    for (auto& b : ScrolviewButons)
        if (eng::Button* btn = b.get()) btn->interactable = true;
    if (eng::Button* btn = ScrolviewButons[size_t(index)].get()) btn->interactable = false;
    for (auto& s : Stickers)
        if (eng::GameObject* g = s.get()) g->setActive(false);
    if (eng::GameObject* g = Stickers[size_t(index)].get()) g->setActive(true);
    if (eng::GameObject* next = NextButton.get()) {
        next->setActive(true);
        eng::Tweens::scale(next->transform(), 1.f, 0.5f).setEase(eng::Ease::Linear);
    }
}

void LevelHandler::NextButtonClick() {
    int n = GameManager::Instance().selectedlevelNo;
    if (!leaving_)
        eng::Analytics::progressionEvent(eng::ProgressionStatus::Complete, LevelName(n),
                                         "Level " + std::to_string(n) + "1" + " Completed", 4);
    GameManager::showAds = true;
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    if (leaving_) return;  // one completion and one trip back, however often it is pressed
    leaving_ = true;
    startRoutine(wait());
}

eng::Routine LevelHandler::wait() {
    co_await eng::wait(0.5f);
    lunch::OpenThroughLoading("SelectionScene");
}

bool LevelHandler::callLunch(const std::string& method, int argument) {
    if (method == "StickerActive") StickerActive(argument);
    else if (method == "NextButtonClick") NextButtonClick();
    else if (method == "RandomParticleGenerator") RandomParticleGenerator();
    else return false;
    return true;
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
