#pragma once
// The physics world's state (engine internal): every collider in the world with its placed shape,
// the colliders moved since the last sync, the broad phase with its queries, and the trigger
// contacts.
#include <memory>
#include <vector>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/ColliderTree.h"
#include "engine/physics/TriggerContacts.h"

namespace eng {

struct PhysicsWorldImpl {
    using ColliderProxy = physics_detail::ColliderProxy;

    std::vector<ColliderProxy*> all;  // every collider in the world (owned; see the destructor)
    std::vector<std::unique_ptr<ColliderProxy>> spare;
    std::vector<Collider2D*> dirty;  // moved or reshaped since the last sync
    physics_detail::ColliderTree tree;
    physics_detail::TriggerContacts contacts;
    std::vector<ColliderProxy*> triggerList;  // every trigger in the world, in no particular order
    std::vector<ColliderProxy*> triggers;     // this step's placed triggers

    ~PhysicsWorldImpl();

    static ColliderProxy* proxyOf(const Collider2D& c);
    static bool inWorld(const Collider2D& c);

    // Membership: an enabled collider on an active object is in the world.
    void add(Collider2D& c);
    void remove(Collider2D& c);
    void markDirty(Collider2D& c);
    void markShape(Collider2D& c);
    void triggerChanged(Collider2D& c);
    // Brings every moved collider's shape and leaf up to date.
    void sync();
    // One fixed step: late exits first, then the trigger contacts of the placed shapes.
    void step();

private:
    void place(ColliderProxy& p);
    void listTrigger(ColliderProxy& p, bool on);
};

}  // namespace eng
