#pragma once
// A fixed screen laid out for 16:9 (the lunch-box levels): on a narrower screen (a 4:3 tablet) the
// camera would cut off the sides, where boxes and plates stand. CameraWidthFit widens the camera's
// view, never narrowing it below the scene's own size, so at least `minimumWidth` world units are
// always visible across; the extra height shows more of the backdrop above and below. It looks
// again whenever the screen changes size.
#include "engine/core/Component.h"

//
// `bottomStrip` (canvas units of a 1280x720 reference screen, scaled as a canvas is) keeps a strip
// along the screen's bottom edge free of the layout: the view grows downwards by that much, its
// top edge staying where it was, so an advertising banner standing there covers no food, plate,
// tray or button. The backdrop is expected to reach below the layout.
class CameraWidthFit : public eng::Component {
public:
    float minimumWidth = 17.7f;
    float bottomStrip = 0;

    void start() override;
    void update() override;

    // The half height that shows at least `minimumWidth` across at `aspect` (width / height),
    // never below `base`.
    static float FittedSize(float base, float minimumWidth, float aspect);
    // The half height and the camera's y that show the view (centre y, half height `size`) above a
    // bottom strip that is `stripShare` of the screen's height (0 to below 1).
    static void AboveStrip(float y, float size, float stripShare, float& outY, float& outSize);

private:
    void fit();
    float base_ = 5;
    float baseY_ = 0;
    int screenW_ = -1, screenH_ = -1;
};
