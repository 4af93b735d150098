#pragma once
// The three claims that settle who owns a touch:
//   ClaimKind::Drag  `ItemMover.stop`          the drag lock: no item can be picked up
//   ClaimKind::Pan   `CameraController.stop`   the pan lock: the room does not pan
//   ClaimKind::UI    `GameManager.ForUI`       a popup or menu holds the screen
// A flag reads true while at least one claim of its kind is held. Claims are taken as tokens and
// never written by hand: a token is released by release(), when it is destroyed (with the
// component that keeps it as a member, the routine that keeps it as a local, the tween callback
// that captured it through a shared_ptr: completed or killed), or when its engine ends. So a
// forgotten path cannot leave a lock stuck.
//
//     Claim press = Claim::take(ClaimKind::Pan);           // a member, held while the press lasts
//     auto lock = std::make_shared<Claim>(Claim::take(ClaimKind::Drag));
//     Tweens::move(t, to, 0.25f).onComplete([lock] { lock->release(); });
#include <cstdint>

#include "game/core/PlayState.h"

class Claim {
public:
    Claim() = default;
    [[nodiscard]] static Claim take(ClaimKind kind);
    Claim(Claim&& o) noexcept;
    Claim& operator=(Claim&& o) noexcept;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() { release(); }

    void release();
    // Takes one of `kind` unless this token already holds one.
    void hold(ClaimKind kind);
    bool held() const { return serial_ != 0; }

private:
    ClaimKind kind_ = ClaimKind::Drag;
    uint64_t serial_ = 0;  // the play state it was taken in; 0: holds nothing
};

// A claim's flag, readable by its old name (`if (ItemMover::stop)`), never assignable.
class ClaimFlag {
public:
    // Also lists the flag in the dump's "statics" under `name`.
    ClaimFlag(ClaimKind k, const char* name);
    operator bool() const { return PlayState::current().claimCount(kind_) > 0; }
    const char* name() const { return name_; }
    ClaimKind kind() const { return kind_; }

private:
    ClaimKind kind_;
    const char* name_;
};
