#pragma once
// Placement of a user-interface element inside its parent's rectangle, in canvas units.
//
// The anchors (0..1 of the parent's rectangle) give an anchor box; the element's size is the
// anchor box's size plus sizeDelta; its pivot (0..1 of its own rectangle) sits at the point of the
// anchor box given by the pivot, moved by the anchored position. The anchored position IS the
// object's local position (x, y): moving or tweening a UI object's local position moves it in
// canvas units. Local rotation and scale turn and scale the element (and its children) about its
// pivot.
//
// An object under a canvas without a RectTransform fills its parent's rectangle (anchors 0..1,
// no size delta), moved by its local position.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/services/Screen.h"

namespace eng {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    // Size of the element's rectangle in canvas units (sizeDelta alone when not under a canvas).
    Vec2 rectSize() const;
    // Axis-aligned box of the element on the screen, in pixels from the lower-left corner. False
    // when the element is not shown (inactive, or not under an enabled canvas).
    bool screenRect(Rect& out) const;
};

}  // namespace eng
