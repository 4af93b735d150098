/*
 * Decides where a piece of clothing ends up when it is let go, and which picture it shows there.
 * InteractedWith tries what lies under the piece first (a character, a placing area, the ground),
 * then what a ray finds below it, and sends it back to its start if nothing takes it.
 * currentIndexHolding picks the outfit in both picture lists and changes when a character swaps
 * clothes with the piece. A drag lock is held meanwhile, and each way of settling has to give it
 * back: directly, at the end of a tween, or through ResetMe.
 */
#include "game/props/ClothAttacherObjects.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "game/core/GameManager.h"
#include "game/items/GroundSearch.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"

namespace {
constexpr float kGroundRadius = 0.1f;
constexpr float kPointMove = 0.25f;
constexpr float kFall = 0.5f;
constexpr float kShrink = 0.25f;
constexpr float kGrowBack = 1.f;
const eng::Vec2 kDown{0, -1};
// The piece's own tag decides whether it is exchanged with the character's dress or with the
// shoes.
const char* const kDressTag = "Dress";
const char* const kShoesTag = "Shoes";

}  // namespace

void ClothAttacherObjects::awake() {
    Interactable::awake();
    // For controls and animation events that call it by name.
    registerInvokable("GoToGround", [self = eng::Ref<ClothAttacherObjects>(this)] {
        // Goes through a Ref, so a call by name after the cloth is destroyed is ignored.
        if (ClothAttacherObjects* c = self.get()) c->GoToGround();
    });
}

void ClothAttacherObjects::start() {
    Interactable::start();
    mySpriteRenderer = getComponent<eng::SpriteRenderer>();
}

eng::SpriteRenderer* ClothAttacherObjects::renderer() {
    // Looked up on demand too, so pictures can be changed before start has run.
    if (!mySpriteRenderer) mySpriteRenderer = getComponent<eng::SpriteRenderer>();
    return mySpriteRenderer.get();
}

// ---------------- pictures and collider ----------------

void ClothAttacherObjects::showSprite(const std::vector<std::shared_ptr<eng::Sprite>>& list) {
    eng::SpriteRenderer* sr = renderer();
    if (!sr) return;
    // An index out of range or an empty entry keeps the picture and the collider as they are.
    if (currentIndexHolding < 0 || size_t(currentIndexHolding) >= list.size() || !list[size_t(currentIndexHolding)]) {
        eng::Log::warning("Cloth " + gameObject().name + ": no picture for outfit " + std::to_string(currentIndexHolding));
        return;
    }
    sr->sprite = list[size_t(currentIndexHolding)];
    // Folded and unfolded pictures can differ in size, so the touchable box has to follow each
    // change.
    RefitCollider();
}

// Fits the box to the sprite's local rectangle. The offset is the rectangle's centre: min (-1,
// -0.5) and size (2, 1.5) give (0, 0.25).
void ClothAttacherObjects::RefitCollider() {
    auto* box = getComponent<eng::BoxCollider2D>();
    eng::SpriteRenderer* sr = renderer();
    if (!box || !sr || !sr->sprite) return;
    eng::Vec2 min, size;
    sr->localRect(min, size);
    box->setSize(size);
    box->offset = min + size * 0.5f;
    // The offset is written straight into the member, so the collider has to be told that its
    // shape changed.
    box->shapeChanged();
}

void ClothAttacherObjects::Fold() { showSprite(arrayOfFoldedTextures); }
void ClothAttacherObjects::Unfold() { showSprite(arrayofUnFoldedTexture); }

// Compares the sprite pointers, so an outfit that uses one sprite in both lists counts as folded.
// It reads the cached renderer without looking it up, and is false until there is one.
bool ClothAttacherObjects::isFolded() const {
    eng::SpriteRenderer* sr = mySpriteRenderer.get();
    if (!sr || currentIndexHolding < 0 || size_t(currentIndexHolding) >= arrayOfFoldedTextures.size()) return false;
    return sr->sprite && sr->sprite == arrayOfFoldedTextures[size_t(currentIndexHolding)];
}

void ClothAttacherObjects::OnItemPickedUp() { Unfold(); }

// Back at its start: folded again when that is one of its folding areas (or a point of one).
void ClothAttacherObjects::OnItemReset() {
    // Starts at the parent and climbs to the root, so a cloth hanging on a point inside a folding
    // area is found as well as a direct child of the area.
    for (eng::Transform* t = transform().parent(); t; t = t->parent()) {
        for (auto& r : myFoldedArea)
            if (eng::Collider2D* c = r.get(); c && &c->transform() == t) {
                Fold();
                return;
            }
        if (t->parent() == nullptr) break;
    }
    // Anywhere else the cloth keeps its present picture.
    RefitCollider();
}

// Relies on child order: the object to hide must be the first child.
void ClothAttacherObjects::hideFirstChild() {
    if (transform().childCount() > 0) transform().child(0)->gameObject().setActive(false);
}

// The last step of the ways that end on the ground. After a fall it runs when the tween completes,
// so the drag lock is held until then.
void ClothAttacherObjects::settleOnGround() {
    ChangeMySortingOrderAccordingToWorld();
    releaseDragLock();
}

bool ClothAttacherObjects::isFoldingArea(const eng::Collider2D* c) const {
    for (auto& r : myFoldedArea)
        if (r.get() == c) return true;
    return false;
}

// Plays the area's clip on the animator the area names, or else on the cloth's own.
// ForOnceTimeCalling is cleared on the first route only, even when that animator is gone.
void ClothAttacherObjects::areaAnimation(PlacingObjectData& P) {
    if (!P.clipToPlay) return;
    if (P.UseAnimattorOfParent) {
        if (eng::Animator* a = P.MyParent.get()) a->play(P.clipToPlay->name());
        P.ForOnceTimeCalling = false;
    } else if (auto* an = getComponent<eng::Animator>()) {
        an->play(P.clipToPlay->name());
    }
}

// ---------------- the drop ----------------

// Onto an area without points: its child at its own size, folded if the area folds, off the drag
// layer in the area's order, as every item an area takes.
void ClothAttacherObjects::restOnArea(PlacingObjectData& P, eng::Collider2D& C) {
    // The parent changes first, because a local scale is relative to the parent; set the other way
    // round, the area's own scale could distort the cloth.
    transform().setParent(&P.transform(), true);
    transform().setLocalScale(originalScale);
    if (isFoldingArea(&C)) Fold();
    ChildOfPAO = true;
    OrderByPlace(P);
}

// True means that the area has taken the cloth and the drop is over. False means that the collider
// is no placing area, is not in this cloth's list, or has no free point, and the caller goes on
// searching.
bool ClothAttacherObjects::tryAreaUnder(eng::Collider2D& C) {
    auto* P = C.gameObject().getComponent<PlacingObjectData>();
    if (!P) return false;
    for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
        if (arrayOfAreasToCollideWith[k].get() != &C) continue;
        eng::Log::debug("Object is dragged inside an area");
        if (P->arrayOfPoints.empty()) {
            restOnArea(*P, C);
            releaseDragLock();
            return true;
        }
        // The search takes the area's index in arrayOfAreasToCollideWith, not the collider, which
        // is why the loop counts; -1 means no free point.
        int n = FindNearestAvailableChildPointInArea(int(k));
        if (n == -1) continue;
        eng::Transform* point = P->arrayOfPoints[size_t(n)].get();
        if (!point) continue;

        PlayARandomPlaceOrItemSound(P->arrayOfObjectPlacedSounds, P->isLoopType, P->myAudioSource);
        transform().setParent(point, true);
        transform().setLocalScale(originalScale);
        if (isFoldingArea(&C)) Fold();
        ChangeMySortingOrderAccordingToPlace(P->getSortingOrderToPlace(), std::string(GameNames::DefaultSortingLayer));
        eng::Ref<ClothAttacherObjects> self(this);
        // The lock moves into the callback and is released outside the null test, so it is given
        // back even if the cloth is destroyed before the callback runs. ChildOfPAO is set on
        // arrival, not at the drop.
        eng::Tweens::move(transform(), point->position(), kPointMove).onComplete([self, lock = passDragLock()] {
            if (ClothAttacherObjects* c = self.get()) c->ChildOfPAO = true;
            lock->release();
        });
        if (P->isTouchedObjectReset) {
            // Shrinks during the same 0.25 s as the move to the point, then resets the cloth and
            // lets it grow back over 1 s.
            eng::Tweens::scale(transform(), 0.f, kShrink).onComplete([self] {
                ClothAttacherObjects* c = self.get();
                if (!c) return;
                // Back where it started, as every item's reset puts it (its own parent and
                // layer: left detached it would hang at the scene's root), and growing there.
                c->ResetMe();
                if (!self) return;  // a piece that goes on reset is gone
                // Set after ResetMe, so the growth starts from nothing whatever scale the reset
                // left.
                c->transform().setLocalScale({0, 0, 0});
                eng::Tweens::scale(c->transform(), c->originalScale, kGrowBack);
            });
        }
        areaAnimation(*P);
        return true;
    }
    return false;
}

// The counterpart of tryAreaUnder for an area found by the downward ray, with the same meaning of
// the result. The cloth still has to travel, and isTouchedObjectReset is not considered here.
bool ClothAttacherObjects::tryAreaBelow(eng::Collider2D& C) {
    auto* P = C.gameObject().getComponent<PlacingObjectData>();
    if (!P) return false;
    for (size_t k = 0; k < arrayOfAreasToCollideWith.size(); ++k) {
        if (arrayOfAreasToCollideWith[k].get() != &C) continue;
        eng::Log::debug("We raycasted and get an area with points or nor..");
        eng::Ref<ClothAttacherObjects> self(this);
        if (P->arrayOfPoints.empty()) {
            restOnArea(*P, C);
            // Falls straight down: the cloth keeps its x and takes the area's y, so from (3, 1)
            // over an area at y = -2 it lands at (3, -2).
            eng::Vec3 to{transform().position().x, C.transform().position().y, 0};
            eng::Tweens::move(transform(), to, kFall).onComplete([lock = passDragLock()] { lock->release(); });
            return true;
        }
        int n = FindNearestAvailableChildPointInArea(int(k));
        if (n == -1) continue;
        eng::Transform* point = P->arrayOfPoints[size_t(n)].get();
        if (!point) continue;
        transform().setParent(point, true);
        transform().setLocalScale(originalScale);
        if (isFoldingArea(&C)) Fold();
        OrderByPlace(*P);
        eng::Tweens::move(transform(), point->position(), kPointMove).onComplete([self, lock = passDragLock()] {
            if (ClothAttacherObjects* c = self.get()) c->ChildOfPAO = true;
            lock->release();
        });
        areaAnimation(*P);
        return true;
    }
    return false;
}

void ClothAttacherObjects::InteractedWith() {
    // Let go below the room's bottom edge: it lies where the child still sees it.
    CharacterBarController::KeepInView(transform());
    eng::Vec3 p = transform().position();
    eng::SpriteRenderer* sr = renderer();
    // A quarter of the picture's width, so a cloth 2 wide searches within 0.5 of its centre and
    // its outer edges do not catch neighbours.
    float r = sr ? sr->bounds().size().x * 0.25f : 0.1f;

    // The first collider that takes the cloth wins, in the order the query returns them.
    for (eng::Collider2D* c : eng::Physics2D::overlapCircleAll(p.xy(), r)) {
        eng::GameObject& g = c->gameObject();
        if (!targetObjectTag.empty() && g.compareTag(targetObjectTag)) {
            CharacterManager* who = g.getComponent<CharacterManager>();
            // A character that cannot change now is skipped altogether; it is not tried as an area
            // or as ground.
            if (!who || !who->willChangeDress || who->isInCharacterBar) continue;
            eng::Log::debug("Changing Clothes");
            // A character showing none of this kind (or too few to wear this outfit) is passed
            // over: the swap would leave the piece with no outfit to show.
            if (gameObject().compareTag(kDressTag)) {
                // The cast also refuses a negative currentIndexHolding, which turns into a huge
                // number.
                if (who->currentDressNumber < 0 || size_t(currentIndexHolding) >= who->arrayOfDress.size()) continue;
                // After the swap the piece is the outfit taken off: a character in 2 given piece 5
                // wears 5, and the piece becomes 2. The call below therefore passes the new
                // number.
                std::swap(who->currentDressNumber, currentIndexHolding);
                who->ChangeMyDressTo(who->currentDressNumber);
            } else if (gameObject().compareTag(kShoesTag)) {
                if (who->currentShoesNumber < 0 || size_t(currentIndexHolding) >= who->arrayOfShoes.size()) continue;
                std::swap(who->currentShoesNumber, currentIndexHolding);
                who->ChangeMyShoesTo(who->currentShoesNumber);
            }
            // Has to follow the swap to show the outfit taken off, and precede fallBeside, which
            // measures the width of the picture shown.
            Fold();
            hideFirstChild();
            fallBeside(*who);
            // False skips the test for ground right here, so the piece drops to the floor below.
            DetectNearestGround(false);
            return;
        }
        if (g.getComponent<PlacingObjectData>()) {
            eng::Ref<ClothAttacherObjects> self(this);
            if (tryAreaUnder(*c)) return;
            // The attempt may have destroyed the cloth; its members must not be touched after
            // that.
            if (!self) return;
            continue;
        }
        // Let go on the ground itself, the cloth stays where it is, without a fall.
        if (ground::IsGround(*c)) {
            Fold();
            hideFirstChild();
            standOn(*c);
            settleOnGround();
            return;
        }
    }

    auto hits = eng::Physics2D::raycastAll(p.xy(), kDown);
    eng::Log::debug("Cloth " + gameObject().name + ": " + std::to_string(hits.size()) + " hits below");
    // An area that refuses the cloth is passed over, so the cloth can still reach another area or
    // the ground further along the ray.
    for (const eng::RaycastHit2D& hit : hits) {
        eng::Collider2D* c = hit.collider;
        if (!c) continue;
        if (c->gameObject().getComponent<PlacingObjectData>()) {
            eng::Ref<ClothAttacherObjects> self(this);
            if (tryAreaBelow(*c)) return;
            if (!self) return;
        } else if (ground::IsGround(*c)) {
            // The hit only shows that there is ground on the ray; DetectNearestGround chooses the
            // floor to land on.
            DetectNearestGround(false);
            return;
        }
    }
    ResetMe();
}

// The outfit a character took off falls just beside it, on the side towards the middle of the
// view: straight down it would lie behind the character's legs, where the child cannot see it.
void ClothAttacherObjects::fallBeside(const CharacterManager& who) {
    auto* body = who.getComponent<eng::Collider2D>();
    eng::SpriteRenderer* sr = renderer();
    if (!body || !sr) return;
    eng::Bounds2D b = body->bounds(), own = sr->bounds();
    if (b.empty || own.empty) return;
    eng::Vec3 p = transform().position();
    eng::Camera* cam = eng::Camera::main();
    // Without a camera the cloth's own x stands in for the middle of the view.
    float middle = cam ? cam->transform().position().x : p.x;
    float half = 0.5f * own.size().x + 0.05f;
    // Example: a body from x = 1 to 3 and a cloth 1 wide give half = 0.55. With the middle at 5
    // the cloth goes to 3.55, with the middle at 0 to 0.45.
    float x = 0.5f * (b.min.x + b.max.x) <= middle ? b.max.x + half : b.min.x - half;
    transform().setPosition({x, p.y, p.z});
}

// Makes the cloth a sibling of the ground, not its child, and restores its size under the new
// parent.
void ClothAttacherObjects::standOn(const eng::Collider2D& ground) {
    transform().setParent(ground.transform().parent(), true);
    transform().setLocalScale(originalScale);
}

// Lays the cloth on a floor. With onGround true, ground within a small radius is accepted at once;
// otherwise, or if there is none, the cloth falls to the nearest ground below.
void ClothAttacherObjects::DetectNearestGround(bool onGround) {
    eng::Vec3 here = transform().position();
    if (onGround) {
        if (eng::Collider2D* c = ground::GroundUnder(here.xy(), kGroundRadius)) {
            Fold();
            standOn(*c);
            settleOnGround();
            return;
        }
    }
    eng::Transform* target = ground::NearestGroundBelow(here);
    if (!target) {
        // Nothing to lie on below: back where it started, which also gives the drag lock back.
        eng::Log::debug("Cloth " + gameObject().name + ": no ground below, back to its start");
        ResetMe();
        return;
    }
    Fold();
    // It lies on that floor as the floor's sibling, like every item there, at its own size.
    if (transform().parent() != target->parent()) transform().setParent(target->parent(), true);
    // Eased over the time of the fall, where standOn sets the size at once.
    eng::Tweens::scale(transform(), originalScale, kFall);
    eng::Ref<ClothAttacherObjects> self(this);
    // The lock stays with the cloth until it lies on the ground (or goes with it).
    eng::Tweens::moveY(transform(), target->position().y, kFall).onComplete([self] {
        if (ClothAttacherObjects* c = self.get()) c->settleOnGround();
    });
}

// Takes the nearest object with the ground tag by straight distance, so unlike DetectNearestGround
// it may choose one above the cloth. With no such object the cloth is left unchanged.
void ClothAttacherObjects::GoToGround() {
    eng::Log::debug("ground");
    eng::Vec3 here = transform().position();
    eng::GameObject* best = nullptr;
    float bestD = 0;
    for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag(GameNames::GroundTag)) {
        float d = eng::Vec3::distance(g->transform().position(), here);
        // The first object is accepted whatever its distance, so bestD needs no large starting
        // value; on a tie the earlier one stays.
        if (!best || d < bestD) {
            best = g;
            bestD = d;
        }
    }
    if (!best) return;
    Fold();
    hideFirstChild();
    if (transform().parent() != best->transform().parent()) transform().setParent(best->transform().parent(), true);
    eng::Ref<ClothAttacherObjects> self(this);
    eng::Tweens::moveY(transform(), best->transform().position().y, kFall).onComplete([self] {
        // Sets the drawing order alone and not through settleOnGround, so no drag lock is released
        // here.
        if (ClothAttacherObjects* c = self.get()) c->ChangeMySortingOrderAccordingToWorld();
    });
}

ENG_COMPONENT(ClothAttacherObjects, "ClothAttacherObjects", [](auto& t) {
    t.template inherit<Interactable>();
    // Registered twice: the field below gives the outfit the scene starts with, while this keeps
    // the one that swaps with characters have left.
    t.keep("currentIndexHolding", &ClothAttacherObjects::currentIndexHolding);  // which outfit it is
    t.field("myFoldedArea", &ClothAttacherObjects::myFoldedArea);
    t.field("arrayOfFoldedTextures", &ClothAttacherObjects::arrayOfFoldedTextures);
    t.field("arrayofUnFoldedTexture", &ClothAttacherObjects::arrayofUnFoldedTexture);
    t.field("currentIndexHolding", &ClothAttacherObjects::currentIndexHolding);
    t.field("targetObjectTag", &ClothAttacherObjects::targetObjectTag);
});
