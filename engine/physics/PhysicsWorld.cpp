#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/time/Time.h"

namespace eng {

namespace {

// Shapes that touch count as overlapping; this absorbs float noise at shared edges. Box2D's
// polygon skin (0.01) is not used: our polygons carry no radius, so boxes 0.005 apart do not touch.
constexpr float kTouchSlop = 1e-4f;
// Below this the shape is a point or a line (zero scale): it takes part in no query.
constexpr float kMinArea = 1e-9f;
constexpr float kWeld = 1e-5f;

PhysicsWorld* g_world = nullptr;

enum class ShapeKind { Box, Circle, Polygon };

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull, counter-clockwise, without repeated or collinear points. Returns its size.
int convexHull(const b2Vec2* in, int n, b2Vec2* out /* room for 2n */) {
    b2Vec2 pts[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        bool dup = false;
        for (int j = 0; j < m && !dup; ++j) dup = b2DistanceSquared(in[i], pts[j]) <= kWeld * kWeld;
        if (!dup) pts[m++] = in[i];
    }
    if (m < 3) return 0;
    for (int i = 1; i < m; ++i) {  // at most 8 points: insertion sort by x, then y
        b2Vec2 v = pts[i];
        int j = i;
        for (; j > 0 && (v.x < pts[j - 1].x || (v.x == pts[j - 1].x && v.y < pts[j - 1].y)); --j) pts[j] = pts[j - 1];
        pts[j] = v;
    }
    int k = 0;
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
        out[k++] = pts[i];
    }
    for (int i = m - 2, lo = k + 1; i >= 0; --i) {
        while (k >= lo && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
        out[k++] = pts[i];
    }
    return k - 1;  // the last point repeats the first
}

}  // namespace

// One collider in the world: its shape with the object's scale baked in, placed by a rigid
// transform (world position and z angle), and its leaf in the broad-phase tree.
struct ColliderProxy {
    Collider2D* col = nullptr;
    ShapeKind kind = ShapeKind::Box;
    int32 leaf = b2_nullNode;  // none while the shape is degenerate or not finite
    size_t slot = 0;           // index in PhysicsWorldImpl::all
    bool shapeDirty = true;
    bool valid = false;  // a shape with area (or a circle)
    bool isBox = false;  // an axis-aligned rectangle: exactly its bounds
    b2PolygonShape poly;
    b2CircleShape disc;
    b2Transform xf;
    float bake[4] = {1, 0, 0, 1};  // linear part of the object's placement baked into the shape
    Vec2 bakedOffset{};
    Bounds2D bounds;  // exact world box

    const b2Shape& shape() const {
        if (kind == ShapeKind::Circle) return disc;
        return poly;
    }
};

struct Contact {
    uint64_t ia = 0, ib = 0;  // creation indices, ia < ib
    ObjectId a, b;
    bool announced = false;  // its enter was delivered
    bool operator<(const Contact& o) const { return ia < o.ia || (ia == o.ia && ib < o.ib); }
    bool sameAs(const Contact& o) const { return ia == o.ia && ib == o.ib; }
};

struct PhysicsWorldImpl {
    b2DynamicTree tree;
    std::vector<ColliderProxy*> all;
    std::vector<std::unique_ptr<ColliderProxy>> spare;
    std::vector<Collider2D*> dirty;

    std::vector<Contact> contacts;  // sorted
    std::vector<Contact> found, began, stayed, ended, pendingExits, exitBatch;

    std::vector<ColliderProxy*> cand;      // query results
    std::vector<ColliderProxy*> passCand;  // contact pass
    std::vector<ColliderProxy*> triggers;  // contact pass
    std::vector<RaycastHit2D> hits;
    std::vector<ObjectId> deliverIds;

    Ref<GameObject> pressed;

    ~PhysicsWorldImpl() {
        for (ColliderProxy* p : all) {
            p->col->inWorld_ = false;
            p->col->dirty_ = false;
            p->col->body_ = nullptr;
            delete p;
        }
    }

    static ColliderProxy* proxyOf(const Collider2D& c) { return static_cast<ColliderProxy*>(c.body_); }
    static bool inWorld(const Collider2D& c) { return c.inWorld_; }

    // ---- membership ----

    void add(Collider2D& c) {
        if (c.inWorld_) return;
        ColliderProxy* p;
        if (!spare.empty()) {
            p = spare.back().release();
            spare.pop_back();
            *p = ColliderProxy{};
        } else {
            p = new ColliderProxy();
        }
        p->col = &c;
        if (dynamic_cast<CircleCollider2D*>(&c))
            p->kind = ShapeKind::Circle;
        else if (dynamic_cast<PolygonCollider2D*>(&c))
            p->kind = ShapeKind::Polygon;
        else
            p->kind = ShapeKind::Box;
        p->poly.m_radius = 0;
        p->slot = all.size();
        all.push_back(p);
        c.body_ = p;
        c.inWorld_ = true;
        c.dirty_ = false;
        place(*p);
    }

    void remove(Collider2D& c) {
        if (!c.inWorld_) return;
        ColliderProxy* p = proxyOf(c);
        if (p->leaf != b2_nullNode) tree.DestroyProxy(p->leaf);
        all[p->slot] = all.back();
        all[p->slot]->slot = p->slot;
        all.pop_back();
        if (c.dirty_) std::erase(dirty, &c);
        c.dirty_ = false;
        c.inWorld_ = false;
        c.body_ = nullptr;
        endContactsOf(c.creationIndex_);
        p->col = nullptr;
        spare.emplace_back(p);
    }

    void markDirty(Collider2D& c) {
        if (!c.inWorld_ || c.dirty_) return;
        c.dirty_ = true;
        dirty.push_back(&c);
    }

    void markShape(Collider2D& c) {
        if (!c.inWorld_) return;
        proxyOf(c)->shapeDirty = true;
        markDirty(c);
    }

    void sync() {
        if (dirty.empty()) return;
        for (Collider2D* c : dirty) {
            c->dirty_ = false;
            place(*proxyOf(*c));
        }
        dirty.clear();
    }

    // ---- placement ----

    void place(ColliderProxy& p) {
        const Affine& m = p.col->transform().localToWorld();
        float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
        // Split the object's 2D linear map into a rotation (the direction of its local x axis) and
        // what is left (scale, mirror), which is baked into the shape.
        float theta = 0, cs = 1, sn = 0;
        if (c == 0 && a > 0) {
            // Not turned: the common case, without trigonometry.
        } else {
            if (a * a + c * c > 1e-20f)
                theta = std::atan2(c, a);
            else if (b * b + d * d > 1e-20f)
                theta = std::atan2(-b, d);
            cs = std::cos(theta);
            sn = std::sin(theta);
        }
        float k[4] = {cs * a + sn * c, cs * b + sn * d, -sn * a + cs * c, -sn * b + cs * d};
        float scale = std::max({1.f, std::fabs(k[0]), std::fabs(k[1]), std::fabs(k[2]), std::fabs(k[3])});
        bool same = true;
        for (int i = 0; i < 4; ++i) same = same && std::fabs(k[i] - p.bake[i]) <= 1e-5f * scale;
        bool rebuilt = !same || p.shapeDirty;
        if (rebuilt) {
            std::copy(k, k + 4, p.bake);
            build(p);
        }
        p.xf.p.Set(m.t.x, m.t.y);
        p.xf.q.s = sn;
        p.xf.q.c = cs;
        computeBounds(p);

        bool usable = p.valid && !p.bounds.empty;
        if (usable) {
            b2AABB box;
            box.lowerBound.Set(p.bounds.min.x, p.bounds.min.y);
            box.upperBound.Set(p.bounds.max.x, p.bounds.max.y);
            if (p.leaf != b2_nullNode && rebuilt) {
                // A new size: a fresh leaf, so the tree box does not stay as large as the old shape.
                tree.DestroyProxy(p.leaf);
                p.leaf = b2_nullNode;
            }
            if (p.leaf == b2_nullNode)
                p.leaf = tree.CreateProxy(box, &p);
            else
                tree.MoveProxy(p.leaf, box, b2Vec2(0, 0));
        } else if (p.leaf != b2_nullNode) {
            tree.DestroyProxy(p.leaf);
            p.leaf = b2_nullNode;
        }
    }

    void build(ColliderProxy& p) {
        p.shapeDirty = false;
        p.bakedOffset = p.col->offset;
        const float* k = p.bake;
        auto apply = [k](Vec2 v) { return b2Vec2(k[0] * v.x + k[1] * v.y, k[2] * v.x + k[3] * v.y); };
        Vec2 off = p.col->offset;
        if (p.kind == ShapeKind::Circle) {
            auto& cc = static_cast<CircleCollider2D&>(*p.col);
            float s = std::max(std::hypot(k[0], k[2]), std::hypot(k[1], k[3]));
            p.disc.m_p = apply(off);
            p.disc.m_radius = cc.radius() * s;
            p.valid = std::isfinite(p.disc.m_radius) && std::isfinite(p.disc.m_p.x) && std::isfinite(p.disc.m_p.y);
            return;
        }
        b2Vec2 raw[b2_maxPolygonVertices];
        int n = 0;
        if (p.kind == ShapeKind::Box) {
            Vec2 h = static_cast<BoxCollider2D&>(*p.col).size() * 0.5f;
            raw[n++] = apply(off + Vec2{-h.x, -h.y});
            raw[n++] = apply(off + Vec2{h.x, -h.y});
            raw[n++] = apply(off + Vec2{h.x, h.y});
            raw[n++] = apply(off + Vec2{-h.x, h.y});
        } else {
            for (Vec2 v : static_cast<PolygonCollider2D&>(*p.col).points())
                if (n < b2_maxPolygonVertices) raw[n++] = apply(v + off);
        }
        setPolygon(p, raw, n);
    }

    // Fills the polygon directly (not through b2PolygonShape::Set, which asserts on thin shapes).
    static void setPolygon(ColliderProxy& p, const b2Vec2* raw, int n) {
        b2PolygonShape& poly = p.poly;
        poly.m_radius = 0;
        // Keep the raw corners for the bounds even when the shape turns out degenerate.
        poly.m_count = n;
        for (int i = 0; i < n; ++i) poly.m_vertices[i] = raw[i];
        p.valid = false;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(raw[i].x) || !std::isfinite(raw[i].y)) return;
        b2Vec2 hull[2 * b2_maxPolygonVertices];
        int h = convexHull(raw, n, hull);
        if (h < 3 || h > b2_maxPolygonVertices) return;
        float area2 = 0;
        b2Vec2 centroid(0, 0);
        for (int i = 0; i < h; ++i) {
            b2Vec2 a = hull[i], b = hull[(i + 1) % h];
            float cr = b2Cross(a, b);
            area2 += cr;
            centroid += cr * (a + b);
        }
        if (area2 * 0.5f <= kMinArea) return;
        poly.m_count = h;
        for (int i = 0; i < h; ++i) {
            poly.m_vertices[i] = hull[i];
            b2Vec2 e = hull[(i + 1) % h] - hull[i];
            b2Vec2 nrm(e.y, -e.x);
            nrm.Normalize();
            poly.m_normals[i] = nrm;
        }
        poly.m_centroid = (1.f / (3.f * area2)) * centroid;
        p.valid = true;
    }

    static void computeBounds(ColliderProxy& p) {
        Bounds2D bx;
        if (p.kind == ShapeKind::Circle) {
            b2Vec2 c = b2Mul(p.xf, p.disc.m_p);
            float r = p.disc.m_radius;
            bx.min = {c.x - r, c.y - r};
            bx.max = {c.x + r, c.y + r};
        } else {
            if (p.poly.m_count <= 0) {
                p.bounds = {};
                return;
            }
            b2Vec2 lo = b2Mul(p.xf, p.poly.m_vertices[0]), hi = lo;
            for (int i = 1; i < p.poly.m_count; ++i) {
                b2Vec2 v = b2Mul(p.xf, p.poly.m_vertices[i]);
                lo = b2Min(lo, v);
                hi = b2Max(hi, v);
            }
            bx.min = {lo.x, lo.y};
            bx.max = {hi.x, hi.y};
        }
        bx.empty = !(finite(bx.min) && finite(bx.max));
        p.bounds = bx;
        p.isBox = p.kind != ShapeKind::Circle && p.valid && p.poly.m_count == 4 && !bx.empty;
        for (int i = 0; i < 4 && p.isBox; ++i) {
            b2Vec2 e = b2Mul(p.xf.q, p.poly.m_vertices[(i + 1) % 4] - p.poly.m_vertices[i]);
            float tol = 1e-6f * e.Length();
            p.isBox = std::fabs(e.x) <= tol || std::fabs(e.y) <= tol;
        }
    }

    // ---- exact tests ----

    static bool overlapShapes(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
        b2DistanceInput in;
        in.proxyA.Set(&a, 0);
        in.proxyB.Set(&b, 0);
        in.transformA = xa;
        in.transformB = xb;
        in.useRadii = true;
        b2SimplexCache cache;
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &in);
        return out.distance <= kTouchSlop;
    }

    static bool boxesNear(const Bounds2D& a, const Bounds2D& b) {
        return a.min.x <= b.max.x + kTouchSlop && b.min.x <= a.max.x + kTouchSlop && a.min.y <= b.max.y + kTouchSlop &&
               b.min.y <= a.max.y + kTouchSlop;
    }

    // Circle (world centre c, radius r) against an axis-aligned box.
    static bool circleNearBox(b2Vec2 c, float r, const Bounds2D& box) {
        float dx = c.x - std::clamp(c.x, box.min.x, box.max.x);
        float dy = c.y - std::clamp(c.y, box.min.y, box.max.y);
        float reach = r + kTouchSlop;
        return dx * dx + dy * dy <= reach * reach;
    }

    static bool overlaps(const ColliderProxy& a, const ColliderProxy& b) {
        if (!boxesNear(a.bounds, b.bounds)) return false;
        // Exact shortcuts for the common shapes; the general test for everything else.
        if (a.isBox && b.isBox) return true;
        bool ca = a.kind == ShapeKind::Circle, cb = b.kind == ShapeKind::Circle;
        if (ca && cb) {
            b2Vec2 d = b2Mul(a.xf, a.disc.m_p) - b2Mul(b.xf, b.disc.m_p);
            float reach = a.disc.m_radius + b.disc.m_radius + kTouchSlop;
            return d.LengthSquared() <= reach * reach;
        }
        if (ca && b.isBox) return circleNearBox(b2Mul(a.xf, a.disc.m_p), a.disc.m_radius, b.bounds);
        if (cb && a.isBox) return circleNearBox(b2Mul(b.xf, b.disc.m_p), b.disc.m_radius, a.bounds);
        return overlapShapes(a.shape(), a.xf, b.shape(), b.xf);
    }

    static bool contains(const ColliderProxy& p, b2Vec2 pt) {
        if (!p.bounds.contains({pt.x, pt.y})) return false;
        return p.isBox || p.shape().TestPoint(p.xf, pt);
    }

    ColliderProxy* fromLeaf(int32 leaf) const { return static_cast<ColliderProxy*>(tree.GetUserData(leaf)); }

    static b2AABB aabbOf(Vec2 min, Vec2 max, float pad) {
        b2AABB box;
        box.lowerBound.Set(min.x - pad, min.y - pad);
        box.upperBound.Set(max.x + pad, max.y + pad);
        return box;
    }

    static void sortByCreation(std::vector<ColliderProxy*>& v) {
        std::sort(v.begin(), v.end(),
                  [](const ColliderProxy* a, const ColliderProxy* b) { return a->col->creationIndex_ < b->col->creationIndex_; });
    }

    static std::vector<Collider2D*> toColliders(const std::vector<ColliderProxy*>& v) {
        std::vector<Collider2D*> out;
        out.reserve(v.size());
        for (auto* p : v) out.push_back(p->col);
        return out;
    }

    // ---- queries (results in `cand`, creation order) ----

    void queryPoint(Vec2 pt, LayerMask mask) {
        cand.clear();
        struct Cb {
            PhysicsWorldImpl* w;
            b2Vec2 p;
            LayerMask mask;
            bool QueryCallback(int32 leaf) {
                ColliderProxy* px = w->fromLeaf(leaf);
                if (contains(*px, p) && mask.contains(px->col->gameObject().layer)) w->cand.push_back(px);
                return true;
            }
        } cb{this, b2Vec2(pt.x, pt.y), mask};
        tree.Query(&cb, aabbOf(pt, pt, 0));
        sortByCreation(cand);
    }

    void queryCircle(Vec2 pt, float r, LayerMask mask) {
        if (!(r > 0)) {
            queryPoint(pt, mask);
            return;
        }
        cand.clear();
        struct Cb {
            PhysicsWorldImpl* w;
            b2CircleShape disc;
            b2Transform xf;
            LayerMask mask;
            bool QueryCallback(int32 leaf) {
                ColliderProxy* px = w->fromLeaf(leaf);
                if (!mask.contains(px->col->gameObject().layer)) return true;
                bool hit;
                if (px->kind == ShapeKind::Circle) {
                    float reach = px->disc.m_radius + disc.m_radius + kTouchSlop;
                    hit = (b2Mul(px->xf, px->disc.m_p) - disc.m_p).LengthSquared() <= reach * reach;
                } else if (px->isBox) {
                    hit = circleNearBox(disc.m_p, disc.m_radius, px->bounds);
                } else {
                    hit = contains(*px, disc.m_p) || overlapShapes(px->shape(), px->xf, disc, xf);
                }
                if (hit) w->cand.push_back(px);
                return true;
            }
        } cb{this, {}, {}, mask};
        cb.disc.m_p.Set(pt.x, pt.y);
        cb.disc.m_radius = r;
        cb.xf.SetIdentity();
        tree.Query(&cb, aabbOf(pt, pt, r + kTouchSlop));
        sortByCreation(cand);
    }

    // Every collider touching `self` (itself excluded) into `out`, unsorted.
    void queryTouching(const ColliderProxy& self, std::vector<ColliderProxy*>& out) {
        struct Cb {
            const PhysicsWorldImpl* w;
            const ColliderProxy* self;
            std::vector<ColliderProxy*>* out;
            bool QueryCallback(int32 leaf) {
                ColliderProxy* px = w->fromLeaf(leaf);
                if (px != self && overlaps(*self, *px)) out->push_back(px);
                return true;
            }
        } cb{this, &self, &out};
        tree.Query(&cb, aabbOf(self.bounds.min, self.bounds.max, kTouchSlop));
    }

    void raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
        hits.clear();
        float len = direction.length();
        Vec2 dir = len > 0 && std::isfinite(len) ? direction * (1.f / len) : Vec2{};
        if (!(distance >= 0)) distance = 0;  // negative or NaN
        if (!std::isfinite(distance)) distance = Physics2D::kUnlimited;
        if (dir == Vec2{} || distance == 0) {
            // No length: what the ray starts inside.
            queryPoint(origin, mask);
            for (ColliderProxy* p : cand) hits.push_back({p->col, origin, dir * -1.f, 0});
            return;
        }
        struct Cb {
            PhysicsWorldImpl* w;
            Vec2 origin, dir;
            float len;
            LayerMask mask;
            float RayCastCallback(const b2RayCastInput& in, int32 leaf) {
                ColliderProxy* px = w->fromLeaf(leaf);
                if (!mask.contains(px->col->gameObject().layer)) return in.maxFraction;
                // Box2D does not report a shape the ray starts in: it is hit at distance 0.
                if (contains(*px, in.p1)) {
                    w->hits.push_back({px->col, origin, dir * -1.f, 0});
                    return in.maxFraction;
                }
                b2RayCastOutput out;
                if (px->shape().RayCast(&out, in, px->xf, 0)) {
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
        tree.RayCast(&cb, in);
        std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            if (a.distance != b.distance) return a.distance < b.distance;
            return a.collider->creationIndex() < b.collider->creationIndex();
        });
    }

    // ---- delivery ----

    template <class F>
    void deliverTo(GameObject& go, F&& fn) {
        if (go.destroyRequested() || !go.activeInHierarchy()) return;
        // Snapshot by id: a callback may add, remove or disable components.
        size_t start = deliverIds.size();
        for (auto& c : go.components())
            if (c->isActiveAndEnabled()) deliverIds.push_back(c->id());
        size_t end = deliverIds.size();
        for (size_t i = start; i < end; ++i) {
            auto* comp = static_cast<Component*>(ObjectTable::get(deliverIds[i]));
            if (comp && comp->isActiveAndEnabled()) fn(*comp);
        }
        deliverIds.resize(start);
    }

    // The collider a contact names, while its memory lasts (the id's generation makes it exact).
    static Collider2D* lookup(ObjectId id) { return static_cast<Collider2D*>(ObjectTable::lookupAny(id)); }

    // ---- trigger contacts ----

    void endContactsOf(uint64_t ci) {
        auto it = std::remove_if(contacts.begin(), contacts.end(), [&](const Contact& k) {
            if (k.ia != ci && k.ib != ci) return false;
            if (k.announced) pendingExits.push_back(k);
            return true;
        });
        contacts.erase(it, contacts.end());
    }

    void deliverExit(const Contact& k) {
        Collider2D* a = lookup(k.a);
        Collider2D* b = lookup(k.b);
        if (!a || !b) return;  // one side's memory is gone: nothing to hand over
        deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerExit2D(*b); });
        deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerExit2D(*a); });
    }

    void deliverPendingExits() {
        for (int guard = 0; guard < 16 && !pendingExits.empty(); ++guard) {
            exitBatch.clear();
            exitBatch.swap(pendingExits);
            for (const Contact& k : exitBatch) deliverExit(k);
        }
        exitBatch.clear();
    }

    static bool live(Collider2D* c) { return c && c->inWorld_ && c->alive(); }

    void findContacts() {
        found.clear();
        for (ColliderProxy* p : triggers) {
            passCand.clear();
            queryTouching(*p, passCand);
            const GameObject* self = &p->col->gameObject();
            for (ColliderProxy* q : passCand) {
                if (&q->col->gameObject() == self) continue;
                Collider2D* x = p->col;
                Collider2D* y = q->col;
                if (y->creationIndex_ < x->creationIndex_) std::swap(x, y);
                found.push_back({x->creationIndex_, y->creationIndex_, x->id(), y->id(), false});
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(), [](const Contact& a, const Contact& b) { return a.sameAs(b); }),
                    found.end());
    }

    void step() {
        // Exits of contacts ended since the last step come first (they may run any code).
        deliverPendingExits();
        // Offsets and trigger flags are plain fields: read them once per step. No callback runs
        // from here to the end of the pass.
        triggers.clear();
        for (ColliderProxy* p : all) {
            if (p->col->offset != p->bakedOffset) markShape(*p->col);
            if (p->col->isTrigger) triggers.push_back(p);
        }
        sync();
        std::erase_if(triggers, [](const ColliderProxy* p) { return p->leaf == b2_nullNode; });

        findContacts();
        began.clear();
        stayed.clear();
        ended.clear();
        size_t i = 0, j = 0;
        while (i < contacts.size() || j < found.size()) {
            if (j == found.size() || (i < contacts.size() && contacts[i] < found[j])) {
                ended.push_back(contacts[i++]);
            } else if (i == contacts.size() || found[j] < contacts[i]) {
                began.push_back(found[j++]);
            } else {
                found[j].announced = contacts[i].announced;
                stayed.push_back(found[j]);
                ++i;
                ++j;
            }
        }
        contacts.swap(found);

        for (const Contact& k : ended)
            if (k.announced) deliverExit(k);
        for (const Contact& k : began) {
            Collider2D* a = lookup(k.a);
            Collider2D* b = lookup(k.b);
            if (!live(a) || !live(b)) continue;  // ended by an earlier callback of this step
            auto it = std::lower_bound(contacts.begin(), contacts.end(), k);
            if (it == contacts.end() || !it->sameAs(k)) continue;
            it->announced = true;
            deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerEnter2D(*b); });
            deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerEnter2D(*a); });
        }
        for (const Contact& k : stayed) {
            Collider2D* a = lookup(k.a);
            Collider2D* b = lookup(k.b);
            if (!live(a) || !live(b)) continue;
            deliverTo(a->gameObject(), [b](Component& c) { c.onTriggerStay2D(*b); });
            if (live(a) && live(b)) deliverTo(b->gameObject(), [a](Component& c) { c.onTriggerStay2D(*a); });
        }
    }

    // ---- pointer ----

    struct FrontKey {
        int rank = -1, order = 0;
        uint64_t created = 0;
        bool operator<(const FrontKey& o) const {
            if (rank != o.rank) return rank < o.rank;
            if (order != o.order) return order < o.order;
            return created < o.created;
        }
    };

    static FrontKey frontOf(const GameObject& go) {
        FrontKey best;
        for (auto& c : go.components()) {
            auto* r = dynamic_cast<const Renderer2D*>(c.get());
            if (!r || !r->isActiveAndEnabled()) continue;
            FrontKey k{SortingLayers::rank(r->sortingLayerName), r->sortingOrder, r->creationIndex()};
            if (best.rank < 0 || best < k) best = k;
        }
        return best;
    }

    Collider2D* pick(Vec2 worldPoint) {
        sync();
        queryPoint(worldPoint, Layers::defaultRaycastLayers());
        Collider2D* best = nullptr;
        float bestZ = 0;
        FrontKey bestFront;
        for (ColliderProxy* p : cand) {  // creation order: the earlier wins a full tie
            float z = p->col->transform().position().z;
            FrontKey f = frontOf(p->col->gameObject());
            if (!best || z < bestZ || (z == bestZ && bestFront < f)) {
                best = p->col;
                bestZ = z;
                bestFront = f;
            }
        }
        return best;
    }

    void pointerStep() {
        if (Input::getMouseButtonDown()) {
            pressed.reset();
            if (Input::isPointerOverUI()) return;
            Camera* cam = Camera::main();
            if (!cam) return;
            Vec3 w = cam->screenToWorldPoint(Input::mousePosition());
            Collider2D* hit = pick({w.x, w.y});
            if (!hit) return;
            pressed = &hit->gameObject();
            deliverTo(hit->gameObject(), [](Component& c) { c.onMouseDown(); });
        } else if (Input::getMouseButton()) {
            if (GameObject* g = pressed.get()) deliverTo(*g, [](Component& c) { c.onMouseDrag(); });
        } else if (Input::getMouseButtonUp()) {
            GameObject* g = pressed.get();
            pressed.reset();
            if (g) deliverTo(*g, [](Component& c) { c.onMouseUp(); });
        }
    }
};

// ---------------- the system ----------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) { g_world = this; }

PhysicsWorld::~PhysicsWorld() {
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return g_world; }

void PhysicsWorld::fixedStep(float) { impl_->step(); }
void PhysicsWorld::pointerStep() { impl_->pointerStep(); }

void PhysicsWorld::advance(float) {
    // Contacts ended by a disable or destroy during this frame: hand out their exits before the
    // destroyed colliders are released at the end of the frame.
    if (impl_->pendingExits.empty()) return;
    bool was = Time::inFixedStep();
    Time::setInFixedStep(true);
    impl_->deliverPendingExits();
    Time::setInFixedStep(was);
}

int PhysicsWorld::contactCount() const { return static_cast<int>(impl_->contacts.size()); }
GameObject* PhysicsWorld::pressedObject() const { return impl_->pressed.get(); }

// Runs after the other systems in each hook, so that exits pending at the end of the animation
// phase include whatever the others destroyed.
ENG_REGISTER_SYSTEM(PhysicsWorld, 900);

// ---------------- collider hooks ----------------

namespace physics_detail {

void addCollider(Collider2D& c) {
    if (g_world) g_world->impl().add(c);
}
void removeCollider(Collider2D& c) {
    if (g_world) g_world->impl().remove(c);
}
void colliderMoved(Collider2D& c) {
    if (g_world) g_world->impl().markDirty(c);
}
void colliderShapeChanged(Collider2D& c) {
    if (g_world) g_world->impl().markShape(c);
}
Bounds2D colliderBounds(const Collider2D& c) {
    if (!g_world) return {};
    g_world->impl().sync();
    return PhysicsWorldImpl::proxyOf(c)->bounds;
}
bool colliderContains(const Collider2D& c, Vec2 p) {
    if (!g_world) return false;
    g_world->impl().sync();
    const ColliderProxy* px = PhysicsWorldImpl::proxyOf(c);
    return px->leaf != b2_nullNode && PhysicsWorldImpl::contains(*px, b2Vec2(p.x, p.y));
}

}  // namespace physics_detail

// ---------------- queries ----------------

namespace {
PhysicsWorldImpl* world() {
    if (!g_world) return nullptr;
    PhysicsWorldImpl& w = g_world->impl();
    w.sync();
    return &w;
}
}  // namespace

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 point, float radius, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w) return {};
    w->queryCircle(point, radius, mask);
    return PhysicsWorldImpl::toColliders(w->cand);
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 point, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w) return {};
    w->queryPoint(point, mask);
    return PhysicsWorldImpl::toColliders(w->cand);
}

Collider2D* Physics2D::overlapPoint(Vec2 point, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w) return nullptr;
    w->queryPoint(point, mask);
    return w->cand.empty() ? nullptr : w->cand.front()->col;
}

std::vector<Collider2D*> Physics2D::overlapColliderAll(const Collider2D& c) {
    PhysicsWorldImpl* w = world();
    if (!w || !PhysicsWorldImpl::inWorld(c)) return {};
    const ColliderProxy* self = PhysicsWorldImpl::proxyOf(c);
    if (self->leaf == b2_nullNode) return {};
    w->cand.clear();
    w->queryTouching(*self, w->cand);
    PhysicsWorldImpl::sortByCreation(w->cand);
    return PhysicsWorldImpl::toColliders(w->cand);
}

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w) return {};
    w->raycast(origin, direction, distance, mask);
    return w->hits;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    PhysicsWorldImpl* w = world();
    if (!w) return {};
    w->raycast(origin, direction, distance, mask);
    return w->hits.empty() ? RaycastHit2D{} : w->hits.front();
}

void Physics2D::syncTransforms() {
    if (g_world) g_world->impl().sync();
}

int Physics2D::colliderCount() { return g_world ? static_cast<int>(g_world->impl().all.size()) : 0; }

}  // namespace eng
