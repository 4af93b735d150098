#include "game/props/CellDoorHandler.h"

#include "engine/core/Registry.h"
#include "game/props/ContainerContents.h"
#include "game/shell/SoundManager.h"

namespace {
void setActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* o = g.get()) o->setActive(on);
}
void setActive(const eng::Ref<eng::Collider2D>& c, bool on) {
    if (eng::Collider2D* o = c.get()) o->gameObject().setActive(on);
}
// Items on point-less areas stay free: only the points' items are locked, and every area is shut.
const ContentsReach kCellReach{.pointlessAreaItems = false, .nested = false, .hideAreas = false};
}  // namespace

void CellDoorHandler::start() {
    myCamera = eng::Camera::main();
    isFirst = false;
    working = false;
    // isOpen gives the starting state; presses do not write it back.
    if (isOpen)
        UnlockCell();
    else
        LockCell();
}

void CellDoorHandler::slideGate(float x, bool opening) {
    // An earlier slide is stopped first, or two tweens would pull the same gate towards different
    // places.
    slide_.kill();
    eng::GameObject* gate = Gate.get();
    if (!gate) {
        // Without a gate there is nothing to wait for: the cell must not stay busy for ever.
        finishSlide(opening);
        return;
    }
    eng::Ref<CellDoorHandler> self(this);
    slide_ = eng::Tweens::localMoveX(gate->transform(), x, kSlideSeconds).setOwner(this).onComplete([self, opening] {
        if (CellDoorHandler* c = self.get()) c->finishSlide(opening);
    });
}

void CellDoorHandler::finishSlide(bool opening) {
    if (opening) {
        // Items are freed at the end of the opening, while LockCell locks them before the gate
        // moves, so nothing can be taken past a moving gate.
        SetContentsFree(AreaToEffect, true, kCellReach);
        setActive(GreenLight, true);
    } else {
        setActive(Redight, true);
    }
    working = false;
}

void CellDoorHandler::RestoreOpen(bool open) {
    slide_.kill();
    isFirst = true;
    working = false;
    setActive(OpenState, open);
    setActive(CloseState, !open);
    setActive(GreenLight, open);
    setActive(Redight, !open);
    if (eng::GameObject* gate = Gate.get()) {
        eng::Vec3 p = gate->transform().localPosition();
        gate->transform().setLocalPosition({open ? kOpenX : kClosedX, p.y, p.z});
    }
    SetContentsFree(AreaToEffect, open, kCellReach);
}

void CellDoorHandler::UnlockCell() {
    // Must be set before slideGate: without a gate finishSlide runs inside that call and clears
    // the flag, and setting it afterwards would leave the cell busy.
    working = true;
    setActive(OpenState, true);
    setActive(CloseState, false);
    setActive(Redight, false);
    SoundManager::Effect(OpenSound);
    slideGate(kOpenX, true);
}

void CellDoorHandler::LockCell() {
    working = true;
    setActive(CloseState, true);
    setActive(OpenState, false);
    SetContentsFree(AreaToEffect, false, kCellReach);
    setActive(GreenLight, false);
    // The first close since start is silent and just sets isFirst; later ones play CloseSound.
    if (isFirst)
        SoundManager::Effect(CloseSound);
    else
        isFirst = true;
    slideGate(kClosedX, false);
}

eng::Camera* CellDoorHandler::pressCamera() {
    // Looked up again if no main camera was there at start.
    if (!myCamera) myCamera = eng::Camera::main();
    return myCamera.get();
}

// The shape shown now; a press on it while the gate slides still lands on the cell (and does nothing).
bool CellDoorHandler::hitBy(eng::Vec3 p) const {
    for (const eng::Ref<eng::Collider2D>* c : {&OpenState, &CloseState})
        if (eng::Collider2D* o = c->get(); o && o->bounds().contains(p)) return true;
    return false;
}

bool CellDoorHandler::touchesBox(const eng::Ref<eng::Collider2D>& c, eng::Vec3 p) const {
    eng::Collider2D* o = c.get();
    return o && touches(o->bounds(), p);
}

void CellDoorHandler::touchAreas(std::vector<eng::Bounds2D>& out) const {
    for (const eng::Ref<eng::Collider2D>* c : {&OpenState, &CloseState})
        if (eng::Collider2D* o = c->get(); o && o->isActiveAndEnabled()) out.push_back(o->bounds());
}

void CellDoorHandler::pressedAt(eng::Vec3 p) {
    if (working) return;
    // One press makes one move, even where the two shapes overlap.
    if (touchesBox(OpenState, p)) {
        claims_.take(true);
        LockCell();
    } else if (touchesBox(CloseState, p)) {
        claims_.take(true);
        UnlockCell();
    }
}

template <class B>
void CellDoorHandler::describe(B& t) {
    t.field("OpenState", &CellDoorHandler::OpenState);
    t.field("CloseState", &CellDoorHandler::CloseState);
    t.field("AreaToEffect", &CellDoorHandler::AreaToEffect);
    t.field("Gate", &CellDoorHandler::Gate);
    t.field("GreenLight", &CellDoorHandler::GreenLight);
    t.field("Redight", &CellDoorHandler::Redight);
    t.field("isOpen", &CellDoorHandler::isOpen);
    t.field("working", &CellDoorHandler::working);
    t.field("OpenSound", &CellDoorHandler::OpenSound);
    t.field("CloseSound", &CellDoorHandler::CloseSound);
    t.field("isFirst", &CellDoorHandler::isFirst);
    // Kept between visits: open or shut (the open shape is the one shown), what is inside free or
    // locked as that leaves it.
    t.template keep<bool>(
        "open", [](const CellDoorHandler& c) { return c.OpenState && c.OpenState->gameObject().activeSelf(); },
        [](CellDoorHandler& c, const bool& open) { c.RestoreOpen(open); });
}

ENG_COMPONENT(CellDoorHandler, "CellDoorHandler", [](auto& t) { CellDoorHandler::describe(t); });
