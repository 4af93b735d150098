#include "game/shell/BgSoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"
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
    // Music switched off stays off from the first note, whichever scene brings the music.
    eng::Settings& store = eng::Settings::shared();
    if (store.getInt("IsFirstTime") == 1 && store.getInt("Music") != 1)
        if (auto* source = getComponent<eng::AudioSource>()) source->setVolume(0);
}

ENG_COMPONENT(BgSoundController, "BgSoundController", [](auto&) {});
