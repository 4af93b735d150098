#include "game/items/Interactable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/LoopingSource.h"
#include "game/shell/SoundManager.h"

namespace {
std::vector<eng::SpriteRenderer*> allRenderers(const eng::GameObject& g) {
    return g.getComponentsInChildren<eng::SpriteRenderer>(true);
}
bool isHeld(const eng::GameObject& g) { return ItemMover::selectedItem.get() == &g; }
void playThroughSoundManager(const std::shared_ptr<eng::AudioClip>& clip) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(clip);
}
}  // namespace

// ---------------- lifecycle ----------------

void Interactable::awake() {
    originalScale = transform().localScale();
    originalPosition = transform().localPosition();
    int layer = eng::Layers::byName(GameNames::InteractableObjectLayer);
    if (layer >= 0) gameObject().layer = layer;
}

void Interactable::start() {
    initParent = transform().parent();
    initChildOfPAO = ChildOfPAO;
    originalRotation = transform().localRotation();
    initAllowToDrag = isAllowToDrag;
    if (setMySpriteOnReset)
        if (auto* sr = getComponent<eng::SpriteRenderer>()) initSprite = sr->sprite;
    initSortingOrder = GetLowesetSortingOrder();
    if (isLoopType) myAudioSource = AddLoopingSource(gameObject(), ClipVolume);
    if (isAlreadyOnGround) ChangeMySortingOrderAccordingToWorld();
}

// ---------------- events ----------------

void Interactable::StartAction() {
    if (OnTouchDown.hasListeners()) OnTouchDown.raise();
}

void Interactable::EndAction() {
    if (OnTouchEnded.hasListeners()) OnTouchEnded.raise();
}

// ---------------- drawing order ----------------

int Interactable::GetLowesetSortingOrder() const {
    auto list = allRenderers(gameObject());
    if (list.empty()) return 0;
    int v = list.front()->sortingOrder;
    for (auto* sr : list) v = std::min(v, sr->sortingOrder);
    return v;
}

int Interactable::GetHighestSortingOrder() const {
    auto list = allRenderers(gameObject());
    if (list.empty()) return 0;
    int v = list.front()->sortingOrder;
    for (auto* sr : list) v = std::max(v, sr->sortingOrder);
    return v;
}

int Interactable::GetHighestSortingOrderTapping() const {
    auto list = allRenderers(gameObject());
    // Nothing drawn: never the one to pick up (the mover only takes scores above -100).
    if (list.empty()) return -100;
    int v = list.front()->sortingOrder;
    for (size_t i = 1; i < list.size(); ++i) {
        eng::SpriteRenderer* sr = list[i];
        // Nested items and invisible parts do not count.
        if (sr->gameObject().getComponent<Interactable>()) continue;
        if (sr->color.a <= 0) continue;
        v = std::max(v, sr->sortingOrder);
    }
    return v;
}

void Interactable::ChangeMySortingOrderAccordingToGround(int l, const std::string& sortingOrderLayer) {
    int lowest = GetLowesetSortingOrder();
    for (auto* sr : allRenderers(gameObject())) {
        sr->sortingLayerName = sortingOrderLayer;
        sr->sortingOrder = l + sr->sortingOrder - lowest;
    }
}

void Interactable::ChangeMySortingOrderAccordingToPlace(int l, const std::string& sortingOrderLayer) {
    if (isHeld(gameObject())) return;
    ChangeMySortingOrderAccordingToGround(l, sortingOrderLayer);
}

namespace {
// What touches each item's box, in the order the physics world reports it, kept while nothing in
// the world moves: when a room starts, every item on its floor re-layers the same group, and each
// asks for the same contacts. Any change in the world (a collider moved, added, removed, reshaped)
// empties it.
struct ContactCache {
    uint64_t version = 0;
    std::unordered_map<uint64_t, std::vector<eng::Ref<eng::GameObject>>> byItem;  // key: the item's id
};
ContactCache& contactCache() {
    static ContactCache c;
    return c;
}
uint64_t keyOf(const eng::GameObject& g) { return (uint64_t(g.id().index) << 32) | g.id().generation; }

const std::vector<eng::Ref<eng::GameObject>>& touching(eng::GameObject& member) {
    ContactCache& cache = contactCache();
    if (cache.version != eng::Physics2D::worldVersion()) {
        cache.byItem.clear();
        cache.version = eng::Physics2D::worldVersion();
    }
    auto [it, isNew] = cache.byItem.try_emplace(keyOf(member));
    if (isNew)
        if (auto* box = member.getComponent<eng::BoxCollider2D>())
            for (eng::Collider2D* c : eng::Physics2D::overlapColliderAll(*box)) it->second.emplace_back(&c->gameObject());
    return it->second;
}
}  // namespace

void Interactable::ChangeMySortingOrderAccordingToWorld() {
    eng::Log::debug("Re-layering the items on the ground around " + gameObject().name);

    // The cluster L, in the order its members join it.
    std::vector<eng::GameObject*> L{&gameObject()};
    std::unordered_set<const eng::GameObject*> inL{&gameObject()};
    auto join = [&](eng::GameObject& g) {
        if (inL.insert(&g).second) L.push_back(&g);
    };

    // Grow by contact: items touching any member, unless they sit in a place.
    for (size_t i = 0; i < L.size(); ++i) {
        for (const eng::Ref<eng::GameObject>& r : touching(*L[i])) {
            eng::GameObject* g = r.get();
            if (!g || inL.count(g) || isHeld(*g)) continue;  // most neighbours have joined already
            auto* it = g->getComponent<Interactable>();
            if (it && !it->ChildOfPAO) join(*g);
        }
    }

    // Grow upward: every item straight above this one, placed or not.
    eng::Vec3 pos = transform().position();
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(pos.xy(), {0, 1})) {
        if (!hit.collider) continue;
        eng::GameObject& g = hit.collider->gameObject();
        if (isHeld(g)) continue;
        if (g.getComponent<Interactable>()) join(g);
    }

    // Back to front: the highest on the screen is the rearmost; of two at the same height, the one
    // that joined first. (A position that is not a number counts as the lowest.)
    struct Entry {
        eng::GameObject* g;
        float y;
    };
    std::vector<Entry> order;
    order.reserve(L.size());
    for (eng::GameObject* g : L) {
        float y = g->transform().position().y;
        order.push_back({g, std::isnan(y) ? -std::numeric_limits<float>::infinity() : y});
    }
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.y > b.y; });

    int o = MainScript::instance ? MainScript::instance->minimumSortingOrderForScene : 0;
    const std::string defaultLayer(GameNames::DefaultSortingLayer);
    for (const Entry& e : order) {
        eng::GameObject* g = e.g;
        if (isHeld(*g)) continue;
        auto* it = g->getComponent<Interactable>();
        bool ordered = false;
        if (it && !g->compareTag(GameNames::CharacterTag) && !it->ChildOfPAO) {
            ordered = true;
        } else if (auto* role = g->getComponent<CharacterRole>(); it && role && !role->isInCharacterBar() && !it->ChildOfPAO) {
            ordered = true;
        }
        if (ordered) {
            it->ChangeMySortingOrderAccordingToGround(o, defaultLayer);
            o = it->GetHighestSortingOrder() + 1;
        }
    }
}

// ---------------- sounds ----------------

void Interactable::PlayARandomPlaceOrItemSound(const std::vector<std::shared_ptr<eng::AudioClip>>& PODSounds,
                                               bool isLoop, const eng::Ref<eng::AudioSource>& mySource) {
    if (!PODSounds.empty()) {
        const auto& clip = PODSounds[size_t(eng::Random::range(int(PODSounds.size())))];
        if (!isLoop) {
            playThroughSoundManager(clip);
        } else if (eng::AudioSource* src = mySource.get()) {
            src->clip = clip;
            src->play();
        }
        return;
    }
    if (arrayOfObjectPlacedSounds.empty()) return;
    if (isLoopType) {
        PlayLoopSound();
    } else {
        playThroughSoundManager(
            arrayOfObjectPlacedSounds[size_t(eng::Random::range(int(arrayOfObjectPlacedSounds.size())))]);
    }
}

void Interactable::PlayLoopSound() {
    eng::AudioSource* src = myAudioSource.get();
    if (!src || arrayOfObjectPlacedSounds.empty()) return;
    src->clip = arrayOfObjectPlacedSounds[size_t(eng::Random::range(int(arrayOfObjectPlacedSounds.size())))];
    src->play();
}

void Interactable::StopLoopSound() { StopAndClear(myAudioSource); }

// ---------------- reset ----------------

void Interactable::ResetMe() {
    ++resets_;
    // Whatever was moving it (a drop's move or fall) is over: a reset during a drop is not moved
    // afterwards. The completions do not run; a lock one of them carried is let go with it.
    eng::Tweens::killAll(&transform(), false);
    if (deleteOnReset) {
        eng::GameObject::destroy(&gameObject());
        releaseDragLock();
        return;
    }

    // Did it start in a place whose spot someone else holds now? An item still standing in its
    // start spot (the cup on a tray that is being reset) holds that spot itself: counted as taken,
    // it would be dropped again there and could land elsewhere, off the tray.
    eng::Transform* home = initParent.get();
    int othersAtHome = home ? home->childCount() - (transform().parent() == home ? 1 : 0) : 0;
    bool spotTaken = initChildOfPAO && othersAtHome > 0;

    transform().setParent(home, false);
    transform().setLocalScale(originalScale);
    transform().setLocalPosition(originalPosition);
    transform().setLocalRotation(originalRotation);

    std::vector<eng::Ref<Interactable>> nested;
    for (auto* it : gameObject().getComponentsInChildren<Interactable>(false))
        if (it != this) nested.emplace_back(it);
    for (auto& r : nested)
        if (Interactable* it = r.get()) it->ResetMe();

    isAllowToDrag = initAllowToDrag;
    ChildOfPAO = initChildOfPAO;
    if (setMySpriteOnReset)
        if (auto* sr = getComponent<eng::SpriteRenderer>()) sr->sprite = initSprite;
    if (auto* col = getComponent<eng::Collider2D>()) col->setEnabled(true);
    for (ItemResetListener* l : gameObject().getComponents<ItemResetListener>()) l->OnItemReset();

    if (spotTaken && resetDrop_) {
        // The drop at its start spot found nothing to take it and reset it again: it must not stand
        // on that taken point with the item that holds it now.
        SettleAwayFromTakenStart();
    } else if (spotTaken) {
        // Drop it where it stood: it takes the nearest free point there, or lands by the usual rules.
        // A reset asked for by that very drop (nothing there takes it) settles in its spot instead of
        // dropping again, so the two can never call each other without end.
        transform().detach();
        ChildOfPAO = false;
        isAllowToDrag = true;
        resetDrop_ = true;
        InteractedWith();
        resetDrop_ = false;
    } else if (isAlreadyOnGround) {
        ChangeMySortingOrderAccordingToWorld();
    } else {
        ChangeMySortingOrderAccordingToPlace(initSortingOrder, std::string(GameNames::DefaultSortingLayer));
    }
    // Back as it started, its own areas included: a drop that found nothing turned them on nowhere.
    TurnOnOwnAreas();
    releaseDragLock();
}

void Interactable::SettleAwayFromTakenStart() {
    eng::Vec3 start = transform().position();
    eng::Transform* home = initParent.get();
    ChildOfPAO = false;
    isAllowToDrag = true;

    // The ground straight below the start spot, nearest first.
    eng::Transform* ground = nullptr;
    float best = 100.f;
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(start.xy(), {0, -1})) {
        if (!hit.collider || !hit.collider->gameObject().compareTag(GameNames::GroundTag)) continue;
        float d = eng::Vec3::distance(hit.transform()->position(), start);
        if (d < best) {
            best = d;
            ground = hit.transform();
        }
    }
    if (ground) {
        transform().setParent(ground->parent(), true);
        transform().setPosition({start.x, ground->position().y, start.z});
        ChangeMySortingOrderAccordingToWorld();
        return;
    }

    // No ground below: the nearest free point of any area it may use.
    int bestK = -1, bestP = -1;
    float bestD = 0;
    for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
        eng::Collider2D* col = arrayOfAreasToCollideWith[k].get();
        PlacingObjectData* A = col ? col->gameObject().getComponent<PlacingObjectData>() : nullptr;
        if (!A || !A->enabled() || A->arrayOfPoints.empty()) continue;
        int p = FindNearestAvailableChildPointInArea(int(k));
        if (p < 0) continue;
        eng::Transform* pt = A->arrayOfPoints[size_t(p)].get();
        if (!pt || pt->childCount() > 0) continue;  // only a free point (its own old spot is not one)
        float d = eng::Vec3::distance(pt->position(), start);
        if (bestK < 0 || d < bestD) {
            bestK = int(k);
            bestP = p;
            bestD = d;
        }
    }
    if (bestK >= 0) {
        PlacingObjectData* A = arrayOfAreasToCollideWith[size_t(bestK)]->gameObject().getComponent<PlacingObjectData>();
        eng::Transform* pt = A->arrayOfPoints[size_t(bestP)].get();
        transform().setParent(pt, false);
        transform().setLocalPosition({0, 0, 0});
        ChildOfPAO = true;
        ChangeMySortingOrderAccordingToPlace(A->getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));
        return;
    }

    // Nowhere at all: it stands beside its start spot, in the place's own parent, not on the point.
    transform().setParent(home ? home->parent() : nullptr, true);
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, std::string(GameNames::DefaultSortingLayer));
}

ENG_COMPONENT(Interactable, "Interactable", [](auto& t) {
    t.field("arrayOfAreasToCollideWith", &Interactable::arrayOfAreasToCollideWith);
    t.field("isAllowToDrag", &Interactable::isAllowToDrag);
    t.field("isCheckDownwards", &Interactable::isCheckDownwards);
    t.field("isAlreadyOnGround", &Interactable::isAlreadyOnGround);
    t.field("isAllowToChangeAnimation", &Interactable::isAllowToChangeAnimation);
    t.field("animationToTrigger", &Interactable::animationToTrigger);
    t.field("tappingSound", &Interactable::tappingSound);
    t.field("arrayOfObjectPlacedSounds", &Interactable::arrayOfObjectPlacedSounds);
    t.field("isLoopType", &Interactable::isLoopType);
    t.field("ClipVolume", &Interactable::ClipVolume);
    t.field("myAudioSource", &Interactable::myAudioSource);
    t.field("originalScale", &Interactable::originalScale);
    t.field("originalPosition", &Interactable::originalPosition);
    t.field("originalRotation", &Interactable::originalRotation);
    t.field("ChildOfPAO", &Interactable::ChildOfPAO);
    t.field("setMySpriteOnReset", &Interactable::setMySpriteOnReset);
    t.field("deleteOnReset", &Interactable::deleteOnReset);
    t.field("ObjectToTurnOnTap", &Interactable::ObjectToTurnOnTap);
    // Kept between visits (where it rests is kept by the room itself).
    t.keep("ChildOfPAO", &Interactable::ChildOfPAO);
    t.keep("isAllowToDrag", &Interactable::isAllowToDrag);
});

// Its colliders' own shapes (a round one does not hold its box's corners).
bool Interactable::ownAreaHolds(eng::Vec2 p, const std::vector<eng::Bounds2D>&) const {
    if (!isAllowToDrag) return false;
    for (eng::Collider2D* c : gameObject().getComponents<eng::Collider2D>())
        if (c->isActiveAndEnabled() && c->overlapPoint(p)) return true;
    return false;
}

void Interactable::touchAreas(std::vector<eng::Bounds2D>& out) const {
    if (!isAllowToDrag) return;
    for (eng::Collider2D* c : gameObject().getComponents<eng::Collider2D>())
        if (c->isActiveAndEnabled()) out.push_back(c->bounds());
}
