/*
 * Decides which world renderers are drawn and in what order: visibleInDrawOrder gathers them from
 * the loaded scenes and sorts them with drawnBefore, whose last key is the number taken at
 * construction.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
uint64_t g_nextCreation = 1;
}

Renderer2D::Renderer2D() : creationIndex_(g_nextCreation++) {}

bool Renderer2D::activeInTree() const {
    // A renderer without an owner, or one with a destroy request on itself or any ancestor, counts
    // as inactive.
    if (!enabled() || destroyRequested() || !ownerPtr()) return false;
    for (const GameObject* g = ownerPtr(); g; g = g->parent())
        if (!g->activeSelf() || g->destroyRequested()) return false;
    return true;
}

bool Renderer2D::drawnBefore(const Renderer2D& a, const Renderer2D& b) {
    int ra = SortingLayers::rank(a.sortingLayerName), rb = SortingLayers::rank(b.sortingLayerName);
    if (ra != rb) return ra < rb;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    // Settles ties by construction order, which keeps equal layers and orders from swapping
    // between frames, as std::sort is not stable.
    return a.creationIndex_ < b.creationIndex_;
}

std::vector<Renderer2D*> Renderer2D::visibleInDrawOrder() {
    std::vector<Renderer2D*> out;
    SceneManager::forEachLoadedRoot([&](GameObject& root) {
        root.visit([&](GameObject& g) {
            if (!g.activeInHierarchy()) return;
            for (auto& c : g.components())
                if (auto* r = dynamic_cast<Renderer2D*>(c.get()); r && r->isActiveAndEnabled()) out.push_back(r);
        });
    });
    std::sort(out.begin(), out.end(), [](const Renderer2D* a, const Renderer2D* b) { return drawnBefore(*a, *b); });
    return out;
}

}  // namespace eng
