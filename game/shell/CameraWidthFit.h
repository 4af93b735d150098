#pragma once
// A fixed screen laid out for 16:9 (the lunch-box levels): on a narrower screen (a 4:3 tablet) the
// camera would cut off the sides, where boxes and plates stand. CameraWidthFit widens the camera's
// view, never narrowing it below the scene's own size, so at least `minimumWidth` world units are
// always visible across; the extra height shows more of the backdrop above and below. It looks
// again whenever the screen changes size.
#include "engine/core/Component.h"

class CameraWidthFit : public eng::Component {
public:
    float minimumWidth = 17.7f;

    void start() override;
    void update() override;

    // The half height that shows at least `minimumWidth` across at `aspect` (width / height),
    // never below `base`.
    static float FittedSize(float base, float minimumWidth, float aspect);

private:
    void fit();
    float base_ = 5;
    int screenW_ = -1, screenH_ = -1;
};
