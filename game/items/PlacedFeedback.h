#pragma once
// Makes a placing area answer visibly when something is put into it: an animator state (a toy
// box's lid opens and shuts), a burst of sparkles with a cheer, a puff of one of its parts (a
// pillow, a tray settling under a cup) and a little bounce of the item that landed.
//
// It watches its area's spots (the points, or the area itself when it has none) and reacts once
// to each item that newly stands there: at the moment the item is put there, not when its move
// ends, so a toy box opens before the toy has vanished into it. What stands there when the scene
// starts is taken as it is, without an answer.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"

class PlacingObjectData;

class PlacedFeedback : public eng::Component {
public:
    // The area watched; the one on this object when not set.
    eng::Ref<PlacingObjectData> area;
    // An animator and the state it plays on each placement (none: no animation).
    eng::Ref<eng::Animator> animator;
    std::string stateOnPlaced;
    // Sparkles emitted on each placement (count 0: none), and the sound manager's cheer with them.
    eng::Ref<eng::ParticleSystem> sparkles;
    int sparkleCount = 0;
    bool cheer = false;
    // A part of the area that puffs (punched scale) on each placement.
    eng::Ref<eng::Transform> puff;
    eng::Vec3 puffAmount{0.12f, 0.12f, 0};
    // The item that landed bounces a little.
    bool bounceItem = true;

    void start() override;
    void update() override;

private:
    using Items = std::vector<eng::Ref<eng::GameObject>>;
    std::vector<eng::Ref<eng::Transform>> spots();
    // The items standing on a spot: its children that carry an Interactable (a point holds one; a
    // free area holds any number).
    static Items itemsOn(eng::Transform& spot);
    void answer(eng::GameObject& item);

    std::vector<Items> seen_;  // per spot, the items seen there last frame
};
