/*
 * Holds a level controller's references to scene objects and describes them to the component
 * registry. The level's table row shapes both: groupLists runs parallel to the row's groups, and
 * the row's field order decides which fields are registered and in what sequence. Food and
 * compartments reach their controller through find, and compartments then get their group's
 * members through group.
 */
#include "game/lunchbox/LunchLevel.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

LunchLevel::LunchLevel(int level) : level_(level), row_(lunch::levelRow(level)) {
    // Sized here because the property setters below write to groupLists[i] and never grow it.
    groupLists.resize(row_->groups.size());
}

// Returns the controller's own list, not a copy, or null when this level has no such group.
ObjectList* LunchLevel::group(ItemWorking w) {
    int i = row_->groupIndex(w);
    return i < 0 ? nullptr : &groupLists[size_t(i)];
}

// Null for an index out of range as well as for an empty entry, so callers need one test only.
eng::GameObject* LunchLevel::holder(int index) const {
    if (index < 0 || index >= int(holders.size())) return nullptr;
    return holders[size_t(index)].get();
}

// Returns the first controller of that level among the loaded scenes' roots and their children, or
// null. The walk over the roots goes on after a match, so the test of found makes the remaining
// visits do nothing and keeps the first result.
LunchLevel* LunchLevel::find(int level) {
    LunchLevel* found = nullptr;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& root) {
        if (found) return;
        for (LunchLevel* c : root.getComponentsInChildren<LunchLevel>())
            if (c->level() == level) {
                found = c;
                return;
            }
    });
    return found;
}

namespace {

// Registers a controller's fields in its level's declaration order.
template <class T>
void controllerFields(eng::TypeBuilder<T>& t, int level) {
    const lunch::LevelRow& row = *lunch::levelRow(level);
    for (const std::string& name : row.fieldOrder) {
        // Group lists are recognised first, by their name in the row. The accessors copy the index
        // because they are used after this function has returned: a name at position 2 of the
        // groups reads and writes groupLists[2].
        int gi = row.groupIndex(name);
        if (gi >= 0) {
            size_t i = size_t(gi);
            t.template property<ObjectList>(
                name, [i](const T& c) { return c.groupLists[i]; }, [i](T& c, const ObjectList& v) { c.groupLists[i] = v; });
        } else if (name == row.holderField) {
            // Scenes call this field "Plates", "Trays" or "Tray" depending on the level, but the
            // values all end up in holders.
            t.field(name, &LunchLevel::holders);
        } else if (name == "BlueTray") {
            t.field(name, &LunchLevel::BlueTray);
        } else if (name == "LunchBox2") {
            t.field(name, &LunchLevel::LunchBox2);
        } else if (name == "LunchBox2Items") {
            t.field(name, &LunchLevel::LunchBox2Items);
        } else if (name == "Stickers") {
            t.field(name, &LunchLevel::Stickers);
        } else if (name == "NextButton") {
            t.field(name, &LunchLevel::NextButton);
        } else if (name == "LunchBoxCap") {
            t.field(name, &LunchLevel::LunchBoxCap);
        } else if (name == "scrolView") {
            t.field(name, &LunchLevel::scrolView);
        } else if (name == "ScrolviewButons") {
            t.field(name, &LunchLevel::ScrolviewButons);
        } else if (name == "Particals") {
            t.field(name, &LunchLevel::Particals);
        } else if (name == "paticelIndex") {
            t.field(name, &LunchLevel::paticelIndex);
        } else {
            // A name in the table that matches no member stops the registration, instead of
            // leaving a scene value without a place to go.
            throw std::logic_error("level table: unknown controller field " + name);
        }
    }
}

}  // namespace

// The number selects the row whose fields are registered. It has to be the level the class itself
// is built with, since the constructor sizes groupLists by that row.
ENG_COMPONENT(FirstLevel, "FirstLevel", [](auto& t) { controllerFields(t, 1); });
ENG_COMPONENT(Level2, "Level2", [](auto& t) { controllerFields(t, 2); });
ENG_COMPONENT(Level3, "Level3", [](auto& t) { controllerFields(t, 3); });
ENG_COMPONENT(Level4, "Level4", [](auto& t) { controllerFields(t, 4); });
ENG_COMPONENT(Level5, "Level5", [](auto& t) { controllerFields(t, 5); });
ENG_COMPONENT(Level6, "Level6", [](auto& t) { controllerFields(t, 6); });
ENG_COMPONENT(Level7, "Level7", [](auto& t) { controllerFields(t, 7); });
ENG_COMPONENT(Level8, "Level8", [](auto& t) { controllerFields(t, 8); });
ENG_COMPONENT(Level9, "Level9", [](auto& t) { controllerFields(t, 9); });
ENG_COMPONENT(Level10, "Level10", [](auto& t) { controllerFields(t, 10); });
