#pragma once
// The title screen until the menus exist: a backdrop and a big play button; a tap anywhere starts
// the play world (build index 1).
#include "engine/core/Component.h"

class StartPlaceholder : public eng::Component {
public:
    int buildIndexToLoad = 1;
    void update() override;

private:
    bool loading_ = false;
};
