// Physics queries and steps in a room of 2,000 boxes, 40 units wide (the point and ray layouts of
// our engine workloads: Scatter(2, 2000, 40, 25)).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"

using namespace eng;

namespace {

struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    // Unsigned overflow wraps the state modulo 2^32, so a seed always replays the same sequence.
    // Narrowing to float can round the largest states up to exactly 1, so u() may return b itself.
    float next() {
        state = 1664525u * state + 1013904223u;
        return float(double(state) / 4294967296.0);
    }
    float u(float a, float b) { return a + (b - a) * next(); }
};

struct Room {
    // Built before the constructor body creates any objects and destroyed after both vectors,
    // whose item pointers are plain and own nothing.
    Engine engine;
    std::vector<GameObject*> items;
    std::vector<Vec2> points;

    explicit Room(uint32_t pointSeed) {
        Lcg r(2);
        for (int i = 0; i < 2000; ++i) {
            // The order of the draws (w, h, cx, cy) is part of the layout: swapping them gives a
            // different room for the same seed.
            float w = r.u(0.4f, 1.2f), h = r.u(0.4f, 1.2f);
            // Keeps the whole box inside the room: with w = 1 the centre falls between 0.5 and
            // 39.5.
            float cx = r.u(w / 2, 40 - w / 2), cy = r.u(h / 2, 25 - h / 2);
            auto* g = GameObject::create("Item");
            // The layout counts y downwards and the world upwards, so the room spans y from 0 to
            // -25.
            g->transform().setPosition({cx, -cy, 0});
            g->addComponent<BoxCollider2D>()->setSize({w, h});
            items.push_back(g);
        }
        // A generator of its own lets the point seed vary while the boxes stay where they are.
        Lcg q(pointSeed);
        for (int i = 0; i < 10000; ++i) {
            float x = q.u(0, 40), y = q.u(0, 25);
            points.push_back({x, -y});
        }
        Physics2D::syncTransforms();
    }
};

void BM_CircleOverlapAtPoint(benchmark::State& state) {
    Room room(3);
    // The argument is in tenths of a unit: 0 asks for a bare point, 1 for a radius of 0.1.
    float radius = float(state.range(0)) / 10.f;
    size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        auto r = Physics2D::overlapCircleAll(room.points[i], radius);
        hits += r.size();
        ++calls;
        benchmark::DoNotOptimize(r.data());
        i = (i + 1) % room.points.size();
    }
    state.counters["avg_hits"] = double(hits) / double(calls);
}
BENCHMARK(BM_CircleOverlapAtPoint)->Arg(0)->Arg(1);

void BM_OverlapAtEmptyPoint(benchmark::State& state) {
    Room room(3);
    for (auto _ : state) {
        // Outside the room on both axes, so this times a query that finds nothing.
        auto r = Physics2D::overlapCircleAll({-50, 50}, 0);
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_OverlapAtEmptyPoint);

void BM_RayDownAllHits(benchmark::State& state) {
    Room room(4);
    size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        // The room is 25 units deep, so a length of 100 passes its bottom from any start point.
        auto r = Physics2D::raycastAll(room.points[i], {0, -1}, 100.f);
        hits += r.size();
        ++calls;
        benchmark::DoNotOptimize(r.data());
        i = (i + 1) % room.points.size();
    }
    state.counters["avg_hits"] = double(hits) / double(calls);
}
BENCHMARK(BM_RayDownAllHits);

void BM_ColliderAgainstAll(benchmark::State& state) {
    Room room(3);
    size_t i = 0, hits = 0, calls = 0;
    for (auto _ : state) {
        auto r = Physics2D::overlapColliderAll(*room.items[i]->getComponent<BoxCollider2D>());
        hits += r.size();
        ++calls;
        benchmark::DoNotOptimize(r.data());
        i = (i + 1) % room.items.size();
    }
    state.counters["avg_hits"] = double(hits) / double(calls);
}
BENCHMARK(BM_ColliderAgainstAll);

// 200 of the boxes move a little every step (as if carried or tweened); with arg 1 they are
// triggers, so the step also looks for their contacts.
void BM_PhysicsStep200Moving(benchmark::State& state) {
    Room room(3);
    bool triggers = state.range(0) != 0;
    std::vector<Vec3> home;
    for (int k = 0; k < 200; ++k) {
        // Every tenth box: 0, 10, up to 1990.
        GameObject* g = room.items[size_t(k) * 10];
        g->getComponent<BoxCollider2D>()->isTrigger = triggers;
        home.push_back(g->transform().position());
    }
    PhysicsWorld* world = room.engine.system<PhysicsWorld>();
    int frame = 0;
    for (auto _ : state) {
        // The offset grows from 0 to 1.18 over 60 steps, then jumps back to 0. It is added to the
        // stored home position, so the boxes never drift away however many iterations run.
        float dx = float(frame % 60) * 0.02f;
        for (int k = 0; k < 200; ++k)
            room.items[size_t(k) * 10]->transform().setPosition(home[size_t(k)] + Vec3{dx, 0, 0});
        // Runs the physics phase directly instead of a whole engine frame; the 200 position writes
        // above are timed with it.
        world->run(FramePhase::PhysicsStep, 0.02f);
        ++frame;
    }
    // Read once after the loop, so it is the count the last step left, not an average.
    state.counters["contacts"] = world->contactCount();
}
BENCHMARK(BM_PhysicsStep200Moving)->Arg(0)->Arg(1);

}  // namespace
