#pragma once
// Pictures of a scene made while the scene is being loaded, so that its first frame draws without
// rasterising. When a scene has been built (an asynchronous load, a preload for a loading screen,
// or a synchronous load), the drawing module plans what the scene will draw: every world renderer
// of the scene and of the templates it refers to, on or off, through the camera the scene will
// use, the screen passes' elements (user-interface canvases), and every other sprite the scene
// refers to at the camera's scale. Worker threads rasterise the pictures the back end does not
// have yet at those sizes (without threads, Jobs: the game's thread, in slices of each frame); the frames of the load upload a few at a time (in a window, about
// kPreloadBudgetMs of each frame, so a loading screen's bar keeps moving), and the scene is shown
// once they are all in. A headless run, where frames are not real time, does it all on the
// frame after the build, so every run of a script draws and dumps the same.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Assets.h"

namespace eng {

class Camera;
class Component;
class GameObject;
class Scene;

// A component of a scene that sets the orthographic size of the scene's camera once the scene
// runs (a fit to the screen made when it starts) says here what it will be, so that pictures made
// ahead have the size they will be drawn at; and a component that moves the camera before the
// scene's first frame (the fit raising it, a pan kept within the room) says how far, so that what
// the first frame shows is made before it.
class PlannedCameraSize {
public:
    virtual ~PlannedCameraSize() = default;
    // 0: no plan for this camera (it keeps the size it has, or another component knows).
    virtual float plannedOrthographicSize(const Camera& cam) const = 0;
    // How far this component moves the camera from where the scene places it before the first
    // frame, once its size is `size` (the planned one). The moves of all such components add up;
    // what hangs from the camera moves with it.
    virtual Vec2 plannedCameraShift(const Camera& cam, float size) const {
        (void)cam;
        (void)size;
        return {0, 0};
    }
};

class ScenePreload {
public:
    static constexpr double kPreloadBudgetMs = 4.0;

    // Where a plan is drawn: a planner says of each draw whether the scene's first frame shows it.
    // Pictures of the first frame are made before it; the others (a popup that opens later, an
    // object switched off) after it, on the workers.
    class PlanContext : public DrawContext {
    public:
        bool firstFrame = true;
    };
    // Whether `obj` and every object above it are active, and `c` (if any) enabled: what the
    // scene's first frame can show, for a scene that is not live yet.
    static bool shownAtStart(const GameObject& obj, const Component* c = nullptr);

    // What a module draws on screen for a scene that does not run yet (the UI's canvases), in
    // screen pixels from the lower-left corner of the game view.
    using ScreenPlanner = std::function<void(const Scene&, PlanContext&)>;
    static void addScreenPlanner(ScreenPlanner p);

    // One planned picture: a sprite and the pixel size it will be drawn at.
    struct Picture {
        std::string sprite;
        int w = 0, h = 0;
    };
    // What a built scene will draw, as the preload plans it (tests, tools).
    static std::vector<Picture> plan(const Scene& scene, const std::vector<AssetUse>& assets);

    // Scenes built aside are prepared (on by default).
    static void setEnabled(bool on);
    static bool enabled();
    // Milliseconds of each frame spent uploading pictures made ahead; below 0: all on the first
    // frame after the build. Default: kPreloadBudgetMs in a window, all at once headless.
    static void setFrameBudgetMs(double ms);
    static void useDefaultFrameBudget();
};

}  // namespace eng
