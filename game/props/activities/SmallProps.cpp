/*
 * Runs the small reactions of single room props, each component working on its own object. Some
 * watch their state in update and act when it changes, others wait for the engine's touch, trigger
 * or enable calls, and the light, the card and the star run endless routines. The parts meet at
 * the shared carry state: ForHandItemTapped sets ItemMover::selectedItem to begin a carry, and
 * HingeMachinesObjects gives up its drag once that is set. Locks taken on a press go back on
 * release or on disabling, whichever comes first.
 */
#include "game/props/activities/SmallProps.h"

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/items/ItemMover.h"
#include "game/shell/SoundManager.h"

namespace {
bool hasChildAt(const eng::Transform* t) { return t && t->childCount() > 0; }
}  // namespace

// ---------------- HandlingTwoItems ----------------

void HandlingTwoItems::awake() {
    // Controls and animation events reach the pair by name.
    registerInvokable("SetInHands", [ref = eng::Ref<HandlingTwoItems>(this)] {
        // The lambda holds a Ref and asks it at each call, so a name invoked after the component
        // has gone does nothing.
        if (auto* h = ref.get()) h->SetInHands();
    });
    registerInvokable("BackToInitial", [ref = eng::Ref<HandlingTwoItems>(this)] {
        if (auto* h = ref.get()) h->BackToInitial();
    });
}

// Whatever parent and local position the item has now become its home for good, so it must still
// lie in its holder when this runs. The collider stays off until SetInHands.
void HandlingTwoItems::start() {
    myCollider = getComponent<eng::BoxCollider2D>();
    if (auto* c = myCollider.get()) c->setEnabled(false);
    initialParent = transform().parent();
    initialPos = transform().localPosition();
    isHanded = false;
}

void HandlingTwoItems::SetInHands() {
    if (auto* c = myCollider.get()) c->setEnabled(true);
    isHanded = true;
}

// The collider and the flag are reset before the holder is looked up, so the item counts as put
// back even when there is no home to return to.
void HandlingTwoItems::goHome() {
    if (auto* c = myCollider.get()) c->setEnabled(false);
    isHanded = false;
    eng::Transform* home = initialParent.get();
    if (!home) return;  // the holder is gone: it stays where it is
    // initialPos is local to the holder, so the item has to be its child again before the tween
    // below heads for that position.
    transform().setParent(home, true);
    // A return still under way is ended first, or two tweens would move the same transform.
    homeTween_.kill();
    homeTween_ = eng::Tweens::localMove(transform(), initialPos, 0.8f).setEase(eng::Ease::Linear);
}

// Sends this item home, makes its holder draggable and touchable again, then sends the brother
// home too. The brother is called even if this item's holder is gone.
void HandlingTwoItems::BackToInitial() {
    goHome();
    if (eng::Transform* home = initialParent.get()) {
        if (auto* holder = home->gameObject().getComponent<Interactable>()) {
            holder->setEnabled(true);
            holder->isAllowToDrag = true;
        }
        if (auto* box = home->gameObject().getComponent<eng::BoxCollider2D>()) box->setEnabled(true);
    }
    if (HandlingTwoItems* brother = MySecondBrother.get(); brother && brother != this) brother->CallFromBrother();
}

// Only goes home and does not call the brother in turn; otherwise the two would call each other
// without end.
void HandlingTwoItems::CallFromBrother() { goHome(); }

int HandlingTwoItems::GetHighestSortingOrder() const {
    auto* sr = getComponent<eng::SpriteRenderer>();
    return sr ? sr->sortingOrder : 0;
}

// ---------------- ForHandItemTapped ----------------

void ForHandItemTapped::start() {
    myCollider = getComponent<eng::BoxCollider2D>();
    isTapped = false;
}

// Reports the box under the same condition that update tests, so an area is offered only while a
// press on it can be noticed.
void ForHandItemTapped::touchAreas(std::vector<eng::Bounds2D>& out) const {
    if (eng::BoxCollider2D* col = myCollider.get(); col && col->isActiveAndEnabled()) out.push_back(col->bounds());
}

void ForHandItemTapped::update() {
    eng::BoxCollider2D* col = myCollider.get();
    if (col && col->isActiveAndEnabled() && activity::pressedOn(*this, col->bounds())) {
        if (GameManager::Instance().ForUI) return;
        Interactable* item = ObjectToSwitch.get();
        // A press while something is still carried (the 0.05 s before its drop) would orphan it.
        if (item && !ItemMover::selectedItem && !ItemMover::stop) {
            // Takes both the drag lock and the pan lock; they are held until the button is
            // released or the component is disabled.
            claims_.takeClaims(true, true);
            eng::GameObject& g = item->gameObject();
            ItemMover::selectedItem = &g;
            const std::string dragLayer(GameNames::DragSortingLayer);
            for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(true)) sr->sortingLayerName = dragLayer;
            // Detached before scale and rotation are set, so the original values are not
            // multiplied by those of a former parent.
            g.transform().detach();
            // Out of whatever place held it, as at any pick-up: its drop re-layers it with the floor.
            item->ChildOfPAO = false;
            g.transform().setLocalScale(item->originalScale);
            g.transform().setLocalRotation(item->originalRotation);
            eng::Vec3 p;
            // Without a pointer position the item stays where it was, and the offset below is
            // measured from there.
            if (activity::pointerWorld(p)) g.transform().setPosition({p.x, p.y, 0});
            // Carried from the finger itself, not from where the last carried item was held.
            if (ItemMover* mover = ItemMover::instance.get())
                if (eng::Camera* cam = eng::Camera::main()) {
                    eng::Vec3 m = eng::Input::mousePosition();
                    mover->offset = g.transform().position() - cam->screenToWorldPoint({m.x, m.y, 0});
                }
            isTapped = true;
        }
    }
    // isTapped limits this to a press that handed out an item. The item itself is not dropped
    // here; only the locks go back.
    if (eng::Input::getMouseButtonUp(0) && isTapped) {
        claims_.releaseClaims();
        isTapped = false;
    }
}

// Switched off mid-tap (the room hides the box, the scene unloads): the release would never be
// seen here, so the drag and pan locks go now instead of freezing every other item in the room.
void ForHandItemTapped::onDisable() {
    claims_.releaseClaims();
    isTapped = false;
}

// ---------------- HandlingBedIssue ----------------

void HandlingBedIssue::start() { hasChild = false; }

// Touches the collider only when the spot turns from empty to taken or back. As hasChild starts
// false, a bed already taken at the start loses its collider on the first update.
void HandlingBedIssue::update() {
    bool now = hasChildAt(myChild.get());
    auto* own = getComponent<eng::BoxCollider2D>();
    if (!now && hasChild) {
        hasChild = false;
        if (own) own->setEnabled(true);
    } else if (now && !hasChild) {
        hasChild = true;
        if (own) own->setEnabled(false);
    }
}

// ---------------- HandlingSoundsOfInstruments ----------------

void HandlingSoundsOfInstruments::start() {
    if (!myAudio) myAudio = getComponent<eng::AudioSource>();
    eng::AudioSource* a = myAudio.get();
    if (!a) return;
    // Two ways of sounding: with isPlayOnAwake the source is left running and only its volume
    // changes between 0 and 1; without it the source is started and stopped as well.
    if (isPlayOnAwake) {
        a->setVolume(0);
    } else {
        a->playOnAwake = false;
        a->stop();
    }
}

// Covers an instrument switched on again with something still on it: hasChild is already true
// then, so update would see no change and leave the sound as it was.
void HandlingSoundsOfInstruments::onEnable() {
    if (transform().childCount() == 0) return;
    eng::AudioSource* a = myAudio ? myAudio.get() : getComponent<eng::AudioSource>();
    if (!a) return;
    if (activity::musicOn()) {
        if (!isPlayOnAwake) a->play();
        a->setVolume(1);
    } else {
        if (!isPlayOnAwake) a->stop();
        a->setVolume(0);
    }
}

void HandlingSoundsOfInstruments::update() {
    bool now = transform().childCount() > 0;
    eng::AudioSource* a = myAudio.get();
    // The flag follows the child even when music is off, so each placing or removal is handled
    // once.
    if (!hasChild && now) {
        hasChild = true;
        if (a && activity::musicOn()) {
            if (!isPlayOnAwake) a->play();
            a->setVolume(1);
        }
    } else if (hasChild && !now) {
        hasChild = false;
        if (a) {
            if (!isPlayOnAwake) a->stop();
            a->setVolume(0);
        }
    }
}

// ---------------- ForSettingClothesInCenter ----------------

void ForSettingClothesInCenter::update() {
    // Set again each frame, so any other offset given to the first child lasts only until the next
    // update. Further children are left alone.
    if (transform().childCount() > 0) transform().child(0)->setLocalPosition({0, 0, 0});
}

// ---------------- InteractableEventHandler ----------------

void InteractableEventHandler::start() { initialAngle = transform().eulerAngles().z; }

// The item is remembered in item_ so that onDisable takes the handlers off the same one; without
// that, each switching on would add them again.
void InteractableEventHandler::onEnable() {
    item_ = getComponent<Interactable>();
    if (Interactable* it = item_.get()) {
        it->OnTouchDown.add(this, &InteractableEventHandler::StartEffect);
        it->OnTouchEnded.add(this, &InteractableEventHandler::EndEffect);
    }
}

void InteractableEventHandler::onDisable() {
    if (Interactable* it = item_.get()) {
        it->OnTouchDown.remove(this, &InteractableEventHandler::StartEffect);
        it->OnTouchEnded.remove(this, &InteractableEventHandler::EndEffect);
    }
    // Going away while held: the loop it started ends with it.
    if (looping_)
        if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
    looping_ = false;
    tilt_.kill();
}

void InteractableEventHandler::StartEffect() {
    // Ending the running tilt lets a quick second touch turn on from the present angle instead of
    // fighting the way back.
    tilt_.kill();
    tilt_ = eng::Tweens::rotate(transform(), {0, 0, rotationAngle}, 0.5f);
    if (auto* ps = grainPS.get()) ps->play();
    if (soundToPlay)
        if (SoundManager* sm = SoundManager::instance.get()) {
            sm->PlayLoop(soundToPlay);
            // StopLoop names no clip, so this flag tells onDisable whether there is a loop of this
            // item's to end. It is set only if a manager was there to play it.
            looping_ = true;
        }
}

void InteractableEventHandler::EndEffect() {
    tilt_.kill();
    tilt_ = eng::Tweens::rotate(transform(), {0, 0, initialAngle}, 0.2f);
    if (auto* ps = grainPS.get()) ps->stop();
    if (soundToPlay)
        if (SoundManager* sm = SoundManager::instance.get()) sm->StopLoop();
    looping_ = false;
}

// ---------------- ForPaperCollision ----------------

void ForPaperCollision::start() {
    myRenderer = getComponent<eng::SpriteRenderer>();
    showRandomPicture();
}

void ForPaperCollision::showRandomPicture() {
    auto* r = myRenderer.get();
    if (!r || myChangingImages.empty()) return;
    // The upper bound is the count itself, so the index is valid only because range leaves that
    // bound out. The same picture may come up twice in a row.
    r->sprite = myChangingImages[size_t(eng::Random::range(0, int(myChangingImages.size())))];
}

void ForPaperCollision::onTriggerStay2D(eng::Collider2D& other) {
    auto* r = myRenderer.get();
    if (!r) return;
    // The drawing is a fade of the sprite's alpha: the pencil adds 0.25 a second, so a blank sheet
    // takes 4 seconds, and the eraser takes off 0.5 a second, so a full one takes 2.
    float a = r->color.a;
    if (other.gameObject().compareTag("Pencile")) {
        if (a < 1) r->color = {1, 1, 1, std::min(1.f, a + 0.25f * eng::Time::deltaTime())};
    } else if (other.gameObject().compareTag("Eraser")) {
        // The clamp makes alpha land on exactly 0; rubbing on after that changes the picture while
        // it cannot be seen, so the pencil next brings out a new one.
        if (a > 0)
            r->color = {1, 1, 1, std::max(0.f, a - 0.5f * eng::Time::deltaTime())};
        else
            showRandomPicture();
    }
}

// ---------------- HingeMachinesObjects ----------------

void HingeMachinesObjects::onMouseDown() {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    eng::Transform* target = IK_CCD.get();
    if (!target) return;
    // Set only after the checks above, so a press refused here is ignored by onMouseDrag too.
    pressed_ = true;
    claims_.takeClaims(false, true);
    // The drag subtracts this from the pointer: with the arm at x 5 and the target at x 4 it is 1,
    // and a pointer at 5.2 puts the target at 4.2.
    offset = transform().position() - target->position();
}

void HingeMachinesObjects::onMouseDrag() {
    eng::Transform* target = IK_CCD.get();
    eng::Camera* cam = eng::Camera::main();
    if (!pressed_ || !target || !cam) return;
    // The same press picked up an item lying over the arm's end: the child is carrying that, and
    // the arm must not be dragged along with it.
    if (ItemMover::selectedItem) {
        // Ends the press completely, so the arm stays put for the rest of it, even once the item
        // is dropped.
        onMouseUp();
        return;
    }
    eng::Vec3 p = eng::Input::mousePosition();
    curScreenPoint = {p.x, p.y, 0};
    curPosition = cam->screenToWorldPoint(curScreenPoint) - offset;
    // The converted point brings a depth of its own; the target keeps the one it had.
    curPosition.z = target->position().z;
    target->setPosition(curPosition);
    if (eng::Transform* focus = focusPoint.get()) {
        eng::Vec3 d = focus->position() - transform().position();
        float a = std::atan2(d.y, d.x) * 57.29578f;
        // The share of the remaining turn made in this frame: 0.2 at 0.02 s, and the whole turn
        // from 0.1 s upwards, where the clamp prevents overshooting.
        float t = eng::clamp01(10 * eng::Time::deltaTime());
        transform().setRotation(eng::Quat::slerp(transform().rotation(), eng::Quat::euler(0, 0, a), t));
    }
}

void HingeMachinesObjects::onMouseUp() {
    pressed_ = false;
    // The pan lock this press took goes back even if a popup opened meanwhile.
    claims_.releaseClaims();
}

void HingeMachinesObjects::onDisable() {
    pressed_ = false;
    claims_.releaseClaims();
}

// ---------------- DacingLights ----------------

void DacingLights::showRandom() {
    auto* sr = getComponent<eng::SpriteRenderer>();
    if (!sr || ColorToChange.empty()) return;
    sr->color = ColorToChange[size_t(eng::Random::range(0, int(ColorToChange.size())))];
}

eng::Routine DacingLights::chain() {
    // Waits before each change, so the callers show the first colour themselves. The loop has no
    // exit and runs until onDisable stops it.
    for (;;) {
        co_await eng::wait(eng::Random::rangef(0.5f, 1.f));
        showRandom();
    }
}

void DacingLights::start() {
    showRandom();
    startRoutine(chain());
}
void DacingLights::onEnable() {
    showRandom();
    startRoutine(chain());
}
void DacingLights::onDisable() { stopAllRoutines(); }

// ---------------- FlipImage ----------------

void FlipImage::start() {
    rend = getComponent<eng::SpriteRenderer>();
    if (auto* r = rend.get()) r->sprite = backSprite;
    facedUp = false;
    startRoutine(flips());
}

eng::Routine FlipImage::flips() {
    for (;;) {
        // One flip is 19 steps of 10 degrees, up from 0 to 180 or back down. Either way step 9
        // gives 90, where the card is edge-on and the change of sprite does not show.
        for (int step = 0; step <= 18; ++step) {
            int i = facedUp ? 180 - step * 10 : step * 10;
            transform().setEulerAngles({0, float(i), 0});
            if (i == 90)
                if (auto* r = rend.get()) r->sprite = facedUp ? backSprite : faceSprite;
            co_await eng::wait(0.01f);
        }
        // Changed only after the last step, because the angle and the sprite choice above need the
        // old side throughout the flip.
        facedUp = !facedUp;
    }
}

// ---------------- BlinkEffect ----------------

eng::Routine BlinkEffect::chain() {
    for (;;) {
        // Hides by alpha and not by switching the object off, which would run onDisable and end
        // this routine.
        if (auto* sr = getComponent<eng::SpriteRenderer>()) sr->color = {1, 1, 1, 0};
        co_await eng::wait(eng::Random::rangef(0.f, 1.f));
        if (auto* sr = getComponent<eng::SpriteRenderer>()) sr->color = {1, 1, 1, 1};
        co_await eng::wait(eng::Random::rangef(0.f, 1.f));
    }
}

void BlinkEffect::start() { startRoutine(chain()); }
void BlinkEffect::onEnable() { startRoutine(chain()); }
void BlinkEffect::onDisable() { stopAllRoutines(); }

// ---------------- registration ----------------

ENG_COMPONENT(HandlingTwoItems, "HandlingTwoItems", [](auto& t) {
    t.field("isHanded", &HandlingTwoItems::isHanded);
    t.field("MySecondBrother", &HandlingTwoItems::MySecondBrother);
});
ENG_COMPONENT(ForHandItemTapped, "ForHandItemTapped", [](auto& t) {
    t.field("MyParent", &ForHandItemTapped::MyParent);
    t.field("ObjectToSwitch", &ForHandItemTapped::ObjectToSwitch);
});
ENG_COMPONENT(HandlingBedIssue, "HandlingBedIssue", [](auto& t) { t.field("myChild", &HandlingBedIssue::myChild); });
ENG_COMPONENT(HandlingSoundsOfInstruments, "HandlingSoundsOfInstruments", [](auto& t) {
    t.field("myAudio", &HandlingSoundsOfInstruments::myAudio);
    t.field("isPlayOnAwake", &HandlingSoundsOfInstruments::isPlayOnAwake);
});
ENG_COMPONENT(ForSettingClothesInCenter, "ForSettingClothesInCenter", [](auto&) {});
ENG_COMPONENT(InteractableEventHandler, "InteractableEventHandler", [](auto& t) {
    t.field("rotationAngle", &InteractableEventHandler::rotationAngle);
    t.field("grainPS", &InteractableEventHandler::grainPS);
    t.field("soundToPlay", &InteractableEventHandler::soundToPlay);
});
ENG_COMPONENT(ForPaperCollision, "ForPaperCollision", [](auto& t) {
    t.field("myChangingImages", &ForPaperCollision::myChangingImages);
    // Kept between visits: the picture drawn (it is chosen at random when the room first runs).
    t.template keep<std::shared_ptr<eng::Sprite>>(
        "picture",
        [](const ForPaperCollision& p) {
            auto* r = p.getComponent<eng::SpriteRenderer>();
            return r ? r->sprite : nullptr;
        },
        [](ForPaperCollision& p, const std::shared_ptr<eng::Sprite>& s) {
            // A null sprite is not applied, so a paper kept without a picture stays with the one
            // it has.
            if (auto* r = p.getComponent<eng::SpriteRenderer>(); r && s) r->sprite = s;
        });
});
ENG_COMPONENT(HingeMachinesObjects, "HingeMachinesObjects", [](auto& t) {
    t.field("IK_CCD", &HingeMachinesObjects::IK_CCD);
    t.field("focusPoint", &HingeMachinesObjects::focusPoint);
});
ENG_COMPONENT(DacingLights, "DacingLights", [](auto& t) { t.field("ColorToChange", &DacingLights::ColorToChange); });
ENG_COMPONENT(FlipImage, "FlipImage", [](auto& t) {
    t.field("faceSprite", &FlipImage::faceSprite);
    t.field("backSprite", &FlipImage::backSprite);
    t.startsAsAuthored();  // it never stops flipping: nothing to keep
});
ENG_COMPONENT(BlinkEffect, "BlinkEffect", [](auto& t) { t.startsAsAuthored(); });
