#pragma once
// The level selection screen: one button per lunch-box level, each bound to ChangeScene with its
// level number (the index of the level's root in the level scene).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class Button;
class Sprite;
}  // namespace eng

class SelectionScene : public eng::Component, public LunchCallable {
public:
    std::vector<eng::Ref<eng::Button>> LevelButton;
    int levels = 0;
    std::string Btn_name;
    // The stickers a level can be finished with, by their index; a finished level's button shows
    // the one it was last finished with on its child "Sticker".
    std::vector<std::shared_ptr<eng::Sprite>> StickerSprites;

    void start() override;
    void ChangeScene(int levelNo);
    bool callLunch(const std::string& method, int argument) override;

private:
    void showFinishedLevels();
    eng::Routine wait();
    bool waiting_ = false;
};
