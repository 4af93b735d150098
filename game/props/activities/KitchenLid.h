#pragma once
// The juicer's cap and the oven door: an openable lid pressed open and shut by the child, which the
// kitchen machines also drive (close it, open it, read it, make it inert while they work).
// Closing locks what lies in its areas and lets nothing in; opening frees them.
//
// The kitchen reaches the lid only through KitchenLocker and the three functions below, so that a
// lid of another make can take its place by changing this one header.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "game/props/activities/ActivityCommon.h"

enum class LidState : int { open = 0, close = 1 };

class KitchenLid : public eng::Component {
public:
    std::vector<eng::Ref<eng::Collider2D>> arrayOfAreaUnderConsidration;
    std::vector<eng::Ref<eng::GameObject>> OpenStateImage;
    eng::Ref<eng::GameObject> CloseStateImage;
    std::shared_ptr<eng::AudioClip> openingSound;
    std::shared_ptr<eng::AudioClip> closingSound;

    LidState CurrentState() const { return currentState; }
    // Stores the state and runs its transition (even when unchanged).
    void CurrentState(LidState s);

    void OnTouchBegin(eng::Vec3 screenPos);
    void OnTouchEnded();

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void show(bool open);
    void lockContents(bool free);
    LidState currentState = LidState::close;
    bool first_ = true;
    activity::PressClaims claims_;
};

using KitchenLocker = KitchenLid;
inline bool lockerIsClosed(const KitchenLocker& l) { return l.CurrentState() == LidState::close; }
inline void closeLocker(KitchenLocker& l) { l.CurrentState(LidState::close); }
inline void openLocker(KitchenLocker& l) { l.CurrentState(LidState::open); }
