/*
 * Works out one uniform scale from the sprite's local rectangle and the camera's view and writes
 * it to the transform; the position is left alone. start records the scene's scale as the floor
 * and fits once, then update fits again when the screen size differs from the one the last fit
 * stored.
 */
#include "game/shell/ScreenCover.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

float ScreenCover::CoverScale(eng::Vec2 pivot, eng::Vec2 rectMin, eng::Vec2 rectSize, eng::Rect view, float base) {
    float k = base;
    // Raises k as far as one side needs: pivot 0, view edge 8 and extent 5 ask for 8 / 5 = 1.6. k
    // never shrinks, so after the four calls it meets the largest demand.
    auto need = [&k](float from, float to, float extent) {
        // The picture reaches from + extent * k on this side; it must reach `to`.
        if (extent == 0.f) return;
        float d = to - from;
        if ((d < 0.f) != (extent < 0.f) && d != 0.f) return;  // the pivot lies beyond this side
        k = std::max(k, d / extent);
    };
    need(pivot.x, view.x, rectMin.x);
    need(pivot.x, view.x + view.w, rectMin.x + rectSize.x);
    need(pivot.y, view.y, rectMin.y);
    need(pivot.y, view.y + view.h, rectMin.y + rectSize.y);
    return k;
}

void ScreenCover::start() {
    // Read once, before fit overwrites the scale; read later, a grown scale would become the new
    // floor.
    base_ = std::max(transform().localScale().x, 1e-4f);
    fit();
}

void ScreenCover::update() {
    if (eng::Screen::width() != screenW_ || eng::Screen::height() != screenH_) fit();
}

void ScreenCover::fit() {
    // Stored before the early return below, so a missing sprite or camera is warned about once per
    // screen size and not every frame.
    screenW_ = eng::Screen::width();
    screenH_ = eng::Screen::height();
    eng::SpriteRenderer* sr = getComponent<eng::SpriteRenderer>();
    eng::Camera* cam = eng::Camera::main();
    if (!sr || !sr->sprite || !cam) {
        eng::Log::warning("ScreenCover on \"" + gameObject().name + "\": needs a sprite and a main camera");
        return;
    }
    eng::Vec2 mn, sz;
    sr->localRect(mn, sz);
    eng::Vec3 p = transform().position();
    // A little beyond the view: the pictures' outer outlines (a hill's stroked side) stay off-screen.
    eng::Rect view = cam->visibleRect();
    // A view 20 wide gets a margin of 0.4 on each side and becomes 20.8 wide.
    float mx = view.w * 0.02f, my = view.h * 0.02f;
    view = {view.x - mx, view.y - my, view.w + 2 * mx, view.h + 2 * my};
    float k = CoverScale({p.x, p.y}, mn, sz, view, base_);
    transform().setLocalScale({k, k, transform().localScale().z});
}

ENG_COMPONENT(ScreenCover, "ScreenCover", [](auto&) {});
