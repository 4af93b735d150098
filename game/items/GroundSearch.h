#pragma once
// Where a let-go thing finds the floor: the searches that items, characters and clothes share.
// Each kind keeps its own landing (what it does once a ground is found); only the looking is here.
#include "engine/core/Math.h"
#include "engine/physics/Physics2D.h"

namespace ground {

// Grounds farther than this from the one looking are not seen.
constexpr float kSearchStart = 100.f;

// Whether the collider belongs to a floor (tagged "Ground").
bool IsGround(const eng::Collider2D& c);

// The first collider tagged "Ground" within `radius` of `at`, in the overlap query's order, or null.
eng::Collider2D* GroundUnder(eng::Vec2 at, float radius);

// Straight down from `from`, of unlimited length: among the hits tagged "Ground", the one whose
// object's origin is nearest to `from`. Only distances below kSearchStart count, and of equal
// distances the hit nearer along the ray wins. Null when there is none.
eng::Transform* NearestGroundBelow(eng::Vec3 from);

}  // namespace ground
