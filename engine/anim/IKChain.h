#pragma once
// A two-dimensional inverse-kinematics chain solved by cyclic coordinate descent: a list of joint
// transforms (base first), an end effector at the tip, and a target. Each iteration turns every
// joint, from the tip back to the base, about its z axis so that the line from the joint to the
// effector points at the target, within that joint's limits. The chain is solved once a frame in
// FramePhase::InverseKinematics, after the behaviours, their routines and tweens have run (so a
// behaviour that moves the target this frame sees the arm follow in the same frame's picture),
// before animators and particles advance.
//
// Limits are local z angles in degrees, relative to the joint's parent, as [min, max]; a joint
// without an entry (or with min > max) turns freely. A target out of reach stretches the chain
// straight towards it; a target at a joint's own position leaves that joint as it is.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {

struct IKJointLimit {
    float minDeg = 1;
    float maxDeg = -1;  // min > max: no limit
    bool limited() const { return minDeg <= maxDeg; }
};

// The pure solver, usable without a scene (tests, benchmarks). Joints are 2D: a local angle and the
// offset of the next joint (or the effector, for the last) in the joint's own frame.
struct IKPose {
    Vec2 base{};                 // world position of joint 0
    float baseAngle = 0;         // world angle of joint 0's parent frame, degrees
    std::vector<float> angles;   // local angle of each joint, degrees
    std::vector<Vec2> bones;     // offset from joint i to joint i+1 (the effector for the last)
    std::vector<IKJointLimit> limits;  // optional, per joint
};
// World positions of every joint and, last, the effector.
std::vector<Vec2> ikPositions(const IKPose& pose);
// Runs up to `iterations` passes; stops early once the effector is within `tolerance` of the
// target. Returns the distance left.
float solveCCD(IKPose& pose, Vec2 target, int iterations = 10, float tolerance = 0.001f);

class IKChain : public Component {
public:
    std::vector<Ref<Transform>> joints;  // base first; each is an ancestor of the next
    Ref<Transform> endEffector;          // the tip, a descendant of the last joint
    Ref<Transform> target;               // where the tip should go
    std::vector<Vec2> limits;            // per joint: [min, max] local z degrees
    int iterations = 10;
    float tolerance = 0.001f;

    // One solve now: turns the joints' local z rotations (their x and y angles are kept at 0).
    // Missing joints, effector or target: nothing happens.
    void solve();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
