#pragma once
// Named physics layers (0..31) and layer masks.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

struct LayerMask {
    uint32_t bits = 0;
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static constexpr LayerMask all() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask none() { return {0}; }
    static LayerMask of(std::initializer_list<std::string_view> names);
    constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
public:
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    // Layer index by name; -1 when unknown.
    static int byName(std::string_view name);
    static std::string name(int layer);
    // Registers a named layer in a free slot (or returns the existing one).
    static int define(std::string_view name, int preferred = -1);
    // Every layer but "Ignore Raycast": what ray queries see by default.
    static LayerMask defaultRaycastLayers();
};

}  // namespace eng
