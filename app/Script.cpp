#include "app/Script.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {
using Kind = ScriptCommand::Kind;

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool number(const std::string& s, float& out) {
    const char* p = s.c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || *end != '\0' || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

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

int framesFor(float seconds, float dt) {
    if (!(seconds > 0) || !(dt > 0)) return 0;
    double n = std::ceil(double(seconds) / double(dt) - 1e-3);
    // The parser keeps durations within kMaxScriptSeconds; this only guards the conversion.
    if (!(n < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return std::max(1, int(n));
}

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
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        std::string rest = trim(line.substr(cmd.size()));
        ScriptCommand c;
        c.line = lineNo;
        bool px = cmd.size() > 2 && cmd.compare(cmd.size() - 2, 2, "px") == 0;
        std::string base = px ? cmd.substr(0, cmd.size() - 2) : cmd;
        auto needArgs = [&](size_t n, const char* usage) {
            if (args.size() != n) return p.fail(cmd + " expects " + usage);
            return true;
        };
        auto coords = [&](size_t i) {
            if (!number(args[i], c.x)) return p.fail("\"" + args[i] + "\" is not a number");
            if (!number(args[i + 1], c.y)) return p.fail("\"" + args[i + 1] + "\" is not a number");
            c.pixels = px;
            return true;
        };
        auto duration = [&](const std::string& s) {
            if (!number(s, c.seconds) || c.seconds < 0 || c.seconds > kMaxScriptSeconds)
                return p.fail("\"" + s + "\" is not a duration in seconds (0 to " + std::to_string(int(kMaxScriptSeconds)) + ")");
            return true;
        };
        if (base == "down" || base == "move" || base == "tap") {
            if (!needArgs(2, px ? "X Y (pixels)" : "X Y (world units)") || !coords(0)) return false;
            c.kind = base == "down" ? Kind::Down : base == "move" ? Kind::Move : Kind::Tap;
            if (c.kind == Kind::Move && !touchDown) return p.fail(cmd + ": no touch is down");
            if (c.kind != Kind::Move && touchDown) return p.fail(cmd + ": a touch is already down (end it with up)");
            if (c.kind == Kind::Down) touchDown = true;
        } else if (base == "drag") {
            if (!needArgs(3, px ? "X Y SECONDS (pixels)" : "X Y SECONDS (world units)") || !coords(0) || !duration(args[2]))
                return false;
            c.kind = Kind::Drag;
            if (!touchDown) return p.fail(cmd + ": no touch is down (start it with down)");
        } else if (px) {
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
            if (!needArgs(1, "N") || !number(args[0], n) || n < 0 || n != std::floor(n) || n > float(kMaxScriptFrames))
                return p.fail("frames expects a whole number of frames from 0 to " + std::to_string(kMaxScriptFrames));
            c.kind = Kind::Frames;
            c.frames = int(n);
        } else if (cmd == "click") {
            if (rest.empty()) return p.fail("click expects the path of a UI element");
            if (touchDown) return p.fail("click: a touch is already down (end it with up)");
            c.kind = Kind::Click;
            c.text = rest;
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
    return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error) {
    std::error_code ec;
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

ScriptResult runScript(const Script& script, ScriptHost& host, std::string& error) {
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
        bool ok = true;
        // A touch never begins on a scene that has not started yet (the first frame after a load):
        // its components (the camera's zoom fit among them) would see the touch before their own
        // first run, and the touch's world point would be converted with the camera as authored,
        // not as fitted. Such a touch waits one frame for the scene to start.
        if ((c.kind == Kind::Down || c.kind == Kind::Tap || c.kind == Kind::Click) && host.sceneStarting()) {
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
            int n = std::max(1, framesFor(c.seconds, dt));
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
            cur = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
            eng::Input::touchDown(0, cur);
            ok = frame();
            if (ok) {
                eng::Input::touchUp(0);
                ok = frame();
            }
            break;
        }
        case Kind::KeyBack:
        case Kind::HoldBack:
            eng::Input::backKeyEvent(true);
            ok = frame();
            for (int i = 1, n = c.kind == Kind::HoldBack ? framesFor(c.seconds, dt) : 1; ok && i < n; ++i) ok = frame();
            if (ok) {
                eng::Input::backKeyEvent(false);
                ok = frame();
            }
            break;
        case Kind::Screenshot:
        case Kind::Dump: {
            std::string err;
            bool written = c.kind == Kind::Screenshot ? host.screenshot(c.text, err) : host.dump(c.text, err);
            if (!written) {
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
