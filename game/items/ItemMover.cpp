#include "game/items/ItemMover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/input/TouchArea.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/input/CameraPropertiesCheck.h"
#include "game/input/MainScript.h"
#include "game/items/Interactable.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

eng::Ref<ItemMover> ItemMover::instance;
PlayValue<eng::Ref<eng::GameObject>> ItemMover::selectedItem{"ItemMover.selectedItem", {}};
PlayValue<eng::Vec3> ItemMover::previousPosition{"ItemMover.previousPosition", {}};
const ClaimFlag ItemMover::stop{ClaimKind::Drag, "ItemMover.stop"};

namespace {
constexpr float kPickRadius = 0.1f;
constexpr float kReleaseDelay = 0.05f;

}  // namespace

void ItemMover::awake() { instance = this; }

void ItemMover::onEnable() {
    MainScript::OnMouseDown.add(this, &ItemMover::OnTouchBegin);
    MainScript::OnMouseMoved.add(this, &ItemMover::OnTouchMoved);
    MainScript::OnMouseEnded.add(this, &ItemMover::OnTouchEnded);
}

void ItemMover::onDisable() {
    MainScript::OnMouseDown.remove(this, &ItemMover::OnTouchBegin);
    MainScript::OnMouseMoved.remove(this, &ItemMover::OnTouchMoved);
    MainScript::OnMouseEnded.remove(this, &ItemMover::OnTouchEnded);
}

void ItemMover::start() {
    if (!camera) {
        camera = eng::Camera::main();
        if (eng::Camera* c = camera.get()) restCameraY_ = c->transform().position().y;
    }
    screenMaxHeight = MainScript::maxHeightFromCenter;
}

// Another component may hand the mover a press before the mover's first run.
eng::Camera* ItemMover::cam() {
    if (!camera) {
        camera = eng::Camera::main();
        if (eng::Camera* c = camera.get()) restCameraY_ = c->transform().position().y;
    }
    return camera.get();
}

// ---------------- pick-up ----------------

void ItemMover::OnTouchBegin(eng::Vec3 mosPos) {
    if (GameManager::Instance().ForUI || selectedItem) return;
    eng::Camera* c = cam();
    if (!c) return;
    eng::Vec3 world = c->screenToWorldPoint(mosPos);
    world.z = 0;
    if (stop) return;
    Interactable* chosen = ItemUnder(world);
    if (!chosen) return;
    takeUp(*chosen, *c);
}

Interactable* ItemMover::ItemUnder(eng::Vec3 world) const {
    // The frontmost draggable item under the finger; the first of equal scores wins.
    int best = -100;
    Interactable* chosen = nullptr;
    for (eng::Collider2D* col : eng::Physics2D::overlapCircleAll(world.xy(), kPickRadius, interactableLayer)) {
        auto* it = col->gameObject().getComponent<Interactable>();
        if (!it || !it->isAllowToDrag) continue;
        int score = it->GetHighestSortingOrderTapping();
        if (score > best) {
            best = score;
            chosen = it;
        }
    }
    return chosen ? chosen : itemByMargin(world);
}

// No item under the finger itself: one smaller than a finger may hold the point in its grown
// margin (and nothing else that takes presses holds it, and no other margin drawn in front does).
Interactable* ItemMover::itemByMargin(eng::Vec3 world) const {
    auto* it = dynamic_cast<const Interactable*>(eng::TouchArea::marginWinner(world.xy()).target);
    if (!it || !it->isAllowToDrag || !interactableLayer.contains(it->gameObject().layer)) return nullptr;
    if (it->GetHighestSortingOrderTapping() <= -100) return nullptr;
    return const_cast<Interactable*>(it);
}

bool ItemMover::PickUpHanded(Interactable& item) {
    if (GameManager::Instance().ForUI || selectedItem || stop || !item.isAllowToDrag) return false;
    eng::Camera* c = cam();
    if (!c) return false;
    // A release just before this press left its settling routine pending; nothing was held then
    // (or the drag lock would refuse this press), so the routine has nothing to drop and only
    // the empty hold it belongs to goes with it.
    stopAllRoutines();
    takeUp(item, *c);
    return true;
}

void ItemMover::takeUp(Interactable& picked, eng::Camera& cref) {
    Interactable* chosen = &picked;
    eng::Camera* c = &cref;
    eng::GameObject& item = chosen->gameObject();
    // Still on its way from the last drop (falling into a free area, which frees the lock early):
    // the finger takes it from there, and those moves and their completions are over.
    eng::Tweens::killAll(&item.transform(), false);
    eng::Animator* animator = item.getComponent<eng::Animator>();

    CharacterRole* role = item.getComponent<CharacterRole>();
    if (role)
        if (auto first = animator ? animator->firstClip() : nullptr) role->setAnimationName(first);

    if (item.compareTag(GameNames::CharacterTag)) {
        // One of the first three voices; a character with fewer says nothing when the draw falls past them.
        int r = eng::Random::range(0, 3);
        if (role && size_t(r) < role->pickUpVoices().size()) SoundManager::Effect(role->pickUpVoices()[size_t(r)]);
    } else if (chosen->tappingSound) {
        SoundManager::Effect(chosen->tappingSound);
    }

    panClaim_.hold(ClaimKind::Pan);
    chosen->holdDragLock();

    selectedItem = &item;
    released_ = nullptr;
    item.transform().detach();
    item.transform().setLocalScale(chosen->originalScale);
    item.transform().setLocalRotation(chosen->originalRotation);
    if (eng::GameObject* onTap = chosen->ObjectToTurnOnTap.get()) onTap->setActive(true);
    previousPosition = item.transform().position();
    if (chosen->OnTouchDown.hasListeners()) chosen->OnTouchDown.raise();
    chosen->ChildOfPAO = false;
    for (PickUpListener* l : item.getComponents<PickUpListener>()) l->OnItemPickedUp();

    const std::string dragLayer(GameNames::DragSortingLayer);
    for (auto* sr : item.getComponentsInChildren<eng::SpriteRenderer>(false)) sr->sortingLayerName = dragLayer;

    eng::Vec3 pointer = eng::Input::mousePosition();
    offset = item.transform().position() - c->screenToWorldPoint({pointer.x, pointer.y, 0});

    // Its own areas must not catch it when it is let go.
    chosen->switchOffOwnAreasForCarry();

    if (chosen->isAllowToChangeAnimation && animator)
        if (auto first = animator->firstClip()) animator->play(first->name());

    chosen->StopLoopSound();
    lift(item);
}

// ---------------- carrying ----------------

float ItemMover::scaleForHeight(float y) const {
    if (BottomYLimit == 0) return maxScaling;  // no depth range authored: full size everywhere
    float t = eng::clamp01((TopYLimit + y - TopYLimit) / BottomYLimit);
    return minScaling + (maxScaling - minScaling) * t;
}

void ItemMover::OnTouchMoved() {
    eng::GameObject* item = selectedItem.get();
    if (!item || item == released_.get()) return;
    eng::Camera* c = cam();
    if (!c) return;
    // The limits are the carry's own: measured at the item's size without the lift.
    if (item == lifted_.get()) item->transform().setLocalScale(carryScale_);
    eng::Vec3 pointer = eng::Input::mousePosition();
    eng::Vec3 p = c->screenToWorldPoint({pointer.x, pointer.y, 0}) + offset;
    // Around the room's middle: a camera raised for the controls' strip shows the room lower.
    float camY = c->transform().position().y - CameraPropertiesCheck::raisedBy;
    p.y = eng::clampf(p.y, camY - screenMaxHeight, camY + screenMaxHeight);
    p.y = keepMostlyOnScreen(*item, p.y, *c);
    float lo = leftStop ? leftStop->transform().position().x : p.x;
    float hi = rightStop ? rightStop->transform().position().x : p.x;
    p.x = eng::clampf(p.x, lo, hi);
    item->transform().setPosition(p);
    if (isScalingEffectUse) {
        float s = scaleForHeight(p.y);
        carryScale_ = {s, s, s};
    }
    if (item == lifted_.get()) item->transform().setLocalScale(carryScale_ * liftScale);
    else if (isScalingEffectUse) item->transform().setLocalScale(carryScale_);
}

namespace {
// Whether the renderer draws another item that stands on this one (a cup on a tray).
bool drawsANestedItem(const eng::SpriteRenderer& sr, const eng::GameObject& item) {
    for (const eng::Transform* t = &sr.transform(); t && &t->gameObject() != &item; t = t->parent())
        if (t->gameObject().getComponent<Interactable>()) return true;
    return false;
}

}  // namespace

// What stands on it does not count, or a tray carrying a tall cup could be let go with the tray
// itself below the screen's edge.
eng::Bounds2D ItemMover::ownPictureBounds(eng::GameObject& item) {
    eng::Bounds2D b;
    for (auto* sr : item.getComponentsInChildren<eng::SpriteRenderer>(false))
        if (!drawsANestedItem(*sr, item)) b.encapsulate(sr->bounds());
    return b;
}

namespace {

struct Span {
    float lo, hi;
};

// The heights of the item's origin at which at least three quarters of its height show in a view
// centred at camY that reaches `half` above and below; none for an item that draws nothing.
bool mostlyInView(eng::GameObject& item, float camY, float half, Span& out) {
    eng::Bounds2D b = ItemMover::ownPictureBounds(item);
    if (b.empty) return false;
    float here = item.transform().position().y;
    float height = b.max.y - b.min.y;
    float below = here - b.min.y, above = b.max.y - here;  // from its origin to its edges
    out = {camY - half - 0.25f * height + below, camY + half + 0.25f * height - above};
    return true;
}
}  // namespace

// The scene's height (the background's) reaches a little past the screen's top and bottom edges,
// so the clamp above lets an item be carried, and let go, with most of it off screen. Within that
// clamp it is held to where at least three quarters of its height show.
float ItemMover::keepMostlyOnScreen(eng::GameObject& item, float y, eng::Camera& c) const {
    Span s;
    if (!mostlyInView(item, c.transform().position().y, c.orthographicSize, s)) return y;
    return eng::clampf(y, s.lo, s.hi);
}

// While the character panel is open the camera stands lower and uncovers a strip below the room;
// the floor reaches into it, and an item let go there would rest below the screen's edge once the
// panel closes. Measured in the room's resting view (the camera's height when the mover found it).
float ItemMover::lowestRestingY(eng::GameObject& item) {
    eng::Camera* c = cam();
    Span s;
    // The open character bar widens the view: the room's resting view has the camera's size with
    // the bar put away.
    const float restSize = CameraPropertiesCheck::cameraSize > 0 ? float(CameraPropertiesCheck::cameraSize) : (c ? c->orthographicSize : 0);
    if (!c || !mostlyInView(item, restCameraY_, restSize, s)) return -std::numeric_limits<float>::infinity();
    return s.lo;
}

void ItemMover::ChangeMyScaleAccordingToWorld(eng::Transform& objectToScale) {
    float s = scaleForHeight(objectToScale.position().y);
    objectToScale.setLocalScale({s, s, s});
}

// ---------------- release ----------------

void ItemMover::OnTouchEnded() {
    released_ = selectedItem.get();
    setDown();
    startRoutine(x(eng::Ref<eng::GameObject>(selectedItem.get()), std::move(panClaim_)));
}

eng::Routine ItemMover::x(eng::Ref<eng::GameObject> heldAtRelease, Claim pan) {
    co_await eng::wait(kReleaseDelay);
    eng::GameObject* item = heldAtRelease.get();
    if (released_.get() == item) released_ = nullptr;
    if (item && selectedItem.get() == item) {
        selectedItem = nullptr;
        if (auto* it = item->getComponent<Interactable>()) {
            eng::Ref<Interactable> held(it);
            eng::Ref<eng::GameObject> onTap = it->ObjectToTurnOnTap;
            it->EndAction();
            if (Interactable* i = held.get()) dropWithFeel(*i);
            if (eng::GameObject* g = onTap.get()) g->setActive(false);
        }
    }
    pan.release();
}

// ---------------- the feel of the carry ----------------

void ItemMover::lift(eng::GameObject& item) {
    lifted_ = &item;
    carryScale_ = item.transform().localScale();
    item.transform().setLocalScale(carryScale_ * liftScale);
    if (!makeShadow()) return;
    shadow_->setActive(true);
    placeShadow(item);
}

// The shadow is made at the first lift; a room without the picture carries without a shadow.
bool ItemMover::makeShadow() {
    std::string missing;
    if (!carryShadow) carryShadow = eng::Assets::get<eng::Sprite>("carry_shadow", &missing);
    if (!carryShadow) return false;
    if (!shadow_) {
        eng::GameObject* g = eng::GameObject::create("CarryShadow", &transform());
        g->addComponent<CarryShadow>();
        auto* sr = g->addComponent<eng::SpriteRenderer>();
        sr->sprite = carryShadow;
        sr->sortingLayerName = std::string(GameNames::DragSortingLayer);
        g->setActive(false);
        shadow_ = g;
    }
    return true;
}

// What the finger lets go of is its own size again at once: the drop's rules start from there.
// Taken by the character bar in the same release, it is the bar's to size, and is left alone.
void ItemMover::setDown() {
    eng::GameObject* item = lifted_.get();
    if (item && item == selectedItem.get()) item->transform().setLocalScale(carryScale_);
    lifted_ = nullptr;
    if (eng::GameObject* s = shadow_.get()) s->setActive(false);
}

void ItemMover::placeShadow(eng::GameObject& item) {
    eng::GameObject* s = shadow_.get();
    if (!s) return;
    eng::Bounds2D b = ownPictureBounds(item);
    if (b.empty || !carryShadow) return;
    float w = std::max(0.3f, (b.max.x - b.min.x) * 0.85f);
    float sw = carryShadow->size().x > 0 ? carryShadow->size().x : 1.f;
    // Under its lower edge, a little below, as if the thing were held up off the ground.
    s->transform().setPosition({(b.min.x + b.max.x) * 0.5f, b.min.y - 0.08f, 0});
    s->transform().setLocalScale({w / sw, w / sw, 1});
    if (auto* sr = s->getComponent<eng::SpriteRenderer>()) {
        int lowest = std::numeric_limits<int>::max();
        for (auto* r : item.getComponentsInChildren<eng::SpriteRenderer>(false)) lowest = std::min(lowest, r->sortingOrder);
        sr->sortingOrder = lowest == std::numeric_limits<int>::max() ? 0 : lowest - 1;
    }
}

void ItemMover::update() {
    eng::GameObject* item = lifted_.get();
    if (!item) {
        if (eng::GameObject* s = shadow_.get(); s && s->activeSelf()) s->setActive(false);
        return;
    }
    // Taken over by something else (the character bar, a reset): the lift ends with the carry.
    if (item != selectedItem.get()) {
        lifted_ = nullptr;
        if (eng::GameObject* s = shadow_.get()) s->setActive(false);
        return;
    }
    placeShadow(*item);
}

namespace {
// Looks like a place: a placing area (working or not), a character, a mud patch.
bool looksLikeAPlace(eng::Collider2D& c, eng::GameObject& item) {
    eng::GameObject& g = c.gameObject();
    if (&g == &item || g.transform().isChildOf(&item.transform())) return false;
    if (g.getComponent<PlacingObjectData>()) return true;
    if (g.compareTag(GameNames::CharacterTag)) return true;
    eng::Transform* top = &g.transform();
    while (top->parent()) top = top->parent();
    return top->gameObject().compareTag("MudArea");
}

// Taken into a place: a child of a placing area or of one of its points, however deep.
bool standsInAPlace(eng::GameObject& item) {
    for (eng::Transform* t = item.transform().parent(); t; t = t->parent()) {
        if (t->gameObject().getComponent<PlacingObjectData>()) return true;
        if (t->gameObject().compareTag("MudArea")) return true;
    }
    return false;
}

constexpr float kWobble = 0.4f;
}  // namespace

void ItemMover::dropWithFeel(Interactable& it) {
    eng::Ref<Interactable> held(&it);
    eng::GameObject& item = it.gameObject();
    bool overAPlace = false;
    for (eng::Collider2D* c : eng::Physics2D::overlapCircleAll(item.transform().position().xy(), kPickRadius))
        if (looksLikeAPlace(*c, item)) {
            overAPlace = true;
            break;
        }
    int resetsBefore = it.resets();
    it.InteractedWith();
    Interactable* after = held.get();
    if (!after || !after->gameObject().activeInHierarchy()) return;
    bool fellThrough = after->resets() != resetsBefore;
    bool refused = overAPlace && !standsInAPlace(after->gameObject());
    if (!fellThrough && !refused) return;
    std::string missing;
    if (!refusedSound) refusedSound = eng::Assets::get<eng::AudioClip>("boing", &missing);
    if (refusedSound) SoundManager::Effect(refusedSound);
    // A little shake of the head: it turns to and fro and ends as the drop left it. Where the item
    // goes is the drop's alone; a pick-up cuts the wobble short (it stops every move of the item).
    eng::Transform& t = after->transform();
    eng::Ref<eng::Transform> ref(&t);
    eng::Vec3 e = t.localEulerAngles();
    eng::Tweens::floatTo(
        &t, [] { return 0.f; },
        [ref, e](float p) {
            if (eng::Transform* tr = ref.get())
                tr->setLocalEulerAngles({e.x, e.y, e.z + 12.f * std::sin(p * 3.f * 2.f * 3.14159265f) * (1.f - p)});
        },
        1.f, kWobble)
        .setEase(eng::Ease::Linear);
}

ENG_COMPONENT(ItemMover, "ItemMover", [](auto& t) {
    t.field("leftStop", &ItemMover::leftStop);
    t.field("rightStop", &ItemMover::rightStop);
    t.field("interactableLayer", &ItemMover::interactableLayer);
    t.field("isScalingEffectUse", &ItemMover::isScalingEffectUse);
    t.field("TopYLimit", &ItemMover::TopYLimit);
    t.field("BottomYLimit", &ItemMover::BottomYLimit);
    t.field("minScaling", &ItemMover::minScaling);
    t.field("maxScaling", &ItemMover::maxScaling);
    t.field("liftScale", &ItemMover::liftScale);
    t.field("carryShadow", &ItemMover::carryShadow);
    t.field("refusedSound", &ItemMover::refusedSound);
    t.field("screenMaxHeight", &ItemMover::screenMaxHeight);
    t.field("offset", &ItemMover::offset);
});

ENG_COMPONENT(CarryShadow, "CarryShadow", [](auto& t) { t.startsAsAuthored(); });
