#pragma once
// The build list, scene loading (at the end of the frame, or over the following frames with
// progress) and persistent objects that survive loads. The scenes themselves: engine/core/LoadedScenes.h.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LoadedScenes.h"

namespace eng {

class GameObject;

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

    // Synchronous load: takes effect at the end of this frame.
    static void loadScene(const std::string& name);
    static void loadScene(int buildIndex);
    // Asynchronous load: the scene is built over the following frames.
    static std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Loads at once (outside the frame loop): start of the game, tests. False on failure.
    static bool loadNow(const std::string& name, std::string* error = nullptr);

    // The loaded scenes (see LoadedScenes).
    static Scene* activeScene();
    static Scene& persistentScene();
    static void dontDestroyOnLoad(GameObject* obj);
    // Roots of the active scene, then the persistent ones.
    static void forEachLoadedRoot(const std::function<void(GameObject&)>& f);
    static bool loadPending();

    // Engine internal: apply pending loads (end of frame, by the scene loading system).
    static void processPending();
    // Forgets pending loads and destroys every loaded object (each engine's start and end).
    static void resetAll();
};

}  // namespace eng
