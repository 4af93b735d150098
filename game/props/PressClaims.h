#pragma once
// The claims a prop takes on the present touch: the pan lock and, for lockers and curtains, the
// drag lock. Held as a member, they are given back when the press ends and, whatever happens, when
// the prop is disabled or destroyed, so no path leaves a lock stuck.
class PressClaims {
public:
    PressClaims() = default;
    PressClaims(const PressClaims&) = delete;
    PressClaims& operator=(const PressClaims&) = delete;
    ~PressClaims() { release(); }

    // Takes the pan lock, and the drag lock too when `drag` is set. Taking again keeps what is held.
    void take(bool drag);
    // Gives back whatever is held; nothing when nothing is.
    void release();

    bool holdsPan() const { return pan_; }
    bool holdsDrag() const { return drag_; }

private:
    bool pan_ = false;
    bool drag_ = false;
};
