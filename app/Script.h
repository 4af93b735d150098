#pragma once
// Scripted input for headless runs (and replays in a window). One command per line; `#` starts a
// comment. Coordinates are world units converted through the main camera at the frame the
// command starts, unless the command ends in `px` (screen pixels from the lower-left corner).
//
//   wait SECONDS            run frames for that much time (in frames of the frame time)
//   frames N                run N frames
//   down X Y | downpx X Y   touch begins (one frame; one more first when the scene has not started)
//   move X Y | movepx X Y   touch moves (one frame)
//   up | cancel             touch ends or is cancelled (one frame)
//   drag X Y SECONDS | dragpx X Y SECONDS
//                           moves a step every frame from the touch's position to X Y
//   tap X Y | tappx X Y     down, one frame, up, one frame
//   click PATH              down and up (a frame each) at the centre of the UI element at PATH
//   press PATH [DX DY]      touch begins on the scene object at PATH: its position, moved by DX DY
//                           world units (one frame); it must be on the screen
//   dragto PATH SECONDS [DX DY]
//                           as drag, to the object's position (moved by DX DY) when the drag starts
//   pan PATH                drags the room (or the character bar, for what stands in it) sideways
//                           until the object at PATH is in the middle of the view, or as near as
//                           the room's edges let it come; the run fails if it is not on the screen then
//   key back                back key pressed (one frame) and released (one frame)
//   hold back SECONDS       back key held for that long, then released (one frame)
//   screenshot FILE         the screen now, as PNG
//   dump FILE               the state dump now
//
// The whole script is parsed before it runs; a bad line is reported as "script FILE:LINE: ...".
#include <string>
#include <vector>

namespace app {

// The longest duration (wait, drag, hold) and the most frames one command may ask for.
inline constexpr float kMaxScriptSeconds = 100000.f;
inline constexpr int kMaxScriptFrames = 10000000;
// The shortest frame time a headless run takes (--dt): shorter ones would turn a script's waits
// into billions of frames, and times near 0 vanish in a float.
inline constexpr float kMinFrameTime = 0.0001f;

struct ScriptCommand {
    enum class Kind { Wait, Frames, Down, Move, Up, Cancel, Drag, Tap, Click, Press, DragTo, Pan, KeyBack, HoldBack, Screenshot, Dump };
    Kind kind = Kind::Frames;
    int line = 0;
    float x = 0, y = 0;
    bool pixels = false;
    float seconds = 0;
    int frames = 0;
    float dx = 0, dy = 0;  // offset from the object (press, dragto), world units
    std::string text;  // object path or file
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Parses a whole script. False with "script FILE:LINE: message".
bool parseScript(const std::string& text, const std::string& file, Script& out, std::string& error);
bool loadScript(const std::string& path, Script& out, std::string& error);

// Frames that `seconds` of time take at frame time `dt` (a part of a frame counts as a frame).
int framesFor(float seconds, float dt);

// What running a script needs from the application.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void stepFrame() = 0;
    virtual float frameTime() const = 0;
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    virtual bool dump(const std::string& file, std::string& error) = 0;
    // The run cannot go on (content failed to load, the window was closed).
    virtual bool stopped() const { return false; }
    // The scene's components have not had their first run yet (a scene was just loaded).
    virtual bool sceneStarting() const { return false; }
};

enum class ScriptResult { Done, ScriptError, OutputError, Stopped };

// Runs the commands in order, feeding touches and keys to Input as a device reports them.
// Errors are "script FILE:LINE: message".
ScriptResult runScript(const Script& script, ScriptHost& host, std::string& error);

}  // namespace app
