/*
 * Opens and closes a container in one of two ways: by turning its own object about the y axis, or
 * by swapping a closed picture for a set of open ones. A press reaches pressedAt, which flips the
 * state through CurrentState; closing locks the contents before the look changes, and opening
 * frees them when the turn ends or, for pictures, through the base's delayed unlock. The stop flag
 * makes the turning variant ignore presses while it is busy. A small companion component sets
 * whether an item newly placed under its spot can be dragged, according to the locker's state.
 */
#include "game/props/LockerObject.h"

#include <string>

#include "engine/core/Log.h"
#include "game/items/Interactable.h"
#include "game/items/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace {
// Length of one opening or closing turn; after a press it is also how long further presses are
// ignored and, when opening, how long the contents stay locked.
constexpr float kTurnSeconds = 1.f;
}  // namespace

void LockerObject::start() {
    // The angle the scene gives the object counts as closed, so it must be read before any turn;
    // every later closing returns to it.
    defaultRotationY = transform().eulerAngles().y;
    isfirst = false;
    // One entry for each open picture, so both lists share an index; checkScene below relies on
    // the equal length.
    openStateBound.assign(OpenStateImage.size(), eng::Bounds2D{});
    LockObjects();
    if (!isAngleBased) {
        // Measured before CloseTheLocker deactivates the open pictures, since the stored bounds
        // serve every later press and are not measured again.
        for (size_t i = 0; i < OpenStateImage.size(); ++i) openStateBound[i] = boundsOf(OpenStateImage[i].get());
        closeStateBound = boundsOf(CloseStateImage.get());
    }
    checkScene();
    currentState = lockerState::close;
    CloseTheLocker();
}

// A scene that leaves out what its variant needs still plays: the missing part is skipped. Say so once.
void LockerObject::checkScene() {
    const std::string who = "LockerObject on \"" + gameObject().path() + "\": ";
    if (isAngleBased && !getComponent<eng::BoxCollider2D>())
        eng::Log::warning(who + "the swinging variant needs a BoxCollider2D to be pressed on; it cannot be opened by touch");
    if (!isAngleBased) {
        if (!CloseStateImage) eng::Log::warning(who + "CloseStateImage is missing; the closed look cannot be pressed");
        else if (closeStateBound.empty)
            eng::Log::warning(who + "CloseStateImage has no " + (isColliderBased ? "collider" : "sprite") +
                              " bounds (inactive at the start?); the closed look cannot be pressed");
        for (size_t i = 0; i < OpenStateImage.size(); ++i)
            if (OpenStateImage[i] && openStateBound[i].empty)
                eng::Log::warning(who + "OpenStateImage[" + std::to_string(i) + "] has no " +
                                  (isColliderBased ? "collider" : "sprite") +
                                  " bounds (inactive at the start?); it cannot be pressed to close");
    }
    for (size_t i = 0; i < arrayOfAreaUnderConsidration.size(); ++i) {
        eng::Collider2D* a = arrayOfAreaUnderConsidration[i].get();
        if (!a) eng::Log::warning(who + "arrayOfAreaUnderConsidration[" + std::to_string(i) + "] is missing");
        else if (!a->gameObject().getComponent<PlacingObjectData>())
            eng::Log::warning(who + "arrayOfAreaUnderConsidration[" + std::to_string(i) +
                              "] is not a placing area; only its collider is switched");
    }
}

void LockerObject::CurrentState(lockerState value) {
    currentState = value;
    enter(value == lockerState::open);
}

// Sets the final look at once, with no sound and no turn. Killing a turn under way drops its
// completion step, so stop has to be cleared here or the locker would go on ignoring presses.
void LockerObject::RestoreState(lockerState value) {
    currentState = value;
    turn_.kill();
    stop = false;
    cancelUnlock();
    bool open = value == lockerState::open;
    if (isAngleBased) {
        eng::Vec3 world = transform().eulerAngles();
        transform().setLocalEulerAngles({world.x, open ? rotationAngleY : defaultRotationY, world.z});
    } else {
        if (eng::GameObject* c = CloseStateImage.get()) c->setActive(!open);
        for (auto& img : OpenStateImage)
            if (eng::GameObject* g = img.get()) g->setActive(open);
    }
    if (open)
        UnlockObjects();
    else
        LockObjects();
}

// Turns to yAngle and does the remaining work on completion. For example, with a closed angle of 0
// and rotationAngleY of 90, the contents are still locked at 0.5 s and are freed at 1 s, when the
// turn reaches 90. Closing passes false, as its contents must stay locked.
void LockerObject::turnTo(float yAngle, bool unlockWhenDone) {
    // A new turn replaces the one under way, so a closing can never end in the opening's unlock.
    turn_.kill();
    eng::Vec3 world = transform().eulerAngles();
    // The completion step holds a reference it checks for null, not a bare this, so a locker that
    // is gone by then is skipped.
    eng::Ref<LockerObject> self(this);
    turn_ = eng::Tweens::localRotate(transform(), {world.x, yAngle, world.z}, kTurnSeconds)
                .setOwner(this)
                .onComplete([self, unlockWhenDone] {
                    LockerObject* l = self.get();
                    if (!l) return;
                    if (unlockWhenDone) l->UnlockObjects();
                    // Ends the busy time begun in pressedAt; the next press is accepted from here
                    // on.
                    l->stop = false;
                });
}

void LockerObject::OpenTheLocker() {
    SoundManager::Effect(openingSound);
    if (isAngleBased) {
        turnTo(rotationAngleY, true);
        return;
    }
    if (eng::GameObject* c = CloseStateImage.get()) c->setActive(false);
    for (auto& img : OpenStateImage)
        if (eng::GameObject* g = img.get()) g->setActive(true);
    unlockSoon();
}

// Locks the contents before the look starts to change, so nothing can be taken out during the
// closing turn. The pending unlock is cancelled first, or it could free them again afterwards.
void LockerObject::CloseTheLocker() {
    playClosingSound();
    cancelUnlock();
    LockObjects();
    if (isAngleBased) {
        turnTo(defaultRotationY, false);
        return;
    }
    for (auto& img : OpenStateImage)
        if (eng::GameObject* g = img.get()) g->setActive(false);
    if (eng::GameObject* c = CloseStateImage.get()) c->setActive(true);
}

// The turning variant reads its collider's bounds afresh, because they change as the object turns;
// the picture variant uses the bounds stored at start.
bool LockerObject::hitBy(eng::Vec3 p) const {
    if (isAngleBased) {
        auto* box = getComponent<eng::BoxCollider2D>();
        return box && box->bounds().contains(p);
    }
    // Closed: the closed picture; open: any of the open pictures, once even where they overlap.
    if (currentState == lockerState::close) return closeStateBound.contains(p);
    for (const eng::Bounds2D& b : openStateBound)
        if (b.contains(p)) return true;
    return false;
}

// Returns the objects whose look is under the point in the present state. When open, that can be
// several overlapping pictures, or none. The loop also stops at the end of openStateBound, which
// start sizes, so it stays in range before then.
std::vector<const eng::GameObject*> LockerObject::picturesAt(eng::Vec3 p) const {
    if (isAngleBased) return {&gameObject()};
    if (currentState == lockerState::close) return {CloseStateImage.get()};
    std::vector<const eng::GameObject*> shown;
    for (size_t i = 0; i < OpenStateImage.size() && i < openStateBound.size(); ++i)
        if (openStateBound[i].contains(p)) shown.push_back(OpenStateImage[i].get());
    return shown;
}

void LockerObject::touchAreas(std::vector<eng::Bounds2D>& out) const {
    if (isAngleBased) {
        if (auto* box = getComponent<eng::BoxCollider2D>(); box && box->isActiveAndEnabled())
            out.push_back(box->bounds());
    } else if (currentState == lockerState::close) {
        out.push_back(closeStateBound);
    } else {
        out.insert(out.end(), openStateBound.begin(), openStateBound.end());
    }
}

void LockerObject::pressedAt(eng::Vec3 p) {
    // Closed: the closed picture; open: any of the open pictures, once even where they overlap.
    std::vector<eng::Bounds2D> areas;
    touchAreas(areas);
    if (!eng::TouchArea::pressGoesTo(*this, areas, p.xy())) return;
    if (isAngleBased) {
        // Claimed before the busy check, so that a press ignored during a turn is still taken.
        claims_.take(false);  // even while busy: the press must not pan the camera
        if (stop) return;
        stop = true;
    } else {
        // The picture variant has no busy time: a second press reverses it at once.
        claims_.take(true);
    }
    // Read before CurrentState overwrites the state, as both the new state and the log text depend
    // on the old one.
    bool opening = currentState == lockerState::close;
    CurrentState(opening ? lockerState::open : lockerState::close);
    eng::Log::debug(opening ? "Open" : "Close");
}

// ---------------- ForHandlingLockerOnReset ----------------

void ForHandlingLockerOnReset::start() {
    hasChild = false;
    child_ = nullptr;
}

// Watches the first child of this spot and acts when it changes, not on every frame. If item A is
// replaced by item B, B becomes draggable when the locker is open and fixed when it is closed;
// while B stays, nothing more is set here, even if the locker changes state.
void ForHandlingLockerOnReset::update() {
    eng::Transform& spot = transform();
    eng::GameObject* first = spot.childCount() > 0 ? &spot.child(0)->gameObject() : nullptr;
    if (first && (!hasChild || first != child_.get())) {
        hasChild = true;
        child_ = first;
        LockerObject* locker = myLocker.get();
        if (auto* it = first->getComponent<Interactable>(); it && locker)
            it->isAllowToDrag = locker->CurrentState() != lockerState::close;
    } else if (!first && hasChild) {
        // Forgets the item once the spot is empty, so the same item put back counts as new and
        // gets the locker's state at that time.
        hasChild = false;
        child_ = nullptr;
    }
}

// The kept state is given back through RestoreState, not by writing the field, so that pictures or
// angle and the locks follow it.
template <class B>
void LockerObject::describe(B& t) {
    t.field("currentState", &LockerObject::currentState);
    t.field("arrayOfAreaUnderConsidration", &LockerObject::arrayOfAreaUnderConsidration);
    t.field("isToHideAlsoWhenClosed", &LockerObject::isToHideAlsoWhenClosed);
    t.field("isWorkingIndependently", &LockerObject::isWorkingIndependently);
    t.field("isAngleBased", &LockerObject::isAngleBased);
    t.field("rotationAngleY", &LockerObject::rotationAngleY);
    t.field("defaultRotationY", &LockerObject::defaultRotationY);
    t.field("stop", &LockerObject::stop);
    t.field("OpenStateImage", &LockerObject::OpenStateImage);
    t.field("CloseStateImage", &LockerObject::CloseStateImage);
    t.field("isColliderBased", &LockerObject::isColliderBased);
    t.field("openingSound", &LockerObject::openingSound);
    t.field("closingSound", &LockerObject::closingSound);
    t.field("isfirst", &LockerObject::isfirst);
    // Kept between visits: open or shut, its contents free or locked as that leaves them.
    t.template keep<lockerState>(
        "state", [](const LockerObject& l) { return l.currentState; },
        [](LockerObject& l, const lockerState& s) { l.RestoreState(s); });
}

ENG_COMPONENT(LockerObject, "LockerObject", [](auto& t) { LockerObject::describe(t); });

ENG_COMPONENT(ForHandlingLockerOnReset, "ForHandlingLockerOnReset",
              [](auto& t) { t.field("myLocker", &ForHandlingLockerOnReset::myLocker); });
