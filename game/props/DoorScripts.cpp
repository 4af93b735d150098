#include "game/props/DoorScripts.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SoundManager.h"
#include "game/shell/SplashController.h"

namespace {
void playClip(const std::shared_ptr<eng::AudioClip>& clip) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(clip);
}
bool hit(const eng::Ref<eng::GameObject>& image, eng::Vec3 point) {
    eng::GameObject* g = image.get();
    eng::SpriteRenderer* sr = g ? g->getComponent<eng::SpriteRenderer>() : nullptr;
    return sr && sr->bounds().contains(point);
}
}  // namespace

void DoorScripts::onEnable() { MainScript::OnMouseDown.add(this, &DoorScripts::OnTouchBegin); }
void DoorScripts::onDisable() { MainScript::OnMouseDown.remove(this, &DoorScripts::OnTouchBegin); }

void DoorScripts::start() {
    if (eng::Button* b = nextButton.get()) b->onClick.add(this, &DoorScripts::GoToNextScene);
    lockTheDoor();
}

bool DoorScripts::isOpen() const {
    eng::GameObject* c = closeDoor.get();
    return c && !c->activeSelf();
}

void DoorScripts::lockTheDoor() {
    playClip(closingSound);
    if (eng::GameObject* c = closeDoor.get()) c->setActive(true);
    if (eng::GameObject* o = openDoor.get()) o->setActive(false);
    if (eng::Button* b = nextButton.get()) b->gameObject().setActive(false);
}

void DoorScripts::openTheDoor() {
    playClip(openingSound);
    if (eng::GameObject* c = closeDoor.get()) c->setActive(false);
    if (eng::GameObject* o = openDoor.get()) o->setActive(true);
    if (eng::Button* b = nextButton.get()) b->gameObject().setActive(true);
}

void DoorScripts::OnTouchBegin(eng::Vec3 screenPosition) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
    p.z = 0;
    if (GameManager::Instance().ForUI) return;
    eng::GameObject* c = closeDoor.get();
    if (c && c->activeSelf()) {
        if (hit(closeDoor, p)) openTheDoor();
    } else if (hit(openDoor, p)) {
        lockTheDoor();
    }
}

void DoorScripts::GoToNextScene() {
    if (stop) return;
    // A door to a room that is not in the game leaves the curtain open and the child where it is.
    if (!SceneFlow::IsInBuild(nextSceneName)) {
        SceneFlow::Load(nextSceneName);  // reports it, loads nothing
        return;
    }
    stop = true;
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayEffect(sm->buttonClick);
    if (SplashController* curtain = SplashController::instance.get()) curtain->CloseSplash();
    SceneFlow::Preload(nextSceneName);  // the next room is built and drawn while the curtain closes
    startRoutine(goToNext());
}

eng::Routine DoorScripts::goToNext() {
    co_await eng::wait(2.f);
    SceneFlow::LoadAsync(nextSceneName);
}

ENG_COMPONENT(DoorScripts, "DoorScripts", [](auto& t) {
    t.field("openDoor", &DoorScripts::openDoor);
    t.field("closeDoor", &DoorScripts::closeDoor);
    t.field("nextButton", &DoorScripts::nextButton);
    t.field("nextSceneName", &DoorScripts::nextSceneName);
    t.field("openingSound", &DoorScripts::openingSound);
    t.field("closingSound", &DoorScripts::closingSound);
});
