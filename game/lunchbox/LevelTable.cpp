/*
 * Holds the rules of ten levels as constant data. Each row ties its item groups to a list name, an
 * optional scale, an operation, the moment it is due and three arguments. The helpers build single
 * rules, buildRows puts them into rows, and levelRow hands out pointers into the one finished
 * table. With a row in hand, a caller looks a group up by its working value or list name and asks
 * threshold for the number that goes with an operation.
 */
#include "game/lunchbox/LevelTable.h"

#include <array>

namespace lunch {

// There is no default case, so a compiler that warns about unhandled enumerators can point out an
// operation added without a name. The "?" is left for values outside the enumeration.
const char* opName(SectionOp op) {
    switch (op) {
        case SectionOp::None: return "None";
        case SectionOp::EndFirstSection: return "EndFirstSection";
        case SectionOp::NewFoodAppear: return "NewFoodAppear";
        case SectionOp::ThirdTimeFoodAppear: return "ThirdTimeFoodAppear";
        case SectionOp::RedTrayApear: return "RedTrayApear";
        case SectionOp::PinkTrayApear: return "PinkTrayApear";
        case SectionOp::BlueTrayApear: return "BlueTrayApear";
        case SectionOp::NewLuchboxApear: return "NewLuchboxApear";
        case SectionOp::PlateAppear: return "PlateAppear";
        case SectionOp::MiddlePlateApear: return "MiddlePlateApear";
        case SectionOp::NextButtonAppear: return "NextButtonAppear";
    }
    return "?";
}

// The first match wins. notDefine never matches, even if a group carried it, so an undefined item
// gets null rather than some group's rule. The result points into this row and lives as long as it
// does.
const GroupRule* LevelRow::rule(ItemWorking w) const {
    for (auto& g : groups)
        if (g.working == w && w != ItemWorking::notDefine) return &g;
    return nullptr;
}
// Gives the position instead of the rule: in level 1, EggColl gives 2. The -1 for no match must be
// tested before it is used as an index.
int LevelRow::groupIndex(ItemWorking w) const {
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].working == w && w != ItemWorking::notDefine) return int(i);
    return -1;
}
// Compares the exact spelling, case included, and knows only the groups: "Plates" gives -1 in
// level 1 although it is among that row's words.
int LevelRow::groupIndex(const std::string& list) const {
    for (size_t i = 0; i < groups.size(); ++i)
        if (list == groups[i].list) return int(i);
    return -1;
}

// In levels 7 to 9 the number comes from the rule's own first argument, elsewhere from the
// operation alone. In levels 3 to 6 and 10 it equals the count of groups sharing the operation, so
// a group added or moved in the table breaks that match unless the number here changes too. A
// level outside the ten gives 0.
int LevelRow::threshold(SectionOp op, int arg0) const {
    using O = SectionOp;
    switch (level) {
        // The || binds tighter than the ?:, so either of the two operations gives 3, the number of
        // groups each has in this level, and EndFirstSection gives 0.
        case 1: return op == O::ThirdTimeFoodAppear || op == O::NextButtonAppear ? 3 : 0;
        // Nine groups use NewFoodAppear here, but their first arguments 1, 2 and 3 split them into
        // sets of three; 3 is the size of one set.
        case 2: return op == O::NewFoodAppear ? 3 : 1;
        // Sandwitches, Eggs and Apple_3 make the 3 for the red tray, five groups make the 5 for
        // the pink one, and Milk alone leaves 1 for the next button.
        case 3: return op == O::RedTrayApear ? 3 : op == O::PinkTrayApear ? 5 : 1;
        case 4: return op == O::NextButtonAppear ? 1 : 2;
        case 5: return 2;
        case 6: return op == O::NewFoodAppear ? 3 : 2;
        // Levels 7 and 8 share the line of level 9. Shawarma_L7 carries 1 and gets 1, Patties_L7
        // carries 2 and gets 2. NextButtonAppear is answered apart because its rules leave the
        // argument at 0.
        case 7:
        case 8:
        case 9: return op == O::NextButtonAppear ? 1 : arg0;
        case 10: return op == O::NextButtonAppear ? 1 : 2;
    }
    return 0;
}

namespace {

using W = ItemWorking;
using O = SectionOp;
using T = OpTime;

// Short form for the table: a rule that names no time is due at contact with zero arguments. Flags
// such as rotate have no parameter and are set on the returned rule.
GroupRule g(W w, const char* list, std::optional<float> scale, O op, OpTime when = T::Contact, int a = 0, int b = 0,
            int c = 0) {
    GroupRule r;
    r.working = w;
    r.list = list;
    r.scale = scale;
    r.op = op;
    r.when = when;
    r.args[0] = a;
    r.args[1] = b;
    r.args[2] = c;
    return r;
}
// Works on its own copy and returns it, so it can wrap a call of g right inside a row's list.
GroupRule rotated(GroupRule r) {
    r.rotate = true;
    return r;
}
// Splits at blanks only, and several blanks in a row give no empty word. The text must not be
// null.
std::vector<std::string> words(const char* s) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = s;; ++p) {
        // The closing zero is treated like a blank, so the last word is stored before the loop
        // ends.
        if (*p == ' ' || *p == 0) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (!*p) break;
        } else {
            cur += *p;
        }
    }
    return out;
}

// Values are matched to LevelRow's members by position, so a change of their order must be made in
// every row. Row r[n] must hold level n + 1, because levelRow finds it by index while threshold
// goes by the level number stored in it. Each group's list name, and the row's plate or tray name,
// appears again among its words with the same odd spelling; a rename has to reach both places.
std::array<LevelRow, 10> buildRows() {
    // An empty scale is not the same as 1: the rule then states no scale at all.
    std::optional<float> none;
    std::array<LevelRow, 10> r;

    GroupRule sushi = g(W::ShuShiColl, "shushi_coll", none, O::EndFirstSection);
    sushi.scaleByName = true;
    // Where a word list runs over two literals, the blank closing the first keeps the words apart;
    // without it "scrolView" and "ScrolviewButons" would become one word.
    r[0] = {1, "FirstLevel", "Drag_Level1", "Coll_Level1", 1, 9, "Plates",
            {sushi, g(W::FriesColl, "Fries", none, O::ThirdTimeFoodAppear), g(W::EggColl, "Eggs", none, O::ThirdTimeFoodAppear),
             g(W::ChickenCol, "Chicken", none, O::ThirdTimeFoodAppear),
             g(W::LemonCol, "Lemon", 1.2f, O::NextButtonAppear, T::DelayedContact),
             g(W::PasteriesCol, "Pasteries", none, O::NextButtonAppear, T::DelayedContact),
             g(W::SaucesCol, "Sauces", none, O::NextButtonAppear, T::DelayedContact)},
            words("shushi_coll Fries Eggs Chicken Lemon Sauces Pasteries Plates Stickers NextButton LunchBoxCap scrolView "
                  "ScrolviewButons Particals paticelIndex"),
            -0.03f, 0.f, false};

    // Built ahead of the row because topLevel cannot be passed to g. This is the level's one group
    // that leads to the next button.
    GroupRule grapes = g(W::GrapesCol, "Grapes", none, O::NextButtonAppear, T::DelayedContact);
    grapes.topLevel = true;
    r[1] = {2, "Level2", "Level2Drag", "Level2Coli", 10, 19, "Plates",
            {g(W::BananaCol, "Bananas", 1.f, O::NewFoodAppear, T::Contact, 1),
             g(W::CherriesCol, "Charries", 1.3f, O::NewFoodAppear, T::Contact, 1),
             g(W::OrangesCol, "Oranges", 1.f, O::NewFoodAppear, T::Contact, 1),
             g(W::WatermalonCol, "WaterMaalon", 1.f, O::NewFoodAppear, T::Contact, 2),
             g(W::KiwiCol, "Kivi", 1.f, O::NewFoodAppear, T::Contact, 2),
             g(W::BlueBarriesCol, "BlueBaries", 1.f, O::NewFoodAppear, T::Contact, 2),
             g(W::SweetLimeCol, "Sweetlime", 1.f, O::NewFoodAppear, T::Contact, 3),
             g(W::StrawberryCol, "Strawberries", 0.85f, O::NewFoodAppear, T::Contact, 3),
             g(W::AppleCol, "Apples", 1.1f, O::NewFoodAppear, T::Contact, 3), grapes},
            words("Bananas Plates Charries Oranges Strawberries Sweetlime Apples WaterMaalon BlueBaries Kivi Grapes Stickers "
                  "NextButton LunchBoxCap scrolView ScrolviewButons Particals paticelIndex"),
            -0.03f, 0.6f, false};

    r[2] = {3, "Level3", "Level3Drag", "Level3Coli", 20, 28, "Trays",
            {g(W::SandwitchesCol, "Sandwitches", 1.f, O::RedTrayApear), g(W::EggsCol_L3, "Eggs", 1.f, O::RedTrayApear),
             g(W::BrocolliesCol, "Brocollies", 0.85f, O::PinkTrayApear), g(W::MilkCol, "Milk", 1.f, O::NextButtonAppear),
             g(W::CachewCols, "Cachews", 1.f, O::PinkTrayApear), g(W::WalnutesCol, "Walnutes", 1.f, O::PinkTrayApear),
             g(W::PeantesCol, "Peantes", 1.f, O::PinkTrayApear), g(W::AlmondsCol, "Almonds", 1.f, O::PinkTrayApear),
             g(W::AppleCol_L3, "Apple_3", 1.f, O::RedTrayApear)},
            words("Sandwitches Eggs Brocollies Milk Cachews Walnutes Peantes Almonds Apple_3 Stickers Trays NextButton "
                  "LunchBoxCap scrolView ScrolviewButons Particals paticelIndex"),
            0.f, 0.6f, true};

    r[3] = {4, "Level4", "Level4Drag", "Level4Coli", 29, 33, "Trays",
            {g(W::BBQ_StickesCol_L4, "BBQ_Stickes", 1.f, O::RedTrayApear), g(W::SauceCol_L4, "Sauce", 1.f, O::RedTrayApear),
             g(W::LaddosCol_L4, "Laddos", 1.f, O::NextButtonAppear), g(W::SamosasCol_L4, "Samosas", 1.f, O::BlueTrayApear),
             g(W::CipsCol_L4, "Cips", 1.f, O::BlueTrayApear)},
            words("Particals paticelIndex BBQ_Stickes Sauce Laddos Samosas Cips Stickers Trays NextButton LunchBoxCap "
                  "scrolView ScrolviewButons"),
            0.f, 0.6f, true};

    // The only rule in the table with celebrateByName set.
    GroupRule sauces5 = g(W::SaucesCol_L5, "Sauces_L5", 1.f, O::RedTrayApear);
    sauces5.celebrateByName = true;
    r[4] = {5, "Level5", "Level5Drag", "Level5Coli", 36, 41, "Trays",
            {g(W::BurgerCol_L5, "Burger_L5", 1.f, O::NextButtonAppear), g(W::PepsiCol_L5, "Pepsi_L5", 1.f, O::RedTrayApear),
             sauces5, g(W::SandwitchCol_L5, "Sandwitch_L5", 1.f, O::BlueTrayApear),
             g(W::ChickenLegCol_L5, "ChickenLeg_L5", 1.f, O::BlueTrayApear),
             g(W::FriesCol_L5, "Fries_L5", 1.f, O::NextButtonAppear)},
            words("Particals paticelIndex Burger_L5 Pepsi_L5 Sauces_L5 Sandwitch_L5 ChickenLeg_L5 Fries_L5 Stickers Trays "
                  "ScrolviewButons NextButton LunchBoxCap scrolView"),
            0.f, 0.6f, true};

    // Only the drumstick is rotated here, whereas levels 8 to 10 rotate every group.
    r[5] = {6, "Level6", "Level6Drag", "Level6Coli", 42, 46, "Plates",
            {g(W::SweetLimesCol_L6, "SweetLimes_L6", 1.f, O::NewFoodAppear),
             g(W::StrawberiesCol_L6, "Strawberies_L6", 1.f, O::NewFoodAppear),
             g(W::SandwitchesCol_L6, "Sandwitches_L6", 1.f, O::NewFoodAppear),
             g(W::DonotCol_L6, "Donot_L6", 1.f, O::NextButtonAppear),
             rotated(g(W::DrumStickCol_L6, "DrumStick_L6", 1.f, O::NextButtonAppear))},
            words("SweetLimes_L6 Strawberies_L6 Sandwitches_L6 Donot_L6 DrumStick_L6 Stickers Plates ScrolviewButons "
                  "NextButton LunchBoxCap scrolView Particals paticelIndex"),
            0.f, 0.6f, true};

    // The first of the three trailing numbers is what threshold returns for the rule. DrumStick_L7
    // states no scale, unlike the other four groups.
    r[6] = {7, "Level7", "Level7Drag", "Level7Coli", 47, 51, "Tray",
            {g(W::JuiceCol_L7, "Juice_L7", 1.f, O::NextButtonAppear, T::Landing),
             g(W::DrumStickCol_L7, "DrumStick_L7", none, O::NewFoodAppear, T::Landing, 1, 0, 2),
             g(W::SaladPieceCol_L7, "SaladPiece_L7", 1.f, O::NewFoodAppear, T::Landing, 2, 2, 2),
             g(W::PattiesCol_L7, "Patties_L7", 1.f, O::NewFoodAppear, T::Landing, 2, 2, 2),
             g(W::ShawarmaCol_L7, "Shawarma_L7", 1.f, O::NewFoodAppear, T::Landing, 1, 1, 2)},
            words("Particals paticelIndex Juice_L7 DrumStick_L7 SaladPiece_L7 Patties_L7 Shawarma_L7 Stickers Tray "
                  "ScrolviewButons NextButton LunchBoxCap scrolView"),
            0.f, 0.6f, true};

    r[7] = {8, "Level8", "Level8Drag", "Level8Coli", 52, 56, "Tray",
            {rotated(g(W::CookiesCol_L8, "Cookies_L8", 1.f, O::NewFoodAppear, T::Contact, 1, 2, 2)),
             rotated(g(W::PasteriesCol_L8, "Pasteries_L8", 1.f, O::NewFoodAppear, T::Contact, 2, 0, 2)),
             rotated(g(W::CupCakesCol_L8, "CupCakes_L8", 1.f, O::NewFoodAppear, T::Contact, 2, 0, 2)),
             rotated(g(W::DonotesCol_L8, "Donotes_L8", 1.f, O::NewFoodAppear, T::Contact, 1, 1, 2)),
             rotated(g(W::Marcooncol_L8, "Marcoon_L8", 1.f, O::NextButtonAppear))},
            words("Cookies_L8 Pasteries_L8 CupCakes_L8 Donotes_L8 Marcoon_L8 Stickers Tray NextButton LunchBoxCap scrolView "
                  "ScrolviewButons Particals paticelIndex"),
            0.f, 0.6f, true};

    // The one row that uses NewLuchboxApear; its first argument 1 is passed through threshold just
    // as for NewFoodAppear.
    r[8] = {9, "Level9", "Level9Drag", "Level9Coli", 57, 61, "Tray",
            {rotated(g(W::MashmalloesCol_L9, "Mashmalloes_L9", 1.f, O::NewLuchboxApear, T::Landing, 1, 0, 2)),
             rotated(g(W::CandiesCol_L9, "Candies_L9", 1.f, O::NewFoodAppear, T::Landing, 1, 1, 2)),
             rotated(g(W::BearJelliesCol_L9, "BearJellies_L9", 1.f, O::NewFoodAppear, T::Landing, 2, 2, 2)),
             rotated(g(W::LolipopsCol_L9, "Lolipops_L9", 1.f, O::NextButtonAppear, T::Landing)),
             rotated(g(W::CocolatesCol_L9, "Cocolates_L9", 1.f, O::NewFoodAppear, T::Landing, 2, 2, 2))},
            words("LunchBox2 LunchBox2Items NextButton LunchBoxCap scrolView Mashmalloes_L9 Candies_L9 BearJellies_L9 "
                  "Lolipops_L9 Cocolates_L9 Stickers Tray ScrolviewButons Particals paticelIndex"),
            0.f, 0.6f, true};

    // No rule carries arguments here, so threshold works from the operation: two groups for each
    // plate operation, one for the next button.
    r[9] = {10, "Level10", "Level10Drag", "Level10Coli", 62, 66, "Plates",
            {rotated(g(W::PizzasCol_L10, "Pizzas_L10", 1.f, O::PlateAppear, T::Landing)),
             rotated(g(W::SandwichsCol_L10, "Sandwichs_L10", 1.f, O::MiddlePlateApear, T::Landing)),
             rotated(g(W::SaladpieceCol_L10, "Saladpiece_L10", 1.f, O::MiddlePlateApear, T::Landing)),
             rotated(g(W::CanCol_L10, "Can_L10", 1.f, O::PlateAppear, T::Landing)),
             rotated(g(W::PaseriesCol_L10, "Paseries_L10", 1.f, O::NextButtonAppear, T::Landing))},
            words("NextButton LunchBoxCap scrolView BlueTray Pizzas_L10 Sandwichs_L10 Saladpiece_L10 Can_L10 Paseries_L10 "
                  "Stickers Plates ScrolviewButons Particals paticelIndex"),
            0.f, 0.6f, true};
    return r;
}

}  // namespace

// The table is built on the first call, and the language guarantees that this happens once even
// with concurrent callers. Level 1 is rows[0] and level 10 is rows[9]; 0 or 11 gives null, which
// callers must test for. The rows are constant, so a returned pointer stays valid while the
// program runs.
const LevelRow* levelRow(int level) {
    static const std::array<LevelRow, 10> rows = buildRows();
    if (level < 1 || level > 10) return nullptr;
    return &rows[size_t(level - 1)];
}

}  // namespace lunch
