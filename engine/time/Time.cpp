/*
 * Keeps the game clock in one file-local record that beginFrame() advances and endFrame() counts,
 * for the getters to read.
 */
#include "engine/time/Time.h"

namespace eng {
namespace {
struct State {
    float dt = 0, t = 0, udt = 0, ut = 0, scale = 1, fixed = 0.02f;
    long frames = 0;
    bool inFixed = false;
};
State g;
}  // namespace

// time() stands still within a fixed step; just the delta switches to the fixed length.
float Time::deltaTime() { return g.inFixed ? g.fixed : g.dt; }
float Time::time() { return g.t; }
float Time::unscaledDeltaTime() { return g.udt; }
float Time::unscaledTime() { return g.ut; }
float Time::timeScale() { return g.scale; }
void Time::setTimeScale(float s) { g.scale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return g.fixed; }
void Time::setFixedDeltaTime(float s) { g.fixed = s > 0 ? s : 0.02f; }
long Time::frameCount() { return g.frames; }
bool Time::inFixedStep() { return g.inFixed; }
void Time::reset() { g = State{}; }
void Time::beginFrame(float unscaledDt) {
    g.udt = unscaledDt;
    g.ut += unscaledDt;
    // At scale 0.5, a 0.02 s frame adds 0.01 to t.
    g.dt = unscaledDt * g.scale;
    g.t += g.dt;
}
void Time::setInFixedStep(bool on) { g.inFixed = on; }
void Time::endFrame() { ++g.frames; }

}  // namespace eng
