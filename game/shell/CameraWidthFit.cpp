/*
 * Enlarges an orthographic camera's half height on narrow screens, always computing from the size
 * read at start, so the view can shrink back when the screen widens.
 */
#include "game/shell/CameraWidthFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/services/Screen.h"

float CameraWidthFit::FittedSize(float base, float minimumWidth, float aspect) {
    if (aspect <= 0.f) return base;
    // With base 5 and width 17.7, an aspect of 4:3 gives 8.85 / 1.333, about 6.64; 16:9 gives
    // about 4.98, so 5 stays.
    return std::max(base, minimumWidth * 0.5f / aspect);
}

void CameraWidthFit::start() {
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
    cam->orthographicSize = FittedSize(base_, minimumWidth, cam->aspect());
}

ENG_COMPONENT(CameraWidthFit, "CameraWidthFit", [](auto& t) { t.field("minimumWidth", &CameraWidthFit::minimumWidth); });
