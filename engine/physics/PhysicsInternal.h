#pragma once
// What the collider components ask of the physics world (engine internal).
#include "engine/physics/Physics2D.h"

namespace eng::physics_detail {

void addCollider(Collider2D& c);
void removeCollider(Collider2D& c);
void colliderMoved(Collider2D& c);
void colliderShapeChanged(Collider2D& c);
void colliderTriggerChanged(Collider2D& c);
Bounds2D colliderBounds(const Collider2D& c);
bool colliderContains(const Collider2D& c, Vec2 p);

}  // namespace eng::physics_detail
