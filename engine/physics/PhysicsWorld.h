#pragma once
// The physics module's engine system: the broad-phase tree of every enabled collider on an active
// object and the trigger contacts found at each fixed step. Game code uses Physics2D and the
// component callbacks; this is for the engine and its tests. Pointer callbacks on colliders are
// the input module's (engine/input/ColliderPointer.h); their rules are below, beside the contacts'.
//
// Trigger contacts (a pair of enabled colliders on active objects, at least one a trigger, whose
// shapes overlap or touch; two colliders on the same object are never a pair):
//   - found at each fixed step by our own pass, after every moved collider is synced;
//   - delivered after the pass to every enabled component of both objects, the other side's
//     collider as argument: first every exit, then every enter, then every stay. Enter comes on the
//     first step of a contact, stay on each later step while it lasts, exit on the step it ends;
//   - when one side is disabled, deactivated or destroyed, the contact ends: the exit is delivered
//     at the next fixed step or, if none comes sooner, when this frame's animation phase ends
//     (never later, so the gone side's collider is still readable). An object that is inactive or
//     destroyed by then gets nothing; the other side gets its exit.
//
// Pointer callbacks: a press of the primary pointer (not over the UI) goes to the collider under it
// (default ray layers, triggers included) nearest the camera (smallest world z of its object), ties
// to the object drawn in front (its enabled renderer of highest sorting layer, then order, then the
// later created), then the earlier created collider. onMouseDown on the press frame, onMouseDrag on
// every later frame while held, onMouseUp on the release frame; all to the enabled components of the
// pressed object, even if its collider has been switched off since.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Collider2D;
struct PhysicsWorldImpl;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the running engine (null when no engine runs).
    static PhysicsWorld* current();

    // FramePhase::PhysicsStep: a fixed step. FramePhase::LateContactExits: the exits of contacts
    // ended during this frame.
    void run(FramePhase phase, float dt) override;

    // Current trigger contacts (pairs).
    int contactCount() const;

    PhysicsWorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace eng
