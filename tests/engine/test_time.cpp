// Game time, timed routines, delayed calls and tweens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

using namespace eng;

namespace {

constexpr float kDt = 1.f / 60.f;

class Stepper : public Component {
public:
    std::vector<std::string> log;
    Routine steps(float wait) {
        log.push_back("begin");
        co_await eng::wait(wait);
        log.push_back("after-wait");
        co_await eng::nextFrame();
        log.push_back("after-frame");
    }
    void awake() override {
        registerInvokable("Ping", [this] { log.push_back("ping@" + std::to_string(Time::frameCount())); });
    }
};

class TimeTest : public ::testing::Test {
protected:
    Engine engine;
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }
};

}  // namespace

TEST_F(TimeTest, RoutineRunsToFirstWaitAtOnceThenResumesInGameTime) {
    auto* s = GameObject::create("S")->addComponent<Stepper>();
    s->startRoutine(s->steps(0.05f));
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));
    frames(2);
    EXPECT_EQ(s->log.size(), 1u);
    frames(1);  // 3 frames of 1/60 s make 0.05 s
    EXPECT_EQ(s->log.back(), "after-wait");
    frames(1);
    EXPECT_EQ(s->log.back(), "after-frame");
}

TEST_F(TimeTest, TimeScaleZeroStopsRoutinesDelayedCallsAndTweensButNotUnscaledTime) {
    auto* g = GameObject::create("S");
    auto* s = g->addComponent<Stepper>();
    s->startRoutine(s->steps(0.1f));
    s->invoke("Ping", 0.1f);
    Tweens::moveX(g->transform(), 10.f, 0.1f);
    Time::setTimeScale(0);
    frames(30);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));
    EXPECT_FLOAT_EQ(g->transform().position().x, 0);
    EXPECT_EQ(engine.physicsStepsLastFrame(), 0);
    EXPECT_GT(Time::unscaledTime(), 0.4f);
    Time::setTimeScale(1);
    frames(8);
    EXPECT_NEAR(g->transform().position().x, 10.f, 1e-4);
    // Delayed calls run before routines within a frame.
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin", s->log[1], "after-wait", "after-frame"}));
    EXPECT_EQ(s->log[1].rfind("ping@", 0), 0u);
}

TEST_F(TimeTest, RoutineStopsWhenOwnerIsDeactivatedOrDestroyed) {
    auto* g = GameObject::create("S");
    auto* s = g->addComponent<Stepper>();
    s->startRoutine(s->steps(0.02f));
    g->setActive(false);
    g->setActive(true);
    frames(5);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));  // never resumed

    auto* h = GameObject::create("H");
    auto* s2 = h->addComponent<Stepper>();
    s2->startRoutine(s2->steps(0.02f));
    GameObject::destroy(h);
    frames(5);  // must not touch the destroyed component (ASan would tell)
}

TEST_F(TimeTest, DelayedCallsByNameRepeatCancelAndSkipDestroyedOwners) {
    auto* s = GameObject::create("S")->addComponent<Stepper>();
    s->invoke("Ping", 0.05f);
    EXPECT_TRUE(s->isInvoking("Ping"));
    frames(3);
    EXPECT_EQ(s->log.size(), 1u);
    EXPECT_FALSE(s->isInvoking("Ping"));

    s->invokeRepeating("Ping", 0, 1.f / 30.f);
    frames(6);
    EXPECT_EQ(s->log.size(), 5u);  // on frames 1, 2, 4 and 6 after the call
    s->cancelInvoke("Ping");
    frames(6);
    EXPECT_EQ(s->log.size(), 5u);

    s->invoke("Unknown", 0);  // not registered: logged, nothing scheduled
    EXPECT_FALSE(s->isInvoking("Unknown"));

    s->invoke("Ping", 0.02f);
    GameObject::destroy(&s->gameObject());
    frames(3);
}

TEST_F(TimeTest, TweenCompletesAtItsValueInCreationOrderAndDiesWithTarget) {
    auto* a = GameObject::create("A");
    auto* b = GameObject::create("B");
    std::vector<std::string> order;
    Tweens::move(b->transform(), {1, 2, 3}, 0.25f).onComplete([&] { order.push_back("b"); });
    Tweens::move(a->transform(), {4, 5, 6}, 0.25f).onComplete([&] { order.push_back("a"); });
    frames(14);
    EXPECT_TRUE(order.empty());
    frames(1);  // 15 frames = 0.25 s
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(b->transform().position(), (Vec3{1, 2, 3}));

    bool completed = false;
    Tweens::moveY(a->transform(), 9, 0.5f).onComplete([&] { completed = true; });
    frames(3);
    GameObject::destroy(a);
    frames(60);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TimeTest, TweenDelayLoopsPauseAndKillByTarget) {
    auto* g = GameObject::create("G");
    bool started = false;
    Tweens::localMoveX(g->transform(), 1, 0.1f).setDelay(0.1f).setEase(Ease::Linear).onStart([&] { started = true; });
    frames(3);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(g->transform().localPosition().x, 0);
    frames(6);
    EXPECT_TRUE(started);
    EXPECT_GT(g->transform().localPosition().x, 0);

    // Back and forth twice: ends where it started.
    auto* h = GameObject::create("H");
    int done = 0;
    Tweens::localMoveY(h->transform(), 2, 0.1f).setLoops(2, LoopType::Yoyo).onComplete([&] { ++done; });
    frames(13);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(h->transform().localPosition().y, 0, 1e-5);

    // Pause all of a target, then kill them.
    Tween t = Tweens::scale(h->transform(), 3.f, 0.5f);
    EXPECT_EQ(Tweens::pauseAll(&h->transform()), 1);
    frames(10);
    EXPECT_FLOAT_EQ(h->transform().localScale().x, 1);
    Tweens::playAll(&h->transform());
    frames(1);
    EXPECT_GT(h->transform().localScale().x, 1);
    EXPECT_EQ(Tweens::killAll(&h->transform()), 1);
    EXPECT_FALSE(t.isActive());

    // Forever: still running after many cycles.
    Tween f = Tweens::localMoveZ(h->transform(), 1, 0.05f).setLoops(-1);
    frames(60);
    EXPECT_TRUE(f.isActive());
}

TEST_F(TimeTest, RotationsShortestAndNumericPunchReturnsToStart) {
    auto* g = GameObject::create("G");
    g->transform().setLocalEulerAngles({0, 0, 350});
    Tweens::rotate(g->transform(), {0, 0, 10}, 0.2f).setEase(Ease::Linear);
    frames(6);  // halfway: the short way passes through 0, not 180
    float z = g->transform().eulerAngles().z;
    EXPECT_TRUE(z < 1.f || z > 359.f) << z;
    frames(6);
    EXPECT_NEAR(g->transform().eulerAngles().z, 10, 1e-2);

    auto* n = GameObject::create("N");
    Tweens::localRotate(n->transform(), {0, 0, 720}, 0.4f, RotateMode::Numeric).setEase(Ease::Linear);
    frames(6);  // a quarter: 180 degrees
    EXPECT_NEAR(n->transform().localEulerAngles().z, 180, 0.5);

    auto* p = GameObject::create("P");
    Tweens::punchScale(p->transform(), {0.3f, 0.3f, 0}, 0.3f, 6, 0.5f);
    float maxX = 0;
    for (int i = 0; i < 17; ++i) {
        frames(1);
        maxX = std::max(maxX, p->transform().localScale().x);
    }
    EXPECT_GT(maxX, 1.1f);
    frames(2);
    EXPECT_EQ(p->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(easeValue(static_cast<Ease>(e), 0.f), 0.f, 1e-5) << e;
        EXPECT_NEAR(easeValue(static_cast<Ease>(e), 1.f), 1.f, 1e-5) << e;
    }
    EXPECT_NEAR(easeValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(easeValue(Ease::InQuad, 0.5f), 0.25f, 1e-6);
    EXPECT_LT(easeValue(Ease::InBack, 0.2f), 0.f);  // back curves overshoot
    EXPECT_GT(easeValue(Ease::OutElastic, 0.2f), 1.f);
}

namespace {
std::vector<std::string> g_order;
// Logs, in one frame, its every-frame call, a delayed call, a routine step and a tween's end.
class PhaseLogger : public Component {
public:
    int frame = 0;
    Routine waitsOneFrame() {
        co_await eng::nextFrame();
        g_order.push_back("routine");
    }
    void awake() override { registerInvokable("Call", [] { g_order.push_back("delayed call"); }); }
    void update() override {
        if (++frame != 2) return;
        g_order.push_back("update");
        invoke("Call", 0);
        startRoutine(waitsOneFrame());
        GameObject::destroy(GameObject::find("Doomed"));
        Tweens::moveX(transform(), 1, 0).onComplete([] { g_order.push_back("tween end"); });
    }
};
class EmptySystem : public EngineSystem {};
}  // namespace

TEST_F(TimeTest, OneFrameRunsItsPhasesInTheirNamedOrder) {
    g_order.clear();
    GameObject::create("Doomed");
    GameObject::create("Logger")->addComponent<PhaseLogger>();
    frames(2);  // first run, then the frame that schedules everything
    // Every-frame calls, then the delayed call due at once, then the tween, all in that frame;
    // the destroy lands at its end.
    EXPECT_EQ(g_order, (std::vector<std::string>{"update", "delayed call", "tween end"}));
    EXPECT_EQ(GameObject::find("Doomed"), nullptr);
    frames(1);  // the routine's step after its frame
    EXPECT_EQ(g_order.back(), "routine");
}

TEST_F(TimeTest, EachFramePhaseTakesOneSystemAndTheEngineKeepsItsOwn) {
    // Every phase a module runs already has its system: a second one is refused, not ordered by luck.
    EXPECT_FALSE(engine.addSystem(std::make_unique<EmptySystem>(), {FramePhase::Tweens}));
    EXPECT_FALSE(engine.addSystem(std::make_unique<EmptySystem>(), {FramePhase::PhysicsStep}));
    // The engine's own phases are not for systems.
    EXPECT_FALSE(engine.addSystem(std::make_unique<EmptySystem>(), {FramePhase::Behaviours}));
    EXPECT_FALSE(engine.addSystem(std::make_unique<EmptySystem>(), {FramePhase::Destroys}));
    // A system without a phase (one that only registers something) is welcome.
    EXPECT_TRUE(engine.addSystem(std::make_unique<EmptySystem>(), {}));
    EXPECT_NE(engine.system<EmptySystem>(), nullptr);
    frames(1);
}
