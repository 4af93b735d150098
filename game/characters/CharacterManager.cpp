#include "game/characters/CharacterManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterBarController.h"
#include "game/core/GameManager.h"
#include "game/items/GroundSearch.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"

namespace {
constexpr float kUnderRadius = 0.15f;
constexpr float kGroundRadius = 0.1f;
constexpr float kSeatMove = 0.25f;
constexpr float kFall = 0.5f;
constexpr float kBarThresholdY = -5.14f;
const eng::Vec2 kDown{0, -1};
const char* const kLeftHandName = "PlacingObjectForLeftHand";
const char* const kRightHandName = "PlacingObjectForRightHand";


void moveToInteractableLayer(eng::GameObject& g) {
    int layer = eng::Layers::byName(GameNames::InteractableObjectLayer);
    if (layer >= 0) g.layer = layer;
}
}  // namespace

// ---------------- lifecycle ----------------

void CharacterManager::awake() {
    // Only the scale: a character's start spot is wherever the child last picked it up.
    originalScale = transform().localScale();
    moveToInteractableLayer(gameObject());
    registerInvokable("ResetMyAnimatorEventValues", [self = eng::Ref<CharacterManager>(this)] {
        if (CharacterManager* c = self.get()) c->ResetMyAnimatorEventValues();
    });
    registerInvokable("ChangeLeftHandSorting", [self = eng::Ref<CharacterManager>(this)] {
        const eng::AnimEvent* e = eng::currentAnimationEvent();
        if (CharacterManager* c = self.get()) c->ChangeLeftHandSorting(e ? e->intParameter : 0);
    });
    registerInvokable("ChangeRightHandSorting", [self = eng::Ref<CharacterManager>(this)] {
        const eng::AnimEvent* e = eng::currentAnimationEvent();
        if (CharacterManager* c = self.get()) c->ChangeRightHandSorting(e ? e->intParameter : 0);
    });
}

void CharacterManager::onEnable() {
    if (isInCharacterBar || MyClipOnDisable.empty()) return;
    eng::Log::debug("Character " + gameObject().name + " enabled: playing " + MyClipOnDisable);
    if (auto* an = getComponent<eng::Animator>()) an->play(MyClipOnDisable);
}

void CharacterManager::RestoreAnimationName(const std::string& name) {
    MyClipOnDisable = name;
    if (isInCharacterBar || name.empty()) return;
    if (auto* an = getComponent<eng::Animator>(); an && an->hasState(name)) an->playUnlessCurrent(name);
}

void CharacterManager::start() {
    Interactable::start();
    if (AutoGetParts) {
        gameObject().visit([this](eng::GameObject& g) {
            if (!g.activeInHierarchy()) return;
            if (g.name == kLeftHandName) arrayOfHands[0] = &g.transform();
            if (g.name == kRightHandName) arrayOfHands[1] = &g.transform();
        });
    }
    GetActiveDressNumber();
    GetActiveShoesNumber();
    if (isAlreadyOnGround) InteractedWith();
}

// ---------------- hands ----------------

eng::Transform* CharacterManager::handPoint(int hand) const {
    if (hand < 0 || size_t(hand) >= arrayOfHands.size()) return nullptr;
    eng::Transform* h = arrayOfHands[size_t(hand)].get();
    return h && h->childCount() > 0 ? h->child(0) : nullptr;
}

Interactable* CharacterManager::heldItem(int hand) const {
    eng::Transform* p = handPoint(hand);
    if (!p || p->childCount() == 0) return nullptr;
    return p->child(0)->gameObject().getComponent<Interactable>();
}

void CharacterManager::setOwnAreasOn(bool on) {
    for (auto* a : gameObject().getComponentsInChildren<PlacingObjectData>(false))
        if (eng::Collider2D* c = a->areaCollider()) c->setEnabled(on);
}

// ---------------- the drop ----------------

PlacingObjectData* CharacterManager::listedAreaFor(const eng::Collider2D* hit, size_t k) const {
    if (!hit || k >= arrayOfAreasToCollideWith.size()) return nullptr;
    if (arrayOfAreasToCollideWith[k].get() != hit) return nullptr;
    return hit->gameObject().getComponent<PlacingObjectData>();
}

bool CharacterManager::tryArea(eng::Collider2D& hit, bool fallInto) {
    for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
        PlacingObjectData* A = listedAreaFor(&hit, k);
        if (!A) continue;
        if (A->arrayOfPoints.empty()) {
            transform().setParent(&A->transform(), true);
            transform().setLocalScale(originalScale);
            // Ordered as a ground item: ChildOfPAO stays false.
            ChangeMySortingOrderAccordingToWorld();
            if (!fallInto) {
                releaseDragLock();
                return true;
            }
            eng::Vec3 to{transform().position().x, hit.transform().position().y, 0};
            std::shared_ptr<Claim> lock = passDragLock();
            eng::Tweens::move(transform(), to, kFall).onComplete([lock] { lock->release(); });
            return true;
        }
        holdDragLock();
        int p = FindNearestAvailableChildPointInArea(int(k));
        if (p == -1) continue;
        SeatAtPoint(*A, p);
        return true;
    }
    return false;
}

void CharacterManager::InteractedWith() {
    // Let go below the room's bottom edge (the carry keeps only most of it in view): it comes
    // down where the child still sees it, also once an open bar is put away.
    CharacterBarController::KeepInView(transform());
    moveToInteractableLayer(gameObject());
    isInCharacterBar = false;
    if (auto* own = getComponent<PlacingObjectData>()) own->setEnabled(true);

    if (!isAllowToChangeAnimation) {
        // A hand area has it playing a holding animation: it only stands where it is let go.
        DetectNearestGround(true);
        return;
    }

    eng::Vec3 here = transform().position();

    // Pass one: under the character.
    eng::Ref<eng::Collider2D> groundHit;
    for (eng::Collider2D* hit : eng::Physics2D::overlapCircleAll(here.xy(), kUnderRadius)) {
        if (hit->gameObject().getComponent<PlacingObjectData>()) {
            eng::Ref<CharacterManager> self(this);
            if (tryArea(*hit, false)) return;
            if (!self) return;
        } else if (ground::IsGround(*hit)) {
            groundHit = hit;
        }
    }
    if (eng::Collider2D* g = groundHit.get()) {
        eng::Log::debug("OnGround");
        transform().setParent(g->transform().parent(), true);
        // Carried, it grew or shrank with the height; standing on a floor it is its own size.
        transform().setLocalScale(originalScale);
        ChangeMySortingOrderAccordingToWorld();
        setOwnAreasOn(true);
        releaseDragLock();
        return;
    }

    // Pass two: straight down, nearest first.
    eng::Ref<eng::Transform> rayGround;
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(here.xy(), kDown)) {
        eng::Collider2D* c = hit.collider;
        if (!c) continue;
        if (c->gameObject().getComponent<PlacingObjectData>()) {
            eng::Ref<CharacterManager> self(this);
            if (tryArea(*c, true)) return;
            if (!self) return;
        } else if (ground::IsGround(*c)) {
            rayGround = hit.transform();
        }
    }
    eng::Transform* ground = rayGround.get();
    if (!ground) {
        ResetMyCharacter();
        return;
    }
    transform().setParent(ground->parent(), true);
    DetectNearestGround(false);
    setOwnAreasOn(true);
}

void CharacterManager::SeatAtPoint(PlacingObjectData& A, int p) {
    PlayARandomPlaceOrItemSound(A.arrayOfObjectPlacedSounds, A.isLoopType, A.myAudioSource);

    eng::Transform* point = A.arrayOfPoints[size_t(p)].get();
    if (!point) {  // never chosen by FindNearestAvailableChildPointInArea; kept safe all the same
        releaseDragLock();
        return;
    }
    transform().setParent(point, true);
    ChildOfPAO = true;
    transform().setLocalScale(originalScale);
    if (!A.SetMeAfterPlacing)
        ChangeMySortingOrderAccordingToPlace(A.getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));

    // Its hands take nothing while it sits.
    setOwnAreasOn(false);

    if (A.ResetHandItemsOnPlace) {
        for (int hand = 0; hand < 2; ++hand) {
            Interactable* held = heldItem(hand);
            if (!held) continue;
            eng::Ref<Interactable> item(held);
            held->transform().detach();
            held->transform().setLocalScale(held->originalScale);
            held->transform().setRotation(held->originalRotation);
            held->ChildOfPAO = false;
            held->InteractedWith();
            (void)item;
        }
    }

    eng::Ref<CharacterManager> self(this);
    eng::Ref<PlacingObjectData> area(&A);
    eng::Ref<eng::Transform> pointRef(point);
    std::shared_ptr<Claim> lock = passDragLock();
    eng::Tweens::move(transform(), point->position(), kSeatMove).onComplete([self, area, pointRef, lock] {
        PlacingObjectData* a = area.get();
        if (CharacterManager* c = self.get(); c && a && a->SetMeAfterPlacing)
            c->ChangeMySortingOrderAccordingToPlace(a->getSortingOrderToPlace(),
                                                    std::string(GameNames::DefaultSortingLayer));
        lock->release();
        if (a) a->PlayObjectPlacedEvent(pointRef.get());
    });

    if (A.clipToPlay) {
        // By its state name: a seat names a state ("Sit") that every character has its own clip for.
        if (auto* an = getComponent<eng::Animator>()) an->play(A.clipToPlay->stateName());
        MyClipOnDisable = A.clipToPlay->stateName();
    }
}

void CharacterManager::DetectNearestGround(bool onGround) {
    eng::Vec3 here = transform().position();
    if (onGround) {
        if (eng::Collider2D* c = ground::GroundUnder(here.xy(), kGroundRadius)) {
            transform().setParent(&c->transform(), true);
            transform().setLocalScale(originalScale);
            ChangeMySortingOrderAccordingToWorld();
            releaseDragLock();
            return;
        }
    }

    eng::Transform* target = ground::NearestGroundBelow(here);
    if (!target) {
        ResetMyCharacter();
        releaseDragLock();
        return;
    }
    setOwnAreasOn(true);
    eng::Ref<CharacterManager> self(this);
    eng::Ref<eng::Transform> groundRef(target);
    std::shared_ptr<Claim> lock = passDragLock();
    // Back to its own size while it falls, as every item that lands on a floor.
    eng::Tweens::scale(transform(), originalScale, kFall);
    eng::Tweens::moveY(transform(), target->position().y, kFall).onComplete([self, groundRef, lock] {
        if (CharacterManager* c = self.get()) {
            if (eng::Transform* g = groundRef.get()) c->transform().setParent(g, true);
            c->ChangeMySortingOrderAccordingToWorld();
        }
        lock->release();
    });
}

// ---------------- going back ----------------

void CharacterManager::putIntoBar(int index) {
    CharacterBarController* bar = CharacterBarController::instance.get();
    eng::Transform* point = bar ? bar->arrayOfStandingPoints[size_t(index)].get() : nullptr;
    if (!point) return;
    transform().setParent(point, false);
    transform().setLocalPosition({0, 0, 0});
    isInCharacterBar = true;
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, std::string(GameNames::CharacterSortingLayer));
}

void CharacterManager::standOnNearestGround() {
    // Stands on the floor nearest to the middle of the view, so the child can always see it again.
    eng::Camera* cam = eng::Camera::main();
    eng::Vec3 look = cam ? cam->transform().position() : transform().position();
    eng::GameObject* best = nullptr;
    float bestD = 0;
    for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag(GameNames::GroundTag)) {
        if (!g->activeInHierarchy()) continue;
        float d = std::abs(g->transform().position().y - look.y);
        if (!best || d < bestD) {
            best = g;
            bestD = d;
        }
    }
    if (!best) return;
    eng::Log::debug("Character " + gameObject().name + " stands on " + best->name);
    float x = look.x;
    if (auto* col = best->getComponent<eng::Collider2D>()) {
        eng::Bounds2D b = col->bounds();
        if (!b.empty) x = eng::clampf(x, b.min.x, b.max.x);
    }
    transform().detach();
    transform().setPosition({x, best->transform().position().y, 0});
    transform().setParent(best->transform().parent(), true);
    isInCharacterBar = false;
    ChildOfPAO = false;
    setOwnAreasOn(true);
    ChangeMySortingOrderAccordingToWorld();
}

void CharacterManager::ResetMyCharacter() {
    ++resets_;
    eng::Log::debug("Resetting the Character Position.");
    transform().setRotation(originalRotation);

    CharacterBarController* bar = CharacterBarController::instance.get();
    int freePoint = bar ? bar->FindTheNearestChild_WithoutParent(transform()) : -1;
    // From the bar: picked up at the bar's height, or (in rooms whose bar stands higher than that)
    // known to have stood in it when the mover took it.
    bool fromBar = ItemMover::previousPosition->y <= kBarThresholdY || pickedFromBar_;

    if (fromBar && freePoint >= 0) {
        putIntoBar(freePoint);
    } else if (fromBar) {
        // Picked up at the bar's height but the bar is full: standing on a floor in view.
        standOnNearestGround();
    } else {
        transform().detach();
        transform().setPosition(*ItemMover::previousPosition);
        if (!stopRecursion) {
            stopRecursion = true;
            eng::Ref<CharacterManager> self(this);
            InteractedWith();
            if (!self) return;
            stopRecursion = false;
        } else if (freePoint >= 0) {
            // The second drop at the pick-up spot found nothing either: rather than leave it in the
            // air, it goes home to the bar.
            putIntoBar(freePoint);
        } else {
            standOnNearestGround();
        }
    }

    // The bar's size in the bar; anywhere else its own (a character back on the floor where it was
    // picked up must not come back smaller each time).
    if (isInCharacterBar && bar) {
        transform().setLocalScale({bar->CharacterScalingUpFactor, bar->CharacterScalingUpFactor, 1});
    } else if (!isInCharacterBar) {
        transform().setLocalScale(originalScale);
    }
    releaseDragLock();
}

// ---------------- animation ----------------

void CharacterManager::SetMyAnimationName(const std::shared_ptr<eng::AnimationClip>& anim) {
    if (anim) MyClipOnDisable = anim->name();
}

// The clips call these when an arm swings in front of or behind the body. A held item follows the
// arm: in front of everything the character draws (1) or just behind its body (0). The latch makes
// only the first call of a pass count, until the clip clears it.
// Measured on the character's own pictures only: counting what its hands hold would move a held
// item one order further each time the clip asks again (in front of things it was behind a moment ago).
void CharacterManager::handSorting(int hand, int orderNumber) {
    if (stopAnimationEvent) return;
    stopAnimationEvent = true;
    Interactable* held = heldItem(hand);
    if (!held) return;
    int lowest = 0, highest = 0;
    bool first = true;
    for (eng::SpriteRenderer* sr : gameObject().getComponentsInChildren<eng::SpriteRenderer>(true)) {
        bool inHeldThing = false;
        for (const eng::Transform* t = &sr->transform(); t && t != &transform(); t = t->parent())
            inHeldThing = inHeldThing || t->gameObject().getComponent<Interactable>();
        if (inHeldThing) continue;
        lowest = first ? sr->sortingOrder : std::min(lowest, sr->sortingOrder);
        highest = first ? sr->sortingOrder : std::max(highest, sr->sortingOrder);
        first = false;
    }
    int own = orderNumber == 1 ? highest : lowest;
    eng::SpriteRenderer* sr = held->getComponent<eng::SpriteRenderer>();
    std::string layer = sr ? sr->sortingLayerName : std::string(GameNames::DefaultSortingLayer);
    held->ChangeMySortingOrderAccordingToGround(orderNumber == 1 ? own + 1 : own - 1, layer);
}

void CharacterManager::ChangeLeftHandSorting(int orderNumber) { handSorting(0, orderNumber); }
void CharacterManager::ChangeRightHandSorting(int orderNumber) { handSorting(1, orderNumber); }
void CharacterManager::ResetMyAnimatorEventValues() { stopAnimationEvent = false; }

// ---------------- clothes ----------------

void CharacterManager::GetActiveDressNumber() {
    for (size_t i = 0; i < arrayOfDress.size(); ++i)
        if (eng::GameObject* d = arrayOfDress[i].get(); d && d->activeSelf()) currentDressNumber = int(i);
}

void CharacterManager::GetActiveShoesNumber() {
    for (size_t i = 0; i < arrayOfShoes.size(); ++i)
        if (eng::GameObject* s = arrayOfShoes[i].get(); s && s->activeSelf()) currentShoesNumber = int(i);
}

namespace {
// Shows one of the alternatives; an index out of range hides none and shows none new.
void showOnly(std::vector<eng::Ref<eng::GameObject>>& list, int index, const std::string& who, const char* what) {
    if (index < 0 || size_t(index) >= list.size()) {
        eng::Log::warning("Character " + who + ": no " + what + " " + std::to_string(index));
        return;
    }
    for (auto& r : list)
        if (eng::GameObject* g = r.get()) g->setActive(false);
    if (eng::GameObject* g = list[size_t(index)].get()) g->setActive(true);
}
}  // namespace

void CharacterManager::ChangeMyDressTo(int index) { showOnly(arrayOfDress, index, gameObject().name, "dress"); }
void CharacterManager::ChangeMyShoesTo(int index) { showOnly(arrayOfShoes, index, gameObject().name, "shoes"); }

ENG_COMPONENT(CharacterManager, "CharacterManager", [](auto& t) {
    t.template inherit<Interactable>();
    t.field("CharacterVoices", &CharacterManager::CharacterVoices);
    t.field("isInCharacterBar", &CharacterManager::isInCharacterBar);
    t.field("willChangeDress", &CharacterManager::willChangeDress);
    t.field("arrayOfDress", &CharacterManager::arrayOfDress);
    t.field("arrayOfShoes", &CharacterManager::arrayOfShoes);
    t.field("Smile", &CharacterManager::Smile);
    t.field("Sad", &CharacterManager::Sad);
    t.field("Surprize", &CharacterManager::Surprize);
    t.field("Normal", &CharacterManager::Normal);
    t.field("AutoGetParts", &CharacterManager::AutoGetParts);
    t.field("arrayOfHands", &CharacterManager::arrayOfHands);
    t.field("currentDressNumber", &CharacterManager::currentDressNumber);
    t.field("currentShoesNumber", &CharacterManager::currentShoesNumber);
    // Kept between visits: in the bar or out, what it wears, what it is doing (sitting).
    t.keep("isInCharacterBar", &CharacterManager::isInCharacterBar);
    t.keep("currentDressNumber", &CharacterManager::currentDressNumber);
    t.keep("currentShoesNumber", &CharacterManager::currentShoesNumber);
    t.template keep<std::string>(
        "animation", [](const CharacterManager& c) { return c.animationNameOnEnable(); },
        [](CharacterManager& c, const std::string& name) { c.RestoreAnimationName(name); });
});
