#pragma once
// 2D colliders and queries (Box2D inside; no Box2D type appears here).
//
// Result orders, which game code and tests rely on:
//   - overlap queries (overlapCircleAll, overlapPointAll, overlapColliderAll): collider creation order;
//   - ray queries (raycastAll): nearest first, ties by collider creation order. A ray that starts
//     inside a collider hits it at distance 0.
// Every query includes triggers and skips disabled colliders and colliders on inactive objects.
// Shapes are closed: a point on an edge is inside, and shapes that touch (share an edge or a
// corner, within 1e-4 units) overlap. There is no skin: boxes 0.005 apart do not touch.
// Collider placement follows its object's world position, rotation and scale (mirroring included;
// a circle takes the larger scale); a query right after a move sees the new place. A shape without
// area (zero scale, collinear points) takes part in no query; its bounds are still reported.
// A collider's offset and trigger flag read and write like plain fields and tell the physics world
// when they are set, so queries and the next step see them at once (no step looks at every
// collider). Other shape settings go through their setters.
// Trigger contacts and pointer callbacks on colliders: see engine/physics/PhysicsWorld.h.
// Returned pointers are valid for the current frame only: keep Ref<> handles across frames.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace eng {

class Transform;
class Collider2D;

// A setting of a collider that reads and writes like a plain value and tells its collider when
// it is set.
template <class T>
class ColliderSetting {
public:
    ColliderSetting(Collider2D* owner, bool shape, T value) : v_(value), owner_(owner), shape_(shape) {}
    ColliderSetting(const ColliderSetting&) = delete;
    ColliderSetting& operator=(const ColliderSetting& o) { return *this = o.v_; }
    ColliderSetting& operator=(const T& v);
    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    friend bool operator==(const ColliderSetting& a, const T& b) { return a.v_ == b; }

private:
    T v_;
    Collider2D* owner_;
    bool shape_;  // a change of shape (offset), or of the trigger flag
};

class Collider2D : public Component {
public:
    ~Collider2D() override;
    ColliderSetting<bool> isTrigger{this, false, false};
    ColliderSetting<Vec2> offset{this, true, Vec2{}};

    Bounds2D bounds() const;
    bool overlapPoint(Vec2 p) const;
    // Creation order among colliders (result ordering).
    uint64_t creationIndex() const { return creationIndex_; }
    // In the physics world now (enabled, on an active object, while an engine runs).
    bool inPhysicsWorld() const { return inWorld_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onTransformChanged() override;

    // Shape in the collider's local space has changed (size, radius, points, offset).
    void shapeChanged();

protected:
    Collider2D();

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    template <class T>
    friend class ColliderSetting;
    void settingChanged(bool shape);
    uint64_t creationIndex_;
    void* body_ = nullptr;       // physics internal
    bool dirty_ = false;         // on the world's list of colliders to sync before the next query
    bool inWorld_ = false;
};

class BoxCollider2D : public Collider2D {
public:
    // Size in local units. Until set (by a scene file or code), a box added to an object with a
    // sprite renderer fits that sprite.
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);  // negative values are taken as 0
    bool autoSize() const { return autoSize_; }
    // On: fit the sprite again the next time the box wakes (a copy of an unfitted template keeps
    // fitting). Off: keep the current size.
    void setAutoSize(bool on) { autoSize_ = on; }
    void awake() override;

private:
    Vec2 size_{1, 1};
    bool autoSize_ = true;
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void setRadius(float r);  // negative values are taken as 0

private:
    float radius_ = 0.5f;
};

class PolygonCollider2D : public Collider2D {
public:
    // Convex polygon in local units (3..8 points; the convex hull is used, in either winding).
    const std::vector<Vec2>& points() const { return points_; }
    // A list of fewer than 3 or more than 8 points is refused (logged; the old points stay).
    void setPoints(std::vector<Vec2> pts);

private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};
    float distance = 0;
    Transform* transform() const;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static constexpr float kUnlimited = 10000.f;  // "unlimited" ray length

    static std::vector<Collider2D*> overlapCircleAll(Vec2 point, float radius, LayerMask mask = LayerMask::all());
    static std::vector<Collider2D*> overlapPointAll(Vec2 point, LayerMask mask = LayerMask::all());
    // First collider (creation order) containing the point: the 2D ray query from a point.
    static Collider2D* overlapPoint(Vec2 point, LayerMask mask = LayerMask::all());
    // Every collider touching `c` (no filter).
    static std::vector<Collider2D*> overlapColliderAll(const Collider2D& c);
    static std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance = kUnlimited,
                                                LayerMask mask = Layers::defaultRaycastLayers());
    static RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = kUnlimited,
                                LayerMask mask = Layers::defaultRaycastLayers());
    // Brings every moved collider up to date (queries do this themselves).
    static void syncTransforms();
    static int colliderCount();
    // Changes whenever a collider joins or leaves the world, moves or changes shape (in any world
    // of the process): while it stays the same, every query gives the same answer as before.
    static uint64_t worldVersion();
};

template <class T>
ColliderSetting<T>& ColliderSetting<T>::operator=(const T& v) {
    if (v_ == v) return *this;
    v_ = v;
    owner_->settingChanged(shape_);
    return *this;
}

}  // namespace eng
