#pragma once
// Orthographic camera. Screen points are pixels from the lower-left corner of the screen; the z of
// a screen point is the depth in front of the camera (world z = camera z + depth).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/services/Screen.h"

namespace eng {

class Camera : public Component {
public:
    float orthographicSize = 5.f;  // half the visible height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();

    float aspect() const;  // screen width / height
    int pixelWidth() const;
    int pixelHeight() const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    // Visible world rectangle (min x, min y, width, height) at the camera's position.
    Rect visibleRect() const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
