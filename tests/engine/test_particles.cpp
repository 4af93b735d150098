/*
 * Runs particle effects frame by frame in a real Engine and checks their emission, lifetime,
 * motion, colour, repeatability and drawing, and how burst lists are read from JSON. A test makes
 * an inactive effect, sets its fields and then activates it, which starts it playing; after that
 * it lets time run or calls emit() for an exact number. The fixture switches continuous emission
 * off, so a test that wants a rate must set one. Drawing goes to a context that counts calls
 * instead of painting.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

// Takes the place of a real drawing target. It counts the two kinds of call apart, which shows
// whether an effect drew dots or sprites, and keeps the colour of the latest call so that fading
// can be measured.
class CountingContext : public DrawContext {
public:
    int sprites = 0, polygons = 0;
    Color lastColor;
    void drawSprite(const Sprite&, const Affine&, Vec2, Vec2, Color tint, bool, bool) override {
        ++sprites;
        lastColor = tint;
    }
    void drawPolygon(const Vec2*, int, Color c) override {
        ++polygons;
        lastColor = c;
    }
};

class ParticleTest : public ::testing::Test {
protected:
    // The effect comes back inactive, so the caller can still set fields that are used at the
    // start, and must activate the object itself. The fixed seed keeps random choices the same
    // from run to run.
    ParticleSystem* makeEffect(const std::string& name = "Sparkles") {
        auto* go = GameObject::create(name);
        go->setActive(false);  // configure before it wakes and plays
        auto* ps = go->addComponent<ParticleSystem>();
        ps->randomSeed = 42;
        ps->rateOverTime = 0;
        return ps;
    }
    void run(float seconds) { engine.run(seconds, kFrame); }
    Engine engine;
};

}  // namespace

// Ten per second for one second plus a burst of 5 gives 15 particles. At 1.1 s emission is over,
// but the first particles live until 3 s. The last ones are born by 1 s and gone by 4 s, before
// the second run ends at 4.1 s.
TEST_F(ParticleTest, EmitsAtItsRateAndBurstsForItsDurationThenFinishes) {
    auto* ps = makeEffect();
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 10;
    ps->bursts = {{0, 5}};
    ps->startLifetime = 3;
    ps->gameObject().setActive(true);  // playOnAwake
    EXPECT_TRUE(ps->isEmitting());
    run(1.1f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // live particles keep it playing
    EXPECT_EQ(ps->particleCount(), 15);
    run(3.f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

// The burst of 3 falls at 0, 0.5, 1.0 and 1.5 s, the single one at 0.25, 0.75 and 1.25 s; its next
// turn at 1.75 s is past the end. The lifetime of 10 s keeps every particle alive, so the count is
// the total emitted: 15.
TEST_F(ParticleTest, LoopingRepeatsItsBurstsEveryCycle) {
    auto* ps = makeEffect();
    ps->duration = 0.5f;
    ps->bursts = {{0, 3}, {0.25f, 1}};
    ps->startLifetime = 10;
    ps->gameObject().setActive(true);
    run(1.6f);  // cycles begun at 0, 0.5, 1.0, 1.5
    EXPECT_EQ(ps->particleCount(), 4 * 3 + 3 * 1);
    EXPECT_TRUE(ps->isEmitting());
    // The clock counts within the current cycle: 1.6 s less three full cycles of 0.5 s is 0.1 s.
    EXPECT_NEAR(ps->time(), 0.1f, 0.02f);
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinishAndClearRemovesThem) {
    auto* ps = makeEffect();
    ps->rateOverTime = 30;
    ps->startLifetime = 0.5f;
    ps->gameObject().setActive(true);
    run(0.3f);
    int alive = ps->particleCount();
    EXPECT_GT(alive, 0);
    ps->stop();
    // At 0.1 s after the stop the newest particles are still younger than their 0.5 s, so the
    // effect counts as playing. The next 0.5 s outlasts them.
    run(0.1f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_LE(ps->particleCount(), alive);
    run(0.5f);
    EXPECT_FALSE(ps->isPlaying());

    ps->play();
    run(0.2f);
    EXPECT_GT(ps->particleCount(), 0);
    ps->stop();
    // With emission stopped and no particles left, the effect is over at once; no frame has to run
    // in between.
    ps->clear();
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, StartColourSetAtRunTimeColoursNewParticlesOnly) {
    auto* ps = makeEffect();
    ps->startColor = {1, 0, 0, 1};
    ps->gameObject().setActive(true);
    ps->emit(2);
    ps->startColor = {0, 0, 1, 1};
    ps->emit(1);
    ASSERT_EQ(ps->particleCount(), 3);
    EXPECT_EQ(ps->particles()[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(ps->particles()[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(ps->particles()[2].color, Color(0, 0, 1, 1));
}

// Direction 0 points along +x, so speed 2 for 0.5 s moves the particle from 10 to 11. Gravity set
// later acts on the living particle too: 4 for 0.5 s gives a y velocity of -2.
TEST_F(ParticleTest, ParticlesMoveWithSpeedDirectionAndGravity) {
    auto* ps = makeEffect();
    ps->direction = 0;
    ps->spreadAngle = 0;
    ps->startSpeed = 2;
    ps->startLifetime = 5;
    ps->gameObject().setActive(true);
    ps->gameObject().transform().setPosition({10, 0, 0});
    ps->emit(1);
    run(0.5f);
    Vec2 p = ps->worldPosition(ps->particles()[0]);
    EXPECT_NEAR(p.x, 11.f, 0.01f);
    EXPECT_NEAR(p.y, 0.f, 1e-4f);
    ps->gravity = 4;
    run(0.5f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -2.f, 0.05f);
    // Emitter-space particles follow the emitter; world-space ones stay behind.
    auto* world = makeEffect("Smoke");
    world->worldSpace = true;
    world->startSpeed = 0;
    world->gameObject().setActive(true);
    world->emit(1);
    ps->gameObject().transform().setPosition({20, 0, 0});
    world->gameObject().transform().setPosition({20, 0, 0});
    EXPECT_GT(ps->worldPosition(ps->particles()[0]).x, 20.f);
    EXPECT_NEAR(world->worldPosition(world->particles()[0]).x, 0.f, 1e-4f);
}

TEST_F(ParticleTest, RunsRepeatExactly) {
    auto positions = [&](int seed) {
        // Seeding the shared source again before each run is what makes the runs with seed 0
        // equal, as those take their seed from it.
        Random::seed(7);
        auto* ps = makeEffect("Run" + std::to_string(seed));
        ps->randomSeed = seed;
        ps->rateOverTime = 20;
        ps->spreadAngle = 180;
        ps->shapeRadius = 1;
        ps->gameObject().setActive(true);
        run(0.5f);
        std::vector<float> out;
        // Folds both coordinates into one number, so a difference in x or in y shows up in the
        // comparison.
        for (auto& p : ps->particles()) out.push_back(p.position.x + 3 * p.position.y);
        // Must come after the copy into out, because deactivating clears the particles.
        ps->gameObject().setActive(false);
        return out;
    };
    EXPECT_EQ(positions(5), positions(5));
    EXPECT_NE(positions(5), positions(6));
    EXPECT_EQ(positions(0), positions(0));  // seeded from the game's random source
}

TEST_F(ParticleTest, StandsStillAtTimeScaleZeroAndClearsWhenDeactivated) {
    auto* ps = makeEffect();
    ps->rateOverTime = 20;
    ps->startLifetime = 5;
    ps->gameObject().setActive(true);
    run(0.5f);
    int n = ps->particleCount();
    Time::setTimeScale(0);
    run(1.f);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_NEAR(ps->time(), 0.5f, 0.02f);
    Time::setTimeScale(1);
    ps->gameObject().setActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->bounds().empty);
}

TEST_F(ParticleTest, DrawsDotsOrSpritesFadingOverLife) {
    auto* ps = makeEffect();
    ps->startLifetime = 1;
    ps->startSpeed = 0;
    ps->startSize = 0.5f;
    ps->alphaAtEnd = 0;
    ps->gameObject().setActive(true);
    EXPECT_TRUE(ps->bounds().empty);
    ps->emit(3);
    run(0.5f);
    CountingContext dots;
    ps->draw(dots);
    EXPECT_EQ(dots.polygons, 6);  // a halo and a core each
    // Halfway through a life of 1 s, fading to 0 has halved the alpha: 0.75 becomes 0.375.
    EXPECT_NEAR(dots.lastColor.a, 0.75f * 0.5f, 0.02f);
    Bounds2D b = ps->bounds();
    ASSERT_FALSE(b.empty);
    // The particles do not move, so the bounds are as wide as one particle.
    EXPECT_NEAR(b.size().x, 0.5f, 1e-4f);
    ps->sprite = Sprite::makeSolid("dot", 10, 10);
    CountingContext sprites;
    ps->draw(sprites);
    EXPECT_EQ(sprites.sprites, 3);
    EXPECT_EQ(sprites.polygons, 0);
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    auto* ps = makeEffect();
    ps->maxParticles = 4;
    ps->gameObject().setActive(true);
    ps->emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST(ParticleFields, RegisteredAndBurstsRead) {
    const ComponentType* t = ComponentRegistry::byName("ParticleSystem");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"duration", "looping", "playOnAwake", "rateOverTime", "bursts", "startLifetime", "startSpeed",
                          "spreadAngle", "gravity", "startColor", "startSize", "sizeAtEnd", "sprite", "sortingLayerName",
                          "sortingOrder"})
        EXPECT_NE(t->field(f), nullptr) << f;

    // Bursts hold no references, so a reader that resolves nothing is enough to call the codec.
    struct NoRefs : FieldReader {
        GameObject* resolveObject(const std::string&) override { return nullptr; }
        std::shared_ptr<void> resolveAsset(const std::string&, const std::string&) override { return nullptr; }
    } none;
    std::vector<ParticleBurst> bursts;
    // A burst may be a pair of time and count or an object with these keys. A negative count or a
    // missing one throws FieldError.
    FieldCodec<std::vector<ParticleBurst>>::read(Json::parse(R"([[0, 5], {"time": 0.5, "count": 2}])"), bursts, none);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[1].count, 2);
    EXPECT_FLOAT_EQ(bursts[1].time, 0.5f);
    EXPECT_THROW(FieldCodec<std::vector<ParticleBurst>>::read(Json::parse(R"([[0, -1]])"), bursts, none), FieldError);
    EXPECT_THROW(FieldCodec<std::vector<ParticleBurst>>::read(Json::parse(R"([{"time": 1}])"), bursts, none), FieldError);
}
