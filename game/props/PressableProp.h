#pragma once
// A prop of the play world worked by a press (lockers, curtains, cell doors): it listens to the touch
// dispatcher's press and release while enabled, looks at a press only when no popup holds the screen
// and no item is carried, and gives back the claims it took when the touch ends or it is disabled.
// Where the shapes of several such props lie under one press (an open door over its neighbour), the
// press works the one drawn in front only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/TouchArea.h"
#include "game/props/PressClaims.h"

namespace eng {
class Camera;
class Renderer2D;
}

class PressableProp : public eng::Component, public eng::TouchTarget {
public:
    void OnTouchBegin(eng::Vec3 screenPosition);
    // Whether a press at this screen position lands on a prop drawn in front of `thing` there (the
    // closed theatre curtain over its puppets): the press is that prop's, not the thing's. Asked
    // before the props have seen the press, it looks at them as the press found them.
    static bool coversPress(eng::Vec3 screenPosition, const eng::GameObject& thing);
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
    // Whether a press at this world point lands on the prop's pressable shape as it is now (busy or
    // not): the props under one press are compared before any of them acts.
    virtual bool hitBy(eng::Vec3 worldPoint) const = 0;
    // The pictures that press lands on, whose front-most renderer tells how near the prop is drawn;
    // none: the prop's own object and everything below it. Items resting inside never count.
    virtual std::vector<const eng::GameObject*> picturesAt(eng::Vec3) const { return {}; }
    // A press at `p` lands on `area` of this prop: inside it, or in its finger-sized margin where
    // nothing else takes it.
    bool touches(const eng::Bounds2D& area, eng::Vec3 p) const {
        return eng::TouchArea::pressGoesTo(*this, area, p.xy());
    }

    PressClaims claims_;

private:
    // The prop this press works: of those it lands on, the one drawn in front (worked out once per
    // press, before any of them has changed its look).
    static PressableProp* chosenFor(eng::Vec3 screenPosition);
    // `covering`: only a picture whose shape holds the point; else the front-most there or anywhere.
    const eng::Renderer2D* frontPictureAt(eng::Vec3 worldPoint, bool covering = false) const;
    bool subscribed_ = false;
};
