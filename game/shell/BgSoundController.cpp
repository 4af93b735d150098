#include "game/shell/BgSoundController.h"

#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"

eng::Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::awake() {
    if (BgSoundController* first = instance.get(); first && first != this) {
        // Destroying disables the object at once, so the music source after this component in the
        // object never wakes and never starts.
        eng::GameObject::destroy(&gameObject());
        return;
    }
    instance = this;
    eng::SceneManager::dontDestroyOnLoad(&gameObject());
}

ENG_COMPONENT(BgSoundController, "BgSoundController", [](auto&) {});
