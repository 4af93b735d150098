/*
 * Runs the reward at the end of a level: choosing a sticker records it, celebrates and brings up
 * the next button, which leads out of the scene. Scene controls reach these steps by name through
 * callLunch. The record is keyed by GameManager's selectedlevelNo, so that must still be the level
 * being played when a sticker is chosen.
 */
#include "game/lunchbox/StickerReward.h"

#include "engine/core/Log.h"
#include "engine/services/Settings.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/lunchbox/LunchScenes.h"
#include "game/shell/SoundManager.h"

std::string LevelStickerKey(int levelNo) { return "LevelSticker" + std::to_string(levelNo); }

// The caller keeps the index between calls. It advances before playing, so with three effects and
// a start at 0 the order is 1, 2, 0.
void PlayNextCelebration(std::vector<eng::Ref<eng::ParticleSystem>>& effects, int& index) {
    if (effects.empty()) return;  // nothing to play (scene data should give at least one)
    index = index + 1;
    if (index >= int(effects.size())) index = 0;
    eng::Log::debug("INex of particle : " + std::to_string(index));
    if (eng::ParticleSystem* ps = effects[size_t(index)].get()) {
        ps->stop();  // restart from the top of its cycle even while the last one still emits
        ps->play();
    }
}

void StickerReward::RandomParticleGenerator() { PlayNextCelebration(Particals, paticelIndex); }

void StickerReward::StickerActive(int index) {
    // One index serves both lists, so it must fit the shorter one; otherwise nothing is saved or
    // shown.
    if (index < 0 || index >= int(Stickers.size()) || index >= int(ScrolviewButons.size())) {
        eng::Log::warning(rewardName() + ": no sticker " + std::to_string(index));
        return;
    }
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    // The level is done: its tile in the selection shows the sticker chosen last.
    eng::Settings::shared().setInt(LevelStickerKey(GameManager::Instance().selectedlevelNo), index + 1);
    RandomParticleGenerator();
    // All buttons are freed before the chosen one is locked, so the child can change to another
    // sticker but not press the same one twice running.
    for (auto& b : ScrolviewButons)
        if (eng::Button* btn = b.get()) btn->interactable = true;
    if (eng::Button* btn = ScrolviewButons[size_t(index)].get()) btn->interactable = false;
    for (auto& s : Stickers)
        if (eng::GameObject* g = s.get()) g->setActive(false);
    if (eng::GameObject* g = Stickers[size_t(index)].get()) g->setActive(true);
    if (eng::GameObject* next = NextButton.get()) {
        next->setActive(true);
        // A scale of 0 skips the tween and leaves the button at the size it has.
        if (float scale = nextButtonScale(); scale > 0)
            eng::Tweens::scale(next->transform(), scale, 0.5f).setEase(eng::Ease::Linear);
    }
}

void StickerReward::NextButtonClick() { leaveFor("SelectionScene"); }

void StickerReward::leaveFor(const std::string& sceneName) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    if (leaving_) return;  // one trip, however often the buttons are pressed
    leaving_ = true;
    startRoutine(wait(sceneName));
}

// The name is taken by value because the routine outlives the call: a reference to the caller's
// temporary string would dangle after the wait.
eng::Routine StickerReward::wait(std::string sceneName) {
    co_await eng::wait(0.5f);
    lunch::OpenThroughLoading(sceneName);
}

bool StickerReward::callLunch(const std::string& method, int argument) {
    if (method == "StickerActive") StickerActive(argument);
    else if (method == "NextButtonClick") NextButtonClick();
    else if (method == "RandomParticleGenerator") RandomParticleGenerator();
    else return false;
    return true;
}
