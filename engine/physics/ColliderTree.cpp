/*
 * Keeps the placed collider shapes as leaves of a Box2D dynamic tree and answers overlap and ray
 * queries on them. A query first lets the tree pick leaves whose boxes meet a padded query box or
 * ray, then runs the exact shape test on each candidate in a callback. Results land in the shared
 * buffers `cand` and `hits`, which the next query overwrites, so callers copy them out first. The
 * tree knows a shape only as of its last update(), so moved shapes must be placed before a query.
 */
#include "engine/physics/ColliderTree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace eng::physics_detail {

namespace {
b2AABB aabbOf(Vec2 min, Vec2 max, float pad) {
    b2AABB box;
    box.lowerBound.Set(min.x - pad, min.y - pad);
    box.upperBound.Set(max.x + pad, max.y + pad);
    return box;
}
}  // namespace

// The leaf stores the proxy's address as its user data, so a proxy must stay at one address for as
// long as it has a leaf.
void ColliderTree::update(ColliderProxy& p, bool rebuilt) {
    bool usable = p.valid && !p.bounds.empty;
    if (usable) {
        b2AABB box;
        box.lowerBound.Set(p.bounds.min.x, p.bounds.min.y);
        box.upperBound.Set(p.bounds.max.x, p.bounds.max.y);
        if (p.leaf != b2_nullNode && rebuilt) {
            // A new size: a fresh leaf, so the tree box does not stay as large as the old shape.
            tree_.DestroyProxy(p.leaf);
            p.leaf = b2_nullNode;
        }
        if (p.leaf == b2_nullNode)
            p.leaf = tree_.CreateProxy(box, &p);
        else
            tree_.MoveProxy(p.leaf, box, b2Vec2(0, 0));
    } else if (p.leaf != b2_nullNode) {
        tree_.DestroyProxy(p.leaf);
        p.leaf = b2_nullNode;
    }
}

void ColliderTree::remove(ColliderProxy& p) {
    if (p.leaf != b2_nullNode)
        tree_.DestroyProxy(p.leaf);
    p.leaf = b2_nullNode;
}

void ColliderTree::sortByCreation(std::vector<ColliderProxy*>& v) {
    // The tree hands out leaves in an order that depends on its layout, so sorting is what makes
    // results repeatable.
    std::sort(v.begin(), v.end(), [](const ColliderProxy* a, const ColliderProxy* b) {
        return a->col->creationIndex() < b->col->creationIndex();
    });
}

std::vector<Collider2D*> ColliderTree::toColliders(const std::vector<ColliderProxy*>& v) {
    std::vector<Collider2D*> out;
    out.reserve(v.size());
    for (auto* p : v) out.push_back(p->col);
    return out;
}

void ColliderTree::queryPoint(Vec2 pt, LayerMask mask) {
    cand.clear();
    struct Cb {
        ColliderTree* w;
        b2Vec2 p;
        LayerMask mask;
        bool QueryCallback(int32 leaf) {
            ColliderProxy* px = w->fromLeaf(leaf);
            if (shapeContains(*px, p) && mask.contains(px->col->gameObject().layer))
                w->cand.push_back(px);
            // True tells the tree to go on; false would stop at the first candidate.
            return true;
        }
    } cb{this, b2Vec2(pt.x, pt.y), mask};
    tree_.Query(&cb, aabbOf(pt, pt, 0));
    sortByCreation(cand);
}

void ColliderTree::queryCircle(Vec2 pt, float r, LayerMask mask) {
    // Written as a negated test so that NaN takes this path too, along with zero and negative
    // radii.
    if (!(r > 0)) {
        queryPoint(pt, mask);
        return;
    }
    cand.clear();
    struct Cb {
        ColliderTree* w;
        b2CircleShape disc;
        b2Transform xf;
        LayerMask mask;
        bool QueryCallback(int32 leaf) {
            ColliderProxy* px = w->fromLeaf(leaf);
            if (!mask.contains(px->col->gameObject().layer))
                return true;
            bool hit;
            if (px->kind == ShapeKind::Circle) {
                // Compares squared lengths to avoid a square root. Radii 0.5 and 1 touch when the
                // centres are at most 1.5 plus the slop apart.
                float reach = px->disc.m_radius + disc.m_radius + kTouchSlop;
                hit = (b2Mul(px->xf, px->disc.m_p) - disc.m_p).LengthSquared() <= reach * reach;
            } else if (px->isBox) {
                // Uses the world bounds in place of the polygon, so isBox may be set only on a
                // shape that fills its bounds exactly.
                hit = circleNearBox(disc.m_p, disc.m_radius, px->bounds);
            } else {
                hit = shapeContains(*px, disc.m_p) || overlapShapes(px->shape(), px->xf, disc, xf);
            }
            if (hit)
                w->cand.push_back(px);
            return true;
        }
    } cb{this, {}, {}, mask};
    cb.disc.m_p.Set(pt.x, pt.y);
    cb.disc.m_radius = r;
    // The disc centre is already in world coordinates, so its transform must add nothing.
    cb.xf.SetIdentity();
    // The box is padded by the slop as well as the radius; otherwise the tree would skip shapes
    // that touch only within the slop.
    tree_.Query(&cb, aabbOf(pt, pt, r + kTouchSlop));
    sortByCreation(cand);
}

// Leaves `cand` alone and reads self.bounds as last placed. Leaves are compared by proxy address
// to exclude `self`.
void ColliderTree::queryTouching(const ColliderProxy& self, std::vector<ColliderProxy*>& out) const {
    struct Cb {
        const ColliderTree* w;
        const ColliderProxy* self;
        std::vector<ColliderProxy*>* out;
        bool QueryCallback(int32 leaf) {
            ColliderProxy* px = w->fromLeaf(leaf);
            if (px != self && shapesOverlap(*self, *px))
                out->push_back(px);
            return true;
        }
    } cb{this, &self, &out};
    tree_.Query(&cb, aabbOf(self.bounds.min, self.bounds.max, kTouchSlop));
}

void ColliderTree::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    hits.clear();
    float len = direction.length();
    // A zero, infinite or NaN length gives the zero vector, which is handled below as a ray
    // without length. Direction (3, 4) has length 5 and becomes (0.6, 0.8).
    Vec2 dir = len > 0 && std::isfinite(len) ? direction * (1.f / len) : Vec2{};
    if (!(distance >= 0))
        distance = 0;  // negative or NaN
    if (!std::isfinite(distance))
        distance = Physics2D::kUnlimited;
    // Box2D's tree ray cast asserts a ray of nonzero length, so this case must not reach it. It
    // goes through queryPoint and therefore overwrites `cand` as well.
    if (dir == Vec2{} || distance == 0) {
        // No length: what the ray starts inside.
        queryPoint(origin, mask);
        for (ColliderProxy* p : cand) hits.push_back({p->col, origin, dir * -1.f, 0});
        return;
    }
    struct Cb {
        ColliderTree* w;
        Vec2 origin, dir;
        float len;
        LayerMask mask;
        float RayCastCallback(const b2RayCastInput& in, int32 leaf) {
            ColliderProxy* px = w->fromLeaf(leaf);
            if (!mask.contains(px->col->gameObject().layer))
                return in.maxFraction;
            // Box2D does not report a shape the ray starts in: it is hit at distance 0.
            if (shapeContains(*px, in.p1)) {
                w->hits.push_back({px->col, origin, dir * -1.f, 0});
                // Returning maxFraction unchanged keeps the ray at full length; a smaller value
                // would clip it and lose the farther hits.
                return in.maxFraction;
            }
            b2RayCastOutput out;
            if (px->shape().RayCast(&out, in, px->xf, 0)) {
                // The fraction runs along p1 to p2, which is `distance` long, so a fraction of
                // 0.25 on a ray of length 10 is a hit at 2.5.
                float d = out.fraction * len;
                w->hits.push_back({px->col, origin + dir * d, {out.normal.x, out.normal.y}, d});
            }
            return in.maxFraction;  // keep going: we want every hit
        }
    } cb{this, origin, dir, distance, mask};
    b2RayCastInput in;
    in.p1.Set(origin.x, origin.y);
    in.p2.Set(origin.x + dir.x * distance, origin.y + dir.y * distance);
    in.maxFraction = 1;
    tree_.RayCast(&cb, in);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.collider->creationIndex() < b.collider->creationIndex();
    });
}

}  // namespace eng::physics_detail
