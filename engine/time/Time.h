#pragma once
// Game time. Scaled time drives waits, delayed calls, tweens and animation; they stand still while
// the time scale is 0. Physics steps at a fixed step of scaled time.
namespace eng {

class Time {
public:
    static float deltaTime();          // scaled; the fixed step while physics callbacks run
    static float time();               // scaled time since start
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float timeScale();
    static void setTimeScale(float s);  // negative values are taken as 0
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float s);
    static long frameCount();
    static bool inFixedStep();

    // Engine internal.
    static void reset();
    static void beginFrame(float unscaledDt);
    static void setInFixedStep(bool on);
    static void endFrame();
};

}  // namespace eng
