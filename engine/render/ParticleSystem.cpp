/*
 * Simulates particle effects and draws their live particles. Enabling an effect puts it in a
 * shared list; ParticleRunner walks that list in the Particles phase and calls simulate, which
 * ages and moves the live particles first and then emits new ones through emitOver, emit and
 * emitOne. Positions are kept in world or emitter space according to worldSpace, and worldPosition
 * converts them for bounds and draw. Size and alpha are worked out from a particle's age whenever
 * they are needed, not stored back.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/RendererFields.h"

namespace eng {
namespace {

// The enabled effects. Entries are Refs, so one whose effect is gone tests false and can be
// dropped by the runner.
std::vector<Ref<ParticleSystem>>& runningEffects() {
    static std::vector<Ref<ParticleSystem>> list;
    return list;
}

constexpr int kDotSides = 12;

void drawDot(DrawContext& ctx, Vec2 c, float radius, Color color) {
    Vec2 pts[kDotSides];
    for (int i = 0; i < kDotSides; ++i) {
        float a = 2 * kPi * float(i) / kDotSides;
        pts[i] = {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    }
    ctx.drawPolygon(pts, kDotSides, color);
}

}  // namespace

void FieldCodec<ParticleBurst>::read(const Json& j, ParticleBurst& v, FieldReader&) {
    const char* what = "a burst [time, count] or {\"time\": t, \"count\": n}";
    Json t, n;
    if (j.is_array() && j.size() == 2) {
        t = j[0];
        n = j[1];
    } else if (j.is_object() && j.contains("time") && j.contains("count") && j.size() == 2) {
        t = j["time"];
        n = j["count"];
    } else {
        throw FieldError(what);
    }
    // The time may be a whole or fractional number, but the count must be a JSON integer: 2.0 is
    // refused.
    if (!t.is_number() || t.get<double>() < 0 || !n.is_number_integer() || n.get<long long>() < 0) throw FieldError(what);
    v.time = t.get<float>();
    // Capped while still 64 bits wide, so a huge count cannot wrap when narrowed to int.
    v.count = static_cast<int>(std::min<long long>(n.get<long long>(), 100000));
}

// An xorshift generator returning values from 0 up to, but not including, 1. State 0 means not
// seeded yet; xorshift would also stay at 0 for ever, hence the replacement by 1. Stopping or
// disabling the effect does not reset the state, so a replay continues the sequence.
float ParticleSystem::random01() {
    if (rng_ == 0) {
        uint64_t seed = randomSeed != 0 ? uint64_t(uint32_t(randomSeed))
                                        : (uint64_t(Random::range(1 << 30)) << 30) ^ uint64_t(Random::range(1 << 30));
        rng_ = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
        if (rng_ == 0) rng_ = 1;
    }
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float exactly, so rounding cannot produce 1.
    return float(rng_ >> 40) / float(1u << 24);
}

// Calling this during emission leaves the cycle untouched. Otherwise the cycle and the owed
// fraction restart, while particles still alive stay.
void ParticleSystem::play() {
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
}

void ParticleSystem::stop() { emitting_ = false; }
void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) emitOne();
}

// At the maxParticles limit the particle is dropped, not postponed. The number and order of
// random01 calls (one for the angle, two more with a shapeRadius) decide what a given randomSeed
// produces, so changing them changes seeded effects.
void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    // The random part runs from -0.5 to 0.5 of the cone: direction 90 with spreadAngle 30 gives 75
    // to 105 degrees.
    float angle = (direction + (random01() - 0.5f) * spreadAngle) * kDeg2Rad;
    Vec2 dir{std::cos(angle), std::sin(angle)};
    Vec2 offset{};
    if (shapeRadius > 0) {
        // The square root spreads particles evenly over the disc: half the radius holds a quarter
        // of the area, and a draw of 0.25 gives exactly half the radius.
        float r = shapeRadius * std::sqrt(random01());
        float a = 2 * kPi * random01();
        offset = {r * std::cos(a), r * std::sin(a)};
    }
    if (worldSpace) {
        // Converted once at birth, so later emitter movement does not carry the particle along.
        // The velocity takes only the emitter's rotation; its scale does not change the speed.
        p.position = transform().transformPoint({offset.x, offset.y, 0}).xy();
        p.velocity = transform().rotation().rotate({dir.x, dir.y, 0}).xy() * startSpeed;
    } else {
        p.position = offset;
        p.velocity = dir * startSpeed;
    }
    // Kept above zero because bounds and draw divide by it.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

// Emits what is due in the span from `from` up to, but not including, `to`. Adjoining spans
// therefore fire a burst on their shared edge once, and a burst timed at or after the cycle's end
// does not fire.
void ParticleSystem::emitOver(float from, float to) {
    // With a rate of 10 and steps of 0.016 s each step adds 0.16; the seventh reaches 1.12, emits
    // one particle and carries 0.12 over.
    rateCarry_ += std::max(0.f, rateOverTime) * (to - from);
    int n = static_cast<int>(rateCarry_ + 1e-4f);  // frame steps do not sum exactly: 60 x 1/60 is a hair under 1
    // The tolerance can round up to a particle not quite earned, which would leave a tiny negative
    // carry.
    rateCarry_ = std::max(0.f, rateCarry_ - float(n));
    for (auto& b : bursts)
        if (b.time >= from && b.time < to) n += b.count;
    emit(n);
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Gravity pulls down in the world; in emitter space that direction turns with the emitter.
    Vec2 pull{0, -gravity};
    if (!worldSpace) pull = transform().rotation().inverse().rotate({0, -gravity, 0}).xy();
    // Runs before emission, so a new particle is first drawn at its starting place with age 0.
    std::erase_if(particles_, [dt](Particle& p) {
        p.age += dt;
        return p.age >= p.lifetime;
    });
    // Velocity is updated before position, so this step's gravity already counts in the move.
    for (auto& p : particles_) {
        p.velocity = p.velocity + pull * dt;
        p.position = p.position + p.velocity * dt;
    }
    if (!emitting_) return;
    const float len = std::max(1e-3f, duration);
    float t0 = cycleTime_, t1 = cycleTime_ + dt;
    int cycles = 0;
    // Splits the step at each cycle end so that no burst is missed. With a length of 1, cycleTime_
    // 0.9 and dt 0.25, it emits over 0.9 to 1, then over 0 to 0.15.
    while (t1 >= len) {
        emitOver(t0, len);
        if (!looping) {
            emitting_ = false;
            cycleTime_ = len;
            return;
        }
        t1 -= len;
        t0 = 0;
        // Bounds the work of a very long step: after 16 cycle ends the remaining whole cycles are
        // skipped, and only the position within the cycle is kept.
        if (++cycles >= 16) {
            t1 = std::fmod(t1, len);
            break;
        }
    }
    emitOver(t0, t1);
    cycleTime_ = t1;
}

Vec2 ParticleSystem::worldPosition(const Particle& p) const {
    return worldSpace ? p.position : transform().transformPoint({p.position.x, p.position.y, 0}).xy();
}

Bounds2D ParticleSystem::bounds() const {
    Bounds2D b;
    if (!isActiveAndEnabled() || particles_.empty()) return b;
    // Emitter-space particles grow with the emitter's x scale; the absolute value keeps a mirrored
    // emitter from turning sizes negative.
    const float scale = worldSpace ? 1.f : std::fabs(transform().lossyScale().x);
    for (auto& p : particles_) {
        Vec2 c = worldPosition(p);
        float f = p.age / p.lifetime;
        float h = 0.5f * p.size * lerpf(1.f, sizeAtEnd, f) * scale;
        Vec2 lo{c.x - h, c.y - h}, hi{c.x + h, c.y + h};
        if (b.empty) {
            b.min = lo;
            b.max = hi;
            b.empty = false;
        } else {
            b.min = {std::min(b.min.x, lo.x), std::min(b.min.y, lo.y)};
            b.max = {std::max(b.max.x, hi.x), std::max(b.max.y, hi.y)};
        }
    }
    return b;
}

void ParticleSystem::draw(DrawContext& ctx) const {
    if (!isActiveAndEnabled()) return;
    const float scale = worldSpace ? 1.f : std::fabs(transform().lossyScale().x);
    const float z = transform().position().z;
    for (auto& p : particles_) {
        float f = p.age / p.lifetime;
        float size = p.size * lerpf(1.f, sizeAtEnd, f) * scale;
        // A negative sizeAtEnd gets here before the particle dies: with -1 the size reaches zero
        // at half its life.
        if (size <= 0) continue;
        Color c = p.color;
        c.a *= lerpf(1.f, alphaAtEnd, f);
        Vec2 at = worldPosition(p);
        if (sprite) {
            Vec2 sz = sprite->size();
            // The particle's size is the sprite's width and the height keeps the picture's
            // proportions: a 2 x 1 sprite at size 0.2 is 0.1 high.
            float h = sz.x > 0 ? size * sz.y / sz.x : size;
            ctx.drawSprite(*sprite, Affine::trs({at.x, at.y, z}, Quat::identity(), Vec3::one()), {-size / 2, -h / 2}, {size, h}, c,
                           false, false);
        } else {
            // A soft dot: a faint halo under a brighter core.
            drawDot(ctx, at, size / 2, {c.r, c.g, c.b, c.a * 0.4f});
            drawDot(ctx, at, size * 0.3f, {c.r, c.g, c.b, c.a * 0.75f});
        }
    }
}

// Dots use no picture, so without a sprite there is nothing to make ahead.
void ParticleSystem::drawPlanned(DrawContext& ctx) const {
    if (!sprite) return;
    const float size = startSize * (worldSpace ? 1.f : std::fabs(transform().lossyScale().x));
    if (!(size > 0)) return;
    Vec2 sz = sprite->size();
    float h = sz.x > 0 ? size * sz.y / sz.x : size;
    Vec3 at = transform().position();
    ctx.drawSprite(*sprite, Affine::trs(at, Quat::identity(), Vec3::one()), {-size / 2, -h / 2}, {size, h}, startColor, false,
                   false);
}

void ParticleSystem::onEnable() {
    runningEffects().push_back(this);
    if (playOnAwake) play();
}

// Live particles go too, so enabling the effect again starts from an empty picture.
void ParticleSystem::onDisable() {
    std::erase(runningEffects(), Ref<ParticleSystem>(this));
    stop();
    clear();
}

namespace {

class ParticleRunner final : public EngineSystem {
public:
    void run(FramePhase, float dt) override {
        // Walking a copy stays valid even if the shared list changes meanwhile. As a member, the
        // copy can reuse its storage from frame to frame.
        scratch_ = runningEffects();
        for (auto& r : scratch_)
            if (ParticleSystem* p = r.get(); p && p->isActiveAndEnabled()) p->simulate(dt);
        std::erase_if(runningEffects(), [](const Ref<ParticleSystem>& r) { return !r; });
    }

private:
    std::vector<Ref<ParticleSystem>> scratch_;
};

}  // namespace

ENG_REGISTER_SYSTEM(ParticleRunner, FramePhase::Particles);

ENG_COMPONENT(ParticleSystem, "ParticleSystem", [](auto& t) {
    t.engineType();
    // Renderer2D is not a registered type: an inherit<Renderer2D>() here gave no sorting fields.
    registerSortingFields(t);
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("rateOverTime", &ParticleSystem::rateOverTime);
    t.field("bursts", &ParticleSystem::bursts);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("direction", &ParticleSystem::direction);
    t.field("spreadAngle", &ParticleSystem::spreadAngle);
    t.field("shapeRadius", &ParticleSystem::shapeRadius);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("sizeAtEnd", &ParticleSystem::sizeAtEnd);
    t.field("alphaAtEnd", &ParticleSystem::alphaAtEnd);
    t.field("sprite", &ParticleSystem::sprite);
    t.field("worldSpace", &ParticleSystem::worldSpace);
    t.field("randomSeed", &ParticleSystem::randomSeed);
    // Playing, emitting and the particle count are run-time state with no registered field, so
    // they are added to the dump here.
    t.dumpExtra([](const ParticleSystem& p, Json& out) {
        out["playing"] = p.isPlaying();
        out["emitting"] = p.isEmitting();
        out["particles"] = p.particleCount();
        out["startColor"] = Json::array({p.startColor.r, p.startColor.g, p.startColor.b, p.startColor.a});
    });
});

}  // namespace eng
