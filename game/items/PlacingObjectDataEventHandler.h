#pragma once
// Makes a character play an instrument while the instrument lies on a spot: the first child of this
// object is the spot, the spot's first child the instrument.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PlacingObjectDataEventHandler : public eng::Component {
public:
    eng::Ref<eng::GameObject> character;

    void update() override;

private:
    bool check = true;  // the idle animation has been requested since the spot was last filled
};
