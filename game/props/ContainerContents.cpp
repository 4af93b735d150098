/*
 * Locks or frees the items stored in a list of areas and switches the areas themselves. Each call
 * handles items and areas in an order that depends on the direction, and ContentsReach says how
 * far it goes: items lying on areas without points, items nested deeper, and whether the areas'
 * objects are hidden as well.
 */
#include "game/props/ContainerContents.h"

#include "engine/core/GameObject.h"
#include "game/items/Interactable.h"
#include "game/items/PlacingObjectData.h"

namespace {
void setItemFree(eng::GameObject* g, bool free) {
    if (!g) return;
    // Things without an Interactable, such as plain decoration, are left alone.
    if (auto* it = g->getComponent<Interactable>()) it->isAllowToDrag = free;
}


void setAreasOn(const std::vector<eng::Ref<eng::Collider2D>>& areas, bool on, bool hide) {
    for (const auto& ref : areas) {
        eng::Collider2D* area = ref.get();
        if (!area) continue;
        // Turning off the collider shuts the area but leaves it visible; hide switches its whole
        // object too.
        area->setEnabled(on);
        if (hide) area->gameObject().setActive(on);
    }
}

void setItemsFree(const std::vector<eng::Ref<eng::Collider2D>>& areas, bool free, const ContentsReach& reach) {
    for (const auto& ref : areas) {
        eng::Collider2D* area = ref.get();
        if (!area) continue;
        auto* place = area->gameObject().getComponent<PlacingObjectData>();
        if (!place) continue;
        eng::Transform& at = area->transform();
        if (!place->arrayOfPoints.empty()) {
            // Points are the area's first children, in order; an item stored at a point is its first child.
            int points = int(place->arrayOfPoints.size());
            // Stops at the smaller count, so an area listing 4 points with 3 children does not
            // read past its children.
            for (int n = 0; n < points && n < at.childCount(); ++n) {
                eng::Transform* point = at.child(n);
                if (point->childCount() > 0) setItemFree(&point->child(0)->gameObject(), free);
            }
        } else if (reach.pointlessAreaItems) {
            for (int i = 0; i < at.childCount(); ++i) setItemFree(&at.child(i)->gameObject(), free);
        }
        // Comes on top of the steps above and covers items at any depth, such as those inside
        // another stored item.
        if (reach.nested)
            for (auto* it : area->gameObject().getComponentsInChildren<Interactable>(false)) it->isAllowToDrag = free;
    }
}
}  // namespace

void SetContentsFree(const std::vector<eng::Ref<eng::Collider2D>>& areas, bool free, const ContentsReach& reach) {
    if (free) {
        // Hidden areas come back first, so the items nested deep inside them are found and freed too.
        setAreasOn(areas, true, reach.hideAreas);
        setItemsFree(areas, true, reach);
    } else {
        // Locked while the areas are still active, since the nested search could miss items in
        // hidden ones.
        setItemsFree(areas, false, reach);
        setAreasOn(areas, false, reach.hideAreas);
    }
}
