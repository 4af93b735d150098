/*
 * Bends chains of 2D joints until the tip meets a target, turning one joint at a time from the tip
 * back to the base. The method exists twice: solveCCD works on plain numbers and recomputes
 * positions through ikPositions, while IKChain::solve turns live transforms and reads the
 * positions back from them. Enabled chains sit in one shared list, which IKSystem walks when its
 * frame phase runs.
 */
#include "engine/anim/IKChain.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace eng {

namespace {

Vec2 rotated(Vec2 v, float deg) {
    float r = deg * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Angle in (-180, 180].
float wrap180(float deg) {
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by a turn: 190
    // gives 10 and then -170, and -190 gives -10, 350 and then 170.
    float r = std::fmod(deg + 180.f, 360.f);
    if (r < 0) r += 360.f;
    return r - 180.f;
}

std::vector<Ref<IKChain>>& liveChains() {
    static std::vector<Ref<IKChain>> list;
    return list;
}

}  // namespace

// Angles add up along the chain: from base (0, 0), bones (1, 0) and (1, 0) with angles 90 and -90
// give (0, 0), (0, 1), (1, 1). A joint without a bone entry puts the next point on top of itself.
std::vector<Vec2> ikPositions(const IKPose& pose) {
    std::vector<Vec2> out;
    out.reserve(pose.angles.size() + 1);
    Vec2 p = pose.base;
    float a = pose.baseAngle;
    for (size_t i = 0; i < pose.angles.size(); ++i) {
        out.push_back(p);
        a += pose.angles[i];
        p = p + rotated(i < pose.bones.size() ? pose.bones[i] : Vec2{}, a);
    }
    out.push_back(p);
    return out;
}

float solveCCD(IKPose& pose, Vec2 target, int iterations, float tolerance) {
    const size_t n = pose.angles.size();
    if (n == 0) return 0;
    std::vector<Vec2> pos = ikPositions(pose);
    auto distance = [&] { return (pos[n] - target).length(); };
    for (int it = 0; it < iterations && distance() > tolerance; ++it) {
        for (size_t k = n; k-- > 0;) {
            Vec2 toEnd = pos[n] - pos[k];
            Vec2 toTarget = target - pos[k];
            // A target (or an effector) on the joint itself gives no direction: leave this joint.
            if (toEnd.length() < 1e-6f || toTarget.length() < 1e-6f) continue;
            // The difference of two atan2 results can exceed half a turn; wrapping picks the short
            // way, so 170 - (-170) = 340 becomes -20.
            float turn = wrap180((std::atan2(toTarget.y, toTarget.x) - std::atan2(toEnd.y, toEnd.x)) * kRad2Deg);
            float wanted = pose.angles[k] + turn;
            if (k < pose.limits.size() && pose.limits[k].limited())
                wanted = clampf(wrap180(wanted), pose.limits[k].minDeg, pose.limits[k].maxDeg);
            pose.angles[k] = wanted;
            // The joints nearer the base must aim with the tip where this turn has just put it.
            pos = ikPositions(pose);
        }
    }
    return distance();
}

void IKChain::solve() {
    Transform* tip = endEffector.get();
    Transform* goal = target.get();
    if (!tip || !goal || joints.empty()) return;
    std::vector<Transform*> js;
    for (auto& j : joints) {
        if (!j) return;
        js.push_back(j.get());
    }
    const size_t n = js.size();
    for (int it = 0; it < iterations; ++it) {
        // Read again on each pass, since the goal may itself hang below a joint that has turned.
        Vec2 aim = goal->position().xy();
        if ((tip->position().xy() - aim).length() <= tolerance) return;
        for (size_t k = n; k-- > 0;) {
            Transform& j = *js[k];
            Vec2 p = j.position().xy();
            Vec2 toEnd = tip->position().xy() - p;
            Vec2 toTarget = aim - p;
            if (toEnd.length() < 1e-6f || toTarget.length() < 1e-6f) continue;
            float turn = wrap180((std::atan2(toTarget.y, toTarget.x) - std::atan2(toEnd.y, toEnd.x)) * kRad2Deg);
            // A mirrored parent turns the other way round in the world.
            const Transform* par = j.parent();
            Vec3 ps = par ? par->lossyScale() : Vec3{1, 1, 1};
            // One negative axis mirrors; two, as in (-1, -1), amount to a half turn and keep the
            // direction.
            if (ps.x * ps.y < 0) turn = -turn;
            float wanted = wrap180(j.localEulerAngles().z) + turn;
            if (k < limits.size() && limits[k].x <= limits[k].y)
                wanted = clampf(wrap180(wanted), limits[k].x, limits[k].y);
            j.setLocalEulerAngles({0, 0, wanted});
        }
    }
}

void IKChain::onEnable() { liveChains().push_back(this); }
void IKChain::onDisable() { std::erase(liveChains(), Ref<IKChain>(this)); }

namespace {
class IKSystem final : public EngineSystem {
public:
    void run(FramePhase, float) override {
        // Walking a copy keeps the loop valid if solving a chain changes the live list.
        scratch_ = liveChains();
        for (auto& r : scratch_)
            if (IKChain* c = r.get(); c && c->isActiveAndEnabled()) c->solve();
        std::erase_if(liveChains(), [](const Ref<IKChain>& r) { return !r; });
    }

private:
    std::vector<Ref<IKChain>> scratch_;
};
}  // namespace

ENG_REGISTER_SYSTEM(IKSystem, FramePhase::InverseKinematics);

ENG_COMPONENT(IKChain, "IKChain", [](auto& t) {
    t.field("joints", &IKChain::joints);
    t.field("endEffector", &IKChain::endEffector);
    t.field("target", &IKChain::target);
    t.field("limits", &IKChain::limits);
    t.field("iterations", &IKChain::iterations);
    t.field("tolerance", &IKChain::tolerance);
});

}  // namespace eng
