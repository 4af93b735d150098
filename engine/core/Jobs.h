#pragma once
// Where the engine's background work runs: the pictures a scene will draw made ahead, and sound
// recipes rendered before they are played. On worker threads (the desktop's default), or on the
// game's thread, a slice at a time in each frame, so that no frame after a scene's first is held
// longer than the frame's budget by it. The browser has no threads: there the game's thread is the
// default and the only choice; on the desktop `--no-threads` or the environment variable
// PP_NO_THREADS=1 chooses the same path. Every module that has such work asks here and nowhere
// else.
//
// On the game's thread, a module cuts its work into slices and asks before each whether the slice
// fits what is left of the frame's budget (`mayStart`, with what the slice is expected to take,
// learnt from the slices before: `JobRate`), then says what it took (`spent`). The first slice of a
// frame always starts, so the work goes on; the slices are kept well below the budget. Work a frame
// needs now (the pictures it draws) is not a slice: the frame makes it, on either path.
//
// Game's thread only, apart from threaded().
#include <functional>

namespace eng {

class Jobs {
public:
    static constexpr double kFrameBudgetMs = 50.0;

    // True: worker threads; false: slices on the game's thread.
    static bool threaded();
    // Chooses the path (the command line, tests). Work already handed to a worker finishes there.
    // Without threads on the platform, only the game's thread.
    static void setThreaded(bool on);
    // Back to the platform's and the environment's choice.
    static void useDefault();
    // How the path was chosen, for messages: "default", "PP_NO_THREADS", "--no-threads", ...
    static const char* choice();
    // Worker threads a module may start for work that would use `wanted`: 0 on the game's thread.
    static int workers(int wanted);

    // The frame's budget for slices (kFrameBudgetMs unless a test sets another).
    static double frameBudgetMs();
    static void setFrameBudgetMs(double ms);

    // Whether a slice expected to take `expectedMs` may start in this frame.
    static bool mayStart(double expectedMs);
    // A slice done: what it took and what it was expected to take.
    static void spent(double ms, double expectedMs);
    // Milliseconds on a steady clock (for timing slices).
    static double nowMs();

    // Work a module keeps waiting for the game's thread (the sound recipes' queue): run at the
    // start of every frame on that path, in the order added, within the frame's budget. For
    // functions that live as long as the process.
    static void addPump(void (*pump)());
    // Starts a frame's ledger and runs the pumps (the engine, at the start of each frame).
    static void beginFrame();

    // The engine's own accounting of slices on the game's thread, since the last reset.
    struct Stats {
        long frames = 0;                // frames in which slices ran
        long slices = 0;
        double maxFrameMs = 0;          // most a frame took in slices, measured
        double maxFrameExpectedMs = 0;  // most a frame's slices were expected to take, in all
        double maxSliceMs = 0;
        long framesOverBudget = 0;  // frames whose slices took more than the budget, measured
        long slicesPastBudget = 0;  // slices started when what was expected no longer fitted (the
                                    // first of a frame only: work goes on)
    };
    static const Stats& stats();
    static void resetStats();
};

// What a kind of work costs per unit (pixels, samples), learnt from the slices done: the expected
// time of the next one. Before any is measured, `guessMsPerUnit`.
class JobRate {
public:
    explicit JobRate(double guessMsPerUnit) : msPerUnit_(guessMsPerUnit) {}
    double expectMs(double units) const { return units * msPerUnit_; }
    void add(double units, double ms);

private:
    double msPerUnit_;
    bool measured_ = false;
};

}  // namespace eng
