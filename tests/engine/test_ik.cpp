// The jointed-arm solver: alone on poses, and as a chain of scene transforms run by the frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/IKChain.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace eng;

namespace {

// Four bones of 1 along x, straight out from the origin.
IKPose straightArm(int joints = 4) {
    IKPose p;
    p.angles.assign(size_t(joints), 0.f);
    p.bones.assign(size_t(joints), Vec2{1, 0});
    return p;
}
Vec2 tipOf(const IKPose& p) { return ikPositions(p).back(); }
float lengthOf(Vec2 v) { return v.length(); }

}  // namespace

TEST(IKSolver, ReachesTargetsWithinReach) {
    struct Case {
        Vec2 target;
    } cases[] = {{{2, 2}}, {{-1.5f, 1}}, {{0.5f, -3}}, {{3.9f, 0.2f}}, {{-2, -2}}};
    for (const Case& c : cases) {
        IKPose pose = straightArm();
        float left = solveCCD(pose, c.target, 50, 1e-3f);
        EXPECT_LT(left, 2e-3f) << c.target.x << "," << c.target.y;
        EXPECT_LT(lengthOf(tipOf(pose) - c.target), 2e-3f);
        // Bone lengths are kept: each joint stays 1 from the next.
        auto pos = ikPositions(pose);
        for (size_t i = 0; i + 1 < pos.size(); ++i) EXPECT_NEAR(lengthOf(pos[i + 1] - pos[i]), 1.f, 1e-4f);
    }
}

TEST(IKSolver, StretchesStraightTowardsATargetOutOfReach) {
    IKPose pose = straightArm();
    pose.angles = {40, -30, 60, 10};
    Vec2 target{0, 10};
    float left = solveCCD(pose, target, 100, 1e-3f);
    EXPECT_NEAR(left, 6.f, 1e-2f);  // 10 away, 4 long
    auto pos = ikPositions(pose);
    for (auto& p : pos) {
        EXPECT_NEAR(p.x, 0.f, 2e-2f);  // every joint on the line to the target
        EXPECT_GE(p.y, -1e-3f);
    }
    EXPECT_NEAR(pos.back().y, 4.f, 1e-2f);
}

TEST(IKSolver, KeepsEveryJointWithinItsLimits) {
    IKPose pose = straightArm(3);
    pose.limits = {{-20, 20}, {0, 45}, {-10, 10}};
    solveCCD(pose, {-2, 1}, 50, 1e-3f);  // far behind the limited arm: it cannot get there
    for (size_t i = 0; i < pose.angles.size(); ++i) {
        EXPECT_GE(pose.angles[i], pose.limits[i].minDeg - 1e-3f) << i;
        EXPECT_LE(pose.angles[i], pose.limits[i].maxDeg + 1e-3f) << i;
    }
    // It bent as far as the limits let it, towards the target side (up).
    EXPECT_NEAR(pose.angles[0], 20.f, 1e-3f);
    EXPECT_GT(tipOf(pose).y, 1.f);
}

TEST(IKSolver, TargetAtTheBaseIsStable) {
    IKPose pose = straightArm();
    pose.angles = {10, 20, 30, 40};
    solveCCD(pose, {0, 0}, 20, 1e-3f);
    IKPose again = pose;
    solveCCD(again, {0, 0}, 20, 1e-3f);
    for (size_t i = 0; i < pose.angles.size(); ++i) {
        EXPECT_TRUE(std::isfinite(pose.angles[i]));
        EXPECT_NEAR(again.angles[i], pose.angles[i], 1.f) << i;  // no drift from one solve to the next
    }
    // A chain folded onto its base: nothing to reach for, and nothing turns.
    IKPose folded;
    folded.angles = {0, 180};
    folded.bones = {{1, 0}, {1, 0}};
    solveCCD(folded, {0, 0}, 20, 1e-3f);
    EXPECT_FLOAT_EQ(folded.angles[0], 0.f);
    EXPECT_FLOAT_EQ(folded.angles[1], 180.f);
}

TEST(IKChainComponent, SceneArmFollowsItsTargetEachFrameAfterBehaviours) {
    Engine engine;
    // Base at (1, 1), three joints 1 apart, tip at the end; the whole arm under a turned parent.
    GameObject* holder = GameObject::create("Crane");
    holder->transform().setPosition({1, 1, 0});
    holder->transform().setLocalEulerAngles({0, 0, 30});
    Transform* parent = &holder->transform();
    std::vector<Ref<Transform>> joints;
    for (int i = 0; i < 3; ++i) {
        GameObject* j = GameObject::create("J" + std::to_string(i), parent);
        j->transform().setLocalPosition(i == 0 ? Vec3{} : Vec3{1, 0, 0});
        joints.emplace_back(&j->transform());
        parent = &j->transform();
    }
    GameObject* tip = GameObject::create("Tip", parent);
    tip->transform().setLocalPosition({1, 0, 0});
    GameObject* target = GameObject::create("Target");
    target->transform().setPosition({2, 3, 0});
    IKChain* chain = holder->addComponent<IKChain>();
    chain->joints = joints;
    chain->endEffector = &tip->transform();
    chain->target = &target->transform();
    chain->limits = {{-170, 170}};
    chain->iterations = 30;
    engine.step(1.f / 60);
    EXPECT_LT((tip->transform().position() - target->transform().position()).length(), 0.01f);
    for (auto& j : joints) {
        Vec3 e = j->localEulerAngles();
        EXPECT_NEAR(e.x, 0.f, 1e-3f);
        EXPECT_NEAR(e.y, 0.f, 1e-3f);
    }

    target->transform().setPosition({-0.5f, 2, 0});
    engine.step(1.f / 60);
    EXPECT_LT((tip->transform().position() - target->transform().position()).length(), 0.01f);

    // A destroyed joint leaves the chain alone, without a crash.
    GameObject::destroy(target);
    engine.step(1.f / 60);
    SUCCEED();
}
