#pragma once
// A curtain (or any container whose opening and closing are animations) that hides and locks the
// items on the placing areas behind it while it is closed. It works like a locker whose look is an
// animation and which has one pressable shape for each state.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "game/props/PressClaims.h"

enum class curtainState : int32_t { open = 0, close = 1 };

template <>
struct eng::EnumNames<curtainState> {
    static const std::vector<std::pair<const char*, curtainState>>& values() {
        static const std::vector<std::pair<const char*, curtainState>> v{{"open", curtainState::open},
                                                                          {"close", curtainState::close}};
        return v;
    }
};

class CurtainHandler : public eng::Component {
public:
    std::vector<eng::Ref<eng::Collider2D>> arrayOfAreaUnderConsidration;
    bool isToHideAlsoWhenClosed = false;
    bool isWorkingIndependently = true;
    eng::Ref<eng::GameObject> CurtainObject;
    bool isColliderBased = false;
    std::shared_ptr<eng::AnimationClip> OpenClip;
    std::shared_ptr<eng::AnimationClip> CloseClip;
    std::shared_ptr<eng::AudioClip> openingSound;
    std::shared_ptr<eng::AudioClip> closingSound;

    curtainState CurrentState() const { return currentState; }
    void CurrentState(curtainState value);

    void OpenTheLocker();
    void CloseTheLocker();
    void LockObjects();

    void OnTouchBegin(eng::Vec3 screenPosition);
    void OnTouchEnded();

    eng::Bounds2D openShape() const { return openStateBound; }
    eng::Bounds2D closedShape() const { return closeStateBound; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

    template <class B>
    static void describe(B& t);

private:
    void UnlockObjects();
    void setContentsFree(bool free);
    eng::Bounds2D measure() const;
    void playState(const std::shared_ptr<eng::AnimationClip>& clip);

    curtainState currentState = curtainState::close;
    eng::Bounds2D openStateBound;
    eng::Bounds2D closeStateBound;
    bool isfirst = false;

    bool subscribed_ = false;
    PressClaims claims_;
};
