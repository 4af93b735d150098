#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng {
namespace {

enum class EventKind { Down, Move, Up, Cancel, Back };

struct Event {
    EventKind kind;
    int finger = 0;
    Vec2 pos{};
    bool down = false;  // back key
};

struct TouchState {
    int finger = 0;
    Vec2 pos{};
    Vec2 prevPos{};  // position reported last frame
    TouchPhase phase = TouchPhase::Began;
    bool beganNow = false;
    bool endedNow = false;      // Ended or Canceled this frame
    bool pendingPrimary = false;  // may still become the primary pointer
};

struct State {
    std::vector<Event> queue;  // applied at the next frame start
    std::vector<Event> carry;  // scratch: events held back to the frame after
    std::vector<TouchState> touches;  // in the order they began
    std::vector<int> ignored;  // fingers refused while multi-touch is off, until they lift
    bool multiTouch = true;

    bool hasPrimary = false;
    int primaryFinger = 0;
    bool mouseDown = false, mouseUp = false;
    Vec2 mousePos{};

    bool backHeld = false, backDown = false, backUp = false;
    uint64_t backPresses = 0;  // back presses begun so far

    std::function<bool(Vec2)> overUi;
    std::function<bool()> uiSelected;
};

State& st() {
    static State s;
    return s;
}

TouchState* findTouch(int finger) {
    for (auto& t : st().touches)
        if (t.finger == finger) return &t;
    return nullptr;
}

bool isIgnored(int finger) {
    auto& ig = st().ignored;
    return std::find(ig.begin(), ig.end(), finger) != ig.end();
}

bool carried(int finger) {
    for (auto& e : st().carry)
        if (e.kind != EventKind::Back && e.finger == finger) return true;
    return false;
}

bool backCarried() {
    for (auto& e : st().carry)
        if (e.kind == EventKind::Back) return true;
    return false;
}

void applyTouchEvent(const Event& e) {
    State& s = st();
    // Once one event of a finger waits for the next frame, its later events wait too (order kept).
    if (carried(e.finger)) {
        s.carry.push_back(e);
        return;
    }
    if (isIgnored(e.finger)) {
        if (e.kind == EventKind::Up || e.kind == EventKind::Cancel) std::erase(s.ignored, e.finger);
        return;
    }
    TouchState* t = findTouch(e.finger);
    switch (e.kind) {
        case EventKind::Down:
            if (t && !t->endedNow) {  // a second down without an up: take it as a move
                t->pos = e.pos;
                return;
            }
            if (t && t->endedNow) {  // the same finger lifted and landed again: next frame
                s.carry.push_back(e);
                return;
            }
            if (!s.multiTouch && !s.touches.empty()) {
                bool allEnding = std::all_of(s.touches.begin(), s.touches.end(), [](auto& x) { return x.endedNow; });
                if (allEnding)
                    s.carry.push_back(e);  // the only touch ends this frame: this one begins on the next
                else
                    s.ignored.push_back(e.finger);
                return;
            }
            s.touches.push_back({e.finger, e.pos, e.pos, TouchPhase::Began, true, false, true});
            return;
        case EventKind::Move:
            if (t && !t->endedNow) t->pos = e.pos;
            return;
        case EventKind::Up:
        case EventKind::Cancel:
            if (!t || t->endedNow) return;
            if (t->beganNow) {  // never lose a tap: Began this frame, Ended the next
                s.carry.push_back(e);
                return;
            }
            t->endedNow = true;
            t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            return;
        case EventKind::Back:
            return;
    }
}

void applyBackEvent(const Event& e) {
    State& s = st();
    if (backCarried()) {
        s.carry.push_back(e);
        return;
    }
    if (e.down) {
        if (s.backHeld) return;
        s.backHeld = true;
        s.backDown = true;
        ++s.backPresses;
    } else {
        if (!s.backHeld) return;
        if (s.backDown) {  // pressed and released within one frame: release on the next
            s.carry.push_back(e);
            return;
        }
        s.backHeld = false;
        s.backUp = true;
    }
}

void updatePrimary() {
    State& s = st();
    s.mouseDown = s.mouseUp = false;
    bool endedNow = false;
    if (s.hasPrimary) {
        TouchState* p = findTouch(s.primaryFinger);
        if (!p || p->endedNow) {
            s.mouseUp = true;
            s.hasPrimary = false;
            endedNow = true;
            if (p) s.mousePos = p->pos;
        } else {
            s.mousePos = p->pos;
        }
    }
    // A new primary on a frame where the last one ended would make a press and a release in the
    // same frame: it takes over on the next frame instead.
    if (!s.hasPrimary && !endedNow) {
        for (auto& t : s.touches)
            if (t.pendingPrimary && !t.endedNow) {
                s.hasPrimary = true;
                s.primaryFinger = t.finger;
                s.mouseDown = true;
                s.mousePos = t.pos;
                break;
            }
    }
    if (!endedNow)
        for (auto& t : s.touches)
            if (!(s.hasPrimary && t.finger == s.primaryFinger)) t.pendingPrimary = false;
}

// The input module's share of the frame: the first phase, so its system is made first too.
class InputSystem : public EngineSystem {
public:
    InputSystem() {
        Input::reset();
        // The UI module installs its queries when its own system is created (after this one).
        st().overUi = nullptr;
        st().uiSelected = nullptr;
    }
    void run(FramePhase, float) override { Input::beginFrame(); }
};

}  // namespace

ENG_REGISTER_SYSTEM(InputSystem, FramePhase::Input);

int Input::touchCount() {
    int n = static_cast<int>(st().touches.size());
    return st().multiTouch ? n : std::min(n, 1);
}

Touch Input::getTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    const TouchState& t = st().touches[static_cast<size_t>(index)];
    return {t.finger, t.pos, t.phase == TouchPhase::Began ? Vec2{} : t.pos - t.prevPos, t.phase};
}

bool Input::multiTouchEnabled() { return st().multiTouch; }
void Input::setMultiTouchEnabled(bool on) { st().multiTouch = on; }

bool Input::getMouseButtonDown(int button) { return button == 0 && st().mouseDown; }
bool Input::getMouseButton(int button) { return button == 0 && st().hasPrimary; }
bool Input::getMouseButtonUp(int button) { return button == 0 && st().mouseUp; }
Vec3 Input::mousePosition() { return {st().mousePos.x, st().mousePos.y, 0}; }

bool Input::backKeyDown() { return st().backDown; }
bool Input::backKey() { return st().backHeld; }
bool Input::backKeyUp() { return st().backUp; }
// A release that comes later finds the key up and is dropped (see applyBackEvent). Presses still
// waiting in the queue (a quick second press, held back a frame behind the first) arrived before
// the new scene was shown: they go with the held one.
void Input::forgetBackKey() {
    State& s = st();
    s.backHeld = false;
    std::erase_if(s.queue, [](const Event& e) { return e.kind == EventKind::Back; });
}
uint64_t Input::backKeyPresses() { return st().backPresses; }

void Input::setPointerOverUiQuery(std::function<bool(Vec2)> q) { st().overUi = std::move(q); }
void Input::setUiSelectedQuery(std::function<bool()> q) { st().uiSelected = std::move(q); }
bool Input::isPointerOverUI() { return isPointerOverUI(st().mousePos); }
bool Input::isPointerOverUI(Vec2 screenPos) { return st().overUi && st().overUi(screenPos); }
bool Input::uiHasSelection() { return st().uiSelected && st().uiSelected(); }

void Input::touchDown(int fingerId, Vec2 pos) { st().queue.push_back({EventKind::Down, fingerId, pos}); }
void Input::touchMove(int fingerId, Vec2 pos) { st().queue.push_back({EventKind::Move, fingerId, pos}); }
void Input::touchUp(int fingerId) { st().queue.push_back({EventKind::Up, fingerId}); }
void Input::touchCancel(int fingerId) { st().queue.push_back({EventKind::Cancel, fingerId}); }
void Input::backKeyEvent(bool down) { st().queue.push_back({EventKind::Back, 0, {}, down}); }

void Input::beginFrame() {
    State& s = st();
    // Touches that ended last frame are gone; the rest remember where they were.
    std::erase_if(s.touches, [](const TouchState& t) { return t.endedNow; });
    for (auto& t : s.touches) {
        t.prevPos = t.pos;
        t.beganNow = false;
    }
    s.backDown = s.backUp = false;

    std::vector<Event> events;
    events.swap(s.queue);
    s.carry.clear();
    for (const Event& e : events) {
        if (e.kind == EventKind::Back)
            applyBackEvent(e);
        else
            applyTouchEvent(e);
    }
    // Held-back events go before anything queued while this frame runs.
    s.carry.insert(s.carry.end(), s.queue.begin(), s.queue.end());
    s.queue.swap(s.carry);
    s.carry.clear();

    for (auto& t : s.touches) {
        if (t.endedNow || t.beganNow) continue;
        t.phase = t.pos == t.prevPos ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    updatePrimary();
}

void Input::reset() {
    State& s = st();
    s.queue.clear();
    s.carry.clear();
    s.touches.clear();
    s.ignored.clear();
    s.multiTouch = true;
    s.hasPrimary = false;
    s.primaryFinger = 0;
    s.mouseDown = s.mouseUp = false;
    s.mousePos = {};
    s.backHeld = s.backDown = s.backUp = false;
    s.backPresses = 0;
}

}  // namespace eng
