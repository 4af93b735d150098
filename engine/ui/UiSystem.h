#pragma once
// Layout, drawing and pointer handling of the user-interface canvases.
//
// Pointer: the primary pointer (first touch / left mouse button). A press on a button claims the
// pointer for the UI: the button is selected while the press lasts and Input::uiHasSelection()
// says so; releasing over the same button clicks it if it is still interactable (a cancelled
// touch clicks nothing). Input::isPointerOverUI() is true over any element that takes pointer
// input: an enabled Image with raycastTarget, or an enabled Button, on an active canvas.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/services/Screen.h"

namespace eng {

class Button;
class Canvas;

// One placed element: `toScreen` maps its local canvas units (origin at its pivot) to screen
// pixels from the lower-left corner; its rectangle is rectMin .. rectMin + rectSize.
struct UiNode {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    Affine toScreen{};
    Vec2 rectMin{}, rectSize{};
    bool greyed = false;  // under a button that is not interactable
};

class Ui {
public:
    // Every element of the active canvases, in drawing order (back to front).
    static std::vector<UiNode> layout();
    static void draw(DrawContext& ctx);
    // The front-most element taking pointer input under a screen point, or null.
    static GameObject* raycast(Vec2 screenPos);
    // Placement of one object under a canvas; false when it is not shown.
    static bool place(const GameObject& obj, UiNode& out);
    static bool screenRectOf(const GameObject& obj, Rect& out);
    // The button that holds the pointer, or null.
    static Button* pressedButton();
};

class UiSystem : public EngineSystem {
public:
    UiSystem();
    ~UiSystem() override;
    void run(FramePhase phase, float dt) override;
};

}  // namespace eng
