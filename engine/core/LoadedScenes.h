#pragma once
// Scenes as containers of root objects, and the scenes that are loaded now: the active scene and
// the persistent one whose objects survive scene loads. Building and loading scenes (the build
// list, synchronous and asynchronous loads) is the scene module's SceneManager.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name = "", int buildIndex = -1) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Adopts a detached object as a new root (it wakes if the scene is live).
    GameObject* adopt(std::unique_ptr<GameObject> obj);
    // Whether objects of this scene run (wake, frame calls). A scene being built by a loader is not live.
    bool live() const { return live_; }
    void setLive(bool on);
    // Root or nested object by path ("Room/Shelf/Point1"); the first root with that name otherwise.
    GameObject* find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class LoadedScenes;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool live_ = false;
};

class LoadedScenes {
public:
    // The active scene (an empty live "Untitled" one is made on first use).
    static Scene* active();
    // The scene of objects kept across loads ("DontDestroyOnLoad"), made on first use.
    static Scene& persistent();
    // Makes `scene` the active scene and live; the old active scene's objects are destroyed first
    // (disabled and released before the new one wakes).
    static void replaceActive(std::unique_ptr<Scene> scene);
    // Moves a root object into the persistent scene (a child: its root).
    static void keep(GameObject* obj);
    // Roots of the active scene, then the persistent ones (a snapshot: `f` may add or destroy).
    static void forEachRoot(const std::function<void(GameObject&)>& f);
    // Destroys every loaded object and forgets both scenes.
    static void reset();
};

}  // namespace eng
