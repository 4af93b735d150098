// The desktop (Linux): a blocking frame loop, threads, plain files.
#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"
#include "engine/services/Settings.h"

namespace eng::platform {

const char* name() { return "desktop"; }
bool workerThreads() { return true; }
void start() {}

void runFrames(std::function<FrameResult(float dt)> frame) {
    // A frame every 1/60 s at most. A frame that shows nothing new is not drawn, and the loop then
    // sleeps until an input arrives or the next frame is due instead of spinning.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    auto last = Clock::now();
    auto due = last + period;
    for (;;) {
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        FrameResult r = frame(dt);
        if (!r.run) return;
        if (r.dueAtOnce) {
            due = Clock::now() + period;
            continue;
        }
        now = Clock::now();
        if (now < due) {
            int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
            if (r.drew)
                SDL_Delay(Uint32(ms));  // an animating room: one frame per period
            else
                Graphics::waitForEvent(ms);  // a still room: a touch wakes it at once
        }
        due = std::max(due + period, Clock::now());
    }
}

void persistFiles() {}
void beginFrame() {}
void connectDevice(bool) {}
std::string dataDir() { return Settings::dataDir().string(); }

}  // namespace eng::platform
