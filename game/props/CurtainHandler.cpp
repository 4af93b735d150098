/*
 * Runs a container with two pressable shapes, one for open and one for closed, whose look is
 * changed by playing an animation clip. Both shapes are measured once at start, and currentState
 * then picks the one that hit tests, touch areas and presses use. A press flips the state through
 * the CurrentState setter, which hands over to the base class's enter, while a restored room goes
 * through RestoreState instead. Closing locks the contents at once; opening frees them through the
 * base's delayed unlock.
 */
#include "game/props/CurtainHandler.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/shell/SoundManager.h"

void CurtainHandler::start() {
    isfirst = false;
    LockObjects();
    // The open shape at the scale the scene gives the curtain, the closed one at scale one.
    openStateBound = boundsOf(CurtainObject.get());
    // The order matters: the open shape has to be read before this line overwrites the authored
    // scale, and the closed shape after it.
    if (eng::GameObject* g = CurtainObject.get()) g->transform().setLocalScale({1, 1, 1});
    closeStateBound = boundsOf(CurtainObject.get());
    if (auto* a = getComponent<eng::Animator>()) a->setEnabled(true);
    if (!CurtainObject)
        eng::Log::warning("CurtainHandler on \"" + gameObject().path() + "\": CurtainObject is missing; it cannot be pressed");
    // Starts closed whatever currentState held before, and calls CloseTheLocker directly so that
    // look, locks and state agree.
    currentState = curtainState::close;
    CloseTheLocker();
}

void CurtainHandler::CurrentState(curtainState value) {
    currentState = value;
    enter(value == curtainState::open);
}

// Plays on CurtainObject's own Animator, finding the state by the clip's name. If the object, clip
// or Animator is missing, the look stays as it is, but the callers still lock or free the
// contents.
void CurtainHandler::playState(const std::shared_ptr<eng::AnimationClip>& clip) {
    eng::GameObject* g = CurtainObject.get();
    if (!g || !clip) return;
    if (auto* a = g->getComponent<eng::Animator>()) a->play(clip->name());
}

// Cancels a pending unlock first, so one left from an earlier opening cannot free contents
// restored as closed. Restoring to open frees them immediately, without the delay of
// OpenTheLocker.
void CurtainHandler::RestoreState(curtainState value) {
    currentState = value;
    cancelUnlock();
    bool open = value == curtainState::open;
    playState(open ? OpenClip : CloseClip);
    if (open)
        UnlockObjects();
    else
        LockObjects();
}

void CurtainHandler::OpenTheLocker() {
    SoundManager::Effect(openingSound);
    playState(OpenClip);
    unlockSoon();
}

void CurtainHandler::CloseTheLocker() {
    playClosingSound();
    playState(CloseClip);
    // An opening reversed within its first tenth of a second must not free the contents afterwards.
    cancelUnlock();
    LockObjects();
}

bool CurtainHandler::hitBy(eng::Vec3 p) const {
    return (currentState == curtainState::close ? closeStateBound : openStateBound).contains(p);
}

void CurtainHandler::touchAreas(std::vector<eng::Bounds2D>& out) const {
    out.push_back(currentState == curtainState::close ? closeStateBound : openStateBound);
}

// The state is read once before it changes, so the shape tested is the one shown when the press
// came.
void CurtainHandler::pressedAt(eng::Vec3 p) {
    bool closed = currentState == curtainState::close;
    if (!touches(closed ? closeStateBound : openStateBound, p)) return;
    claims_.take(true);
    CurrentState(closed ? curtainState::open : curtainState::close);
}

template <class B>
void CurtainHandler::describe(B& t) {
    t.field("currentState", &CurtainHandler::currentState);
    t.field("arrayOfAreaUnderConsidration", &CurtainHandler::arrayOfAreaUnderConsidration);
    t.field("isToHideAlsoWhenClosed", &CurtainHandler::isToHideAlsoWhenClosed);
    t.field("isWorkingIndependently", &CurtainHandler::isWorkingIndependently);
    t.field("CurtainObject", &CurtainHandler::CurtainObject);
    t.field("isColliderBased", &CurtainHandler::isColliderBased);
    t.field("OpenClip", &CurtainHandler::OpenClip);
    t.field("CloseClip", &CurtainHandler::CloseClip);
    t.field("openingSound", &CurtainHandler::openingSound);
    t.field("closingSound", &CurtainHandler::closingSound);
    t.field("isfirst", &CurtainHandler::isfirst);
    // Kept between visits: open or drawn, its contents free or locked as that leaves them.
    t.template keep<curtainState>(
        "state", [](const CurtainHandler& c) { return c.currentState; },
        [](CurtainHandler& c, const curtainState& s) { c.RestoreState(s); });
}

ENG_COMPONENT(CurtainHandler, "CurtainHandler", [](auto& t) { CurtainHandler::describe(t); });
