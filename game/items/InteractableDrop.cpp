// Where a let-go item lands: a placing area under the finger, the ground under it, an area or a
// ground further down, or back where it started.
#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/items/GroundSearch.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"

namespace {
constexpr float kOverlapRadius = 0.1f;
constexpr float kPointMove = 0.25f;
constexpr float kShrink = 0.25f;
constexpr float kFall = 0.5f;
constexpr float kStepUp = 0.2f;
constexpr float kTaken = 100.f;
const eng::Vec2 kDown{0, -1};


// An area that takes part in the drop: an enabled placing area on the collider's object.
PlacingObjectData* enabledAreaOn(const eng::Collider2D& c) {
    auto* a = c.gameObject().getComponent<PlacingObjectData>();
    return a && a->enabled() ? a : nullptr;
}
}  // namespace

PlacingObjectData* Interactable::usableAreaFor(const eng::Collider2D* hit, size_t k) const {
    if (!hit || k >= arrayOfAreasToCollideWith.size()) return nullptr;
    if (arrayOfAreasToCollideWith[k].get() != hit) return nullptr;
    return enabledAreaOn(*hit);
}

void Interactable::switchOffOwnAreasForCarry() {
    for (auto* a : gameObject().getComponentsInChildren<PlacingObjectData>(true))
        if (eng::Collider2D* c = a->areaCollider(); c && c->enabled()) {
            c->setEnabled(false);
            areasOffForCarry_.emplace_back(c);
        }
}

// Exactly the areas the pick-up switched off, inactive ones included (a hidden inner shelf comes
// back when it is shown again); an area that was off before the carry stays off.
void Interactable::TurnOnOwnAreas() {
    std::vector<eng::Ref<eng::Collider2D>> off;
    off.swap(areasOffForCarry_);
    for (auto& ref : off)
        if (eng::Collider2D* c = ref.get()) c->setEnabled(true);
}

void Interactable::OrderByPlace(PlacingObjectData& area) {
    ChangeMySortingOrderAccordingToPlace(area.getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));
}

void Interactable::playOwnAnimation(const std::shared_ptr<eng::AnimationClip>& clip) {
    if (!clip) return;
    if (auto* an = getComponent<eng::Animator>()) an->play(clip->name());
}

// ---------------- InteractedWith ----------------

bool Interactable::TryAreasOf(eng::Collider2D& hit, DropPass pass) {
    for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
        PlacingObjectData* A = usableAreaFor(&hit, k);
        if (!A) continue;
        eng::Log::debug(pass == DropPass::UnderFinger ? "Object is dragged inside an area"
                                                      : "We raycasted and get an area with points or nor..");
        if (A->arrayOfPoints.empty()) {
            if (pass == DropPass::UnderFinger)
                PlaceInFreeArea(*A);
            else
                FallIntoFreeArea(*A, hit);
            return true;
        }
        holdDragLock();
        int p = FindNearestAvailableChildPointInArea(int(k));
        if (p == -1) continue;  // full: the lock stays held for whatever settles the item next
        PlaceAtPoint(*A, p, pass);
        return true;
    }
    return false;
}

// The two free-area steps side by side: under the finger the item is in place at once; from
// below it is ordered first and falls in, and the lock goes while it is still falling.
void Interactable::PlaceInFreeArea(PlacingObjectData& A) {
    transform().setParent(&A.transform(), true);
    transform().setLocalScale(originalScale);
    ChildOfPAO = true;
    TurnOnOwnAreas();
    OrderByPlace(A);
    FinishA();
}

void Interactable::FallIntoFreeArea(PlacingObjectData& A, const eng::Collider2D& hit) {
    transform().setParent(&A.transform(), true);
    transform().setLocalScale(originalScale);
    OrderByPlace(A);
    TurnOnOwnAreas();
    eng::Vec3 to{transform().position().x, hit.transform().position().y, 0};
    eng::Ref<Interactable> self(this);
    eng::Tweens::move(transform(), to, kFall).onComplete([self] {
        if (Interactable* it = self.get()) it->ChildOfPAO = true;
    });
    FinishA();
}

void Interactable::InteractedWith() {
    eng::Vec3 dropPoint = transform().position();

    // Pass one: what lies under the drop point. An area this item may not use is passed over, and
    // never counts as ground.
    eng::Ref<eng::Collider2D> groundHit;
    for (eng::Collider2D* hit : eng::Physics2D::overlapCircleAll(dropPoint.xy(), kOverlapRadius)) {
        if (enabledAreaOn(*hit)) {
            if (TryAreasOf(*hit, DropPass::UnderFinger)) return;
        } else if (ground::IsGround(*hit)) {
            groundHit = hit;
            eng::Log::debug("Ground under the drop point: " + hit->gameObject().name);
        }
    }

    if (!isCheckDownwards) {
        eng::Ref<Interactable> self(this);
        DetectNearestGround(false);
        // The fall never turns the item's own areas back on, and they were off since the pick-up:
        // left so, a tray that does not check downwards would never take anything again.
        if (Interactable* it = self.get()) it->TurnOnOwnAreas();
        return;
    }

    if (eng::Collider2D* g = groundHit.get()) {
        TurnOnOwnAreas();
        transform().setParent(g->transform().parent(), true);
        // It was carried smaller the higher it was; on the floor every item is its own size.
        transform().setLocalScale(originalScale);
        if (StepUpIntoView(*g)) return;
        ChangeMySortingOrderAccordingToWorld();
        releaseDragLock();
        return;
    }

    // Pass two: straight down from the drop point, nearest first.
    eng::Ref<eng::Transform> rayGround;
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(dropPoint.xy(), kDown)) {
        eng::Collider2D* c = hit.collider;
        if (!c) continue;
        if (enabledAreaOn(*c)) {
            if (TryAreasOf(*c, DropPass::Below)) return;
        } else if (ground::IsGround(*c)) {
            TurnOnOwnAreas();
            rayGround = hit.transform();
            eng::Log::debug("Ground below the drop point: " + c->gameObject().name);
        }
    }

    eng::Transform* ground = rayGround.get();
    if (!ground) {
        ResetMe();
        return;
    }
    transform().setParent(ground->parent(), true);
    DetectNearestGround(false);
    eng::Log::debug("Falling to the ground below");
}

// Let go on the part of the floor that only the open character panel shows (the strip below the
// room's resting view): it steps up onto the floor within the view, or it would be below the
// screen's edge once the panel closes. It settles, and frees the lock, when it is there.
bool Interactable::StepUpIntoView(const eng::Collider2D& ground) {
    ItemMover* mover = ItemMover::instance.get();
    if (!mover) return false;
    float lowest = std::min(mover->lowestRestingY(gameObject()), ground.bounds().max.y);
    if (!(transform().position().y < lowest)) return false;
    eng::Ref<Interactable> self(this);
    std::shared_ptr<Claim> lock = passDragLock();
    eng::Tweens::moveY(transform(), lowest, kStepUp).onComplete([self, lock] {
        lock->release();
        if (Interactable* it = self.get()) it->ChangeMySortingOrderAccordingToWorld();
    });
    return true;
}

// ---------------- placing on a point ----------------

void Interactable::PlaceAtPoint(PlacingObjectData& A, int p, DropPass pass) {
    PlayARandomPlaceOrItemSound(A.arrayOfObjectPlacedSounds, A.isLoopType, A.myAudioSource);

    eng::Transform* point = A.arrayOfPoints[size_t(p)].get();
    if (!point) return;  // FindNearestAvailableChildPointInArea never picks a missing point
    transform().setParent(point, true);
    ChildOfPAO = true;
    transform().setLocalScale(originalScale);
    transform().setLocalRotation(originalRotation);
    if (!A.SetMeAfterPlacing) OrderByPlace(A);
    TurnOnOwnAreas();

    eng::Ref<Interactable> self(this);
    eng::Ref<PlacingObjectData> area(&A);
    eng::Ref<eng::Transform> pointRef(point);
    std::shared_ptr<Claim> lock = passDragLock();
    auto arrived = [self, area, pointRef, pass, lock] {
        Interactable* it = self.get();
        PlacingObjectData* a = area.get();
        if (it && a && a->SetMeAfterPlacing) it->OrderByPlace(*a);
        if (pass == DropPass::UnderFinger) {
            if (a) a->PlayObjectPlacedEvent(pointRef.get());
            lock->release();
        } else {
            lock->release();
            if (a) a->PlayObjectPlacedEvent(pointRef.get());
        }
    };
    if (pass == DropPass::UnderFinger)
        eng::Tweens::move(transform(), point->position(), kPointMove).onComplete(arrived);
    else
        eng::Tweens::localMove(transform(), {0, 0, 0}, kPointMove).onComplete(arrived);

    if (A.isTouchedObjectReset) {
        eng::Tweens::scale(transform(), 0.f, kShrink).onComplete([self] {
            if (Interactable* it = self.get()) it->ResetMe();
        });
        if (pass == DropPass::UnderFinger) return;
        eng::Log::debug("Check 2");
    }

    if (A.clipToPlay) {
        FinishB(A);
        return;
    }

    if (pass == DropPass::UnderFinger && animationToTrigger && A.enabled() && isAllowToChangeAnimation) {
        // The area's animation takes the item from here: it stands on the point at once, and the
        // move never completes. Whatever that completion would have settled is settled now,
        // so the drag lock is never left set by this path.
        // The move is killed without its completion: left paused on the item, a later resume or
        // kill-with-completion would raise a stale placed event and free the lock mid-carry.
        eng::Tweens::killAll(&transform(), false);
        transform().setLocalPosition({0, 0, 0});
        if (auto* an = A.getComponent<eng::Animator>()) an->play(animationToTrigger->name());
        if (auto* owner = A.getComponent<Interactable>()) owner->isAllowToChangeAnimation = false;
        // The move that would have ordered it never ends: an area that orders after placing does so now.
        if (A.SetMeAfterPlacing) OrderByPlace(A);
        lock->release();
    }
}

void Interactable::FinishA() {
    playOwnAnimation(animationToTrigger);
    releaseDragLock();
}

void Interactable::FinishB(PlacingObjectData& A) {
    if (A.UseAnimattorOfParent) {
        eng::Animator* parent = A.MyParent.get();
        if (parent) parent->play(A.clipToPlay->name());
        A.ForOnceTimeCalling = false;
        if (auto* owner = parent ? parent->gameObject().getComponent<Interactable>() : nullptr)
            owner->isAllowToChangeAnimation = false;
        return;
    }
    playOwnAnimation(A.clipToPlay);
}

int Interactable::FindNearestAvailableChildPointInArea(int Index) {
    if (Index < 0 || size_t(Index) >= arrayOfAreasToCollideWith.size()) return -1;
    eng::Collider2D* col = arrayOfAreasToCollideWith[size_t(Index)].get();
    PlacingObjectData* A = col ? col->gameObject().getComponent<PlacingObjectData>() : nullptr;
    if (!A || A->arrayOfPoints.empty()) return -1;

    eng::Vec3 here = transform().position();
    eng::Transform* myParent = transform().parent();
    std::vector<float> s;
    s.reserve(A->arrayOfPoints.size());
    for (auto& ref : A->arrayOfPoints) {
        eng::Transform* pt = ref.get();
        if (!pt) s.push_back(kTaken);  // a missing point can hold nothing
        else if (pt->childCount() == 0) s.push_back(eng::Vec3::distance(here, pt->position()));
        else if (myParent == pt) s.push_back(-1.f);  // its own spot beats any free point
        else s.push_back(kTaken);
    }
    int result = s[0] == kTaken ? -1 : 0;
    float best = s[0];
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] < best) {
            best = s[i];
            result = int(i);
        }
    return result;
}

// ---------------- ground ----------------

void Interactable::DetectNearestGround(bool onGround) {
    if (onGround) {
        eng::Log::debug("over Ground");
        if (ground::GroundUnder(transform().position().xy(), kOverlapRadius)) {
            ChangeMySortingOrderAccordingToWorld();
            releaseDragLock();
            return;
        }
        DetectNearestGround(false);
        return;
    }

    eng::Log::debug("Raycasting Ground");
    eng::Transform* target = ground::NearestGroundBelow(transform().position());
    if (!target) {
        // Nothing to stand on below (open sky): the item goes back to where it started, which
        // also releases the drag lock.
        eng::Log::debug("No ground below " + gameObject().name + ": back to its start");
        ResetMe();
        return;
    }
    // It stands on that ground as the ground's sibling, as every other landing leaves it; a carried
    // item that does not look for areas (a balloon) would otherwise stay at the root of the scene.
    if (transform().parent() != target->parent()) transform().setParent(target->parent(), true);
    eng::Ref<Interactable> self(this);
    std::shared_ptr<Claim> lock = passDragLock();
    // It grows (or shrinks) back to its own size while it falls, so identical items end alike.
    eng::Tweens::scale(transform(), originalScale, kFall);
    eng::Tweens::moveY(transform(), target->position().y, kFall).onComplete([self, lock] {
        lock->release();
        if (Interactable* it = self.get()) it->ChangeMySortingOrderAccordingToWorld();
    });
}
