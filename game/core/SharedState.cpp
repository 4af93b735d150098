/*
 * Provides a reset for values shared between components, and registers named readers that let a
 * state dump show some of them. The reset runs only when called, while the registration happens by
 * itself during static set-up, as the initializer of a constant.
 */
#include "game/core/SharedState.h"

#include "engine/scene/StateDump.h"
#include "game/core/GameManager.h"
#include "game/input/CameraController.h"
#include "game/input/CameraPropertiesCheck.h"
#include "game/input/MainScript.h"
#include "game/input/TouchController.h"
#include "game/items/ItemMover.h"

void ResetSharedGameState() {
    GameManager::Instance().Reset();
    ItemMover::stop = false;
    ItemMover::selectedItem = nullptr;
    ItemMover::previousPosition = {};
    CameraController::stop = false;
    TouchController::IsStop = false;
    CameraPropertiesCheck::cameraSize = 0;
    MainScript::maxHeightFromCenter = 0;
}

namespace {
eng::Json vec3Json(eng::Vec3 v) { return eng::Json::array({v.x, v.y, v.z}); }

// What outside checks read from a state dump.
const bool kStaticsRegistered = [] {
    using eng::Json;
    using eng::StateDump;
    // Each reader is a lambda that fetches its value when it is called, so the result reflects
    // that moment and not the time of registration.
    StateDump::registerStatic("GameManager.ForUI", [] { return Json(GameManager::Instance().ForUI); });
    StateDump::registerStatic("GameManager.counter", [] { return Json(GameManager::Instance().counter); });
    StateDump::registerStatic("GameManager.selectedlevelNo", [] { return Json(GameManager::Instance().selectedlevelNo); });
    StateDump::registerStatic("GameManager.showAds", [] { return Json(GameManager::showAds); });
    StateDump::registerStatic("ItemMover.stop", [] { return Json(ItemMover::stop); });
    // An object reference cannot be written as JSON directly, so the item appears as its scene
    // path, or as null when the reference is empty.
    StateDump::registerStatic("ItemMover.selectedItem", [] {
        eng::GameObject* g = ItemMover::selectedItem.get();
        return g ? Json(StateDump::pathOf(*g)) : Json(nullptr);
    });
    StateDump::registerStatic("ItemMover.previousPosition", [] { return vec3Json(ItemMover::previousPosition); });
    StateDump::registerStatic("CameraController.stop", [] { return Json(CameraController::stop); });
    // The result only gives the constant a value; the registrations above are the purpose.
    return true;
}();
}  // namespace
