#pragma once
// The reward at the end of a lunch-box level, the same for every level controller and for the
// scene's manager: the celebration effects played in turn, the strip of sticker buttons (the chosen
// sticker is shown on the lunch box with the next button), and the next button that leads back to
// the selection screen.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class Button;
class ParticleSystem;
}  // namespace eng

// The stored setting that keeps the sticker a level was last finished with (1 + its index; absent:
// not finished yet), shown on the level's tile in the selection.
std::string LevelStickerKey(int levelNo);

// Plays the next effect of `effects` in turn (1, 2, ..., 0, 1, ...); shared by every controller.
void PlayNextCelebration(std::vector<eng::Ref<eng::ParticleSystem>>& effects, int& index);

class StickerReward : public eng::Component, public LunchCallable {
public:
    std::vector<eng::Ref<eng::GameObject>> Stickers;
    eng::Ref<eng::GameObject> NextButton;
    std::vector<eng::Ref<eng::Button>> ScrolviewButons;
    std::vector<eng::Ref<eng::ParticleSystem>> Particals;

    void RandomParticleGenerator();
    // Shows sticker `index` alone, greys out only its button, and brings in the next button; the
    // child may choose again any number of times.
    void StickerActive(int index);
    // Leaves the level: the click at once, the loading screen towards the selection 0.5 s later.
    virtual void NextButtonClick();
    bool callLunch(const std::string& method, int argument) override;

protected:
    // The uniform scale the next button grows to over 0.5 s as it comes in; 0: it just appears.
    virtual float nextButtonScale() const = 0;
    // The name that a warning about this reward starts with.
    virtual std::string rewardName() const = 0;
    // True once the next button has been pressed: the level is being left.
    bool leaving() const { return leaving_; }
    // The click at once, the loading screen towards `sceneName` 0.5 s later (once).
    void leaveFor(const std::string& sceneName);

    int paticelIndex = 0;

private:
    eng::Routine wait(std::string sceneName);
    bool leaving_ = false;
};
