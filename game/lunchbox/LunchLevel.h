#pragma once
// A drag-and-drop level's controller: the record of its layout (groups of compartments, food
// holders, stickers, lid, sticker strip, next button, celebration effects) and the reward at the
// end. One class per level (FirstLevel, Level2 ... Level10), all this one design: each reads its
// level's row of the level table, which also gives the order of its fields.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/lunchbox/LevelTable.h"
#include "game/lunchbox/StickerReward.h"

using ObjectList = std::vector<eng::Ref<eng::GameObject>>;

// Its sticker strip, effects and next button are StickerReward's; the next button grows to the
// scale its level's row gives.
class LunchLevel : public StickerReward {
public:
    explicit LunchLevel(int level);
    int level() const { return level_; }
    const lunch::LevelRow& row() const { return *row_; }

    // The group lists, in the order of the row's groups.
    std::vector<ObjectList> groupLists;
    ObjectList holders;  // "Plates", "Trays" or "Tray"
    eng::Ref<eng::GameObject> BlueTray, LunchBox2, LunchBox2Items;
    eng::Ref<eng::GameObject> LunchBoxCap, scrolView;
    using StickerReward::paticelIndex;

    // The compartments of a group kind; null when the level has no such group.
    ObjectList* group(ItemWorking w);
    eng::GameObject* holder(int index) const;

    // The first controller of this level among the loaded scenes (active objects only).
    static LunchLevel* find(int level);

private:
    float nextButtonScale() const override { return row_->nextButtonScale; }
    std::string rewardName() const override { return gameObject().name; }

    int level_;
    const lunch::LevelRow* row_;
};

#define LUNCH_CONTROLLER(Name, N)                  \
    class Name final : public LunchLevel {         \
    public:                                        \
        Name() : LunchLevel(N) {}                  \
    }
LUNCH_CONTROLLER(FirstLevel, 1);
LUNCH_CONTROLLER(Level2, 2);
LUNCH_CONTROLLER(Level3, 3);
LUNCH_CONTROLLER(Level4, 4);
LUNCH_CONTROLLER(Level5, 5);
LUNCH_CONTROLLER(Level6, 6);
LUNCH_CONTROLLER(Level7, 7);
LUNCH_CONTROLLER(Level8, 8);
LUNCH_CONTROLLER(Level9, 9);
LUNCH_CONTROLLER(Level10, 10);
#undef LUNCH_CONTROLLER
