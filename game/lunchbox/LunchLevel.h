#pragma once
// A drag-and-drop level's controller: the record of its layout (groups of compartments, food
// holders, stickers, lid, sticker strip, next button, celebration effects) and the reward at the
// end. One class per level (FirstLevel, Level2 ... Level10), all this one design: each reads its
// level's row of the level table, which also gives the order of its fields.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "game/lunchbox/LevelTable.h"
#include "game/lunchbox/LunchCall.h"

namespace eng {
class Button;
class ParticleSystem;
}  // namespace eng

using ObjectList = std::vector<eng::Ref<eng::GameObject>>;

// Plays the next effect of `effects` in turn (1, 2, ..., 0, 1, ...); shared by every controller.
void PlayNextCelebration(std::vector<eng::Ref<eng::ParticleSystem>>& effects, int& index);

class LunchLevel : public eng::Component, public LunchCallable {
public:
    explicit LunchLevel(int level);
    int level() const { return level_; }
    const lunch::LevelRow& row() const { return *row_; }

    // The group lists, in the order of the row's groups.
    std::vector<ObjectList> groupLists;
    ObjectList holders;  // "Plates", "Trays" or "Tray"
    eng::Ref<eng::GameObject> BlueTray, LunchBox2, LunchBox2Items;
    ObjectList Stickers;
    eng::Ref<eng::GameObject> NextButton, LunchBoxCap, scrolView;
    std::vector<eng::Ref<eng::Button>> ScrolviewButons;
    std::vector<eng::Ref<eng::ParticleSystem>> Particals;
    int paticelIndex = 0;

    // The compartments of a group kind; null when the level has no such group.
    ObjectList* group(ItemWorking w);
    eng::GameObject* holder(int index) const;

    void RandomParticleGenerator();
    void StickerActive(int index);
    void NextButtonClick();
    bool callLunch(const std::string& method, int argument) override;

    // The first controller of this level among the loaded scenes (active objects only).
    static LunchLevel* find(int level);

private:
    eng::Routine wait();
    int level_;
    const lunch::LevelRow* row_;
    bool leaving_ = false;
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
