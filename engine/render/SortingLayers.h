#pragma once
// Sorting layers in drawing order. Within a layer a higher order is drawn in front; equal orders
// fall back to creation order.
#include <string>
#include <string_view>

namespace eng {

class SortingLayers {
public:
    // Drawing rank of a layer name ("Default" 0, "Character_Layer" 1, "Drag_Layer" 2); unknown: 0.
    static int rank(std::string_view name);
    static bool known(std::string_view name);
};

}  // namespace eng
