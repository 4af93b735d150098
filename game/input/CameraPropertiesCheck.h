#pragma once
// Fits the camera's zoom: the orthographic size, on a 0.01 grid from the start size, whose visible
// width comes nearest 10.24 world units without crossing it, stored under "CameraSize" so later
// starts reuse it. The stored size is fitted again when the screen has another shape than the one
// it was fitted for, or when it is not a size any screen gives (a damaged or hand-edited store).
// The rooms are drawn for a view 10.24 wide and 5.76 high (16:9) and pan sideways: on any other
// shape the width alone would cut the floor and the shelves (a 20:9 phone) or show bare sky above
// the ceiling and below the floor (a 4:3 tablet, an upright phone), so the same walk fits the
// visible height to 5.76 at every shape, and the child sees more or less of the room sideways.
#include "game/core/PlayState.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ScenePreload.h"

class CameraPropertiesCheck : public eng::Component, public eng::PlannedCameraSize {
public:
    static constexpr float kTargetWidth = 10.24f;
    static constexpr float kStep = 0.01f;
    // The screen shape (width / height) at which the fitted width is 10.24 and the height 5.76.
    static constexpr float kWidestFittedByWidth = 16.f / 9.f;

    // The fitted orthographic size.
    static PlayValue<float> cameraSize;

    eng::Ref<eng::Camera> mainCam;
    // Measurement markers: moved to the world points of the screen's lower-left and lower-right corners.
    eng::Ref<eng::Transform> leftSide;
    eng::Ref<eng::Transform> rightSide;

    void start() override;
    // The size start() will give the camera, without touching it or the markers: the room's
    // pictures are made for it while the room loads.
    float plannedOrthographicSize(const eng::Camera& cam) const override;

private:
    float measure(eng::Camera& cam);
};
