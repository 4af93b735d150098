#pragma once
// Locking and freeing what an openable prop holds: the items resting on the placing areas inside it
// and the areas themselves (a disabled area accepts no drop). Lockers, curtains and cell doors
// differ only in how deep they reach and whether they hide the areas.
#include <vector>

#include "engine/physics/Physics2D.h"

struct ContentsReach {
    // Items resting directly in point-less areas are reached too (lockers, curtains; not cells).
    bool pointlessAreaItems = true;
    // Every item anywhere below the area is reached too (lockers only).
    bool nested = false;
    // Closing also deactivates each area's object (and so hides what lies on it).
    bool hideAreas = false;
};

// free = false locks, free = true frees. Missing areas are skipped.
void SetContentsFree(const std::vector<eng::Ref<eng::Collider2D>>& areas, bool free, const ContentsReach& reach);
