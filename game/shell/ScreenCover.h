#pragma once
// A backdrop that always fills the screen. The title, the loading screens and the menus are drawn
// for a 16:9 screen; on a wider phone the picture would stop short of the sides and leave bare
// bands. ScreenCover grows its object uniformly (never below the scale the scene gives it) until
// its sprite covers the main camera's whole view, so a wider screen crops a little off the top and
// bottom instead. It looks again whenever the screen changes size (a rotation, a resized window).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/services/Screen.h"

class ScreenCover : public eng::Component {
public:
    void start() override;
    void update() override;

    // The uniform scale (at least `base`) at which a sprite whose local rectangle at scale 1 is
    // (rectMin, rectSize), placed with its pivot at `pivot`, covers `view`. Sides that the pivot
    // itself lies outside of (a pivot on the picture's edge) cannot be reached and are passed over.
    static float CoverScale(eng::Vec2 pivot, eng::Vec2 rectMin, eng::Vec2 rectSize, eng::Rect view, float base);

private:
    void fit();
    float base_ = 1;
    int screenW_ = -1, screenH_ = -1;
};
