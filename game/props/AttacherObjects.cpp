/*
 * Draws a thread from a fixed start to a point that travels with the item, and decides where the
 * item goes when it is let go. Enabling the item makes a copy of the thread prefab and pins its
 * first point; update then carries the last point along each frame. A drop looks for one of the
 * item's own areas under it and otherwise ends in ResetAttacherObject, which slides it to the
 * place start remembered. Where the item slides, the drag lock goes into the tween's callback and
 * is held until the slide is over.
 */
#include "game/props/AttacherObjects.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/props/ThreadRenderer.h"

namespace {
constexpr float kPointMove = 0.25f;
constexpr float kBack = 0.25f;
}  // namespace

// ---------------- the thread ----------------

void AttacherObjects::onEnable() {
    // A re-enabled item replaces its earlier thread, so threads never pile up.
    if (ThreadRenderer* old = threadUsing.get()) eng::GameObject::destroy(&old->gameObject());
    threadUsing = nullptr;
    endPoint = nullptr;
    if (!ThreadPrefab) {
        eng::Log::warning("AttacherObjects on " + gameObject().name + ": no ThreadPrefab, no thread drawn");
        return;
    }
    // Beside the item in its scene's tree (a root of its own while the scene is still loading
    // could land in the scene being left).
    eng::Transform* top = transform().root();
    // When the item is itself the root, the thread becomes a root too: as the item's child it
    // would be carried along, fixed start included.
    eng::GameObject* made = eng::instantiate(ThreadPrefab->root(), top == &transform() ? nullptr : top);
    if (!made) return;
    made->setActive(true);
    ThreadRenderer* tr = made->getComponent<ThreadRenderer>();
    if (!tr) {
        eng::Log::warning("AttacherObjects on " + gameObject().name + ": ThreadPrefab has no ThreadRenderer");
        // threadUsing is not set yet, so onDestroy could not find this copy later; it has to go
        // here.
        eng::GameObject::destroy(made);
        return;
    }
    threadUsing = tr;
    if (eng::LineRenderer* line = tr->line()) {
        line->startColor = threadColor;
        line->endColor = threadColor;
        // The thread is drawn opaque whatever alpha threadColor holds.
        line->startColor.a = line->endColor.a = 1;
        line->startWidth = threadWidth;
        line->endWidth = threadWidth;
    }
    if (!tr->arrayOfThreadPoints.empty()) {
        // The start is placed once per enabling; update moves the other end alone, so a start
        // point that moves later is not followed here.
        if (eng::Transform* first = tr->arrayOfThreadPoints.front().get())
            if (eng::Transform* from = startingStaticPoint.get()) first->setPosition(from->position());
        endPoint = tr->arrayOfThreadPoints.back();
    }
    // Puts the end in place at once, so the thread is not first drawn with its end where the
    // prefab had it.
    update();
}

void AttacherObjects::onDestroy() {
    // The thread is not a child of the item, so destroying the item would leave it behind in the
    // scene.
    if (ThreadRenderer* t = threadUsing.get()) eng::GameObject::destroy(&t->gameObject());
}

void AttacherObjects::awake() {
    Interactable::awake();
    // The callback holds a reference, not a bare pointer, so a call by name after the item is gone
    // does nothing.
    registerInvokable("ResetAttacherObject", [self = eng::Ref<AttacherObjects>(this)] {
        if (AttacherObjects* a = self.get()) a->ResetAttacherObject();
    });
}

void AttacherObjects::start() {
    Interactable::start();
    // Local to the starting parent, so it means the right place only once the item is back under
    // that parent.
    initialPosition = transform().localPosition();
}

void AttacherObjects::update() {
    eng::Transform* e = endPoint.get();
    eng::Transform* to = endingMovingPoint.get();
    if (e && to) e->setPosition(to->position());
}

// ---------------- the drop ----------------

void AttacherObjects::InteractedWith() {
    // Lifted in front of everything while carried (ThreadHandler); let go, the thread goes back
    // among the things of the room, just behind its item.
    if (ThreadRenderer* t = threadUsing.get())
        if (eng::LineRenderer* l = t->line()) {
            l->sortingLayerName = std::string(GameNames::DefaultSortingLayer);
            l->sortingOrder = GetLowesetSortingOrder() - 1;
        }
    eng::Vec3 p = transform().position();
    auto* sr = getComponent<eng::SpriteRenderer>();
    // The search radius is a quarter of the picture's width: a picture 2 units wide looks 0.5
    // around its centre. Without a renderer it is 0.1.
    float r = sr ? sr->bounds().size().x * 0.25f : 0.1f;

    for (eng::Collider2D* C : eng::Physics2D::overlapCircleAll(p.xy(), r)) {
        auto* P = C->gameObject().getComponent<PlacingObjectData>();
        if (!P) continue;
        for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
            // The collider must be in the item's own list; other placing areas under the item are
            // passed over.
            if (arrayOfAreasToCollideWith[k].get() != C) continue;
            eng::Log::debug("Object is dragged inside an area");
            // An area without points takes the item where it was dropped. Nothing slides, so the
            // lock is given back right here.
            if (P->arrayOfPoints.empty()) {
                transform().setParent(&P->transform(), true);
                transform().setLocalScale(originalScale);
                PlayARandomPlaceOrItemSound(P->arrayOfObjectPlacedSounds, P->isLoopType, P->myAudioSource);
                ChangeMySortingOrderAccordingToPlace(P->getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));
                releaseDragLock();
                return;
            }
            int n = FindNearestAvailableChildPointInArea(int(k));
            // With no point to take, the search goes on; if no other area fits, the item ends up
            // in the reset below.
            if (n == -1) continue;
            eng::Transform* point = P->arrayOfPoints[size_t(n)].get();
            if (!point) continue;
            PlayARandomPlaceOrItemSound(P->arrayOfObjectPlacedSounds, P->isLoopType, P->myAudioSource);
            transform().setParent(point, true);
            transform().setLocalScale(originalScale);
            ChangeMySortingOrderAccordingToPlace(P->getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));
            eng::Tweens::move(transform(), point->position(), kPointMove).onComplete([lock = passDragLock()] { lock->release(); });
            return;
        }
    }
    ResetAttacherObject();
}

void AttacherObjects::ResetAttacherObject() {
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, std::string(GameNames::DefaultSortingLayer));
    // The parent comes back before the slide, because initialPosition is measured in its space;
    // under another parent the item would slide to the wrong spot.
    transform().setParent(initParent.get(), true);
    transform().setLocalScale(originalScale);
    transform().setLocalRotation(originalRotation);
    // The lock goes when it is home again; a slide cut short (its item destroyed) gives it back too.
    eng::Tweens::localMove(transform(), initialPosition, kBack).onComplete([lock = passDragLock()] { lock->release(); });
}

ENG_COMPONENT(AttacherObjects, "AttacherObjects", [](auto& t) {
    t.template inherit<Interactable>();
    t.field("startingStaticPoint", &AttacherObjects::startingStaticPoint);
    t.field("endingMovingPoint", &AttacherObjects::endingMovingPoint);
    t.field("ThreadPrefab", &AttacherObjects::ThreadPrefab);
    t.field("threadColor", &AttacherObjects::threadColor);
    t.field("threadWidth", &AttacherObjects::threadWidth);
});
