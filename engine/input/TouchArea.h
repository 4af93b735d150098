#pragma once
// Finger-sized touch areas. A thing drawn smaller than a fingertip takes presses in an area grown
// about its centre to the finger's size; its picture, its colliders and every other query stay
// as they are (where things land, what touches what).
//
// Who gets a press in a grown margin: a thing whose own area holds the point always keeps it
// (each press route decides among those as it always did); where only grown margins hold it, the
// thing drawn in front wins (sorting layer, then order, then the later created renderer), so a
// press goes to one thing only. The things that take part: the components that are
// `TouchTarget`s (they name their own areas) and the colliders whose objects take pointer
// callbacks (`Component::takesPointer`).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/services/Screen.h"

namespace eng {

class Camera;
class Collider2D;
class Component;
class GameObject;

// A component that takes presses in areas of its own (world boxes at z = 0): the items of the
// play world, the props that test the pointer themselves.
class TouchTarget {
public:
    virtual ~TouchTarget() = default;
    // The areas a press is tested against now, before they grow; none while it takes no press.
    virtual void touchAreas(std::vector<Bounds2D>& out) const = 0;
    // Whether the thing itself (not its grown margin) is under `p`, given its `areas`; a thing
    // whose shape is not its box (a round collider) answers by its shape.
    virtual bool ownAreaHolds(Vec2 p, const std::vector<Bounds2D>& areas) const;
};

// Which of two things is drawn in front: compared by their renderers.
struct DrawnFront {
    int rank = -1, order = 0;
    uint64_t created = 0;
    bool operator<(const DrawnFront& o) const {
        if (rank != o.rank) return rank < o.rank;
        if (order != o.order) return order < o.order;
        return created < o.created;
    }
    // The front-most enabled renderer on `go` itself; with `children`, also on its active
    // descendants. No renderer: rank -1, behind everything drawn.
    static DrawnFront of(const GameObject& go, bool children = false);
};

class TouchArea {
public:
    // The finger's size in screen pixels: 0.14 of the screen's shorter side, a little more than
    // 9 mm on a 6.5-inch 20:9 phone (151 px at 2400 x 1080).
    static float fingerPixels();
    // The same in world units through `cam` (0 without a camera).
    static float fingerWorld(const Camera* cam);
    // `b` grown about its centre to at least the finger's size on each side, through `cam` (the
    // main camera when null); an empty box stays empty.
    static Bounds2D grow(const Bounds2D& b, const Camera* cam = nullptr);
    // A screen rectangle (pixels) grown the same way.
    static Rect growScreen(const Rect& r);

    // The thing a press at world point `p` goes to by a grown margin alone, or none: none when a
    // taking part thing's own area holds `p` (that thing's route decides) or no grown area does.
    struct MarginWinner {
        const TouchTarget* target = nullptr;  // a component's own areas
        Collider2D* collider = nullptr;       // a collider taking pointer callbacks
        explicit operator bool() const { return target || collider; }
    };
    static MarginWinner marginWinner(Vec2 p, const Camera* cam = nullptr);
    // A press at `p` goes to `self` by one of `areas`: its own area holds `p`, or a grown one
    // does and `self` wins the margin.
    static bool pressGoesTo(const TouchTarget& self, const std::vector<Bounds2D>& areas, Vec2 p);
    static bool pressGoesTo(const TouchTarget& self, const Bounds2D& area, Vec2 p);
};

}  // namespace eng
