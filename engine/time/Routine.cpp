#include "engine/time/Routine.h"

#include "engine/time/Time.h"

namespace eng {

// Tolerance so that a wait of 0.05 s at 60 frames a second ends on the third frame, not the fourth.
constexpr float kWaitEpsilon = 1e-5f;

bool Routine::ready(float now, long frame) const {
    if (!h_ || h_.done()) return false;
    auto& p = h_.promise();
    if (p.until) return p.until();
    if (p.resumeFrame >= 0) return frame >= p.resumeFrame;
    return now + kWaitEpsilon >= p.resumeAt;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.until = nullptr;
    p.resumeFrame = -1;
    p.resumeAt = Time::time() + seconds;
}
void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.until = nullptr;
    p.resumeFrame = Time::frameCount() + 1;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.resumeFrame = -1;
    p.until = condition;
}

}  // namespace eng
