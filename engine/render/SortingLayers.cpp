/*
 * Ranks a layer name by its index in one table, whose order is therefore the drawing order.
 */
#include "engine/render/SortingLayers.h"

namespace eng {
namespace {
constexpr std::string_view kLayers[] = {"Default", "Character_Layer", "Drag_Layer"};
}
int SortingLayers::rank(std::string_view name) {
    // The bound must match the table's length, so adding a layer means changing both.
    for (int i = 0; i < 3; ++i)
        if (kLayers[i] == name) return i;
    return 0;
}
bool SortingLayers::known(std::string_view name) {
    for (auto l : kLayers)
        if (l == name) return true;
    return false;
}
}  // namespace eng
