#pragma once
// A prop of the play world worked by a press (lockers, curtains, cell doors): it listens to the touch
// dispatcher's press and release while enabled, looks at a press only when no popup holds the screen
// and no item is carried, and gives back the claims it took when the touch ends or it is disabled.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/TouchArea.h"
#include "game/props/PressClaims.h"

namespace eng {
class Camera;
}

class PressableProp : public eng::Component, public eng::TouchTarget {
public:
    void OnTouchBegin(eng::Vec3 screenPosition);
    // Only what this prop claimed is given back; a carried item's drag lock stays with the mover.
    void OnTouchEnded();

    void onEnable() override;
    void onDisable() override;

protected:
    // Whether the prop listens to touches at all (asked when it is enabled).
    virtual bool listensToTouches() const { return true; }
    // The camera that turns the press into a world point; none: the press is ignored.
    virtual eng::Camera* pressCamera();
    // A press at this world point (z = 0) that the prop may take.
    virtual void pressedAt(eng::Vec3 worldPoint) = 0;
    // A press at `p` lands on `area` of this prop: inside it, or in its finger-sized margin where
    // nothing else takes it.
    bool touches(const eng::Bounds2D& area, eng::Vec3 p) const {
        return eng::TouchArea::pressGoesTo(*this, area, p.xy());
    }

    PressClaims claims_;

private:
    bool subscribed_ = false;
};
