// The background-work seam: one switch between worker threads and slices on the game's thread, the
// frame's budget for the slices, and the engine's accounting of them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Jobs.h"

using namespace eng;

namespace {

struct JobsTest : ::testing::Test {
    void SetUp() override {
        Jobs::setThreaded(false);
        Jobs::setFrameBudgetMs(10);
        Jobs::resetStats();
    }
    void TearDown() override {
        Jobs::setThreaded(true);
        Jobs::setFrameBudgetMs(Jobs::kFrameBudgetMs);
        Jobs::resetStats();
        pumpArmed = false;
    }
    static inline bool pumpArmed = false;
    static inline int pumped = 0;
    static void pump() {
        if (!pumpArmed) return;
        ++pumped;
        // Slices of 4 ms expected while they fit: two of a 10 ms frame.
        while (Jobs::mayStart(4)) Jobs::spent(1, 4);
    }
};

}  // namespace

TEST_F(JobsTest, TheSwitchDecidesWhetherModulesGetWorkers) {
    EXPECT_FALSE(Jobs::threaded());
    EXPECT_EQ(Jobs::workers(7), 0);
    EXPECT_STREQ(Jobs::choice(), "--no-threads");
    Jobs::setThreaded(true);
    EXPECT_TRUE(Jobs::threaded());
    EXPECT_EQ(Jobs::workers(7), 7);
}

// A frame's first slice always starts, so work goes on however long a slice is; a later one only
// when what the slices so far took (or were expected to, whichever is more) and what it is expected
// to take fit the budget.
TEST_F(JobsTest, SlicesStartWhileTheyFitTheFramesBudget) {
    struct Case {
        const char* what;
        double firstTook, firstExpected, next;
        bool nextStarts;
    };
    const Case cases[] = {
        {"room left", 2, 2, 7, true},
        {"the next would go past the budget", 2, 2, 9, false},
        {"the first took longer than expected", 6, 2, 5, false},
        {"the first was expected to take longer than it did", 1, 6, 5, false},
    };
    Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.step(1.f / 60);  // a new frame
        EXPECT_TRUE(Jobs::mayStart(c.firstExpected));
        Jobs::spent(c.firstTook, c.firstExpected);
        EXPECT_EQ(Jobs::mayStart(c.next), c.nextStarts);
    }
    engine.step(1.f / 60);
    EXPECT_TRUE(Jobs::mayStart(500)) << "a frame's first slice starts however long it is expected to be";
    Jobs::spent(400, 500);
    EXPECT_FALSE(Jobs::mayStart(0.1));
    const Jobs::Stats& s = Jobs::stats();
    EXPECT_EQ(s.frames, 5);
    EXPECT_EQ(s.slices, 5);
    EXPECT_EQ(s.slicesPastBudget, 1);
    EXPECT_EQ(s.framesOverBudget, 1);
    EXPECT_DOUBLE_EQ(s.maxFrameMs, 400);
    EXPECT_DOUBLE_EQ(s.maxFrameExpectedMs, 500);
}

// Work kept for the game's thread runs at the start of every frame on that path, within the
// frame's budget, and never while workers do the work.
TEST_F(JobsTest, PumpsRunEachFrameOnlyWithoutWorkers) {
    Jobs::addPump(&JobsTest::pump);
    Jobs::addPump(&JobsTest::pump);  // once only
    pumpArmed = true;
    pumped = 0;
    Engine engine;
    engine.step(1.f / 60);
    engine.step(1.f / 60);
    EXPECT_EQ(pumped, 2);
    EXPECT_EQ(Jobs::stats().slices, 4) << "two slices of 4 ms in each 10 ms frame";
    EXPECT_EQ(Jobs::stats().frames, 2);
    EXPECT_LE(Jobs::stats().maxFrameExpectedMs, 10);
    Jobs::setThreaded(true);
    engine.step(1.f / 60);
    EXPECT_EQ(pumped, 2);
}

TEST(JobRate, LearnsTheCostOfAUnitFromTheSlicesDone) {
    JobRate rate(1.0);
    EXPECT_DOUBLE_EQ(rate.expectMs(10), 10) << "the guess";
    rate.add(100, 5);
    EXPECT_DOUBLE_EQ(rate.expectMs(10), 0.5) << "the first measurement replaces the guess";
    rate.add(100, 15);  // slower: half the way up
    EXPECT_DOUBLE_EQ(rate.expectMs(10), 1.0);
    rate.add(100, 2);  // faster: a quarter of the way down
    EXPECT_DOUBLE_EQ(rate.expectMs(10), 0.8);
    rate.add(0, 3);  // nothing measured
    EXPECT_DOUBLE_EQ(rate.expectMs(10), 0.8);
}
