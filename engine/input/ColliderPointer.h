#pragma once
// Pointer callbacks on colliders: the input module's system that hands the primary pointer's
// press, drag and release to the object under it (rules in engine/physics/PhysicsWorld.h).
//
// Picking: of the colliders under the pointer (default ray layers, triggers included), the one
// nearest the camera (smallest world z of its object) wins; ties go to the object drawn in front
// (its enabled renderer of highest sorting layer, then order, then the later created), then to the
// earlier created collider. Where no collider that answers pointer callbacks holds the point, a
// small one whose finger-sized margin does takes the press (engine/input/TouchArea.h).
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Collider2D;
class GameObject;

class ColliderPointer : public EngineSystem {
public:
    void run(FramePhase phase, float dt) override;

    // The object pressed by the primary pointer, while the press lasts.
    GameObject* pressedObject() const { return pressed_.get(); }
    // The collider a press at `worldPoint` goes to, or null.
    static Collider2D* pick(Vec2 worldPoint);

private:
    Ref<GameObject> pressed_;
    std::vector<ObjectId> deliverIds_;
};

}  // namespace eng
