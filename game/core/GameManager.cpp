#include "game/core/GameManager.h"

#include "engine/core/Layers.h"

const ClaimFlag GameManager::ForUI{ClaimKind::UI, "GameManager.ForUI"};
PlayValue<int> GameManager::counter{"GameManager.counter", 0};
PlayValue<int> GameManager::selectedlevelNo{"GameManager.selectedlevelNo", 0};
PlayValue<bool> GameManager::showAds{"GameManager.showAds", false};

GameManager& GameManager::Instance() {
    static GameManager record;
    return record;
}

namespace {
// Items and characters live on their own physics layer; make sure it exists before any scene loads.
const bool kLayersDefined = [] {
    eng::Layers::define(GameNames::InteractableObjectLayer);
    return true;
}();
}  // namespace
