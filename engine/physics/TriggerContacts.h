#pragma once
// Trigger contacts (engine internal): the pairs found at each fixed step, diffed against the last
// step into enter, stay and exit, and delivered to the behaviours of both objects. The rules are
// in engine/physics/PhysicsWorld.h.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/ColliderTree.h"

namespace eng::physics_detail {

class TriggerContacts {
public:
    // One pass over the placed trigger shapes: every exit, then every enter, then every stay.
    void step(const ColliderTree& tree, const std::vector<ColliderProxy*>& triggers);
    // Ends every contact of a collider leaving the world; the exits are delivered later.
    void endContactsOf(uint64_t creationIndex);
    bool hasPendingExits() const { return !pendingExits_.empty(); }
    // Exits of contacts ended since the last delivery (they may end further contacts).
    void deliverPendingExits();
    int count() const { return static_cast<int>(contacts_.size()); }

private:
    struct Contact {
        uint64_t ia = 0, ib = 0;  // creation indices, ia < ib
        ObjectId a, b;
        bool announced = false;  // its enter was delivered
        bool operator<(const Contact& o) const { return ia < o.ia || (ia == o.ia && ib < o.ib); }
        bool sameAs(const Contact& o) const { return ia == o.ia && ib == o.ib; }
    };
    void find(const ColliderTree& tree, const std::vector<ColliderProxy*>& triggers);
    void deliverExit(const Contact& k);

    std::vector<Contact> contacts_;  // sorted
    std::vector<Contact> found_, began_, stayed_, ended_, pendingExits_, exitBatch_;
    std::vector<ColliderProxy*> touching_;
    std::vector<ObjectId> deliverIds_;
};

}  // namespace eng::physics_detail
