/*
 * Keeps one process-wide record of where background work runs, how much slice time a frame may use
 * and what slices have cost. A caller asks mayStart, does a slice, then reports it with spent,
 * which fills the ledger that the next mayStart reads. closeFrame moves that ledger into the
 * statistics and empties it, so beginFrame has to run every frame or the budget stays used up.
 * JobRate turns measured slices into the next estimate.
 */
#include "engine/core/Jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/Platform.h"

namespace eng {

namespace {


struct Choice {
    bool threaded;
    const char* why;
};

// The platform is asked first, so the variable cannot turn threads on where there are none. Unset,
// empty or exactly "0" keeps threads.
Choice defaultChoice() {
    if (!platform::workerThreads()) return {false, "platform"};  // the browser
    const char* env = std::getenv("PP_NO_THREADS");
    if (env && *env && std::strcmp(env, "0") != 0) return {false, "PP_NO_THREADS"};
    return {true, "default"};
}

struct State {
    std::atomic<bool> threaded{true};
    const char* why = "default";
    double budgetMs = Jobs::kFrameBudgetMs;
    // This frame's ledger.
    int frameSlices = 0;
    double frameMs = 0, frameExpectedMs = 0, frameAccountedMs = 0;
    Jobs::Stats stats;
    std::vector<void (*)()> pumps;
    bool pumping = false;
    State() {
        Choice c = defaultChoice();
        threaded = c.threaded;
        why = c.why;
    }
};
State& st() {
    static State s;
    return s;
}

// The frame just ended goes into the accounting.
void closeFrame(State& s) {
    // Frames without slices are not counted, so closing twice in a row adds nothing.
    if (s.frameSlices == 0) return;
    ++s.stats.frames;
    s.stats.maxFrameMs = std::max(s.stats.maxFrameMs, s.frameMs);
    s.stats.maxFrameExpectedMs = std::max(s.stats.maxFrameExpectedMs, s.frameExpectedMs);
    if (s.frameMs > s.budgetMs) ++s.stats.framesOverBudget;
    s.frameSlices = 0;
    s.frameMs = s.frameExpectedMs = s.frameAccountedMs = 0;
}

}  // namespace

bool Jobs::threaded() { return st().threaded; }

void Jobs::setThreaded(bool on) {
    State& s = st();
    if (on && !platform::workerThreads()) return;  // nothing to run them on
    s.threaded = on;
    s.why = on ? "asked for" : "--no-threads";
}

void Jobs::useDefault() {
    Choice c = defaultChoice();
    st().threaded = c.threaded;
    st().why = c.why;
}

const char* Jobs::choice() { return st().why; }

int Jobs::workers(int wanted) { return threaded() ? std::max(0, wanted) : 0; }

double Jobs::frameBudgetMs() { return st().budgetMs; }
// Zero, negative and NaN bring back the default.
void Jobs::setFrameBudgetMs(double ms) { st().budgetMs = ms > 0 ? ms : kFrameBudgetMs; }

bool Jobs::mayStart(double expectedMs) {
    State& s = st();
    const double expected = std::max(0.0, expectedMs);
    if (s.frameSlices == 0) {
        if (expected > s.budgetMs) ++s.stats.slicesPastBudget;
        return true;
    }
    // What the slices so far took (or were expected to, when they took less), and the next.
    return s.frameAccountedMs + expected <= s.budgetMs;
}

void Jobs::spent(double ms, double expectedMs) {
    State& s = st();
    ms = std::max(0.0, ms);
    expectedMs = std::max(0.0, expectedMs);
    ++s.frameSlices;
    ++s.stats.slices;
    s.frameMs += ms;
    s.frameExpectedMs += expectedMs;
    // The larger figure counts. With a budget of 50, slices of 10 ms (expected 20) and 25 ms
    // (expected 15) account for 45, so a next slice expected to take 5 fits and one of 6 waits.
    s.frameAccountedMs += std::max(ms, expectedMs);
    s.stats.maxSliceMs = std::max(s.stats.maxSliceMs, ms);
}

double Jobs::nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Jobs::addPump(void (*pump)()) {
    auto& p = st().pumps;
    if (pump && std::find(p.begin(), p.end(), pump) == p.end()) p.push_back(pump);
}

void Jobs::beginFrame() {
    State& s = st();
    // Closed before the pumps run, so they start with an empty ledger.
    closeFrame(s);
    if (s.threaded || s.pumping) return;
    // Stops a pump that calls beginFrame from running the pumps again.
    s.pumping = true;
    for (auto* pump : s.pumps) pump();
    s.pumping = false;
}

const Jobs::Stats& Jobs::stats() {
    State& s = st();
    closeFrame(s);
    return s.stats;
}

void Jobs::resetStats() {
    State& s = st();
    s.stats = Stats{};
    s.frameSlices = 0;
    s.frameMs = s.frameExpectedMs = s.frameAccountedMs = 0;
}

void JobRate::add(double units, double ms) {
    // Written as negations so that NaN is refused too.
    if (!(units > 0) || !(ms >= 0)) return;
    const double rate = ms / units;
    // The first measurement replaces the guess; later ones move the rate a quarter of the way,
    // faster upwards (a slower kind of picture), so what comes next is not underestimated for long.
    if (!measured_) {
        msPerUnit_ = rate;
        measured_ = true;
    } else {
        // From 2 ms per unit, a measured 4 gives 3, but a measured 1 gives 1.75.
        msPerUnit_ += (rate - msPerUnit_) * (rate > msPerUnit_ ? 0.5 : 0.25);
    }
}

}  // namespace eng
