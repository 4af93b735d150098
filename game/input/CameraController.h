#pragma once
// Pans the main orthographic camera sideways with the finger, within the background's edges.
// Whatever else takes a press sets `stop`, which freezes the pan until it is cleared.
#include "game/core/Claims.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ScenePreload.h"

class CameraController : public eng::Component, public eng::PlannedCameraSize {
public:
    static eng::Ref<CameraController> instance;
    // Pan lock: while true the camera neither starts nor continues a pan.
    static const ClaimFlag stop;

    float minimum_CameraX = 0;
    float maximum_CameraX = 0;
    eng::Vec3 TouchStartingPosition{};
    eng::Vec3 CameraStartingPostion{};
    bool onTouchMove = false;
    eng::Ref<eng::Camera> camera;
    eng::Ref<eng::Transform> background;

    void awake() override;
    void start() override;
    void update() override;

    // Re-reads the background from the scene's dispatcher and recomputes the limits.
    void OnSceneChange();
    // A room given back as it was left opens where it was panned to (within the limits).
    void RestorePan(float x);

    // The size is the fit's; the opening place is kept within the room's edges at that size (a
    // view wider than the room was laid out for opens at the edge): how far that moves the camera,
    // for the pictures made while the room loads.
    float plannedOrthographicSize(const eng::Camera&) const override { return 0; }
    eng::Vec2 plannedCameraShift(const eng::Camera& cam, float size) const override;

private:
    void computeLimits();
    // The pan's limits for a camera of orthographic size `size` on this screen, within `bg`.
    static bool limitsFor(const eng::Transform& bg, float size, float& lo, float& hi);
    // The limits depend on the camera's size and the screen's shape, which the zoom fit (or a
    // resized window) may change after this component has started.
    void refreshLimitsIfStale();
    float limitsSize_ = 0;
    // Where the room opens (the camera's x at its first run), until the child's first pan: the
    // fit may widen the view after that run, and the opening view is then kept within the room.
    float openingX_ = 0;
    bool panned_ = false;
    int limitsWidth_ = 0, limitsHeight_ = 0;
};
