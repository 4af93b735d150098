/*
 * Keeps one process-wide table of 32 layer names, in which an empty string marks a free slot, and
 * turns names into indices and bit masks. Names added by define are seen by later lookups only, so
 * masks should be built after it.
 */
#include "engine/core/Layers.h"

#include <array>

namespace eng {
namespace {
std::array<std::string, 32>& names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a{};
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        a[8] = "InteractableObject";
        return a;
    }();
    return n;
}
}  // namespace

int Layers::byName(std::string_view name) {
    auto& n = names();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::name(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return names()[layer];
}

// An existing name keeps its index even if preferred differs. On a fresh table, define("Enemy", 4)
// finds "Water" in 4 and 8 taken, so it returns 9.
int Layers::define(std::string_view name, int preferred) {
    int existing = byName(name);
    if (existing >= 0) return existing;
    auto& n = names();
    if (preferred >= 0 && preferred < 32 && n[preferred].empty()) {
        n[preferred] = std::string(name);
        return preferred;
    }
    // Free slots below 8 are given out only through preferred.
    for (int i = 8; i < 32; ++i)
        if (n[i].empty()) {
            n[i] = std::string(name);
            return i;
        }
    return -1;
}

LayerMask Layers::defaultRaycastLayers() { return {~(1u << IgnoreRaycast)}; }

LayerMask LayerMask::of(std::initializer_list<std::string_view> list) {
    LayerMask m;
    for (auto n : list) {
        int l = Layers::byName(n);
        // Unknown names add no bit; "Water" and "UI" give 0x30.
        if (l >= 0) m.bits |= 1u << l;
    }
    return m;
}

}  // namespace eng
