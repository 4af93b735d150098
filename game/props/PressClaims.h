#pragma once
// The claims a prop takes on the present touch: the pan lock and, for lockers, curtains and cells,
// the drag lock. Held as a member, they are given back when the press ends and, whatever happens,
// when the prop is disabled or destroyed, so no path leaves a lock stuck. Only this prop's own
// claims are given back: a carried item's drag lock stays with the mover.
#include "game/core/Claims.h"

class PressClaims {
public:
    // Takes the pan lock, and the drag lock too when `drag` is set. Taking again keeps what is held.
    void take(bool drag) {
        pan_.hold(ClaimKind::Pan);
        if (drag) drag_.hold(ClaimKind::Drag);
    }
    // Gives back whatever is held; nothing when nothing is.
    void release() {
        pan_.release();
        drag_.release();
    }

    bool holdsPan() const { return pan_.held(); }
    bool holdsDrag() const { return drag_.held(); }

private:
    Claim pan_;
    Claim drag_;
};
