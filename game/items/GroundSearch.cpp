/*
 * Finds floors through physics queries, by overlap around a point or by a ray cast down, keeping
 * only colliders with the ground tag.
 */
#include "game/items/GroundSearch.h"

#include "game/core/GameManager.h"

namespace ground {
bool IsGround(const eng::Collider2D& c) { return c.gameObject().compareTag(GameNames::GroundTag); }

eng::Collider2D* GroundUnder(eng::Vec2 at, float radius) {
    for (eng::Collider2D* c : eng::Physics2D::overlapCircleAll(at, radius))
        if (IsGround(*c)) return c;
    return nullptr;
}

eng::Transform* NearestGroundBelow(eng::Vec3 from) {
    float best = kSearchStart;
    eng::Transform* target = nullptr;
    for (const eng::RaycastHit2D& hit : eng::Physics2D::raycastAll(from.xy(), {0, -1})) {
        if (!hit.collider || !IsGround(*hit.collider)) continue;
        eng::Transform* t = hit.transform();
        // Measured to the object's origin, not the hit point: at equal depth, an origin 30
        // sideways and 40 down counts as 50.
        float d = eng::Vec3::distance(t->position(), from);
        if (d < best) {
            best = d;
            target = t;
        }
    }
    return target;
}

}  // namespace ground
