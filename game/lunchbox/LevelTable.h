#pragma once
// The ten drag-and-drop levels differ only in the rows of this table: which food kinds are their
// own, which groups they keep and what each group does when a piece lands in it, which holders
// carry the food, and a few numbers of their closing. Food, compartment and controller are written
// once (LunchFood, LunchCompartment, LunchLevel) and read their level's row.
#include <optional>
#include <string>
#include <vector>

#include "game/lunchbox/LunchTypes.h"

namespace lunch {

// What happens between sections (see SectionFlow.cpp).
enum class SectionOp {
    None,
    EndFirstSection,  // level 1: the first group alone ends the first section
    NewFoodAppear,
    ThirdTimeFoodAppear,
    RedTrayApear,
    PinkTrayApear,
    BlueTrayApear,
    NewLuchboxApear,
    PlateAppear,
    MiddlePlateApear,
    NextButtonAppear,
};
const char* opName(SectionOp op);

// When a group's section operation is called.
enum class OpTime {
    Contact,         // straight after the piece is taken
    Landing,         // when the piece has flown into place
    DelayedContact,  // the compartment's own "NextButtonAppear", 1.5 s after the contact
};

struct GroupRule {
    ItemWorking working;
    const char* list;                   // the controller's field holding the group's compartments
    std::optional<float> scale;         // local scale set at contact (none: the piece keeps its size)
    bool rotate = false;                // the piece takes the compartment's rotation
    bool topLevel = false;              // the piece goes to the top of the scene, not under the compartment
    bool scaleByName = false;           // level 1's mixed group: the piece's name picks a short scale tween
    bool celebrateByName = false;       // level 5's sauces: only some compartment names celebrate
    SectionOp op = SectionOp::None;
    int args[3] = {0, 0, 0};
    OpTime when = OpTime::Contact;
};

struct LevelRow {
    int level;                 // 1..10
    const char* controller;    // component names, as scenes write them
    const char* food;
    const char* compartment;
    int typeMin, typeMax;      // ItemType values the food treats as its own (inclusive)
    const char* holderField;   // "Plates", "Trays" or "Tray"
    std::vector<GroupRule> groups;
    std::vector<std::string> fieldOrder;  // the controller's fields, in declaration order
    float lidX;                // where the lid slides shut
    float nextButtonScale;     // the next button's pop when a sticker is chosen (0: none)
    bool trayChecker;          // the compartments clear TrayChecker when they start

    bool ownsType(ItemType t) const { return int(t) >= typeMin && int(t) <= typeMax; }
    const GroupRule* rule(ItemWorking w) const;
    int groupIndex(ItemWorking w) const;
    int groupIndex(const std::string& list) const;
    // Completed groups an operation waits for (for the ones that take it as an argument: args[0]).
    int threshold(SectionOp op, int arg0) const;
};

// Row of level 1..10; null outside.
const LevelRow* levelRow(int level);

}  // namespace lunch
