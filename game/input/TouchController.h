#pragma once
// A small dispatcher for objects that carry an ActionHandler: it picks the frontmost such object
// under the pointer and calls its press, drag and release actions.
#include "game/core/PlayState.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

class TouchController : public eng::Component {
public:
    static eng::Ref<TouchController> instance;
    // While true, the pointer is ignored.
    static PlayValue<bool> IsStop;

    eng::Ref<eng::Camera> camera;
    eng::Ref<eng::GameObject> SelectedItem;

    void awake() override;
    void start() override;
    void update() override;

    // Highest sorting order among the sprite renderers of an object and its descendants (inactive
    // ones included); -1 without any.
    static int highestOrderOf(const eng::GameObject& obj);

private:
    void press();
};
