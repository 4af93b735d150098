#include "game/core/GameManager.h"

#include "engine/core/Layers.h"

bool GameManager::showAds = false;

GameManager& GameManager::Instance() {
    static GameManager record;
    return record;
}

void GameManager::Reset() {
    ForUI = false;
    counter = 0;
    selectedlevelNo = 0;
    showAds = false;
}

namespace {
// Items and characters live on their own physics layer; make sure it exists before any scene loads.
const bool kLayersDefined = [] {
    eng::Layers::define(GameNames::InteractableObjectLayer);
    return true;
}();
}  // namespace
