#pragma once
// One collider's shape as the physics world holds it (engine internal): the collider's local shape
// with its object's scale and mirror baked in, placed by a rigid transform (world position and z
// angle), its exact world box, and the exact overlap and containment tests between such shapes.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <cstddef>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;

namespace physics_detail {

// Shapes that touch count as overlapping; this absorbs float noise at shared edges. Box2D's
// polygon skin (0.01) is not used: our polygons carry no radius, so boxes 0.005 apart do not touch.
constexpr float kTouchSlop = 1e-4f;

enum class ShapeKind { Box, Circle, Polygon };

struct ColliderProxy {
    Collider2D* col = nullptr;
    ShapeKind kind = ShapeKind::Box;
    int32 leaf = b2_nullNode;  // its leaf in the broad-phase tree; none while degenerate or not finite
    size_t slot = 0;           // index in the world's list of colliders
    size_t triggerSlot = 0;    // index in the world's list of triggers, while listed there
    bool listedTrigger = false;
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
        if (kind == ShapeKind::Circle)
            return disc;
        return poly;
    }
};

// The kind of shape a collider component has.
ShapeKind shapeKindOf(const Collider2D& c);
// Places the shape where the collider's object is now, rebuilding it when its size, scale, mirror
// or offset changed. Returns whether it was rebuilt (the broad phase then takes a fresh leaf).
bool placeShape(ColliderProxy& p);

// Exact tests (closed shapes: touching within kTouchSlop counts).
bool shapesOverlap(const ColliderProxy& a, const ColliderProxy& b);
bool shapeContains(const ColliderProxy& p, b2Vec2 pt);
// A circle (world centre c, radius r) against an axis-aligned box.
bool circleNearBox(b2Vec2 c, float r, const Bounds2D& box);
// The general test between two placed Box2D shapes.
bool overlapShapes(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb);

}  // namespace physics_detail
}  // namespace eng
