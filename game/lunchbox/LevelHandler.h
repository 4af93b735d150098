#pragma once
// The manager of the lunch-box scene: shows the root of the level chosen on the selection screen,
// reports the level's start and completion, and serves the tray level's sticker grid.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class Button;
class ParticleSystem;
}  // namespace eng

class LevelHandler : public eng::Component, public LunchCallable {
public:
    std::vector<eng::Ref<eng::GameObject>> levels;
    eng::Ref<eng::GameObject> stickerGrid;
    static eng::Ref<LevelHandler> instance;
    std::vector<eng::Ref<eng::Button>> ScrolviewButons;
    std::vector<eng::Ref<eng::ParticleSystem>> Particals;
    std::vector<eng::Ref<eng::GameObject>> Stickers;
    eng::Ref<eng::GameObject> stickersGrid;
    eng::Ref<eng::GameObject> NextButton;

    // "Level" + number + "1": the names the level's progression events carry.
    static std::string LevelName(int levelNo);

    void start() override;
    void RandomParticleGenerator();
    void StickerActive(int index);
    void NextButtonClick();
    bool callLunch(const std::string& method, int argument) override;

private:
    eng::Routine wait();
    int paticelIndex = 0;
    bool leaving_ = false;
};
