#pragma once
// Scene controls of the lunch-box scenes call operations by name with one whole-number argument:
// a UI button (LunchButton) or a tap on an object's own collider (LunchTap).
//
//   {"type": "LunchButton", "target": "Levels/Level2", "method": "StickerActive", "argument": 2}
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng {
class Button;
}

// What a lunch-box component answers to. False: the name is not one of its operations.
class LunchCallable {
public:
    virtual ~LunchCallable() = default;
    virtual bool callLunch(const std::string& method, int argument) = 0;
};

// Calls `method` on every LunchCallable of `target`; warns once when nothing answers.
bool CallLunch(eng::GameObject* target, const std::string& method, int argument, bool& warned, const std::string& who);

class LunchButton : public eng::Component {
public:
    eng::Ref<eng::GameObject> target;
    std::string method;
    int argument = 0;

    void click();
    void onEnable() override;
    void onDisable() override;

private:
    eng::Ref<eng::Button> bound_;
    bool warned_ = false;
};

// A tap on this object's collider; ignored while a popup holds the screen.
class LunchTap : public eng::Component {
public:
    eng::Ref<eng::GameObject> target;
    std::string method;
    int argument = 0;
    void onMouseDown() override;

private:
    bool warned_ = false;
};
