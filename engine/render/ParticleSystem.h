#pragma once
// A particle effect: sparkles, bubbles, smoke puffs, water drops. Emits for `duration` seconds
// (round again when `looping`), at `rateOverTime` per second and in bursts at given times of each
// cycle; each particle starts at the emitter (within `shapeRadius`) with `startSpeed` in a cone of
// `spreadAngle` around `direction`, falls with `gravity`, and lives `startLifetime` seconds while
// its size goes from `startSize` to startSize * `sizeAtEnd` and its alpha from the start colour's to
// that times `alphaAtEnd`.
//
// play() starts emitting from the start of a cycle (nothing when already emitting); stop() ends
// emission and lets live particles finish; clear() removes the live particles. isPlaying() is true
// while emitting or while particles are alive. Changing `startColor` (or any start value) at run
// time applies to particles emitted from then on.
// Particles advance in game time (they stand still at time scale 0), after the frame's animators.
// Random choices come from the effect's own generator, seeded by `randomSeed` or, when that is 0,
// by one draw from the game's random source at the first emission, so runs repeat exactly.
// Without a sprite, particles are drawn as soft round dots.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"

namespace eng {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
};

class ParticleSystem : public Renderer2D {
public:
    // Emission.
    float duration = 1.f;
    bool looping = true;
    bool playOnAwake = true;  // plays each time it is enabled on an active object
    float rateOverTime = 10.f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 500;
    // Each particle at its start.
    float startLifetime = 1.f;
    float startSpeed = 2.f;
    float direction = 90.f;    // degrees in the emitter's space; 90 is up
    float spreadAngle = 30.f;  // full width of the cone, degrees
    float shapeRadius = 0.f;
    float gravity = 0.f;  // world units per second squared, downwards (negative rises: bubbles)
    Color startColor{1, 1, 1, 1};
    float startSize = 0.2f;  // world units
    // Over each particle's life.
    float sizeAtEnd = 1.f;   // size at the end of life, as a multiple of its start size
    float alphaAtEnd = 1.f;  // alpha at the end of life, as a multiple of its start alpha
    std::shared_ptr<Sprite> sprite;
    bool worldSpace = false;  // particles stay where they were emitted (true) or move with the emitter
    int randomSeed = 0;

    struct Particle {
        Vec2 position, velocity;  // world or emitter space (see worldSpace)
        float age = 0, lifetime = 1, size = 0.2f;
        Color color;
    };

    void play();
    void stop();
    void clear();
    // Emits `count` particles now (even when not playing).
    void emit(int count);
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current emission cycle.
    float time() const { return cycleTime_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // World position of a particle.
    Vec2 worldPosition(const Particle& p) const;

    // Advances by dt seconds (called by the particle system runner).
    void simulate(float dt);

    Bounds2D bounds() const override;
    void draw(DrawContext& ctx) const override;
    // A particle of the start size at the emitter (none are alive before the effect runs).
    void drawPlanned(DrawContext& ctx) const override;

    void onEnable() override;
    void onDisable() override;

private:
    void emitOne();
    float random01();
    void emitOver(float from, float to);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;  // fraction of a particle owed by the rate
    uint64_t rng_ = 0;
};

template <>
struct FieldCodec<ParticleBurst> {
    // [time, count] or {"time": t, "count": n}
    static void read(const Json& j, ParticleBurst& v, FieldReader&);
    static Json write(const ParticleBurst& v, FieldWriter&) { return Json::array({v.time, v.count}); }
    static void remap(ParticleBurst&, const RefRemap&) {}
};

}  // namespace eng
