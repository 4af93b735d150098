/*
 * Reads and writes an element's placement; the position is kept in the Transform, and the
 * resulting rectangle is worked out by Ui on request.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSystem.h"

namespace eng {

Vec2 RectTransform::anchoredPosition() const { return transform().localPosition().xy(); }

void RectTransform::setAnchoredPosition(Vec2 p) {
    // The depth is read first and put back, as the anchored position covers x and y only.
    Vec3 lp = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, lp.z});
}

Vec2 RectTransform::rectSize() const {
    UiNode n;
    // Also fails for an inactive object; sizeDelta then lacks the anchor box's share.
    if (Ui::place(gameObject(), n)) return n.rectSize;
    return sizeDelta;
}

bool RectTransform::screenRect(Rect& out) const { return Ui::screenRectOf(gameObject(), out); }

ENG_COMPONENT(RectTransform, "RectTransform", [](auto& t) {
    t.engineType();
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("sizeDelta", &RectTransform::sizeDelta);
    t.template property<Vec2>(
        "anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, const Vec2& v) { r.setAnchoredPosition(v); });
});

}  // namespace eng
