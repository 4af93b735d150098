/*
 * Turns the primary pointer state that Input settles at the start of the frame into onMouseDown,
 * onMouseDrag and onMouseUp calls. A press picks one object and keeps it in pressed_. Later frames
 * deliver to that object without picking again, wherever the pointer has moved.
 */
#include "engine/input/ColliderPointer.h"

#include "engine/core/Callbacks.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/TouchArea.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace eng {

namespace {
bool answersPointer(const GameObject& go) {
    for (auto& c : go.components())
        if (c->takesPointer() && c->isActiveAndEnabled()) return true;
    return false;
}
}  // namespace

Collider2D* ColliderPointer::pick(Vec2 worldPoint) {
    Collider2D* best = nullptr;
    float bestZ = 0;
    DrawnFront bestFront;
    // Creation order: the earlier wins a full tie.
    for (Collider2D* c : Physics2D::overlapPointAll(worldPoint, Layers::defaultRaycastLayers())) {
        float z = c->transform().position().z;
        DrawnFront f = DrawnFront::of(c->gameObject());
        // With z values 2, 0, 0, the first 0 replaces the 2; the second replaces it only if
        // bestFront < f.
        if (!best || z < bestZ || (z == bestZ && bestFront < f)) {
            best = c;
            bestZ = z;
            bestFront = f;
        }
    }
    if (best && answersPointer(best->gameObject())) return best;
    // Nothing that answers holds the point itself: a small thing's finger-sized margin may.
    if (Collider2D* margin = TouchArea::marginWinner(worldPoint).collider) return margin;
    // May be a collider that answers nothing; run() still records its object as pressed.
    return best;
}

void ColliderPointer::run(FramePhase, float) {
    if (Input::getMouseButtonDown()) {
        // Cleared before the early returns, so a press on UI or empty space leaves no earlier
        // object to receive drags.
        pressed_.reset();
        if (Input::isPointerOverUI())
            return;
        Camera* cam = Camera::main();
        if (!cam)
            return;
        Vec3 w = cam->screenToWorldPoint(Input::mousePosition());
        Collider2D* hit = pick({w.x, w.y});
        if (!hit)
            return;
        pressed_ = &hit->gameObject();
        callEnabledComponents(
            hit->gameObject(), [](Component& c) { c.onMouseDown(); }, deliverIds_);
    } else if (Input::getMouseButton()) {
        if (GameObject* g = pressed_.get())
            callEnabledComponents(
                *g, [](Component& c) { c.onMouseDrag(); }, deliverIds_);
    } else if (Input::getMouseButtonUp()) {
        GameObject* g = pressed_.get();
        // Cleared before delivery, so pressedObject() is already null inside onMouseUp.
        pressed_.reset();
        if (g)
            callEnabledComponents(
                *g, [](Component& c) { c.onMouseUp(); }, deliverIds_);
    }
}

ENG_REGISTER_SYSTEM(ColliderPointer, FramePhase::ColliderPointer);

}  // namespace eng
