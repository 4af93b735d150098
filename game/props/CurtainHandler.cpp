#include "game/props/CurtainHandler.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"
#include "game/items/ItemMover.h"
#include "game/props/ContainerContents.h"
#include "game/shell/SoundManager.h"

namespace {
constexpr float kUnlockDelay = 0.1f;
const std::string kUnlockObjects = "UnlockObjects";

}  // namespace

void CurtainHandler::awake() {
    eng::Ref<CurtainHandler> self(this);
    registerInvokable(kUnlockObjects, [self] {
        if (CurtainHandler* c = self.get()) c->UnlockObjects();
    });
}

void CurtainHandler::onEnable() {
    if (!isWorkingIndependently) return;
    MainScript::OnMouseDown.add(this, &CurtainHandler::OnTouchBegin);
    MainScript::OnMouseEnded.add(this, &CurtainHandler::OnTouchEnded);
    subscribed_ = true;
}

void CurtainHandler::onDisable() {
    if (subscribed_) {
        MainScript::OnMouseDown.remove(this, &CurtainHandler::OnTouchBegin);
        MainScript::OnMouseEnded.remove(this, &CurtainHandler::OnTouchEnded);
        subscribed_ = false;
    }
    claims_.release();
}

eng::Bounds2D CurtainHandler::measure() const {
    eng::GameObject* g = CurtainObject.get();
    if (!g) return {};
    if (isColliderBased) {
        auto* c = g->getComponent<eng::Collider2D>();
        return c ? c->bounds() : eng::Bounds2D{};
    }
    auto* sr = g->getComponent<eng::SpriteRenderer>();
    return sr ? sr->bounds() : eng::Bounds2D{};
}

void CurtainHandler::start() {
    isfirst = false;
    LockObjects();
    // The open shape at the scale the scene gives the curtain, the closed one at scale one.
    openStateBound = measure();
    if (eng::GameObject* g = CurtainObject.get()) g->transform().setLocalScale({1, 1, 1});
    closeStateBound = measure();
    if (auto* a = getComponent<eng::Animator>()) a->setEnabled(true);
    if (!CurtainObject)
        eng::Log::warning("CurtainHandler on \"" + gameObject().path() + "\": CurtainObject is missing; it cannot be pressed");
    currentState = curtainState::close;
    CloseTheLocker();
}

void CurtainHandler::CurrentState(curtainState value) {
    currentState = value;
    if (value == curtainState::close)
        CloseTheLocker();
    else
        OpenTheLocker();
}

void CurtainHandler::playState(const std::shared_ptr<eng::AnimationClip>& clip) {
    eng::GameObject* g = CurtainObject.get();
    if (!g || !clip) return;
    if (auto* a = g->getComponent<eng::Animator>()) a->play(clip->name());
}

void CurtainHandler::OpenTheLocker() {
    SoundManager::Effect(openingSound);
    playState(OpenClip);
    cancelInvoke(kUnlockObjects);
    invoke(kUnlockObjects, kUnlockDelay);
}

void CurtainHandler::CloseTheLocker() {
    if (isfirst)
        SoundManager::Effect(closingSound);
    else
        isfirst = true;
    playState(CloseClip);
    // An opening reversed within its first tenth of a second must not free the contents afterwards.
    cancelInvoke(kUnlockObjects);
    LockObjects();
}

void CurtainHandler::setContentsFree(bool free) {
    SetContentsFree(arrayOfAreaUnderConsidration, free,
                    ContentsReach{.pointlessAreaItems = true, .nested = false, .hideAreas = isToHideAlsoWhenClosed});
}

void CurtainHandler::LockObjects() { setContentsFree(false); }
void CurtainHandler::UnlockObjects() { setContentsFree(true); }

void CurtainHandler::OnTouchBegin(eng::Vec3 screenPosition) {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
    p.z = 0;
    // No busy state: a press during an animation reverses it at once.
    if (currentState == curtainState::close) {
        if (!closeStateBound.contains(p)) return;
        claims_.take(true);
        currentState = curtainState::open;
        OpenTheLocker();
    } else {
        if (!openStateBound.contains(p)) return;
        claims_.take(true);
        currentState = curtainState::close;
        CloseTheLocker();
    }
}

void CurtainHandler::OnTouchEnded() { claims_.release(); }

template <class B>
void CurtainHandler::describe(B& t) {
    t.field("currentState", &CurtainHandler::currentState);
    t.field("arrayOfAreaUnderConsidration", &CurtainHandler::arrayOfAreaUnderConsidration);
    t.field("isToHideAlsoWhenClosed", &CurtainHandler::isToHideAlsoWhenClosed);
    t.field("isWorkingIndependently", &CurtainHandler::isWorkingIndependently);
    t.field("CurtainObject", &CurtainHandler::CurtainObject);
    t.field("isColliderBased", &CurtainHandler::isColliderBased);
    t.field("OpenClip", &CurtainHandler::OpenClip);
    t.field("CloseClip", &CurtainHandler::CloseClip);
    t.field("openingSound", &CurtainHandler::openingSound);
    t.field("closingSound", &CurtainHandler::closingSound);
    t.field("isfirst", &CurtainHandler::isfirst);
}

ENG_COMPONENT(CurtainHandler, "CurtainHandler", [](auto& t) { CurtainHandler::describe(t); });
