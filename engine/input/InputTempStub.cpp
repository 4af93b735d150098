// TEMPORARY STUB (render branch): a minimal Input so rendering, UI and script replay can be built
// and tested before the input module lands. Delete this file when engine/input is merged.
#include <deque>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace eng {

namespace {
// kind decides which other fields count: finger and pos for Down and Move, finger alone for Up and
// Cancel, down alone for Back.
struct Ev {
    enum Kind { Down, Move, Up, Cancel, Back } kind;
    int finger;
    Vec2 pos;
    bool down;
};
// touches stays in landing order, because new ones are appended and removal keeps the order;
// primary() relies on that.
struct State {
    std::vector<Touch> touches;
    std::deque<Ev> queue;
    Vec2 mouse{};
    bool backNow = false, backPrev = false, backDownEdge = false, backUpEdge = false;
    bool multi = true;
    std::function<bool(Vec2)> overUi;
    std::function<bool()> uiSelected;
};
State& st() {
    // Built on the first call, so Input may be used from static initialisers in other files.
    static State s;
    return s;
}
// The pointer goes stale as soon as touches grows or shrinks, so use it before changing the list.
Touch* find(int id) {
    for (auto& t : st().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}
const Touch* primary() {
    auto& t = st().touches;
    return t.empty() ? nullptr : &t.front();
}

struct InputTempSystem : EngineSystem {
    InputTempSystem() { Input::reset(); }
    void beginFrame() override { Input::beginFrame(); }
};
ENG_REGISTER_SYSTEM(InputTempSystem, -1000);
}  // namespace

int Input::touchCount() { return int(st().touches.size()); }
// A bad index yields a default Touch, whose phase is Began, so loop below touchCount() rather than
// testing the result.
Touch Input::getTouch(int i) { return i >= 0 && i < touchCount() ? st().touches[size_t(i)] : Touch{}; }
bool Input::multiTouchEnabled() { return st().multi; }
void Input::setMultiTouchEnabled(bool on) { st().multi = on; }

bool Input::getMouseButtonDown(int b) {
    const Touch* t = primary();
    return b == 0 && t && t->phase == TouchPhase::Began;
}
bool Input::getMouseButton(int b) {
    const Touch* t = primary();
    return b == 0 && t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
}
bool Input::getMouseButtonUp(int b) {
    const Touch* t = primary();
    return b == 0 && t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}
Vec3 Input::mousePosition() { return {st().mouse.x, st().mouse.y, 0}; }

bool Input::backKeyDown() { return st().backDownEdge; }
bool Input::backKey() { return st().backNow; }
bool Input::backKeyUp() { return st().backUpEdge; }

void Input::setPointerOverUiQuery(std::function<bool(Vec2)> q) { st().overUi = std::move(q); }
void Input::setUiSelectedQuery(std::function<bool()> q) { st().uiSelected = std::move(q); }
bool Input::isPointerOverUI() { return isPointerOverUI(st().mouse); }
// Calling an empty std::function throws, so with no query installed the answer is a plain false.
bool Input::isPointerOverUI(Vec2 p) { return st().overUi && st().overUi(p); }
bool Input::uiHasSelection() { return st().uiSelected && st().uiSelected(); }

void Input::touchDown(int id, Vec2 p) { st().queue.push_back({Ev::Down, id, p, false}); }
void Input::touchMove(int id, Vec2 p) { st().queue.push_back({Ev::Move, id, p, false}); }
void Input::touchUp(int id) { st().queue.push_back({Ev::Up, id, {}, false}); }
void Input::touchCancel(int id) { st().queue.push_back({Ev::Cancel, id, {}, false}); }
void Input::backKeyEvent(bool down) { st().queue.push_back({Ev::Back, 0, {}, down}); }

void Input::beginFrame() {
    State& s = st();
    // Runs before the queue is drained: touches that ended last frame have been reported for their
    // frame, and with multi-touch off this frees the place for a Down waiting in the queue.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    bool back = s.backNow;
    while (!s.queue.empty()) {
        Ev e = s.queue.front();
        s.queue.pop_front();
        // Looked up anew for each event, since a Down may have moved the vector's storage.
        Touch* t = find(e.finger);
        switch (e.kind) {
        case Ev::Down:
            if (!t && (s.multi || s.touches.empty())) s.touches.push_back({e.finger, e.pos, {}, TouchPhase::Began});
            break;
        case Ev::Move:
            if (t && !(t->position == e.pos)) {
                // Several moves in one frame add up: x going 10, 12, 15 gives a delta of 5.
                t->deltaPosition = t->deltaPosition + (e.pos - t->position);
                t->position = e.pos;
                // A finger that landed this frame stays Began even if it has moved already; only
                // its position and delta change.
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            }
            break;
        case Ev::Up:
            if (t) t->phase = TouchPhase::Ended;
            break;
        case Ev::Cancel:
            if (t) t->phase = TouchPhase::Canceled;
            break;
        case Ev::Back:
            back = e.down;
            break;
        }
    }
    // Both edges compare with the previous frame's backNow, so it is overwritten last.
    s.backDownEdge = back && !s.backNow;
    s.backUpEdge = !back && s.backNow;
    s.backNow = back;
    if (const Touch* p = primary()) s.mouse = p->position;
}

void Input::reset() {
    State& s = st();
    // The queries are moved out first because assigning a fresh State would drop them.
    auto overUi = std::move(s.overUi);
    auto sel = std::move(s.uiSelected);
    s = State{};
    s.overUi = std::move(overUi);
    s.uiSelected = std::move(sel);
}

}  // namespace eng
