/*
 * Turns the dispatcher's press into a call of pressedAt() with a world point, and the end of the
 * touch, wherever it happens, into the release of the claims.
 */
#include "game/props/PressableProp.h"

#include "engine/render/Camera.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"
#include "game/items/ItemMover.h"

void PressableProp::onEnable() {
    if (!listensToTouches()) return;
    MainScript::OnMouseDown.add(this, &PressableProp::OnTouchBegin);
    MainScript::OnMouseEnded.add(this, &PressableProp::OnTouchEnded);
    subscribed_ = true;
}

void PressableProp::onDisable() {
    // Goes by what onEnable did rather than asking listensToTouches() again, whose answer may have
    // changed since. The claims are released either way.
    if (subscribed_) {
        MainScript::OnMouseDown.remove(this, &PressableProp::OnTouchBegin);
        MainScript::OnMouseEnded.remove(this, &PressableProp::OnTouchEnded);
        subscribed_ = false;
    }
    claims_.release();
}

eng::Camera* PressableProp::pressCamera() { return eng::Camera::main(); }

void PressableProp::OnTouchBegin(eng::Vec3 screenPosition) {
    if (GameManager::Instance().ForUI || ItemMover::selectedItem) return;
    eng::Camera* cam = pressCamera();
    if (!cam) return;
    eng::Vec3 p = cam->screenToWorldPoint(screenPosition);
    p.z = 0;
    pressedAt(p);
}

void PressableProp::OnTouchEnded() { claims_.release(); }
