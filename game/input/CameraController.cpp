#include "game/input/CameraController.h"

#include "engine/core/LoadedScenes.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/input/MainScript.h"

eng::Ref<CameraController> CameraController::instance;
const ClaimFlag CameraController::stop{ClaimKind::Pan, "CameraController.stop"};

void CameraController::awake() { instance = this; }

void CameraController::start() {
    camera = getComponent<eng::Camera>();
    openingX_ = transform().position().x;
    OnSceneChange();
}

void CameraController::RestorePan(float x) {
    openingX_ = x;
    eng::Vec3 p = transform().position();
    transform().setPosition({x, p.y, p.z});
    computeLimits();  // keeps it within the room until the first pan
}

void CameraController::OnSceneChange() {
    background = MainScript::instance ? MainScript::instance->bgTransform : eng::Ref<eng::Transform>();
    computeLimits();
}

void CameraController::computeLimits() {
    eng::Camera* cam = camera.get();
    eng::Transform* bg = background.get();
    if (!cam || !bg) return;
    limitsSize_ = cam->orthographicSize;
    limitsWidth_ = eng::Screen::width();
    limitsHeight_ = eng::Screen::height();
    limitsFor(*bg, cam->orthographicSize, minimum_CameraX, maximum_CameraX);
    // A view made wider than the room was laid out for (a 20:9 phone) would open past the
    // background's edge, showing the sky beyond it until the first pan: it opens at the edge.
    // The limits are taken again after the fit, so the opening place is measured from where the
    // room put the camera, not from where a view fitted earlier left it.
    if (!panned_) {
        eng::Vec3 p = transform().position();
        transform().setPosition({eng::clampf(openingX_, minimum_CameraX, maximum_CameraX), p.y, p.z});
    } else {
        // A view widened where it stands (the open character bar) stays within the room.
        eng::Vec3 p = transform().position();
        float x = eng::clampf(p.x, minimum_CameraX, maximum_CameraX);
        if (x != p.x) transform().setPosition({x, p.y, p.z});
    }
}

bool CameraController::limitsFor(const eng::Transform& bg, float size, float& lo, float& hi) {
    if (eng::Screen::height() <= 0) return false;
    // Half the visible width in world units.
    float h = size * float(eng::Screen::width()) / float(eng::Screen::height());
    float bx = bg.position().x;
    float bw = 0;
    if (auto* sr = bg.gameObject().getComponent<eng::SpriteRenderer>()) bw = sr->bounds().size().x;
    lo = bx - 0.5f * bw + h;
    hi = bx + 0.5f * bw - h;
    return true;
}

eng::Vec2 CameraController::plannedCameraShift(const eng::Camera& cam, float size) const {
    // Only for this camera, in a room not yet running: its background is its own dispatcher's.
    if (&cam.gameObject() != &gameObject() || panned_ || !(size > 0)) return {0, 0};
    const eng::Scene* scene = gameObject().scene();
    if (!scene) return {0, 0};
    const eng::Transform* bg = nullptr;
    for (auto& root : scene->roots())
        root->visit([&](eng::GameObject& g) {
            if (bg) return;
            if (auto* ms = g.getComponent<MainScript>()) bg = ms->bgTransform.get();
        });
    float lo = 0, hi = 0;
    if (!bg || !limitsFor(*bg, size, lo, hi)) return {0, 0};
    const float x = transform().position().x;
    return {eng::clampf(x, lo, hi) - x, 0};
}

void CameraController::refreshLimitsIfStale() {
    eng::Camera* cam = camera.get();
    if (!cam || !background) return;
    if (cam->orthographicSize != limitsSize_ || eng::Screen::width() != limitsWidth_ ||
        eng::Screen::height() != limitsHeight_)
        computeLimits();
}

void CameraController::update() {
    refreshLimitsIfStale();
    if (GameManager::Instance().ForUI) return;
    eng::Camera* cam = camera.get();
    if (!cam) return;
    if (eng::Input::getMouseButtonDown()) {
        eng::Vec3 pointer = eng::Input::mousePosition();
        if (eng::Input::isPointerOverUI(pointer.xy()) || eng::Input::uiHasSelection() || stop) return;
        TouchStartingPosition = pointer;
        CameraStartingPostion = transform().position();
        onTouchMove = true;
    } else if (eng::Input::getMouseButtonUp()) {
        onTouchMove = false;
    } else if (onTouchMove) {
        if (stop) return;  // the pan stays in progress and resumes from the same start values
        float a = cam->screenToWorldPoint(eng::Input::mousePosition()).x;
        float b = cam->screenToWorldPoint(TouchStartingPosition).x;
        float x = eng::clampf(CameraStartingPostion.x - (a - b), minimum_CameraX, maximum_CameraX);
        transform().setPosition({x, transform().position().y, -10.f});
        panned_ = true;
    }
}

ENG_COMPONENT(CameraController, "CameraController", [](auto& t) {
    t.field("minimum_CameraX", &CameraController::minimum_CameraX);
    t.field("maximum_CameraX", &CameraController::maximum_CameraX);
    t.field("TouchStartingPosition", &CameraController::TouchStartingPosition);
    t.field("CameraStartingPostion", &CameraController::CameraStartingPostion);
    t.field("onTouchMove", &CameraController::onTouchMove);
    // Kept between visits: where the room was panned to.
    t.template keep<float>(
        "panX", [](const CameraController& c) { return c.transform().position().x; },
        [](CameraController& c, const float& x) { c.RestorePan(x); });
});
