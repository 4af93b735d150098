/*
 * The first mouse press plays a sound, if there is a sound manager, and loads the scene; loading_
 * then stays true, so further presses cannot ask for a second load.
 */
#include "game/shell/StartPlaceholder.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game/shell/SoundManager.h"

void StartPlaceholder::update() {
    if (loading_ || !eng::Input::getMouseButtonDown()) return;
    loading_ = true;
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->LetsPlay);
    eng::SceneManager::loadScene(buildIndexToLoad);
}

ENG_COMPONENT(StartPlaceholder, "StartPlaceholder",
              [](auto& t) { t.field("buildIndexToLoad", &StartPlaceholder::buildIndexToLoad); });
