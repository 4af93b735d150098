/*
 * Routes the mouse pointer to one selected object at a time. A press scores the colliders near the
 * pointer by their highest drawing order and stores the winner in SelectedItem; while the button
 * is held and when it is released, later frames call that object's ActionHandler. The release then
 * clears the selection.
 */
#include "game/input/TouchController.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/input/ActionHandler.h"

eng::Ref<TouchController> TouchController::instance;
PlayValue<bool> TouchController::IsStop{"TouchController.IsStop", false, NotDumped};

void TouchController::awake() { instance = this; }

void TouchController::start() {
    // The flag is static and outlives this component, so a lock left set earlier is lifted here.
    IsStop = false;
    camera = eng::Camera::main();
}

int TouchController::highestOrderOf(const eng::GameObject& obj) {
    int best = -1;
    bool any = false;
    for (auto* sr : obj.getComponentsInChildren<eng::SpriteRenderer>(true)) {
        // The first renderer is taken whatever its order, so orders -5 and -3 give -3, not the
        // starting -1.
        if (!any || sr->sortingOrder > best) best = sr->sortingOrder;
        any = true;
    }
    return any ? best : -1;
}

void TouchController::update() {
    if (IsStop) return;
    if (eng::Input::getMouseButtonDown()) {
        press();
    } else if (eng::Input::getMouseButton()) {
        // Only dragging depends on isDragable; press and release actions run without it.
        if (eng::GameObject* sel = SelectedItem.get())
            if (auto* h = sel->getComponent<ActionHandler>(); h && h->isDragable && h->OnMouseDrag) h->OnMouseDrag();
    } else if (eng::Input::getMouseButtonUp()) {
        if (eng::GameObject* sel = SelectedItem.get()) {
            if (auto* h = sel->getComponent<ActionHandler>(); h && h->OnMouseUp) h->OnMouseUp();
            SelectedItem = nullptr;
        }
    }
}

void TouchController::press() {
    eng::Vec3 screen = eng::Input::mousePosition();
    if (eng::Input::isPointerOverUI(screen.xy()) || eng::Input::uiHasSelection()) return;
    eng::Camera* cam = camera.get();
    if (!cam) return;
    eng::Vec3 world = cam->screenToWorldPoint(screen);

    // Strictly greater: the first of equal scores wins, and nothing at order 0 or below is chosen.
    int best = 0;
    eng::GameObject* chosen = nullptr;
    // Colliders compete with or without an ActionHandler: one at order 7 lacking it beats one at 5
    // that has it, and no action runs.
    for (eng::Collider2D* c : eng::Physics2D::overlapCircleAll(world.xy(), 0.1f)) {
        int score = highestOrderOf(c->gameObject());
        if (score > best) {
            best = score;
            chosen = &c->gameObject();
        }
    }
    // A press on nothing also drops the previous selection.
    SelectedItem = chosen;
    if (!chosen) {
        eng::Log::debug("Nothing Selected ");
        return;
    }
    if (auto* h = chosen->getComponent<ActionHandler>(); h && h->OnMouseDown) h->OnMouseDown();
    eng::Log::debug("Object Selected " + chosen->name);
}

ENG_COMPONENT(ActionHandler, "ActionHandler", [](auto& t) { t.field("isDragable", &ActionHandler::isDragable); });
ENG_COMPONENT(TouchController, "TouchController",
              [](auto& t) { t.field("SelectedItem", &TouchController::SelectedItem); });
