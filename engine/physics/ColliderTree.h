#pragma once
// The broad-phase tree of the placed collider shapes and the queries on it (engine internal).
// Query results are in creation order (overlaps) or nearest first, ties by creation order (rays).
#include <box2d/b2_dynamic_tree.h>

#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/Physics2D.h"

namespace eng::physics_detail {

class ColliderTree {
public:
    // Gives a placed shape its leaf (or moves it; a rebuilt shape gets a fresh leaf so the tree box
    // does not stay as large as the old shape). A shape without area or bounds has no leaf.
    void update(ColliderProxy& p, bool rebuilt);
    void remove(ColliderProxy& p);

    // Colliders containing the point, or touching the circle, into `cand` (creation order).
    void queryPoint(Vec2 pt, LayerMask mask);
    void queryCircle(Vec2 pt, float r, LayerMask mask);
    // Every collider touching `self` (itself excluded) appended to `out`, unsorted.
    void queryTouching(const ColliderProxy& self, std::vector<ColliderProxy*>& out) const;
    // Every hit of the ray into `hits`, nearest first; a collider the ray starts in at distance 0.
    void raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask);

    static void sortByCreation(std::vector<ColliderProxy*>& v);
    static std::vector<Collider2D*> toColliders(const std::vector<ColliderProxy*>& v);

    std::vector<ColliderProxy*> cand;  // the last overlap query's results
    std::vector<RaycastHit2D> hits;    // the last ray query's results

private:
    ColliderProxy* fromLeaf(int32 leaf) const { return static_cast<ColliderProxy*>(tree_.GetUserData(leaf)); }
    b2DynamicTree tree_;
};

}  // namespace eng::physics_detail
