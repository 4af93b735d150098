/*
 * Sizes an orthographic camera so that at least minimumWidth world units fit across the screen,
 * then extends the view downwards to make room for a bottom strip. start keeps the authored size
 * and height, and update refits when the screen changes. Each fit begins from those kept values,
 * so repeated fits do not add up.
 */
#include "game/shell/CameraWidthFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/services/Screen.h"

float CameraWidthFit::FittedSize(float base, float minimumWidth, float aspect) {
    if (aspect <= 0.f) return base;
    // The size is half the visible height: a width of 16 at aspect 2 needs 4, so a base of 5
    // stays.
    return std::max(base, minimumWidth * 0.5f / aspect);
}

void CameraWidthFit::AboveStrip(float y, float size, float stripShare, float& outY, float& outSize) {
    stripShare = std::clamp(stripShare, 0.f, 0.9f);
    // Size 5 at y 0 with a share of 0.2 becomes 6.25 at y -1.25, the top still at 5.
    outSize = size / (1.f - stripShare);
    outY = y + size - outSize;  // the top edge stays
}

void CameraWidthFit::start() {
    baseY_ = transform().position().y;
    if (eng::Camera* cam = getComponent<eng::Camera>())
        base_ = cam->orthographicSize;
    else
        eng::Log::warning("CameraWidthFit on \"" + gameObject().name + "\": no Camera on the object");
    fit();
}

void CameraWidthFit::update() {
    if (eng::Screen::width() != screenW_ || eng::Screen::height() != screenH_) fit();
}

void CameraWidthFit::fit() {
    screenW_ = eng::Screen::width();
    screenH_ = eng::Screen::height();
    eng::Camera* cam = getComponent<eng::Camera>();
    if (!cam) return;
    float size = FittedSize(base_, minimumWidth, cam->aspect());
    float y = baseY_;
    if (bottomStrip > 0 && screenH_ > 0) {
        // The scale of a canvas with the default reference and match (a banner's): the mean, in
        // log space, of the width and height ratios to 1280x720.
        float scale = std::sqrt(float(screenW_) / 1280.f * float(screenH_) / 720.f);
        float share = bottomStrip * scale / float(screenH_);
        AboveStrip(baseY_, size, share, y, size);
    }
    cam->orthographicSize = size;
    eng::Vec3 p = transform().position();
    if (p.y != y) transform().setPosition({p.x, y, p.z});
}

ENG_COMPONENT(CameraWidthFit, "CameraWidthFit", [](auto& t) {
    t.field("minimumWidth", &CameraWidthFit::minimumWidth);
    t.field("bottomStrip", &CameraWidthFit::bottomStrip);
});
