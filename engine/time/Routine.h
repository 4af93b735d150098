#pragma once
// Timed routines: steps separated by waits, written as C++ coroutines.
//
//   eng::Routine Door::open() { co_await eng::wait(0.5f); ... co_await eng::nextFrame(); ... }
//   startRoutine(open());
//
// A routine is bound to the component that starts it: it stops (is destroyed without resuming)
// when that component's object is deactivated or destroyed. Waits run in game time.
#include <exception>
#include <functional>
#include <utility>

#include "engine/time/CoroutineCompat.h"

namespace eng {

class Routine {
public:
    struct promise_type {
        float resumeAt = 0;      // game time
        long resumeFrame = -1;   // frame number; -1: by time
        std::function<bool()> until;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    // True when its wait is over.
    bool ready(float now, long frame) const;
    void resume() {
        if (h_ && !h_.done()) h_.resume();
    }

private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return {std::move(c)}; }

}  // namespace eng
