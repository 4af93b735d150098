#include "game/props/DoorScripts.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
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

void DoorScripts::touchAreas(std::vector<eng::Bounds2D>& out) const {
    for (const eng::Ref<eng::GameObject>* image : {&closeDoor, &openDoor}) {
        eng::GameObject* g = image->get();
        eng::SpriteRenderer* sr = g && g->activeInHierarchy() ? g->getComponent<eng::SpriteRenderer>() : nullptr;
        if (sr) out.push_back(sr->bounds());
    }
}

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
    keepButtonInTheDoorway();
}

void DoorScripts::update() {
    if (isOpen()) keepButtonInTheDoorway();
}

void DoorScripts::keepButtonInTheDoorway() {
    eng::Button* b = nextButton.get();
    eng::GameObject* o = openDoor.get();
    eng::Camera* cam = eng::Camera::main();
    if (!b || !o || !cam) return;
    eng::SpriteRenderer* sr = o->getComponent<eng::SpriteRenderer>();
    eng::RectTransform* rt = b->gameObject().getComponent<eng::RectTransform>();
    eng::Canvas* canvas = b->gameObject().getComponentInParent<eng::Canvas>();
    if (!sr || !rt || !canvas || canvas->scaleFactor() <= 0) return;
    // The button's parent fills the canvas; its anchored position is measured from the anchor box's
    // point under the pivot, so place the button's centre on that point of the doorway.
    eng::Bounds2D doorway = sr->bounds();
    if (doorway.empty) return;
    // In the upper part of the doorway: the door below it and its open leaf still take the press
    // that closes it.
    eng::Vec2 c{doorway.center().x, doorway.min.y + 0.7f * doorway.size().y};
    eng::Vec3 s = cam->worldToScreenPoint({c.x, c.y, 0});
    eng::Vec2 size = canvas->size();
    eng::Vec2 box = rt->rectSize();
    float k = canvas->scaleFactor();
    eng::Vec2 anchor{size.x * rt->anchorMin.x, size.y * rt->anchorMin.y};
    eng::Vec2 pivotOffset{(rt->pivot.x - 0.5f) * box.x, (rt->pivot.y - 0.5f) * box.y};
    rt->setAnchoredPosition({s.x / k - anchor.x + pivotOffset.x, s.y / k - anchor.y + pivotOffset.y});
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
    t.startsAsAuthored();  // a way out: shut whenever a room is entered
    t.field("openDoor", &DoorScripts::openDoor);
    t.field("closeDoor", &DoorScripts::closeDoor);
    t.field("nextButton", &DoorScripts::nextButton);
    t.field("nextSceneName", &DoorScripts::nextSceneName);
    t.field("openingSound", &DoorScripts::openingSound);
    t.field("closingSound", &DoorScripts::closingSound);
});
