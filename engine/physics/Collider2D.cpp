/*
 * Keeps collider components and the physics world in step. Enabling puts a collider in the world,
 * and disabling or destroying takes it out; in between, moves and edits are passed on to
 * physics_detail. While inWorld_ is false they are not passed on, because the world reads the
 * current values on joining. The setters correct or refuse bad values with a log line, whereas the
 * registered size, radius and points properties throw FieldError before those setters are reached.
 */
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace {
uint64_t g_nextColliderIndex = 1;
}

// Indices start at 1 and rise in construction order, so no two colliders share one.
Collider2D::Collider2D() : creationIndex_(g_nextColliderIndex++) { setWantsTransformEvents(true); }

// Covers a collider destroyed while still in the world, which would otherwise be left referring to
// freed memory.
Collider2D::~Collider2D() {
    if (inWorld_) physics_detail::removeCollider(*this);
}

void Collider2D::awake() {}
void Collider2D::onEnable() { physics_detail::addCollider(*this); }
void Collider2D::onDisable() { physics_detail::removeCollider(*this); }
void Collider2D::onDestroy() { physics_detail::removeCollider(*this); }
void Collider2D::onTransformChanged() {
    if (inWorld_) physics_detail::colliderMoved(*this);
}
void Collider2D::shapeChanged() {
    if (inWorld_) physics_detail::colliderShapeChanged(*this);
}
// shape is true for edits that change the geometry; a trigger change takes the other path.
void Collider2D::settingChanged(bool shape) {
    if (!inWorld_) return;  // read when it joins the world
    if (shape)
        physics_detail::colliderShapeChanged(*this);
    else
        physics_detail::colliderTriggerChanged(*this);
}

Bounds2D Collider2D::bounds() const { return inWorld_ ? physics_detail::colliderBounds(*this) : Bounds2D{}; }
bool Collider2D::overlapPoint(Vec2 p) const { return inWorld_ && physics_detail::colliderContains(*this, p); }

Transform* RaycastHit2D::transform() const { return collider ? &collider->transform() : nullptr; }

// ---- box ----

void BoxCollider2D::setSize(Vec2 s) {
    size_ = {std::fabs(s.x), std::fabs(s.y)};
    // Tests the argument, since size_ is already positive: (-2, 3) is stored as (2, 3) and logged.
    if (s.x < 0 || s.y < 0) Log::warning("BoxCollider2D size must not be negative; its absolute value is used");
    // An explicit size ends sprite fitting, or a later awake() would overwrite it.
    autoSize_ = false;
    shapeChanged();
}

void BoxCollider2D::awake() {
    Collider2D::awake();
    if (!autoSize_) return;
    // Fit the sprite drawn by this object (its local rectangle, before the transform).
    auto* sr = getComponent<SpriteRenderer>();
    // Without a sprite the current size and offset stay.
    if (!sr || !sr->sprite) return;
    Vec2 min, sz;
    sr->localRect(min, sz);
    // Written directly, since setSize() would clear autoSize_.
    size_ = {std::fabs(sz.x), std::fabs(sz.y)};
    // sz keeps its sign here so the centre is right for a flipped rectangle: min.x 1 and sz.x -2
    // give width 2 and centre 0.
    offset = {min.x + sz.x * 0.5f, min.y + sz.y * 0.5f};
    shapeChanged();
}

// ---- circle ----

void CircleCollider2D::setRadius(float r) {
    // Written as a negated test so that NaN is caught too; r < 0 would let it through.
    if (!(r >= 0)) {
        Log::warning("CircleCollider2D radius must be 0 or more; 0 is used");
        r = 0;
    }
    radius_ = r;
    shapeChanged();
}

// ---- polygon ----

void PolygonCollider2D::setPoints(std::vector<Vec2> pts) {
    if (pts.size() < 3 || pts.size() > 8) {
        Log::error("PolygonCollider2D on \"" + (ownerPtr() ? gameObject().path() : std::string("?")) +
                   "\": points need 3 to 8 entries, got " + std::to_string(pts.size()) + "; the old points stay");
        return;
    }
    points_ = std::move(pts);
    shapeChanged();
}

// ---- registration ----

ENG_COMPONENT(Collider2D, "Collider2D", [](auto& t) {
    t.engineType();
    t.noFactory();
    t.template property<bool>(
        "isTrigger", [](const Collider2D& c) { return c.isTrigger.get(); }, [](Collider2D& c, const bool& v) { c.isTrigger = v; });
    t.template property<Vec2>(
        "offset", [](const Collider2D& c) { return c.offset.get(); }, [](Collider2D& c, const Vec2& v) { c.offset = v; });
    // The dump shows what a collider does in the world now: its trigger flag and its world box
    // (null when empty: disabled, or on an inactive object).
    t.dumpExtra([](const Collider2D& c, Json& out) {
        out["isTrigger"] = c.isTrigger.get();
        Bounds2D b = c.bounds();
        out["bounds"] = b.empty ? Json(nullptr) : Json::array({b.min.x, b.min.y, b.max.x, b.max.y});
    });
});

ENG_COMPONENT(BoxCollider2D, "BoxCollider2D", [](auto& t) {
    t.engineType();
    t.template inherit<Collider2D>();
    t.template property<Vec2>(
        "size", [](const BoxCollider2D& b) { return b.size(); },
        [](BoxCollider2D& b, const Vec2& v) {
            if (v.x < 0 || v.y < 0) throw FieldError("a size [width, height] without negative values");
            // setSize() clears autoSize_, so autoSize has to be restored after this property.
            b.setSize(v);
        });
    // After "size": a copy of a box that still fits its sprite keeps fitting.
    t.template property<bool>(
        "autoSize", [](const BoxCollider2D& b) { return b.autoSize(); },
        [](BoxCollider2D& b, const bool& on) { b.setAutoSize(on); });
});

ENG_COMPONENT(CircleCollider2D, "CircleCollider2D", [](auto& t) {
    t.engineType();
    t.template inherit<Collider2D>();
    t.template property<float>(
        "radius", [](const CircleCollider2D& c) { return c.radius(); },
        [](CircleCollider2D& c, const float& r) {
            // Also rejects NaN, and reports the bad field instead of storing 0 as setRadius()
            // would.
            if (!(r >= 0)) throw FieldError("a radius of 0 or more");
            c.setRadius(r);
        });
});

ENG_COMPONENT(PolygonCollider2D, "PolygonCollider2D", [](auto& t) {
    t.engineType();
    t.template inherit<Collider2D>();
    t.template property<std::vector<Vec2>>(
        "points", [](const PolygonCollider2D& p) { return p.points(); },
        [](PolygonCollider2D& p, const std::vector<Vec2>& pts) {
            // Same limits as setPoints(), which would only log and keep the old points.
            if (pts.size() < 3 || pts.size() > 8) throw FieldError("a list of 3 to 8 points [x, y]");
            p.setPoints(pts);
        });
});

}  // namespace eng
