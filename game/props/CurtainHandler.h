#pragma once
// A curtain (or any container whose opening and closing are animations) that hides and locks the
// items on the placing areas behind it while it is closed. It works like a locker whose look is an
// animation and which has one pressable shape for each state.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Registry.h"
#include "game/props/OpenableContainer.h"

enum class curtainState : int32_t { open = 0, close = 1 };

template <>
struct eng::EnumNames<curtainState> {
    static const std::vector<std::pair<const char*, curtainState>>& values() {
        static const std::vector<std::pair<const char*, curtainState>> v{{"open", curtainState::open},
                                                                          {"close", curtainState::close}};
        return v;
    }
};

// Its areas, sounds and touch handling are those of every OpenableContainer; it reaches only the
// items resting on its areas, not those below them.
class CurtainHandler : public OpenableContainer {
public:
    CurtainHandler() : OpenableContainer(false) {}

    eng::Ref<eng::GameObject> CurtainObject;
    std::shared_ptr<eng::AnimationClip> OpenClip;
    std::shared_ptr<eng::AnimationClip> CloseClip;

    curtainState CurrentState() const { return currentState; }
    void CurrentState(curtainState value);

    void OpenTheLocker() override;
    void CloseTheLocker() override;
    // A room given back as it was left: the state without a sound, the contents free or locked.
    void RestoreState(curtainState value);

    eng::Bounds2D openShape() const { return openStateBound; }
    eng::Bounds2D closedShape() const { return closeStateBound; }

    void start() override;

    template <class B>
    static void describe(B& t);

private:
    // No busy state: a press during an animation reverses it at once.
    void pressedAt(eng::Vec3 p) override;
    bool hitBy(eng::Vec3 p) const override;
    std::vector<const eng::GameObject*> picturesAt(eng::Vec3) const override { return {CurtainObject.get()}; }
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;
    void playState(const std::shared_ptr<eng::AnimationClip>& clip);

    curtainState currentState = curtainState::close;
    eng::Bounds2D openStateBound;
    eng::Bounds2D closeStateBound;
};
