#pragma once
// Touches, the primary pointer as a mouse button, and the back key. Positions are screen pixels from
// the lower-left corner. Platform events and injected (scripted) events are queued and applied at
// the start of the next frame, exactly as a device reports them: a touch is Began on its first
// frame, Moved on frames where its position changed, Stationary otherwise, Ended (or Canceled) on
// its last frame.
//
// Rules kept exactly (tests and game code rely on them):
//   - a touch that goes down and up before a frame starts is Began on that frame and Ended on the
//     next (a tap is never lost); the same for the back key;
//   - an Ended or Canceled touch is reported for one frame, then removed;
//   - with multi-touch off only one touch exists at a time: a finger that lands while another is
//     down is ignored until it lifts;
//   - the primary pointer (the "mouse") is the touch that began while no other was primary. The
//     button is down on its first frame, held while it lasts (not on the release frame), up on the
//     frame it ends or is cancelled. The mouse position stays where the pointer was last.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static int touchCount();
    static Touch getTouch(int index);
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool on);  // off: only one touch is ever reported

    // The primary pointer (first touch, or the left mouse button on a desktop).
    static bool getMouseButtonDown(int button = 0);
    static bool getMouseButton(int button = 0);
    static bool getMouseButtonUp(int button = 0);
    static Vec3 mousePosition();  // z = 0

    // The back key (Android back; Escape or Backspace on a desktop).
    static bool backKeyDown();
    static bool backKey();
    static bool backKeyUp();
    // A back key held now reads as up from here on, and its release is not reported: a press
    // that led out of a scene is not seen again by the scene that replaces it (scene loads call it);
    // back presses still queued then are dropped too.
    static void forgetBackKey();
    // How many back presses have begun (each counted on its down): the number of the present or
    // last press, so a press can be told from the next one.
    static uint64_t backKeyPresses();

    // UI pointer test, answered by the UI module once it plugs in (until then: no).
    static void setPointerOverUiQuery(std::function<bool(Vec2 screenPos)> q);
    static void setUiSelectedQuery(std::function<bool()> q);
    static bool isPointerOverUI();  // the primary pointer's position
    static bool isPointerOverUI(Vec2 screenPos);
    static bool uiHasSelection();

    // Event injection (platform layer, scripted input, tests). Applied at the next frame start.
    static void touchDown(int fingerId, Vec2 pos);
    static void touchMove(int fingerId, Vec2 pos);
    static void touchUp(int fingerId);
    static void touchCancel(int fingerId);
    static void backKeyEvent(bool down);

    // Engine internal. reset() clears every touch, key and queued event and turns multi-touch on;
    // the UI queries are kept (they are removed when an Engine is created, before the UI module
    // installs its own).
    static void beginFrame();
    static void reset();
};

}  // namespace eng
