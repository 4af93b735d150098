#pragma once
// The strip of standing points below the room that holds the characters not yet in play. Its button
// slides it up into view (the camera lowers by the bar's height and the characters grow) and down
// again (they shrink and can no longer be picked up). The child scrolls it sideways by dragging on
// it, takes characters out with the item mover, and puts them back by dropping them on it; while a
// character is carried over it, the others shuffle along to open a gap at the nearest point.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "game/core/Claims.h"

class CharacterBarController : public eng::Component {
public:
    static eng::Ref<CharacterBarController> instance;

    bool isScrollingOff = false;
    bool isCharacterPanelOpen = false;
    bool isAutoGetStandingPoints = false;
    std::vector<eng::Ref<eng::Transform>> arrayOfStandingPoints;
    float CharacterScalingUpFactor = 0.7f;
    float CharacterScalingDownFactor = 0.1f;
    bool MakeScalingUpFactor_CharacterScale = false;
    eng::Ref<eng::Transform> characterPanelTransform;

private:
    eng::Ref<eng::Button> characterPanelButton;

public:
    float ButtonYPositionWithHiddenPanel = 0;
    float ButtonYPositionWithShowingPanel = 0;

private:
    eng::Ref<eng::Camera> camera;

public:
    eng::Ref<eng::SpriteRenderer> myBarRenderer;

private:
    bool stop = true;
    eng::Vec3 location{};
    bool onTouchMove = false;
    float panelHeight = 0;
    float originalPositionY = 0;
    float cameraInitPositionY = 0;
    float minimum_CameraX = 0;
    float maximum_CameraX = 0;
    eng::Vec3 TouchStartingPosition{};
    eng::Vec3 PanelStartingPostion{};
    bool isFirstTime = false;
    bool measured_ = false;

public:
    void OnTouchBegin(eng::Vec3 mosPosition);
    void OnTouchMoved();
    void OnTouchEnded();
    void PanelButtonFunction();
    void OpenPanel();
    void ClosePanel();
    void CalculatePositionsData();
    // The nearest free standing point, or -1 when every point is taken.
    int FindTheNearestChild_WithoutParent(const eng::Transform& objectDragged) const;

    // The lowest a thing may rest in the room and still show once the bar is put away: the bottom
    // edge of the view with the camera at its closed height (where it stands, in a room without a
    // bar). Characters and clothes let go lower are lifted until their whole picture is above
    // it; the bar does the same for whatever is let go over it.
    static float LowestRestingY();
    static void KeepInView(eng::Transform& t);
    // The camera's size with the bar put away (the open bar widens the view by its height).
    static float RestingCameraSize();

    // Read-outs for tests and tools.
    bool ignoresTouches() const { return stop; }
    float scrollMin() const { return minimum_CameraX; }
    float scrollMax() const { return maximum_CameraX; }
    float height() const { return panelHeight; }
    float closedY() const { return originalPositionY; }
    float cameraClosedY() const { return cameraInitPositionY; }
    // A bar point's character, or null.
    eng::GameObject* occupant(int point) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onDestroy() override;

private:
    int FindTheNearestChildPoint(const eng::Transform& objectDragged) const;
    void placeAndMeasure();
    eng::Camera* cam();
    bool barContains(eng::Vec3 p) const;
    void setButtonInteractable(bool on);
    void setRendererLayers();
    void closeAtOnce();
    // A character let go over the open bar goes into it (or back, when the bar is full): true
    // when the bar took it over from the item mover.
    bool takeIn(eng::GameObject& held);
    void keepInTheRoom(eng::GameObject& held);
    bool fingerOverBar();
    void zoomTo(eng::Camera& c, float size);

    // The pan claim of a press on the open bar, held until the finger lifts.
    Claim pressPan_;
    float closedCameraSize_ = 0;
};
