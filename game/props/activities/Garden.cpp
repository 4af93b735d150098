/*
 * Runs a flower patch from bare soil to a grown flower, and the tap that fills the can. The patch
 * holds the shared state: a first shovel release digs and opens the seed area, the seed bag picks
 * the flower's sprite and opens the next area, and a second shovel release covers the hole and
 * sets isReady. Only then does water from the can make the flower grow. Tools react to their
 * item's OnTouchEnded, wait for the drop to settle, and find the patch through the top of the
 * hierarchy they now stand in. The tap fills the can through its IsFilling flag, and the can
 * changes its own level.
 */
#include "game/props/activities/Garden.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/props/activities/ActivityCommon.h"
#include "game/shell/SoundManager.h"

namespace {

constexpr float kSettle = 0.5f;  // the drop has placed the item by then
constexpr float kStep = 0.5f;
// Local positions, so they are measured from whatever place the shovel was dropped into; kHome is
// that place itself.
const eng::Vec3 kLifted{0.26f, 0.28f, 1};
const eng::Vec3 kAside{0.523f, -0.547f, 1};
const eng::Vec3 kHome{0, 0, 0};

// Null both for an untagged object and for a tagged one without the component, so callers need a
// single test.
MudDigging* mudOf(eng::GameObject& top) {
    return top.compareTag("MudArea") ? top.getComponent<MudDigging>() : nullptr;
}

void setActive(eng::GameObject* g, bool on) {
    if (g) g->setActive(on);
}
void enableArea(const eng::Ref<eng::BoxCollider2D>& c, bool on) {
    if (auto* b = c.get()) b->setEnabled(on);
}

SoundManager* sound() { return SoundManager::instance.get(); }

}  // namespace

// ---------------- MudDigging ----------------

eng::GameObject* MudDigging::artChild(int index) const {
    // Null when the patch has fewer children. The chains below use child 1 (shown when covered),
    // child 2 (hidden when dug) and child 3 (shown by digging, hidden by covering).
    const eng::Transform& t = transform();
    return index < t.childCount() ? &t.child(index)->gameObject() : nullptr;
}

void MudDigging::start() {
    eng::GameObject* f = Flower.get();
    // The order the scene gave the flower, read once. update() starts from it every frame, so the
    // flower drops back when an item leaves.
    if (auto* sr = f ? f->getComponent<eng::SpriteRenderer>() : nullptr) flowerOrder_ = sr->sortingOrder;
}

void MudDigging::update() {
    eng::GameObject* f = Flower.get();
    auto* flower = f ? f->getComponent<eng::SpriteRenderer>() : nullptr;
    auto* soil = getComponent<eng::Collider2D>();
    if (!flower || !flower->sprite || !soil) return;  // nothing grows here yet
    eng::Bounds2D on = soil->bounds();
    int order = flowerOrder_;
    // Lifts the flower just above whatever stands on the soil. With a scene order of 5 and an item
    // sprite at 7 in the same sorting layer, the flower gets 8; once the item is gone it gets 5
    // again.
    for (eng::Collider2D* c : eng::Physics2D::overlapColliderAll(*soil)) {
        eng::GameObject& g = c->gameObject();
        // The carried item is left out, and so is one that merely overlaps the edge: its position
        // itself has to lie on the soil.
        if (&g == ItemMover::selectedItem.get() || !g.getComponent<Interactable>() || !on.contains(g.transform().position()))
            continue;
        for (eng::SpriteRenderer* sr : g.getComponentsInChildren<eng::SpriteRenderer>(false))
            if (sr->sortingLayerName == flower->sortingLayerName) order = std::max(order, sr->sortingOrder + 1);
    }
    flower->sortingOrder = order;
}

void MudDigging::FlowerGrowing() {
    eng::GameObject* f = Flower.get();
    if (!isReady || !f) return;
    eng::Vec3 s = f->transform().localScale();
    if (s.x < 1) {
        // Grows by 0.1 a second, so from scale 0 to full size takes 10 seconds of watering. The
        // min stops a long frame from overshooting 1.
        float d = 0.1f * eng::Time::deltaTime();
        f->transform().setLocalScale({std::min(1.f, s.x + d), std::min(1.f, s.y + d), 1});
    }
}

// ---------------- ShovalCollision ----------------

// Listens while enabled, so a shovel put away and brought back still digs.
void ShovalCollision::onEnable() {
    if (Interactable* it = Shoval.get()) {
        it->OnTouchEnded.add(this, &ShovalCollision::OnShovelReleased);
        // Remembers which item was subscribed to, so onDisable() unsubscribes from that same one
        // even if `Shoval` has been pointed elsewhere since.
        listening_ = it;
    }
}

void ShovalCollision::onDisable() {
    if (Interactable* it = listening_.get()) it->OnTouchEnded.remove(this, &ShovalCollision::OnShovelReleased);
    listening_ = nullptr;
}

void ShovalCollision::OnShovelReleased() {
    Interactable* it = Shoval.get();
    if (!it) return;
    // The hold is made before the routine starts, so the shovel is already locked during the
    // settling wait, not only once the chain moves it.
    startRoutine(afterRelease(std::make_shared<activity::DragHold>(it)));
}

eng::Routine ShovalCollision::afterRelease(std::shared_ptr<void> hold) {
    co_await eng::wait(kSettle);
    // Looked up after the wait because the parent, and with it the top of the hierarchy, depends
    // on where the drop put the shovel. The patch has to be that topmost object to be found.
    MudDigging* mud = mudOf(activity::topmost(transform()));
    if (!mud) co_return;  // not in a patch: `hold` gives the shovel back
    Mud = &mud->gameObject();
    if (!mud->isDigged) {
        // Set before the animation, not at its end. This flag alone decides between the two
        // chains: false digs, true covers.
        mud->isDigged = true;
        digChain(*mud, std::move(hold));
    } else {
        coverChain(*mud, std::move(hold));
    }
}

namespace {
// The shovel and the soil on its blade.
struct ShovelParts {
    // Copied by value into every step's callback. The copies hold Refs, so a shovel or soil sprite
    // destroyed halfway reads as null and is skipped.
    eng::Ref<Interactable> shovel;
    eng::Ref<eng::SpriteRenderer> body, soil;
    explicit ShovelParts(Interactable& it) : shovel(&it) {
        body = it.getComponent<eng::SpriteRenderer>();
        // The soil on the blade is expected to be the shovel's first child; without one, the soil
        // steps do nothing.
        if (it.transform().childCount() > 0) soil = it.transform().child(0)->gameObject().getComponent<eng::SpriteRenderer>();
    }
    std::function<eng::Tween()> moveTo(eng::Vec3 to) const {
        // Returns a function rather than a tween, because each move must start only when the one
        // before has completed. If the shovel is gone it yields an inactive tween, which ends the
        // chain.
        return [s = shovel, to] {
            Interactable* it = s.get();
            return it ? eng::Tweens::localMove(it->transform(), to, kStep) : eng::Tween();
        };
    }
    void orders(int b, int s) const {
        if (auto* r = body.get()) r->sortingOrder = b;
        if (auto* r = soil.get()) r->sortingOrder = s;
    }
    void soilAlpha(float a) const {
        if (auto* r = soil.get()) r->color = {1, 1, 1, a};
    }
    void release() const {
        if (Interactable* it = shovel.get()) {
            // Dragging is allowed again before InteractedWith() is called; the chain's own hold
            // may still be alive at that moment.
            it->isAllowToDrag = true;
            it->InteractedWith();
        }
    }
};
}  // namespace

void ShovalCollision::digChain(MudDigging& mudRef, std::shared_ptr<void> hold) {
    Interactable* it = Shoval.get();
    if (!it) return;
    ShovelParts p(*it);
    eng::Ref<MudDigging> mud(&mudRef);
    // Five moves of 0.5 s: with the settling wait, the shovel is free again about 3 s after its
    // release. The sorting orders climb from 3/4 through 6/7 to 8/9, with the soil one above the
    // blade each time.
    activity::playChain(
        {
            {p.moveTo(kLifted), [p] { p.orders(3, 4); }},
            {p.moveTo(kHome),
             [p, mud] {
                 // The blade is in the ground here: the patch's child 2 goes and the soil appears
                 // on the blade in the same step, so it looks scooped up.
                 if (auto* m = mud.get()) setActive(m->artChild(2), false);
                 p.soilAlpha(1);
             }},
            {p.moveTo(kLifted), [p] { p.orders(6, 7); }},
            {p.moveTo(kAside),
             [p, mud] {
                 // The load is dropped beside the hole: child 3 appears as the blade's soil turns
                 // transparent.
                 if (auto* m = mud.get()) setActive(m->artChild(3), true);
                 p.soilAlpha(0);
             }},
            {p.moveTo(kHome),
             [p, mud] {
                 p.orders(8, 9);
                 if (auto* m = mud.get()) {
                     // Moves the patch on to seeding. The areas change only when the whole chain
                     // has finished; a chain cut short leaves DigArea on.
                     enableArea(m->DigArea, false);
                     enableArea(m->SeedArea, true);
                 }
                 p.release();
             }},
        },
        std::move(hold));
}

void ShovalCollision::coverChain(MudDigging& mudRef, std::shared_ptr<void> hold) {
    Interactable* it = Shoval.get();
    if (!it) return;
    ShovelParts p(*it);
    eng::Ref<MudDigging> mud(&mudRef);
    // The reverse trip in four moves, 2 s in all: soil is taken from the side, carried over and
    // put back in the hole.
    activity::playChain(
        {
            {p.moveTo(kAside),
             [p, mud] {
                 if (auto* m = mud.get()) setActive(m->artChild(3), false);
                 p.soilAlpha(1);
             }},
            {p.moveTo(kLifted), nullptr},
            {p.moveTo(kHome),
             [p, mud] {
                 if (auto* m = mud.get()) setActive(m->artChild(1), true);
                 p.soilAlpha(0);
             }},
            {p.moveTo(kHome),
             [p, mud] {
                 // The move that leads here starts and ends at kHome, so it shows as a half-second
                 // rest before the shovel is released.
                 if (auto* r = p.body.get()) r->sortingOrder = 8;
                 if (auto* m = mud.get()) {
                     enableArea(m->AfterDigArea, false);
                     // This is what lets FlowerGrowing() work; watering before the hole is covered
                     // changes nothing.
                     m->isReady = true;
                 }
                 p.release();
             }},
        },
        std::move(hold));
}

// ---------------- SeedBag ----------------

void SeedBag::onEnable() {
    // The bag is the item on this same object, fetched again on each enable; onDisable() relies on
    // it to unsubscribe.
    Bag = getComponent<Interactable>();
    if (Interactable* it = Bag.get()) it->OnTouchEnded.add(this, &SeedBag::OnBagReleased);
}

void SeedBag::onDisable() {
    if (Interactable* it = Bag.get()) it->OnTouchEnded.remove(this, &SeedBag::OnBagReleased);
}

void SeedBag::OnBagReleased() {
    Interactable* it = Bag.get();
    if (!it) return;
    startRoutine(afterRelease(std::make_shared<activity::DragHold>(it)));
}

eng::Routine SeedBag::afterRelease(std::shared_ptr<void> hold) {
    co_await eng::wait(kSettle);
    MudDigging* mud = mudOf(activity::topmost(transform()));
    // Dropped anywhere but in a patch: leaving here lets go of `hold`, which makes the bag
    // draggable again.
    if (!mud) co_return;
    Mud = &mud->gameObject();
    mud->isSeeded = true;

    eng::Ref<SeedBag> self(this);
    eng::Ref<MudDigging> mudRef(mud);
    eng::Ref<eng::ParticleSystem> seeds;
    if (transform().childCount() > 0) seeds = transform().child(0)->gameObject().getComponent<eng::ParticleSystem>();

    // The tilt and the move run side by side for 0.5 s. The turn back waits 2 s and takes another
    // 0.5 s, so the bag is upright again 3 s after it began.
    eng::Tweens::rotate(transform(), {0, 0, -95}, 0.5f);
    // Both completion callbacks capture `hold`, which keeps the bag locked through the pouring and
    // the pause until the last of them is done.
    eng::Tweens::localMove(transform(), {-0.646f, 0.49f, 0}, 0.5f).onComplete([self, mudRef, seeds, hold] {
        SeedBag* bag = self.get();
        if (!bag) return;
        if (auto* ps = seeds.get()) ps->play();
        eng::Tweens::rotate(bag->transform(), {0, 0, 0}, 0.5f)
            .setDelay(2.f)
            .onStart([seeds] {
                if (auto* ps = seeds.get()) ps->stop();
            })
            .onComplete([self, mudRef, hold] {
                SeedBag* b = self.get();
                MudDigging* m = mudRef.get();
                if (!b) return;
                // A patch that went away meanwhile skips only this part; the bag is still given
                // back below.
                if (m) {
                    // A bag that names no flower of this patch leaves the sprite as it is.
                    if (auto* f = m->Flower.get())
                        if (auto* sr = f->getComponent<eng::SpriteRenderer>();
                            sr && b->numberOfBag >= 0 && size_t(b->numberOfBag) < m->FlowerImage.size())
                            sr->sprite = m->FlowerImage[size_t(b->numberOfBag)];
                    enableArea(m->SeedArea, false);
                    // Hands the patch on to the shovel, whose covering chain switches this area
                    // off again.
                    enableArea(m->AfterDigArea, true);
                }
                if (Interactable* it = b->Bag.get()) {
                    it->isAllowToDrag = true;
                    it->InteractedWith();
                }
            });
    });
}

// ---------------- WaterCan ----------------

void WaterCan::start() {
    IsFilling = false;
    IsEmpty = false;
}

void WaterCan::onEnable() {
    Can = getComponent<Interactable>();
    if (Interactable* it = Can.get()) it->OnTouchEnded.add(this, &WaterCan::ForTapUp);
}

void WaterCan::onDisable() {
    if (Interactable* it = Can.get()) it->OnTouchEnded.remove(this, &WaterCan::ForTapUp);
    // Put away mid-pour: its loop must not play on.
    if (IsEmpty) stopPouring();
}

float WaterCan::waterLevel() const {
    // A missing layer counts as 0, so the sum works for a can with one layer as well.
    float l = LowerLayer ? activity::levelOf(*LowerLayer) : 0;
    float u = UpperLayer ? activity::levelOf(*UpperLayer) : 0;
    return l + u;
}

void WaterCan::update() {
    eng::SpriteRenderer* lower = LowerLayer.get();
    eng::SpriteRenderer* upper = UpperLayer.get();
    if (!lower || !upper) return;
    // Levels change by 0.1 units a second; a layer 0.3 high takes 3 s to run dry.
    float d = 0.1f * eng::Time::deltaTime();
    if (IsFilling) {
        // Filling goes bottom up: the upper layer gets nothing until the lower one is full. The
        // flag clears on the frame after the upper layer reaches its limit.
        if (activity::levelOf(*upper) < kUpperFull) {
            if (activity::levelOf(*lower) < kLowerFull)
                activity::setLevel(*lower, std::min(kLowerFull, activity::levelOf(*lower) + d));
            else
                activity::setLevel(*upper, std::min(kUpperFull, activity::levelOf(*upper) + d));
        } else {
            IsFilling = false;
        }
    }
    if (IsEmpty) {
        // IsEmpty means the can is pouring, not that it is dry. Pouring goes top down, so a lower
        // layer at 0 means the upper one ran out first, and the pouring ends.
        if (activity::levelOf(*lower) > 0) {
            if (activity::levelOf(*upper) > 0)
                activity::setLevel(*upper, std::max(0.f, activity::levelOf(*upper) - d));
            else
                activity::setLevel(*lower, std::max(0.f, activity::levelOf(*lower) - d));
        } else {
            stopPouring();
        }
    }
}

void WaterCan::stopPouring() {
    IsEmpty = false;
    if (auto* ps = waterParticles.get()) ps->stop();
    if (SoundManager* sm = sound()) sm->StopLoop();
}

void WaterCan::WaterPlant() {
    eng::GameObject* part = CanToRotate.get();
    if (!part) return;
    // Ends a turn back that may still be running, so two tweens don't turn the same part at once.
    tilt_.kill();
    eng::Ref<WaterCan> self(this);
    tilt_ = eng::Tweens::rotate(part->transform(), {0, 0, 45}, 0.5f).onComplete([self] {
        WaterCan* c = self.get();
        if (!c) return;
        // Asked when the tilt is done, half a second after it began: if the spout has left the
        // patch by then, no water starts.
        if (CollisionForWater* spout = c->CFW.get(); spout && spout->isTriggered) {
            c->IsEmpty = true;
            if (auto* ps = c->waterParticles.get()) ps->play();
            if (SoundManager* sm = sound()) sm->PlayLoop(c->WaterSound);
        }
    });
}

void WaterCan::StopWatering() {
    stopPouring();
    tilt_.kill();
    if (eng::GameObject* part = CanToRotate.get()) tilt_ = eng::Tweens::rotate(part->transform(), {0, 0, 0}, 0.5f);
}

void WaterCan::ForTapUp() { startRoutine(tapUp()); }

eng::Routine WaterCan::tapUp() {
    // Letting go of the can ends the watering too, after the same half second the other tools
    // allow for a drop.
    co_await eng::wait(0.5f);
    StopWatering();
}

// ---------------- CollisionForWater ----------------

void CollisionForWater::onTriggerEnter2D(eng::Collider2D& other) {
    // isTriggered stays set while the spout is over the patch, so a further entry does not restart
    // the tilt.
    if (!other.gameObject().compareTag("MudArea") || !gameObject().activeSelf() || isTriggered) return;
    // WaterPlant() reads isTriggered only when its tilt completes, so setting the flag after the
    // call is early enough.
    if (WaterCan* wc = WC.get()) wc->WaterPlant();
    isTriggered = true;
}

void CollisionForWater::onTriggerStay2D(eng::Collider2D& other) {
    WaterCan* wc = WC.get();
    // Growth needs water actually running, not just a tilted can: IsEmpty goes false when the can
    // runs dry, and the flower stops there.
    if (!wc || !other.gameObject().compareTag("MudArea") || !wc->IsEmpty || !isTriggered) return;
    if (auto* mud = other.gameObject().getComponent<MudDigging>()) mud->FlowerGrowing();
}

// Only the spout leaving the patch stops the pouring: passing over the shovel or a seed bag standing
// on the patch would otherwise stop it while the spout is still over the soil, and as it never
// enters the patch anew, the can would not pour there again until carried off and back.
void CollisionForWater::onTriggerExit2D(eng::Collider2D& other) {
    if (!other.gameObject().compareTag("MudArea")) return;
    if (WaterCan* wc = WC.get()) wc->StopWatering();
    isTriggered = false;
}

// ---------------- WaterCanFill ----------------

::WaterCan* WaterCanFill::can() const {
    // The field `WaterCan` is a game object and hides the class of that name inside this class,
    // hence the `::` wherever the type is meant.
    eng::GameObject* g = WaterCan.get();
    return g ? g->getComponent<::WaterCan>() : nullptr;
}

void WaterCanFill::setFilling(bool on) const {
    if (::WaterCan* c = can()) c->IsFilling = on;
}

eng::Transform* WaterCanFill::stream() const {
    eng::GameObject* tap = TapToPress.get();
    // The water stream is the tap's first child; its y scale is 2 when it reaches the ground and 1
    // when a can catches it.
    return tap && tap->transform().childCount() > 0 ? tap->transform().child(0) : nullptr;
}

void WaterCanFill::start() {
    isTurned = false;
    hasChild = false;
    WaterRunning = getComponent<eng::AudioSource>();
    // Nothing stands under the tap yet: the stream reaches the ground until a can is seen there
    // (the first frame shortens it if one already stands there).
    if (eng::Transform* s = stream()) s->setLocalScale({1, 2, 1});
}

eng::BoxCollider2D* WaterCanFill::tapBox() const {
    eng::GameObject* tap = TapToPress.get();
    return tap ? tap->getComponent<eng::BoxCollider2D>() : nullptr;
}

void WaterCanFill::touchAreas(std::vector<eng::Bounds2D>& out) const {
    // Reports the tap's box, not one of this object's own; update() tests presses against the same
    // box.
    if (eng::BoxCollider2D* box = tapBox()) out.push_back(box->bounds());
}

void WaterCanFill::update() {
    eng::Transform* spot = CheckChildOf.get();
    bool canThere = spot && spot->childCount() > 0;
    // Acts only on a change, so the stream and the can are touched once when something is put on
    // the spot and once when it is taken off.
    if (canThere && !hasChild) {
        hasChild = true;
        if (eng::Transform* s = stream()) s->setLocalScale({1, 1, 1});
        // A can put under a closed tap waits; the tap's press below starts the filling then.
        if (isTurned) setFilling(true);
    } else if (!canThere && hasChild) {
        hasChild = false;
        if (eng::Transform* s = stream()) s->setLocalScale({1, 2, 1});
        // Taken away while the tap runs: the can stops filling at the level it has.
        setFilling(false);
    }

    eng::GameObject* tap = TapToPress.get();
    eng::BoxCollider2D* box = tapBox();
    // A popup holds the screen: a press on it does not turn the tap behind it.
    if (box && !GameManager::Instance().ForUI && activity::pressedOn(*this, box->bounds())) {
        if (SoundManager* sm = sound()) sm->PlayEffect(TapClick);
        // `tap` needs no null test here, since `box` was found on it.
        auto* animator = tap->getComponent<eng::Animator>();
        if (isTurned) {
            isTurned = false;
            // The clip serves only for its name, which has to match a state of the tap's animator.
            if (animator && TapOff) animator->play(TapOff->name());
            setFilling(false);
            if (auto* a = WaterRunning.get()) a->stop();
        } else {
            isTurned = true;
            if (animator && TapOn) animator->play(TapOn->name());
            // hasChild was brought up to date earlier in this same update, so a can set down this
            // very frame already counts.
            setFilling(hasChild);
            if (auto* a = WaterRunning.get()) a->play();
        }
    }

    eng::GameObject* puddle = GroundSplash.get();
    if (!puddle) return;
    eng::Vec3 s = puddle->transform().localScale();
    float d = 0.1f * eng::Time::deltaTime();
    ::WaterCan* c = can();
    bool filling = c && c->IsFilling;
    // The puddle spreads while water misses the can, which includes a can that is full, as that
    // clears IsFilling. The test is made before adding, so it ends just past 1: from 1 with d =
    // 0.002 it goes to 1.002 and stops.
    if (isTurned && !filling && s.x <= 1) {
        puddle->transform().setLocalScale({s.x + d, s.y + d, 1});
    } else if (!isTurned && s.x > 0) {
        puddle->transform().setLocalScale({std::max(0.f, s.x - d), std::max(0.f, s.y - d), 1});
    }
}

// ---------------- registration ----------------

ENG_COMPONENT(MudDigging, "MudDigging", [](auto& t) {
    t.field("isDigged", &MudDigging::isDigged);
    t.field("isSeeded", &MudDigging::isSeeded);
    t.field("isReady", &MudDigging::isReady);
    t.field("DigArea", &MudDigging::DigArea);
    t.field("SeedArea", &MudDigging::SeedArea);
    t.field("AfterDigArea", &MudDigging::AfterDigArea);
    t.field("Flower", &MudDigging::Flower);
    t.field("FlowerImage", &MudDigging::FlowerImage);
    // Kept between visits: the patch's step (its pictures and the flower's growth are the room's).
    t.keep("isDigged", &MudDigging::isDigged);
    t.keep("isSeeded", &MudDigging::isSeeded);
    t.keep("isReady", &MudDigging::isReady);
});
ENG_COMPONENT(ShovalCollision, "ShovalCollision", [](auto& t) { t.field("Shoval", &ShovalCollision::Shoval); });
// Only the number is set from outside: it is the index into the patch's FlowerImage, and the bag
// finds its own item.
ENG_COMPONENT(SeedBag, "SeedBag", [](auto& t) { t.field("numberOfBag", &SeedBag::numberOfBag); });
ENG_COMPONENT(WaterCan, "WaterCan", [](auto& t) {
    t.field("LowerLayer", &WaterCan::LowerLayer);
    t.field("UpperLayer", &WaterCan::UpperLayer);
    t.field("CanToRotate", &WaterCan::CanToRotate);
    t.field("IsFilling", &WaterCan::IsFilling);
    t.field("IsEmpty", &WaterCan::IsEmpty);
    t.field("waterParticles", &WaterCan::waterParticles);
    t.field("WaterSound", &WaterCan::WaterSound);
    // The can and its spout refer to each other: the can reads isTriggered through this field, and
    // the spout starts and stops the pouring through its `WC`. Both have to be set for water to
    // run.
    t.field("CFW", &WaterCan::CFW);
    t.keep("IsEmpty", &WaterCan::IsEmpty);  // kept between visits (the water's level is the can's picture)
});
ENG_COMPONENT(CollisionForWater, "CollisionForWater", [](auto& t) {
    t.field("isTriggered", &CollisionForWater::isTriggered);
    t.field("WC", &CollisionForWater::WC);
});
ENG_COMPONENT(WaterCanFill, "WaterCanFill", [](auto& t) {
    t.field("WaterCan", &WaterCanFill::WaterCan);
    t.field("CheckChildOf", &WaterCanFill::CheckChildOf);
    t.field("TapToPress", &WaterCanFill::TapToPress);
    t.field("TapOn", &WaterCanFill::TapOn);
    t.field("TapOff", &WaterCanFill::TapOff);
    t.field("GroundSplash", &WaterCanFill::GroundSplash);
    t.field("TapClick", &WaterCanFill::TapClick);
});
