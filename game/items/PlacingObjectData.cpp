/*
 * Keeps a placing area's drawing order up to date and, with UseAnimattorOfParent set, lets the
 * owner's animation follow whether the first point is filled. When onEnable finds that point
 * taken, it starts the placing clip and clears ForOnceTimeCalling. From then on update waits for
 * the point to empty, sets the latch again and plays the owner's first clip. The latch makes that
 * return to idle happen once per filling rather than on each frame, and start must leave it
 * cleared if onEnable has just done so.
 */
#include "game/items/PlacingObjectData.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/items/Interactable.h"
#include "game/shell/LoopingSource.h"

namespace {
// The animator and the Interactable are looked for on one and the same object. Null when the
// animator is unset or its object has no Interactable, so callers test the result.
Interactable* ownerItem(const eng::Ref<eng::Animator>& parent) {
    eng::Animator* a = parent.get();
    return a ? a->gameObject().getComponent<Interactable>() : nullptr;
}
}  // namespace

// A reference sprite at order 4 gives 5, one step in front of it. It is read again on each call,
// so a later change of the sprite's order is followed; in manual mode or without a reference the
// stored number stands.
int PlacingObjectData::getSortingOrderToPlace() {
    if (!isManualMode)
        if (eng::SpriteRenderer* ref = objectForReference_SP.get()) sortingOrderOfPlacingObject = ref->sortingOrder + 1;
    return sortingOrderOfPlacingObject;
}

// Hands out the field itself, not a copy, so a later call can change the text a caller still
// refers to.
const std::string& PlacingObjectData::getSortingLayerNameToPlace() {
    if (!isManualMode)
        if (eng::SpriteRenderer* ref = objectForReference_SP.get()) sortingLayerNameOfPlacingObject = ref->sortingLayerName;
    return sortingLayerNameOfPlacingObject;
}

void PlacingObjectData::PlayObjectPlacedEvent(eng::Transform* pointObject) {
    if (OnObjectPlaced.hasListeners()) OnObjectPlaced.raise(pointObject);
}

void PlacingObjectData::StopLoopSound() { StopAndClear(myAudioSource); }

eng::Collider2D* PlacingObjectData::areaCollider() {
    if (!myCollider2D) myCollider2D = getComponent<eng::Collider2D>();
    return myCollider2D.get();
}

// Later points do not count: an item on the second one neither starts nor holds the owner's
// animation.
bool PlacingObjectData::firstPointTaken() const {
    if (arrayOfPoints.empty()) return false;
    eng::Transform* first = arrayOfPoints.front().get();
    return first && first->childCount() > 0;
}

void PlacingObjectData::onEnable() {
    if (isAutoGet) {
        // Child order becomes point order, so the first child is the one that drives the
        // animation. Points set by hand are dropped on each enable.
        arrayOfPoints.clear();
        for (int i = 0; i < transform().childCount(); ++i) arrayOfPoints.emplace_back(transform().child(i));
    }
    if (!isManualMode)
        if (eng::SpriteRenderer* ref = objectForReference_SP.get()) sortingOrderOfPlacingObject = ref->sortingOrder + 1;
    if (UseAnimattorOfParent && firstPointTaken()) {
        eng::Log::debug("Area " + gameObject().name + " enabled with an item on its first point: owner plays its placing animation");
        ForOnceTimeCalling = false;
        if (Interactable* owner = ownerItem(MyParent)) owner->isAllowToChangeAnimation = false;
        if (eng::Animator* a = MyParent.get(); a && clipToPlay) a->play(clipToPlay->name());
    }
}

void PlacingObjectData::start() {
    myCollider2D = getComponent<eng::Collider2D>();
    if (eng::Collider2D* c = myCollider2D.get()) c->isTrigger = true;
    // The owner is idle unless the enable step just found an item in its hand and started the
    // placing animation: setting the latch back then would keep the owner in that animation for
    // good once the item is taken away.
    if (!(UseAnimattorOfParent && firstPointTaken())) ForOnceTimeCalling = true;
    if (isLoopType) myAudioSource = AddLoopingSource(gameObject(), ClipVolume);
}

void PlacingObjectData::update() {
    // An area without points also reports its first point as not taken, so the empty list is
    // tested apart.
    if (!UseAnimattorOfParent || arrayOfPoints.empty() || firstPointTaken() || ForOnceTimeCalling) return;
    eng::Log::debug("Area " + gameObject().name + " emptied: owner back to idle");
    // Set before the early returns below, so that an owner without an animator or a clip is not
    // tried again on every frame.
    ForOnceTimeCalling = true;
    if (Interactable* owner = ownerItem(MyParent)) owner->isAllowToChangeAnimation = true;
    eng::Animator* a = MyParent.get();
    if (!a) return;
    auto idle = a->firstClip();
    if (!idle) return;
    a->play(idle->name());
    if (Interactable* owner = ownerItem(MyParent))
        if (auto* role = owner->gameObject().getComponent<CharacterRole>()) role->setAnimationName(idle);
}

ENG_COMPONENT(PlacingObjectData, "PlacingObjectData", [](auto& t) {
    t.field("isTouchedObjectReset", &PlacingObjectData::isTouchedObjectReset);
    t.field("isManualMode", &PlacingObjectData::isManualMode);
    t.field("objectForReference_SP", &PlacingObjectData::objectForReference_SP);
    t.field("sortingOrderOfPlacingObject", &PlacingObjectData::sortingOrderOfPlacingObject);
    t.field("sortingLayerNameOfPlacingObject", &PlacingObjectData::sortingLayerNameOfPlacingObject);
    t.field("isAutoGet", &PlacingObjectData::isAutoGet);
    t.field("arrayOfPoints", &PlacingObjectData::arrayOfPoints);
    t.field("ResetHandItemsOnPlace", &PlacingObjectData::ResetHandItemsOnPlace);
    t.field("SetMeAfterPlacing", &PlacingObjectData::SetMeAfterPlacing);
    t.field("UseAnimattorOfParent", &PlacingObjectData::UseAnimattorOfParent);
    t.field("MyParent", &PlacingObjectData::MyParent);
    t.field("clipToPlay", &PlacingObjectData::clipToPlay);
    t.field("arrayOfObjectPlacedSounds", &PlacingObjectData::arrayOfObjectPlacedSounds);
    t.field("isLoopType", &PlacingObjectData::isLoopType);
    t.field("ClipVolume", &PlacingObjectData::ClipVolume);
    t.field("myAudioSource", &PlacingObjectData::myAudioSource);
    t.field("myCollider2D", &PlacingObjectData::myCollider2D);
    t.field("ForOnceTimeCalling", &PlacingObjectData::ForOnceTimeCalling);
});
