#pragma once
// A piece of food on a plate or tray of a drag-and-drop level. The child presses it (the engine's
// pointer callbacks on its own collider), carries it and lets go; while it is held its own
// compartment is switched on and shows its outline. Let go without being taken, it glides home.
// One class per level (Drag_Level1, Level2Drag ... Level10Drag), all this one design: they differ
// only in the food kinds their level counts as its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/lunchbox/LevelTable.h"

class LunchLevel;

class LunchFood : public eng::Component {
public:
    explicit LunchFood(int level);
    int level() const { return level_; }

    eng::Ref<eng::GameObject> myMainObj;  // the compartment this piece belongs in
    eng::Ref<eng::GameObject> grid;
    eng::Ref<eng::GameObject> IndicatorAnim;
    eng::Vec3 Location{};  // home: where the piece glides back to
    ItemType itemType = ItemType::notDefine;
    ItemWorking itemWorking = ItemWorking::notDefine;
    int mySortingOrdder = 0;
    bool printPos = false;

    eng::Event<> ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    bool held() const { return !stop; }
    const std::vector<int>& childSortingOrders() const { return childSortingInd; }
    // The level's own food kind: only such a piece sounds and wakes its compartment.
    bool ownKind() const;

    void start() override;
    void update() override;
    void onMouseDown() override;
    void onMouseDrag() override;
    void onMouseUp() override;

private:
    void setCompartmentShown(bool on);
    eng::Vec3 pointerWorld() const;

    int level_;
    eng::Vec3 screenPoint{};
    eng::Vec3 offset{};
    eng::Ref<LunchLevel> main;
    bool stop = true;
    bool positionSet = false;
    // The home on the plate or tray the piece lies on, in that holder's space: a piece first
    // touched while its holder is still sliding in goes back onto the holder where it comes to rest.
    eng::Vec3 homeLocal_{};
    std::vector<int> childSortingInd;
};

#define LUNCH_FOOD(Name, N)                      \
    class Name final : public LunchFood {        \
    public:                                      \
        Name() : LunchFood(N) {}                 \
    }
LUNCH_FOOD(Drag_Level1, 1);
LUNCH_FOOD(Level2Drag, 2);
LUNCH_FOOD(Level3Drag, 3);
LUNCH_FOOD(Level4Drag, 4);
LUNCH_FOOD(Level5Drag, 5);
LUNCH_FOOD(Level6Drag, 6);
LUNCH_FOOD(Level7Drag, 7);
LUNCH_FOOD(Level8Drag, 8);
LUNCH_FOOD(Level9Drag, 9);
LUNCH_FOOD(Level10Drag, 10);
#undef LUNCH_FOOD
