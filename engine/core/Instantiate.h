#pragma once
// Templates: copies of an object subtree with its components' field values. References that point
// inside the copied subtree are redirected to the copy; references outside are kept.
#include <memory>

#include "engine/core/GameObject.h"

namespace eng {

// A detached copy (owned by no scene; nothing wakes).
std::unique_ptr<GameObject> cloneDetached(const GameObject& source);
// A copy placed under `parent` (keeping the source's local values) or at the root of the active
// scene; it wakes at once if it lands active in a live scene.
GameObject* instantiate(const GameObject& source, Transform* parent = nullptr);
GameObject* instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace eng
