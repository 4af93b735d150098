#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {

namespace {
struct Pending {
    std::string name;
    std::shared_ptr<AsyncLoad> async;  // null: synchronous
    std::unique_ptr<Scene> built;
    int framesWaited = 0;
};
struct State {
    std::vector<std::string> buildList;
    SceneManager::Loader loader;
    SceneManager::FailureHandler onFailure;
    std::vector<Pending> pending;
};
State& st() {
    static State s;
    return s;
}

std::unique_ptr<Scene> build(const std::string& name, std::string& error) {
    State& s = st();
    auto scene = std::make_unique<Scene>(name, SceneManager::buildIndexOf(name));
    if (!s.loader) {
        error = "no scene loader is set";
        return nullptr;
    }
    if (!s.loader(name, *scene, error)) return nullptr;
    return scene;
}

void activate(std::unique_ptr<Scene> scene) {
    LoadedScenes::replaceActive(std::move(scene));
    Input::forgetBackKey();  // the back press that left the scene before is not the new one's
}

void reportFailure(const std::string& name, const std::string& error) {
    Log::error("scene \"" + name + "\" failed to load: " + error);
    if (st().onFailure) st().onFailure(name, error);
}
}  // namespace

void SceneManager::setBuildList(std::vector<std::string> names) { st().buildList = std::move(names); }
const std::vector<std::string>& SceneManager::buildList() { return st().buildList; }
int SceneManager::buildIndexOf(const std::string& name) {
    auto& b = st().buildList;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == name) return static_cast<int>(i);
    return -1;
}
void SceneManager::setLoader(Loader loader) { st().loader = std::move(loader); }
void SceneManager::setFailureHandler(FailureHandler h) { st().onFailure = std::move(h); }

static std::string nameOfIndex(int index) {
    auto& b = st().buildList;
    if (index < 0 || index >= static_cast<int>(b.size())) {
        std::string name = "#";
        name += std::to_string(index);
        return name;
    }
    return b[static_cast<size_t>(index)];
}

void SceneManager::loadScene(const std::string& name) { st().pending.push_back({name, nullptr, nullptr, 0}); }
void SceneManager::loadScene(int buildIndex) { loadScene(nameOfIndex(buildIndex)); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncLoad>();
    op->sceneName = name;
    st().pending.push_back({name, op, nullptr, 0});
    return op;
}
std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) { return loadSceneAsync(nameOfIndex(buildIndex)); }

bool SceneManager::loadNow(const std::string& name, std::string* errorOut) {
    std::string error;
    auto scene = build(name, error);
    if (!scene) {
        if (errorOut) *errorOut = error;
        reportFailure(name, error);
        return false;
    }
    activate(std::move(scene));
    return true;
}

Scene* SceneManager::activeScene() { return LoadedScenes::active(); }
Scene& SceneManager::persistentScene() { return LoadedScenes::persistent(); }
void SceneManager::dontDestroyOnLoad(GameObject* obj) { LoadedScenes::keep(obj); }
void SceneManager::forEachLoadedRoot(const std::function<void(GameObject&)>& f) { LoadedScenes::forEachRoot(f); }

bool SceneManager::loadPending() {
    for (auto& p : st().pending)
        if (!p.async || (p.built && p.async->allowSceneActivation)) return true;
    return false;
}

void SceneManager::processPending() {
    State& s = st();
    if (s.pending.empty()) return;
    // A synchronous load wins over everything queued before it (single mode: last one counts).
    for (size_t i = 0; i < s.pending.size(); ++i) {
        Pending& p = s.pending[i];
        if (p.async) continue;
        std::string name = p.name;
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(i) + 1);
        std::string error;
        auto scene = build(name, error);
        if (!scene) {
            reportFailure(name, error);
            return;
        }
        activate(std::move(scene));
        return;
    }
    // Asynchronous: build on the first frame, activate on a later one.
    Pending& p = s.pending.front();
    if (!p.built) {
        p.async->progress = 0.5f;
        std::string error;
        p.built = build(p.name, error);
        if (!p.built) {
            p.async->failed = true;
            p.async->isDone = true;
            std::string name = p.name;
            s.pending.erase(s.pending.begin());
            reportFailure(name, error);
            return;
        }
        p.async->progress = 0.9f;
        return;
    }
    if (!p.async->allowSceneActivation) return;
    auto op = p.async;
    auto scene = std::move(p.built);
    s.pending.erase(s.pending.begin());
    activate(std::move(scene));
    op->progress = 1.0f;
    op->isDone = true;
}

void SceneManager::resetAll() {
    st().pending.clear();
    LoadedScenes::reset();
}

namespace {
// Scene loading's share of the frame: the loads pending at its end. Each engine starts and ends
// with no scene loaded.
class SceneLoading final : public EngineSystem {
public:
    SceneLoading() { SceneManager::resetAll(); }
    void run(FramePhase, float) override {
        if (SceneManager::loadPending())
            if (Engine* e = Engine::current()) e->notifySceneUnloading();
        SceneManager::processPending();
    }
    void shutdown() override { SceneManager::resetAll(); }
};
}  // namespace

ENG_REGISTER_SYSTEM(SceneLoading, FramePhase::SceneLoads);

}  // namespace eng
