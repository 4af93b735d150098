/*
 * Turns the text of a replay script into commands and plays them against the running game as
 * touches, back-key events, waits and output files. Parsing is complete before anything is played,
 * so a mistake in the text shows up with its file and line before the first command runs. The
 * parser tracks whether a touch is down, and the player relies on that order instead of checking
 * it again. Playing goes through the host: input is set first, then the host steps a frame in
 * which the game can see it. The position of the last touch is carried from command to command,
 * because drags start from it.
 */
#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {
using Kind = ScriptCommand::Kind;

// Strips spaces, tabs and carriage returns from both ends; a blank string gives an empty one. The
// carriage return matters for files with CRLF line ends, since getline leaves it on the line.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Accepts the string only if strtod consumes all of it, so "12a", an empty string, "inf" and "nan"
// fail. On failure out keeps its old value.
bool number(const std::string& s, float& out) {
    const char* p = s.c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || *end != '\0' || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

// Ties an error to one script line. It holds references, so it must not outlive the file name and
// the error string; fail returns false so that a caller can report and leave in one statement.
struct LineParser {
    const std::string& file;
    int line;
    std::string& error;
    bool fail(const std::string& msg) {
        error = "script " + file + ":" + std::to_string(line) + ": " + msg;
        return false;
    }
};
}  // namespace

// Converts a duration to a number of frames, rounding up. A zero, negative or NaN argument fails
// the "greater than 0" tests and gives 0 frames.
int framesFor(float seconds, float dt) {
    if (!(seconds > 0) || !(dt > 0)) return 0;
    // The 1e-3 absorbs float rounding: 0.3 s at 0.1 s a frame divides to about 3.00000007, which
    // would round up to 4 frames; less 0.001 it gives 3.
    double n = std::ceil(double(seconds) / double(dt) - 1e-3);
    // The parser keeps durations within kMaxScriptSeconds; this only guards the conversion.
    if (!(n < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    // A positive duration lasts at least one frame, even when the slack above has brought it down
    // to 0.
    return std::max(1, int(n));
}

// Parses line by line and stops at the first error, returning false with the message in error; out
// then still holds the commands before the bad line. The commands keep the order of the text, and
// each carries its line number for errors during play.
bool parseScript(const std::string& text, const std::string& file, Script& out, std::string& error) {
    out = Script{};
    out.file = file;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool touchDown = false;  // checked while parsing: a script never lifts a finger it did not put down
    while (std::getline(in, raw)) {
        ++lineNo;
        LineParser p{file, lineNo, error};
        // A NUL byte is no part of a text script (a binary file, a broken save): never read the
        // line as the text before it.
        if (raw.find('\0') != std::string::npos) return p.fail("the line holds a NUL byte: a script is plain text");
        // A '#' starts a comment wherever it stands, so no path or file name in a script can
        // contain one. Without a '#', find gives npos and substr keeps the whole line.
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        // The text after the command word with its inner spaces intact, for paths and file names
        // that contain them. Since line is trimmed, the command word is certain to start at index
        // 0.
        std::string rest = trim(line.substr(cmd.size()));
        ScriptCommand c;
        c.line = lineNo;
        // A "px" ending marks coordinates in screen pixels instead of world units. The length test
        // keeps a bare "px" from becoming a command with an empty base.
        bool px = cmd.size() > 2 && cmd.compare(cmd.size() - 2, 2, "px") == 0;
        std::string base = px ? cmd.substr(0, cmd.size() - 2) : cmd;
        auto needArgs = [&](size_t n, const char* usage) {
            if (args.size() != n) return p.fail(cmd + " expects " + usage);
            return true;
        };
        // Reads args[i] and args[i + 1] without a bounds check, so needArgs has to pass first; the
        // callers get that order from the short-circuit of ||.
        auto coords = [&](size_t i) {
            if (!number(args[i], c.x)) return p.fail("\"" + args[i] + "\" is not a number");
            if (!number(args[i + 1], c.y)) return p.fail("\"" + args[i + 1] + "\" is not a number");
            c.pixels = px;
            return true;
        };
        // Stores the value in c.seconds before checking its range. That is harmless because a
        // failure ends the parse and c is never added to the script.
        auto duration = [&](const std::string& s) {
            if (!number(s, c.seconds) || c.seconds < 0 || c.seconds > kMaxScriptSeconds)
                return p.fail("\"" + s + "\" is not a duration in seconds (0 to " + std::to_string(int(kMaxScriptSeconds)) + ")");
            return true;
        };
        if (base == "down" || base == "move" || base == "tap") {
            if (!needArgs(2, px ? "X Y (pixels)" : "X Y (world units)") || !coords(0)) return false;
            c.kind = base == "down" ? Kind::Down : base == "move" ? Kind::Move : Kind::Tap;
            // Down, Move and Tap share their arguments but not their precondition: Move needs a
            // touch that is down, the other two need none. Tap leaves touchDown alone because it
            // lifts its own touch when played.
            if (c.kind == Kind::Move && !touchDown) return p.fail(cmd + ": no touch is down");
            if (c.kind != Kind::Move && touchDown) return p.fail(cmd + ": a touch is already down (end it with up)");
            if (c.kind == Kind::Down) touchDown = true;
        } else if (base == "drag") {
            if (!needArgs(3, px ? "X Y SECONDS (pixels)" : "X Y SECONDS (world units)") || !coords(0) || !duration(args[2]))
                return false;
            c.kind = Kind::Drag;
            if (!touchDown) return p.fail(cmd + ": no touch is down (start it with down)");
        } else if (px) {
            // Only down, move, tap and drag have a pixel form, so something like "waitpx" ends
            // here and not in the branches below.
            return p.fail("unknown command \"" + cmd + "\"");
        } else if (cmd == "up" || cmd == "cancel") {
            if (!needArgs(0, "no arguments")) return false;
            if (!touchDown) return p.fail(cmd + ": no touch is down");
            c.kind = cmd == "up" ? Kind::Up : Kind::Cancel;
            touchDown = false;
        } else if (cmd == "wait") {
            if (!needArgs(1, "SECONDS") || !duration(args[0])) return false;
            c.kind = Kind::Wait;
        } else if (cmd == "frames") {
            float n = 0;
            // One message covers the wrong count, a non-number, a fraction and a value out of
            // range; it replaces whatever needArgs has already put in error.
            if (!needArgs(1, "N") || !number(args[0], n) || n < 0 || n != std::floor(n) || n > float(kMaxScriptFrames))
                return p.fail("frames expects a whole number of frames from 0 to " + std::to_string(kMaxScriptFrames));
            c.kind = Kind::Frames;
            c.frames = int(n);
        } else if (cmd == "click") {
            if (rest.empty()) return p.fail("click expects the path of a UI element");
            if (touchDown) return p.fail("click: a touch is already down (end it with up)");
            c.kind = Kind::Click;
            c.text = rest;
        } else if (cmd == "press" || cmd == "dragto" || cmd == "pan") {
            // The path is the line's words but trailing numbers, so a path may hold spaces
            // ("Main Camera/CharacterBar/P1/Mia").
            std::vector<std::string> words = args;
            // Takes up to three numbers off the end of the line and inserts them at the front,
            // which keeps their order. "dragto Main Camera/Bar 0.5 1 2" gives the path "Main
            // Camera/Bar" and the numbers 0.5, 1, 2. A path whose last word is a number loses that
            // word to this list.
            std::vector<float> nums;
            while (!words.empty() && nums.size() < 3) {
                float v = 0;
                if (!number(words.back(), v)) break;
                nums.insert(nums.begin(), v);
                words.pop_back();
            }
            std::string path;
            // Rejoins the words with single spaces, so a run of several spaces in the path becomes
            // one.
            for (const std::string& w : words) path += (path.empty() ? "" : " ") + w;
            const char* usage = cmd == "press" ? "press expects PATH [DX DY]"
                                : cmd == "dragto" ? "dragto expects PATH SECONDS [DX DY]"
                                                  : "pan expects PATH";
            if (path.empty()) return p.fail(usage);
            // The count of leading numbers that are seconds. Thus press takes 0 or 2 numbers,
            // dragto 1 or 3, and the optional offset starts at this index; pan takes none.
            size_t wantSeconds = cmd == "dragto" ? 1 : 0;
            if (cmd == "pan" ? !nums.empty() : (nums.size() != wantSeconds && nums.size() != wantSeconds + 2))
                return p.fail(usage);
            // Counting back from the end by the count of numbers lands on the first of them, the
            // seconds. The check above has made sure that there is one.
            if (cmd == "dragto" && !duration(args[args.size() - nums.size()])) return false;
            if (nums.size() >= wantSeconds + 2) {
                c.dx = nums[wantSeconds];
                c.dy = nums[wantSeconds + 1];
            }
            c.text = path;
            if (cmd == "press") {
                if (touchDown) return p.fail("press: a touch is already down (end it with up)");
                c.kind = Kind::Press;
                touchDown = true;
            } else if (cmd == "dragto") {
                if (!touchDown) return p.fail("dragto: no touch is down (start it with down or press)");
                c.kind = Kind::DragTo;
            } else {
                // Pan puts down and lifts a touch of its own for each stroke, so it needs none
                // down before it and leaves none after it.
                if (touchDown) return p.fail("pan: a touch is already down (end it with up)");
                c.kind = Kind::Pan;
            }
        } else if (cmd == "key") {
            if (args.size() != 1 || args[0] != "back") return p.fail("key expects \"back\"");
            c.kind = Kind::KeyBack;
        } else if (cmd == "hold") {
            if (args.size() != 2 || args[0] != "back") return p.fail("hold expects \"back SECONDS\"");
            if (!duration(args[1])) return false;
            c.kind = Kind::HoldBack;
        } else if (cmd == "screenshot" || cmd == "dump") {
            if (rest.empty()) return p.fail(cmd + " expects a FILE");
            c.kind = cmd == "screenshot" ? Kind::Screenshot : Kind::Dump;
            c.text = rest;
        } else {
            return p.fail("unknown command \"" + cmd + "\"");
        }
        out.commands.push_back(std::move(c));
    }
    // Text without commands is valid and gives an empty script. So is a script that ends with its
    // touch still down.
    return true;
}

// Reads the whole file and hands it to parseScript, with the path as the name used in messages.
bool loadScript(const std::string& path, Script& out, std::string& error) {
    std::error_code ec;
    // Tested first because on some systems a folder can be opened as a stream and then reads as
    // nothing, which would pass for an empty script. A path that does not exist gives false here
    // and is reported by the open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = "script " + path + ": is a folder, not a script file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "script " + path + ": cannot be opened";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseScript(ss.str(), path, out, error);
}

namespace {
// Inactive objects too (the closed bar's characters), so a hidden one is told apart from a wrong path.
eng::GameObject* findObject(const std::string& path) {
    // The active scene comes first, so a path that exists in both scenes means the object in the
    // active one.
    eng::GameObject* obj = eng::SceneManager::activeScene()->find(path);
    return obj ? obj : eng::SceneManager::persistentScene().find(path);
}

// Points exactly on an edge count as on the screen.
bool onScreen(eng::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= float(eng::Screen::width()) && p.y <= float(eng::Screen::height());
}

// Walks up the parents starting with the object itself, so the camera's own object counts too.
bool underCamera(const eng::GameObject& g, const eng::Camera& cam) {
    for (const eng::Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == &cam.gameObject()) return true;
    return false;
}

// A collider on an ancestor is enough: a picture that is a child of a thing with a collider counts
// as part of that thing.
bool touchable(const eng::GameObject& g) {
    for (const eng::Transform* t = &g.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<eng::Collider2D>()) return true;
    return false;
}

// Nothing at this world point that takes a press: no collider near it, and no picture of a thing
// with a collider under it (a locker takes a press on its picture).
bool bare(eng::Vec3 w) {
    // The 0.2 world units around the point also rule out a near miss beside a collider.
    if (!eng::Physics2D::overlapCircleAll(w.xy(), 0.2f).empty()) return false;
    const eng::Camera* cam = eng::Camera::main();
    bool clear = true;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
        // Returning ends the work for this root alone, so once something has been found the
        // remaining roots are skipped here.
        if (!clear || !root.activeInHierarchy()) return;
        for (auto* sr : root.getComponentsInChildren<eng::SpriteRenderer>(false)) {
            // Disabled and nearly transparent pictures are ignored. For the others the test is
            // against the bounding box, so a point in an empty corner of a picture still counts as
            // covered.
            if (!sr->enabled() || sr->color.a < 0.05f) continue;
            // What takes a press, and what rides with the camera (the character bar scrolls).
            if (!touchable(sr->gameObject()) && !(cam && underCamera(sr->gameObject(), *cam))) continue;
            eng::Bounds2D b = sr->bounds();
            if (b.empty) continue;
            if (w.x >= b.min.x && w.x <= b.max.x && w.y >= b.min.y && w.y <= b.max.y) {
                clear = false;
                return;
            }
        }
    });
    return clear;
}

std::string where(eng::Vec3 w) {
    std::ostringstream s;
    s << "(" << w.x << ", " << w.y << ")";
    return s.str();
}
}  // namespace

// Plays the commands in order and returns at the first one that fails or stops the run.
// ScriptError and OutputError come with a message naming the line; Stopped means that the host
// ended the run, and error is left alone. It expects a script accepted by parseScript, because it
// does not check whether a touch is down.
ScriptResult runScript(const Script& script, ScriptHost& host, std::string& error) {
    // Where the touch was last put, in screen pixels. Drag and DragTo start here, so the commands
    // that leave a touch down have to update it.
    eng::Vec2 cur{};
    const float dt = host.frameTime();
    for (const ScriptCommand& c : script.commands) {
        auto fail = [&](const std::string& msg) {
            error = "script " + script.file + ":" + std::to_string(c.line) + ": " + msg;
            return ScriptResult::ScriptError;
        };
        // Steps one frame; false when the run has to stop.
        auto frame = [&] {
            host.stepFrame();
            return !host.stopped();
        };
        // Gives the command's point in screen pixels. World coordinates are converted with the
        // camera as it is at this moment, on the plane z = 0; the result is false only when they
        // need a camera and there is none.
        auto point = [&](eng::Vec2& out) {
            if (c.pixels) {
                out = {c.x, c.y};
                return true;
            }
            eng::Camera* cam = eng::Camera::main();
            if (!cam) return false;
            out = cam->worldToScreenPoint({c.x, c.y, 0}).xy();
            return true;
        };
        const char* noCamera = "no camera to convert world units (use the px form of the command)";
        eng::Vec2 p;
        // Turns false when a frame reports that the run has to stop. The cases then break out, and
        // the check after the switch returns Stopped.
        bool ok = true;
        // A touch never begins on a scene that has not started yet (the first frame after a load):
        // its components (the camera's zoom fit among them) would see the touch before their own
        // first run, and the touch's world point would be converted with the camera as authored,
        // not as fitted. Such a touch waits one frame for the scene to start.
        if ((c.kind == Kind::Down || c.kind == Kind::Tap || c.kind == Kind::Click || c.kind == Kind::Press ||
             c.kind == Kind::Pan) &&
            host.sceneStarting()) {
            if (!frame()) return ScriptResult::Stopped;
        }
        switch (c.kind) {
        case Kind::Wait:
            for (int i = 0, n = framesFor(c.seconds, dt); ok && i < n; ++i) ok = frame();
            break;
        case Kind::Frames:
            for (int i = 0; ok && i < c.frames; ++i) ok = frame();
            break;
        case Kind::Down:
        case Kind::Move:
        case Kind::Tap:
            if (!point(p)) return fail(noCamera);
            if (c.kind == Kind::Move) {
                eng::Input::touchMove(0, p);
            } else {
                eng::Input::touchDown(0, p);
            }
            cur = p;
            ok = frame();
            // The release comes a frame after the press, so the game runs one frame with the touch
            // down and one with it lifted.
            if (ok && c.kind == Kind::Tap) {
                eng::Input::touchUp(0);
                ok = frame();
            }
            break;
        case Kind::Up:
        case Kind::Cancel:
            if (c.kind == Kind::Up)
                eng::Input::touchUp(0);
            else
                eng::Input::touchCancel(0);
            ok = frame();
            break;
        case Kind::Drag: {
            if (!point(p)) return fail(noCamera);
            eng::Vec2 from = cur;
            // A drag of 0 seconds would give 0 frames and never reach its target; one frame makes
            // it a jump.
            int n = std::max(1, framesFor(c.seconds, dt));
            // Counting from 1 to n makes the last step t = 1, the target. For 0.25 s at 1/60 s a
            // frame, n is 15 and the touch moves a fifteenth of the way each frame. The target
            // pixel was fixed before the loop, so a camera that moves meanwhile does not shift it.
            for (int i = 1; ok && i <= n; ++i) {
                float t = float(i) / float(n);
                cur = from + (p - from) * t;
                eng::Input::touchMove(0, cur);
                ok = frame();
            }
            break;
        }
        case Kind::Click: {
            // Inactive objects too, so a hidden element is told apart from a wrong path.
            eng::GameObject* obj = eng::SceneManager::activeScene()->find(c.text);
            if (!obj) obj = eng::SceneManager::persistentScene().find(c.text);
            if (!obj) return fail("click " + c.text + ": there is no such object");
            eng::Rect r;
            if (!eng::Ui::screenRectOf(*obj, r)) return fail("click " + c.text + ": the element is hidden or not on a canvas");
            // The click is an ordinary touch at the middle of the element's rectangle, passed
            // through the input system and not sent to the element directly.
            cur = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
            eng::Input::touchDown(0, cur);
            ok = frame();
            if (ok) {
                eng::Input::touchUp(0);
                ok = frame();
            }
            break;
        }
        case Kind::Press:
        case Kind::DragTo: {
            eng::GameObject* obj = findObject(c.text);
            if (!obj) return fail(c.text + ": there is no such object");
            eng::Camera* cam = eng::Camera::main();
            if (!cam) return fail(noCamera);
            // The offset is in world units from the object's position. The object's own z is
            // dropped, and the point is converted on the plane z = 0 like other script
            // coordinates.
            eng::Vec3 w = obj->transform().position() + eng::Vec3{c.dx, c.dy, 0};
            p = cam->worldToScreenPoint({w.x, w.y, 0}).xy();
            // Checked before any input is sent, for the end of a DragTo as well as for a Press.
            if (!onScreen(p)) return fail(c.text + " at " + where(w) + " is not on the screen (pan to it first)");
            if (c.kind == Kind::Press) {
                eng::Input::touchDown(0, p);
                cur = p;
                ok = frame();
                break;
            }
            eng::Vec2 from = cur;
            int n = std::max(1, framesFor(c.seconds, dt));
            for (int i = 1; ok && i <= n; ++i) {
                cur = from + (p - from) * (float(i) / float(n));
                eng::Input::touchMove(0, cur);
                ok = frame();
            }
            break;
        }
        case Kind::Pan: {
            eng::GameObject* obj = findObject(c.text);
            if (!obj) return fail(c.text + ": there is no such object");
            // A finger drawn sideways, a third of the screen at a time: along the top edge for the
            // room (the wall and ceiling, where no control or thing rests), along the bar's
            // lower edge (below the characters' feet) for what stands in the character bar.
            const float W = float(eng::Screen::width()), H = float(eng::Screen::height());
            // Each stroke measures again how far the object is from the middle of the screen, so
            // the loop does not depend on how far the view follows the touch. It ends when the
            // object is near the middle, when a stroke no longer moves it, or after 40 strokes.
            for (int stroke = 0; ok && stroke < 40; ++stroke) {
                eng::Camera* cam = eng::Camera::main();
                if (!cam) return fail(noCamera);
                eng::Vec3 target = obj->transform().position();
                float targetX = cam->worldToScreenPoint({target.x, target.y, 0}).x;
                float need = W * 0.5f - targetX;  // pixels the object has to travel on the screen
                // Within 2% of the screen width counts as centred, 25.6 pixels at a width of 1280.
                if (std::fabs(need) < W * 0.02f) break;
                float y = H * 0.97f;
                if (underCamera(*obj, *cam)) {
                    // Climbs from the object's parent to the ancestor directly under the camera
                    // and takes the drag height from that ancestor's picture, just above its lower
                    // edge.
                    eng::Transform* bar = obj->transform().parent();
                    while (bar && bar->parent() && &bar->parent()->gameObject() != &cam->gameObject()) bar = bar->parent();
                    auto* sr = bar ? bar->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;
                    if (!sr) return fail("pan " + c.text + ": it rides with the camera and has nothing to drag");
                    eng::Bounds2D b = sr->bounds();
                    y = cam->worldToScreenPoint({b.center().x, b.min.y + 0.08f, 0}).y;
                }
                // With a width of 1280 and the object at x = 1500, need is -860 and the step is
                // limited to about -427. The touch then runs from about 853 to 427, centred on the
                // screen.
                float step = std::clamp(need, -W / 3.f, W / 3.f);
                // The finger goes down where nothing is to be picked up or pressed (the first
                // of a few heights along the room's top edge that is clear), or it would carry a
                // thing or open a cupboard instead of moving the room.
                float x0 = W * 0.5f - step * 0.5f;
                if (!underCamera(*obj, *cam)) {
                    bool found = false;
                    // Goes down from 97% to 37% of the height in steps of 4%, trying the middle
                    // first at each height and then places further and further to the sides.
                    for (int k = 0; !found && k < 16; ++k)
                        for (float shift : {0.f, 0.08f, -0.08f, 0.16f, -0.16f, 0.24f, -0.24f, 0.32f, -0.32f}) {
                            float x = W * (0.5f + shift) - step * 0.5f, yy = H * (0.97f - 0.04f * float(k));
                            // Both ends of the stroke must keep 4% of the width away from the
                            // sides of the screen.
                            if (std::min(x, x + step) < 0.04f * W || std::max(x, x + step) > 0.96f * W) continue;
                            // Neither end may lie on a UI element. The test for things in the room
                            // is made at the start alone, because that is where the touch goes
                            // down.
                            if (!eng::Ui::raycast({x, yy}) && !eng::Ui::raycast({x + step, yy}) &&
                                bare(cam->screenToWorldPoint({x, yy, 0}))) {
                                x0 = x;
                                y = yy;
                                found = true;
                                break;
                            }
                        }
                    if (!found) return fail("pan " + c.text + ": no bare spot of the room to draw it by");
                }
                eng::Vec2 a{x0, y}, z{x0 + step, y};
                const float before = targetX;
                eng::Input::touchDown(0, a);
                ok = frame();
                // Each stroke is spread over a quarter of a second, so the game sees a drag over
                // several frames and not a single jump.
                for (int i = 1, n = framesFor(0.25f, dt); ok && i <= n; ++i) {
                    eng::Input::touchMove(0, a + (z - a) * (float(i) / float(n)));
                    ok = frame();
                }
                if (ok) {
                    eng::Input::touchUp(0);
                    ok = frame();
                }
                for (int i = 0; ok && i < 6; ++i) ok = frame();  // the release settles
                cam = eng::Camera::main();
                if (!cam) return fail(noCamera);
                target = obj->transform().position();
                // Less than half a pixel of travel means that the view cannot scroll further that
                // way. This is no failure yet: the check after the loop decides.
                if (std::fabs(cam->worldToScreenPoint({target.x, target.y, 0}).x - before) < 0.5f) break;  // at an edge
            }
            // When the run was stopped during a stroke, the result is Stopped, not an error about
            // the object's place.
            if (!ok) break;
            eng::Camera* cam = eng::Camera::main();
            if (!cam) return fail(noCamera);
            eng::Vec3 t = obj->transform().position();
            // Being on the screen is enough, since an object near the end of the room may never
            // reach the middle.
            if (!onScreen(cam->worldToScreenPoint({t.x, t.y, 0}).xy()))
                return fail("pan " + c.text + ": it is at " + where(t) + ", still not on the screen");
            break;
        }
        case Kind::KeyBack:
        case Kind::HoldBack:
            eng::Input::backKeyEvent(true);
            ok = frame();
            // The frame above is the first one with the key down, so the count starts at 1. A hold
            // of 0.5 s at 1/60 s a frame steps 1 + 29 frames before the release; a plain key press
            // steps just one.
            for (int i = 1, n = c.kind == Kind::HoldBack ? framesFor(c.seconds, dt) : 1; ok && i < n; ++i) ok = frame();
            if (ok) {
                eng::Input::backKeyEvent(false);
                ok = frame();
            }
            break;
        case Kind::Screenshot:
        case Kind::Dump: {
            std::string err;
            // Writing steps no frame, so the output shows the state that the previous command
            // left.
            bool written = c.kind == Kind::Screenshot ? host.screenshot(c.text, err) : host.dump(c.text, err);
            if (!written) {
                // Built here and not with fail, which would return ScriptError: run() ends with
                // status 1 for an output that could not be written and 2 for a script error.
                error = "script " + script.file + ":" + std::to_string(c.line) + ": " + err;
                return ScriptResult::OutputError;
            }
            break;
        }
        }
        if (!ok) return ScriptResult::Stopped;
    }
    return ScriptResult::Done;
}

}  // namespace app
