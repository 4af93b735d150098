#pragma once
// Where the game runs: everything that differs between the desktop and the browser is behind these
// calls. One implementation is built: engine/platform/desktop/ (Linux, a window or headless) or
// engine/platform/web/ (WebAssembly in a browser page; its JavaScript half is
// engine/platform/web/platform.js and the page itself is webpage/).
//
//   frame loop     the desktop calls the frame function in a loop; the browser calls it once per
//                  display frame (requestAnimationFrame) and never blocks
//   threads        the browser build has one thread: background jobs run on it a little each frame
//   storage        the data folder (settings, analytics) is the browser's IndexedDB, copied there
//                  after each write and when the page is hidden
//   device         vibration, opening addresses, keeping the screen awake, being online, the safe
//                  area, full screen, the back button: the browser's own where it has them
#include <functional>
#include <string>

namespace eng::platform {

// "desktop" or "web".
const char* name();

// Whether background jobs (making pictures, rendering sounds) may run on threads of their own.
// False in the browser: they run on the game's thread, a little each frame.
bool workerThreads();

// Before anything reads the data folder: the browser mounts its storage there and waits until it
// has been read back (see runFrames). The desktop has nothing to do.
void start();

// What one frame did, for the pacing of the next.
struct FrameResult {
    bool run = true;         // false: the loop ends
    bool drew = false;       // a frame was drawn (an animating room: one frame per period)
    bool dueAtOnce = false;  // the next frame is due at once (a scene came in and is shown next)
};

// Runs `frame` once per display frame until it returns run = false; `frame` gets the seconds since
// its last call. The desktop paces it itself (at most 60 a second; a still room sleeps until an
// input or the next frame is due) and returns when it ends. The browser calls it from the page's
// animation frames and this call never returns: `frame` must own everything it uses, and what the
// caller keeps on its stack is never destroyed.
void runFrames(std::function<FrameResult(float dt)> frame);

// After a kept file in the data folder is written (the browser's start() makes it DataFiles'
// after-write hook): the browser copies the folder to its storage soon (writes close together
// are copied once). Nothing on the desktop.
void persistFiles();

// Once per frame, before the game steps: the browser's device state (safe area, being online, the
// wake lock the game asks for, the back button, the page hidden) goes to the engine's services.
void beginFrame();

// Hooks the device services (Device's address opener and vibration) to the platform's own.
// `windowed`: a real run (not headless).
void connectDevice(bool windowed);

// The data folder the browser's storage is mounted at (the settings' default on the desktop).
std::string dataDir();

}  // namespace eng::platform
