#pragma once
// The level selection screen: one button per lunch-box level, each bound to ChangeScene with its
// level number (the index of the level's root in the level scene).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class Button;
}

class SelectionScene : public eng::Component, public LunchCallable {
public:
    std::vector<eng::Ref<eng::Button>> LevelButton;
    int levels = 0;
    std::string Btn_name;

    void start() override;
    void ChangeScene(int levelNo);
    bool callLunch(const std::string& method, int argument) override;

private:
    eng::Routine wait();
    bool waiting_ = false;
};
