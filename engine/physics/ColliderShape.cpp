/*
 * Turns a collider component into a Box2D shape with a rigid transform, and answers overlap and
 * containment for such shapes. placeShape() splits the object's matrix into a turn and a
 * remainder, has build() bake the remainder into the circle or polygon when it changed, then
 * refreshes the world box. The tests read only the resulting ColliderProxy, so it has to be placed
 * again after its object moves. Overlap tries the world boxes first, then exact shortcuts, then
 * Box2D's distance routine.
 */
#include "engine/physics/ColliderShape.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"

namespace eng::physics_detail {

namespace {

// Below this the shape is a point or a line (zero scale): it takes part in no query.
constexpr float kMinArea = 1e-9f;
constexpr float kWeld = 1e-5f;

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Twice the signed area of triangle o, a, b: positive for a left turn, 0 when the points lie on a
// line.
float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull, counter-clockwise, without repeated or collinear points. Returns its size.
int convexHull(const b2Vec2* in, int n, b2Vec2* out /* room for 2n */) {
    b2Vec2 pts[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        bool dup = false;
        for (int j = 0; j < m && !dup; ++j) dup = b2DistanceSquared(in[i], pts[j]) <= kWeld * kWeld;
        if (!dup)
            pts[m++] = in[i];
    }
    if (m < 3)
        return 0;
    for (int i = 1; i < m; ++i) {  // at most 8 points: insertion sort by x, then y
        b2Vec2 v = pts[i];
        int j = i;
        for (; j > 0 && (v.x < pts[j - 1].x || (v.x == pts[j - 1].x && v.y < pts[j - 1].y)); --j) pts[j] = pts[j - 1];
        pts[j] = v;
    }
    // Monotone chain: the first pass builds the lower edge from left to right, the second returns
    // along the top. Popping at cross <= 0 removes right turns and collinear points, so (0,0),
    // (1,0), (2,0) keeps only the ends.
    int k = 0;
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
        out[k++] = pts[i];
    }
    // lo stops the second pass from popping the finished lower edge.
    for (int i = m - 2, lo = k + 1; i >= 0; --i) {
        while (k >= lo && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
        out[k++] = pts[i];
    }
    return k - 1;  // the last point repeats the first
}

void build(ColliderProxy& p);
void setPolygon(ColliderProxy& p, const b2Vec2* raw, int n);
void computeBounds(ColliderProxy& p);

bool boxesNear(const Bounds2D& a, const Bounds2D& b) {
    // Widened by the same slop as the exact tests, so this quick rejection does not lose a
    // touching pair.
    return a.min.x <= b.max.x + kTouchSlop && b.min.x <= a.max.x + kTouchSlop && a.min.y <= b.max.y + kTouchSlop &&
           b.min.y <= a.max.y + kTouchSlop;
}

}  // namespace

ShapeKind shapeKindOf(const Collider2D& c) {
    if (dynamic_cast<const CircleCollider2D*>(&c))
        return ShapeKind::Circle;
    if (dynamic_cast<const PolygonCollider2D*>(&c))
        return ShapeKind::Polygon;
    // build() casts to BoxCollider2D on this answer, so a new collider type needs its own branch
    // above.
    return ShapeKind::Box;
}

bool placeShape(ColliderProxy& p) {
    const Affine& m = p.col->transform().localToWorld();
    float a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    // Split the object's 2D linear map into a rotation (the direction of its local x axis) and
    // what is left (scale, mirror), which is baked into the shape.
    float theta = 0, cs = 1, sn = 0;
    if (c == 0 && a > 0) {
        // Not turned: the common case, without trigonometry.
    } else {
        // An x axis scaled to nothing has no direction; the y axis then gives the angle.
        if (a * a + c * c > 1e-20f)
            theta = std::atan2(c, a);
        else if (b * b + d * d > 1e-20f)
            theta = std::atan2(-b, d);
        cs = std::cos(theta);
        sn = std::sin(theta);
    }
    // The inverse turn applied to the matrix. A 90 degree turn with scale 2 leaves {2, 0, 0, 2}; a
    // mirror in x becomes a half turn with {1, 0, 0, -1}.
    float k[4] = {cs * a + sn * c, cs * b + sn * d, -sn * a + cs * c, -sn * b + cs * d};
    float scale = std::max({1.f, std::fabs(k[0]), std::fabs(k[1]), std::fabs(k[2]), std::fabs(k[3])});
    bool same = true;
    // Compared with the values last baked, not the last ones seen, so small differences cannot
    // pile up unnoticed; a NaN counts as a change.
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
    return rebuilt;
}

namespace {

void build(ColliderProxy& p) {
    p.shapeDirty = false;
    p.bakedOffset = p.col->offset;
    const float* k = p.bake;
    auto apply = [k](Vec2 v) { return b2Vec2(k[0] * v.x + k[1] * v.y, k[2] * v.x + k[3] * v.y); };
    Vec2 off = p.col->offset;
    if (p.kind == ShapeKind::Circle) {
        auto& cc = static_cast<CircleCollider2D&>(*p.col);
        // A circle stays a circle under uneven scale and takes the larger axis: radius 1 at scale
        // (2, 3) becomes 3.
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
        // Corners may come out clockwise under a mirror; convexHull() puts them back in order.
        raw[n++] = apply(off + Vec2{-h.x, -h.y});
        raw[n++] = apply(off + Vec2{h.x, -h.y});
        raw[n++] = apply(off + Vec2{h.x, h.y});
        raw[n++] = apply(off + Vec2{-h.x, h.y});
    } else {
        for (Vec2 v : static_cast<PolygonCollider2D&>(*p.col).points())
            if (n < b2_maxPolygonVertices)
                raw[n++] = apply(v + off);
    }
    setPolygon(p, raw, n);
}

// Fills the polygon directly (not through b2PolygonShape::Set, which asserts on thin shapes).
void setPolygon(ColliderProxy& p, const b2Vec2* raw, int n) {
    b2PolygonShape& poly = p.poly;
    poly.m_radius = 0;
    // Keep the raw corners for the bounds even when the shape turns out degenerate.
    poly.m_count = n;
    for (int i = 0; i < n; ++i) poly.m_vertices[i] = raw[i];
    p.valid = false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(raw[i].x) || !std::isfinite(raw[i].y))
            return;
    b2Vec2 hull[2 * b2_maxPolygonVertices];
    int h = convexHull(raw, n, hull);
    if (h < 3 || h > b2_maxPolygonVertices)
        return;
    float area2 = 0;
    b2Vec2 centroid(0, 0);
    for (int i = 0; i < h; ++i) {
        b2Vec2 a = hull[i], b = hull[(i + 1) % h];
        float cr = b2Cross(a, b);
        area2 += cr;
        // Each edge is weighted by its triangle with the origin. For the unit square area2 is 2
        // and the sum (3, 3), so dividing by 3 * area2 gives (0.5, 0.5).
        centroid += cr * (a + b);
    }
    if (area2 * 0.5f <= kMinArea)
        return;
    poly.m_count = h;
    for (int i = 0; i < h; ++i) {
        poly.m_vertices[i] = hull[i];
        b2Vec2 e = hull[(i + 1) % h] - hull[i];
        // Points outward because the hull is counter-clockwise: the bottom edge (1, 0) gives (0,
        // -1).
        b2Vec2 nrm(e.y, -e.x);
        nrm.Normalize();
        poly.m_normals[i] = nrm;
    }
    poly.m_centroid = (1.f / (3.f * area2)) * centroid;
    p.valid = true;
}

void computeBounds(ColliderProxy& p) {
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
        // A quarter turn still counts as a box; the tolerance, relative to the edge's length,
        // absorbs the rounding of sine and cosine.
        b2Vec2 e = b2Mul(p.xf.q, p.poly.m_vertices[(i + 1) % 4] - p.poly.m_vertices[i]);
        float tol = 1e-6f * e.Length();
        p.isBox = std::fabs(e.x) <= tol || std::fabs(e.y) <= tol;
    }
}

}  // namespace

bool overlapShapes(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
    b2DistanceInput in;
    in.proxyA.Set(&a, 0);
    in.proxyB.Set(&b, 0);
    in.transformA = xa;
    in.transformB = xb;
    // Takes circle radii off the distance; polygons carry 0, set in setPolygon().
    in.useRadii = true;
    b2SimplexCache cache;
    // b2Distance() reads the cache for a starting guess, so it must begin empty.
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out.distance <= kTouchSlop;
}

bool circleNearBox(b2Vec2 c, float r, const Bounds2D& box) {
    // Offset from the box's nearest point, 0 when the centre is inside. Centre (4, 5) and a box
    // from 0 to 1 give 3 and 4, so radius 5 touches.
    float dx = c.x - std::clamp(c.x, box.min.x, box.max.x);
    float dy = c.y - std::clamp(c.y, box.min.y, box.max.y);
    float reach = r + kTouchSlop;
    return dx * dx + dy * dy <= reach * reach;
}

bool shapesOverlap(const ColliderProxy& a, const ColliderProxy& b) {
    if (!boxesNear(a.bounds, b.bounds))
        return false;
    // Exact shortcuts for the common shapes; the general test for everything else.
    if (a.isBox && b.isBox)
        return true;
    bool ca = a.kind == ShapeKind::Circle, cb = b.kind == ShapeKind::Circle;
    if (ca && cb) {
        b2Vec2 d = b2Mul(a.xf, a.disc.m_p) - b2Mul(b.xf, b.disc.m_p);
        float reach = a.disc.m_radius + b.disc.m_radius + kTouchSlop;
        return d.LengthSquared() <= reach * reach;
    }
    if (ca && b.isBox)
        return circleNearBox(b2Mul(a.xf, a.disc.m_p), a.disc.m_radius, b.bounds);
    if (cb && a.isBox)
        return circleNearBox(b2Mul(b.xf, b.disc.m_p), b.disc.m_radius, a.bounds);
    return overlapShapes(a.shape(), a.xf, b.shape(), b.xf);
}

bool shapeContains(const ColliderProxy& p, b2Vec2 pt) {
    if (!p.bounds.contains({pt.x, pt.y}))
        return false;
    // For isBox the bounds are the shape itself, so the test above has already decided.
    return p.isBox || p.shape().TestPoint(p.xf, pt);
}

}  // namespace eng::physics_detail
