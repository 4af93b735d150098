#pragma once
// The touch dispatcher of a play-world scene: turns the first touch into press, move and release
// events, and publishes a few facts about the scene (its background, half the background's height,
// the rearmost drawing order of items on the ground).
#include "game/core/PlayState.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

// A press, with its screen position (pixels from the lower-left corner, z = 0).
using TouchBegin = eng::Event<eng::Vec3>;
// A move or a release: listeners read the pointer themselves.
using TouchMoved = eng::Event<>;
using TouchEnded = eng::Event<>;

class MainScript : public eng::Component {
public:
    // The dispatcher of the current scene.
    static eng::Ref<MainScript> instance;

    // Process-wide: listeners subscribe when enabled and unsubscribe when disabled.
    static TouchBegin OnMouseDown;
    static TouchMoved OnMouseMoved;
    static TouchEnded OnMouseEnded;

    // Half the height of the background sprite's bounds, in world units.
    static PlayValue<float> maxHeightFromCenter;

    bool multiTouch = false;
    // The scene's background (carries a sprite renderer): camera and character-bar limits.
    eng::Ref<eng::Transform> bgTransform;
    // Drawing order of the rearmost item when items on the ground are re-layered.
    int minimumSortingOrderForScene = 0;

    void awake() override;
    void start() override;
    void update() override;
};
