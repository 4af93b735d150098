#pragma once
// What the garden, the kitchen and the small props share: the pointer in the world, the liquid
// levels drawn at a height, the touch claims they hold while a press lasts, and the music setting.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/TouchArea.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Claims.h"

namespace activity {

// The primary pointer as a world point on z = 0 through the main camera; false without a camera.
bool pointerWorld(eng::Vec3& out);
// The pointer went down this frame inside `bounds` (tested at z = 0).
bool pressedInside(const eng::Bounds2D& bounds);
bool releasedInside(const eng::Bounds2D& bounds);
// The pointer went down this frame on `self`'s area `bounds`, grown to a finger's size: in the
// area itself, or in its margin where nothing else that takes presses is (engine/input/TouchArea.h).
bool pressedOn(const eng::TouchTarget& self, const eng::Bounds2D& bounds);

// The stored "Music" setting is on (absent: on).
bool musicOn();

// A liquid level: the renderer drawn at an explicit size, its width kept, its height `h`.
float levelOf(const eng::SpriteRenderer& r);
void setLevel(eng::SpriteRenderer& r, float h);

// The topmost object of `t`'s hierarchy.
eng::GameObject& topmost(eng::Transform& t);

// The pan lock and the drag lock a prop takes for the length of a press. Held as a member of the
// component that took them; released explicitly, or when the component goes away, so a destroyed
// prop never leaves the play world locked.
class PressClaims {
public:
    void takeClaims(bool drag, bool pan) {
        if (drag) drag_.hold(ClaimKind::Drag);
        if (pan) pan_.hold(ClaimKind::Pan);
    }
    void releaseClaims() {
        drag_.release();
        pan_.release();
    }
    bool held() const { return drag_.held() || pan_.held(); }

private:
    Claim drag_;
    Claim pan_;
};

}  // namespace activity

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

class Interactable;

namespace activity {

// Keeps an item undraggable while an activity animates it; gives it back to the child when the last
// holder lets go (the animation ended, or its tween was killed with its target or owner).
class DragHold {
public:
    explicit DragHold(Interactable* item);
    ~DragHold();
    // The item is undraggable only for the length of an animation (a room kept meanwhile keeps it
    // draggable: the animation does not come back with it).
    static bool holds(const Interactable& item);
    DragHold(const DragHold&) = delete;
    DragHold& operator=(const DragHold&) = delete;

private:
    eng::Ref<Interactable> item_;
};

// Tweens played one after the other: each step starts its tween, and when that completes runs its
// `then`. A step whose target is gone (its start gives an inactive tween) ends the chain. `hold` is
// kept alive by the chain for as long as it runs.
struct ChainStep {
    std::function<eng::Tween()> start;
    std::function<void()> then;
};
void playChain(std::vector<ChainStep> steps, std::shared_ptr<void> hold = nullptr);

}  // namespace activity

namespace activity {
// Runs its action when the last owner lets go of it: what a machine must put back however its
// animation ends (completed, or killed with its target).
class Finally {
public:
    explicit Finally(std::function<void()> fn) : fn_(std::move(fn)) {}
    ~Finally() {
        if (fn_) fn_();
    }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    void disarm() { fn_ = nullptr; }

private:
    std::function<void()> fn_;
};
}  // namespace activity
