/*
 * Turns the primary pointer's press, drag and release into component callbacks on one object. A
 * press that is not over the UI picks a collider and stores its object in pressed_; later frames
 * send drag and release there, wherever the pointer has moved.
 */
#include "engine/input/ColliderPointer.h"

#include "engine/core/Callbacks.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"

namespace eng {

namespace {

struct FrontKey {
    // Rank stays -1 until frontOf meets an active renderer, which it then takes without comparing.
    int rank = -1, order = 0;
    uint64_t created = 0;
    bool operator<(const FrontKey& o) const {
        if (rank != o.rank)
            return rank < o.rank;
        if (order != o.order)
            return order < o.order;
        return created < o.created;
    }
};

FrontKey frontOf(const GameObject& go) {
    FrontKey best;
    for (auto& c : go.components()) {
        auto* r = dynamic_cast<const Renderer2D*>(c.get());
        if (!r || !r->isActiveAndEnabled())
            continue;
        FrontKey k{SortingLayers::rank(r->sortingLayerName), r->sortingOrder, r->creationIndex()};
        if (best.rank < 0 || best < k)
            best = k;
    }
    return best;
}

}  // namespace

Collider2D* ColliderPointer::pick(Vec2 worldPoint) {
    Collider2D* best = nullptr;
    float bestZ = 0;
    FrontKey bestFront;
    // Creation order: the earlier wins a full tie.
    for (Collider2D* c : Physics2D::overlapPointAll(worldPoint, Layers::defaultRaycastLayers())) {
        float z = c->transform().position().z;
        FrontKey f = frontOf(c->gameObject());
        // Only a strictly better candidate replaces the best. At equal z, order 5 beats order 2 in
        // the same layer, but a collider at z -1 beats both.
        if (!best || z < bestZ || (z == bestZ && bestFront < f)) {
            best = c;
            bestZ = z;
            bestFront = f;
        }
    }
    return best;
}

void ColliderPointer::run(FramePhase, float) {
    if (Input::getMouseButtonDown()) {
        // Cleared before the early returns, so a press on the UI or on nothing leaves no old
        // target to drag.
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
        // The press frame takes the branch above, so dragging starts one frame later.
        if (GameObject* g = pressed_.get())
            callEnabledComponents(
                *g, [](Component& c) { c.onMouseDrag(); }, deliverIds_);
    } else if (Input::getMouseButtonUp()) {
        GameObject* g = pressed_.get();
        // Cleared before the callbacks, so pressedObject() is already null inside onMouseUp.
        pressed_.reset();
        if (g)
            callEnabledComponents(
                *g, [](Component& c) { c.onMouseUp(); }, deliverIds_);
    }
}

ENG_REGISTER_SYSTEM(ColliderPointer, FramePhase::ColliderPointer);

}  // namespace eng
