#pragma once
// An openable container of the play world: a wardrobe door that swings, a chest whose lid is swapped
// for an open picture, a row of lockers. While closed, the items stored inside cannot be dragged and
// its placing areas accept nothing (and, if so set, are hidden). The child opens and closes it with
// a press; other props (the juicer's cap, the oven door) drive it through CurrentState.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/tween/Tween.h"
#include "game/props/OpenableContainer.h"

enum class lockerState : int32_t { open = 0, close = 1 };

template <>
struct eng::EnumNames<lockerState> {
    static const std::vector<std::pair<const char*, lockerState>>& values() {
        static const std::vector<std::pair<const char*, lockerState>> v{{"open", lockerState::open},
                                                                         {"close", lockerState::close}};
        return v;
    }
};

// Its areas, sounds and touch handling are those of every OpenableContainer; it reaches every item
// anywhere below its areas.
class LockerObject : public OpenableContainer {
public:
    LockerObject() : OpenableContainer(true) {}

    bool isAngleBased = true;
    float rotationAngleY = 0;
    std::vector<eng::Ref<eng::GameObject>> OpenStateImage;
    eng::Ref<eng::GameObject> CloseStateImage;

    // Reading gives the present state; writing stores it and runs the matching transition, even
    // when the value is unchanged.
    lockerState CurrentState() const { return currentState; }
    void CurrentState(lockerState value);

    void OpenTheLocker() override;
    void CloseTheLocker() override;
    // A room given back as it was left: the state at once, without a sound or a swing, the
    // contents free (open) or locked (shut).
    void RestoreState(lockerState value);

    // Busy: an accepted press on the swinging variant, until its turn has finished.
    bool busy() const { return stop; }

    void start() override;

    // Registers the fields (the private ones too: the state dump shows them).
    template <class B>
    static void describe(B& t);

private:
    void pressedAt(eng::Vec3 p) override;
    bool hitBy(eng::Vec3 p) const override;
    std::vector<const eng::GameObject*> picturesAt(eng::Vec3 p) const override;
    void touchAreas(std::vector<eng::Bounds2D>& out) const override;
    void turnTo(float yAngle, bool unlockWhenDone);
    void checkScene();

    lockerState currentState = lockerState::close;
    float defaultRotationY = 0;
    bool stop = false;
    std::vector<eng::Bounds2D> openStateBound;
    eng::Bounds2D closeStateBound;

    eng::Tween turn_;
};

// Sits on a spot inside a locker (a point, or a point-less area): an item that arrives there, by a
// placement or by a reset that sends it home, is draggable only if the locker is open just then.
class ForHandlingLockerOnReset : public eng::Component {
public:
    eng::Ref<LockerObject> myLocker;

    void start() override;
    void update() override;

private:
    bool hasChild = false;
    eng::Ref<eng::GameObject> child_;  // the child seen last frame: a swapped child is checked too
};
