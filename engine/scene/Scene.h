#pragma once
// The build list, scene loading (at the end of the frame, or over the following frames with
// progress) and persistent objects that survive loads. The scenes themselves: engine/core/LoadedScenes.h.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LoadedScenes.h"
#include "engine/scene/Assets.h"

namespace eng {

class GameObject;

// Work done on a scene that has been built but is not shown yet: the drawing module rasterises
// the pictures it will draw, so that its first frame does not stall. A scene built aside (an
// asynchronous load, a preload) is shown only once its preparation is done; a scene shown at once
// (a synchronous load) has what its first frame needs finished before that frame is drawn, and the
// rest over the frames after.
class ScenePreparation {
public:
    virtual ~ScenePreparation() = default;
    // This frame's share of the work; true once all of it is done.
    virtual bool step() = 0;
    // Share of the work done, 0..1.
    virtual float progress() const = 0;
    // Does what is left, now.
    virtual void finish() = 0;
    // Does, now, what the scene's first frame needs (the scene is being shown); true when nothing
    // is left, else the rest goes on over the next frames.
    virtual bool finishFirstFrame() {
        finish();
        return true;
    }
};

// Progress of an asynchronous load.
struct AsyncLoad {
    std::string sceneName;
    float progress = 0;  // 0..1; 0.9 while waiting for activation
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
};

class SceneManager {
public:
    // Build list: scene names in build-index order.
    static void setBuildList(std::vector<std::string> names);
    static const std::vector<std::string>& buildList();
    static int buildIndexOf(const std::string& name);

    // Builds the objects of a scene into `into`; returns false with an error message on failure.
    using Loader = std::function<bool(const std::string& name, Scene& into, std::string& error)>;
    static void setLoader(Loader loader);
    // Called when a load fails (headless: exit 3; window: error screen).
    using FailureHandler = std::function<void(const std::string& name, const std::string& error)>;
    static void setFailureHandler(FailureHandler h);
    // Makes the preparation of a scene just built (null: none needed). `assets`: every asset the
    // scene and its templates refer to.
    using Preparer = std::function<std::unique_ptr<ScenePreparation>(Scene& built, const std::vector<AssetUse>& assets)>;
    static void setPreparer(Preparer p);

    // Synchronous load: takes effect at the end of this frame.
    static void loadScene(const std::string& name);
    static void loadScene(int buildIndex);
    // Asynchronous load: the scene is built over the following frames.
    static std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Loads at once (outside the frame loop): start of the game, tests. False on failure.
    static bool loadNow(const std::string& name, std::string* error = nullptr);
    // Builds the scene `name` aside at the end of the next frame (the frame that asks, a loading
    // screen's first, is drawn first) and prepares it over the frames that follow (a loading
    // screen calls it for the scene it leads to). A later load of that scene,
    // synchronous or not, shows the scene built here; a load of another scene drops it. A scene
    // that cannot be built is reported when it is loaded, not here.
    static void preload(const std::string& name);
    // Whether a preload of `name` is held, and whether its preparation is done.
    static bool preloaded(const std::string& name, bool* ready = nullptr);

    // The loaded scenes (see LoadedScenes).
    static Scene* activeScene();
    static Scene& persistentScene();
    static void dontDestroyOnLoad(GameObject* obj);
    // Roots of the active scene, then the persistent ones.
    static void forEachLoadedRoot(const std::function<void(GameObject&)>& f);
    static bool loadPending();
    // Scenes made active so far (each load that took effect counts one). A scene made active at
    // the end of a frame has not run yet: its components first run in the next frame, so a window
    // shows the next frame rather than one drawn before the scene's first run (a camera fitted
    // to the screen when it starts would show the room at the wrong zoom for a frame).
    static uint64_t activations();

    // Engine internal (end of frame, by the scene loading system): this frame's share of the
    // preparations of scenes built aside, then the pending loads.
    static void stepPreparations();
    static void processPending();
    // Forgets pending loads and destroys every loaded object (each engine's start and end).
    static void resetAll();
};

}  // namespace eng
