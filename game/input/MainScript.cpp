#include "game/input/MainScript.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"

eng::Ref<MainScript> MainScript::instance;
TouchBegin MainScript::OnMouseDown;
TouchMoved MainScript::OnMouseMoved;
TouchEnded MainScript::OnMouseEnded;
PlayValue<float> MainScript::maxHeightFromCenter{"MainScript.maxHeightFromCenter", 0, NotDumped};

namespace {
bool pressBlockedByUi(eng::Vec2 screenPos) {
    return eng::Input::isPointerOverUI(screenPos) || eng::Input::uiHasSelection();
}
}  // namespace

void MainScript::awake() {
    instance = this;
    // A scene without a background has no height of its own: it must not keep the last scene's.
    maxHeightFromCenter = 0;
    if (eng::Transform* bg = bgTransform.get())
        if (auto* sr = bg->gameObject().getComponent<eng::SpriteRenderer>())
            maxHeightFromCenter = 0.5f * sr->bounds().size().y;
}

void MainScript::start() { eng::Input::setMultiTouchEnabled(multiTouch); }

void MainScript::update() {
    // On a desktop the window turns the left mouse button into touch 0, so this one path serves both.
    if (eng::Input::touchCount() == 0) return;
    eng::Touch t = eng::Input::getTouch(0);
    switch (t.phase) {
        case eng::TouchPhase::Began:
            if (pressBlockedByUi(t.position)) return;
            OnMouseDown.raise(eng::Vec3{t.position.x, t.position.y, 0});
            break;
        case eng::TouchPhase::Moved: OnMouseMoved.raise(); break;
        // A touch the system takes away (a notification shade, a palm, a call) ends like a release:
        // otherwise a carried item would hang on the drag layer with both locks set until the next tap.
        case eng::TouchPhase::Ended:
        case eng::TouchPhase::Canceled: OnMouseEnded.raise(); break;
        case eng::TouchPhase::Stationary: break;
    }
}

ENG_COMPONENT(MainScript, "MainScript", [](auto& t) {
    t.field("multiTouch", &MainScript::multiTouch);
    t.field("bgTransform", &MainScript::bgTransform);
    t.field("minimumSortingOrderForScene", &MainScript::minimumSortingOrderForScene);
});
