#pragma once
// The manager of the lunch-box scene: shows the root of the level chosen on the selection screen,
// reports the level's start and completion, and serves the tray level's sticker grid.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/lunchbox/StickerReward.h"

// Its sticker strip, effects and next button work as every level controller's (StickerReward); the
// next button grows to scale one, and leaving reports the level's completion and makes an
// interstitial due.
class LevelHandler : public StickerReward {
public:
    std::vector<eng::Ref<eng::GameObject>> levels;
    eng::Ref<eng::GameObject> stickerGrid;
    static eng::Ref<LevelHandler> instance;
    eng::Ref<eng::GameObject> stickersGrid;

    // "Level" + number + "1": the names the level's progression events carry.
    static std::string LevelName(int levelNo);

    void start() override;
    void NextButtonClick() override;
    // Leaves the finished level for level `levelNo` of the scene (the next one), through the loading
    // screen; a number outside `levels` leads back to the selection instead.
    void NextLevel(int levelNo);
    bool callLunch(const std::string& method, int argument) override;

private:
    float nextButtonScale() const override { return 1.f; }
    std::string rewardName() const override { return "LevelHandler"; }
};
