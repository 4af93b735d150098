#pragma once
// Fits the camera's zoom: the orthographic size, on a 0.01 grid from the start size, whose visible
// width comes nearest 10.24 world units without crossing it, stored under "CameraSize" so later
// starts reuse it. The stored size is fitted again when the screen has another shape than the one
// it was fitted for, or when it is not a size any screen gives (a damaged or hand-edited store).
// The rooms are drawn for a view 10.24 wide and 5.76 high (16:9) and pan sideways: on any other
// shape the width alone would cut the floor and the shelves (a 20:9 phone) or show bare sky above
// the ceiling and below the floor (a 4:3 tablet, an upright phone), so the same walk fits the
// visible height to 5.76 at every shape, and the child sees more or less of the room sideways.
// A room with `keepsControlStrip` is fitted to its 5.76 plus a plain strip of its ceiling above
// it, as tall as the screen's top controls (the settings gear, the character bar's button) stand,
// also when the open character bar grows the view below the room: the camera is raised by half
// the strip, so the room's floor stays at the screen's bottom edge and no control ever rests over
// a thing of the room, at any pan position and on any screen shape.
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
    // The height of the rooms' content, the view's height without a control strip.
    static constexpr float kRoomHeight = 5.76f;
    // The strip's height in canvas units (a canvas of 1280 by 720 matched half by width, half by
    // height, as every canvas of the rooms): the top controls' 110 and their margin of 24 from the
    // screen's edge, with a little air below them.
    static constexpr float kControlStripUnits = 140.f;
    // What the open character bar adds to the view below the room (its picture's height).
    static constexpr float kOpenBarHeight = 1.7f;

    // Whether the view keeps the ceiling strip for the top controls (every room, alike, since
    // the fitted size is stored once for them all).
    bool keepsControlStrip = false;

    // The fitted orthographic size.
    static PlayValue<float> cameraSize;
    // How far the fit raised the camera above the room's middle (half the control strip; 0
    // without one): what measures the room from the camera's height takes it off.
    static PlayValue<float> raisedBy;

    // The share of the screen's height the top controls' strip takes on a screen of this shape
    // (width / height).
    static float controlStripShare(float shape);
    // The visible height the fit aims at on a screen of this shape.
    float targetHeight(float shape) const;

    eng::Ref<eng::Camera> mainCam;
    // Measurement markers: moved to the world points of the screen's lower-left and lower-right corners.
    eng::Ref<eng::Transform> leftSide;
    eng::Ref<eng::Transform> rightSide;

    void start() override;
    // The size start() will give the camera, without touching it or the markers: the room's
    // pictures are made for it while the room loads.
    float plannedOrthographicSize(const eng::Camera& cam) const override;
    // How far start() will raise the camera at that size (half the control strip).
    eng::Vec2 plannedCameraShift(const eng::Camera& cam, float size) const override;

private:
    float measure(eng::Camera& cam);
    void raiseAboveTheRoom(eng::Camera& cam);
};
