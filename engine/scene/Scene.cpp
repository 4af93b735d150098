#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

Scene::~Scene() {
    for (auto& r : roots_)
        if (!r->destroyRequested()) r->markDestroyed();
    roots_.clear();
}

GameObject* Scene::adopt(std::unique_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    raw->parent_ = nullptr;
    raw->setScene(this);
    roots_.push_back(std::move(obj));
    raw->transform().markDirty();
    raw->refreshActive(true);
    return raw;
}

void Scene::setLive(bool on) {
    if (live_ == on) return;
    live_ = on;
    std::vector<GameObject*> list;
    for (auto& r : roots_) list.push_back(r.get());
    for (GameObject* r : list) r->refreshActive(true);
}

GameObject* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->destroyRequested() || r->name != head) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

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
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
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
    State& s = st();
    if (s.active) {
        // The old scene goes first: its objects are disabled and destroyed before the new one wakes.
        std::unique_ptr<Scene> old = std::move(s.active);
        for (auto& r : old->roots()) GameObject::destroy(r.get());
        if (Engine* e = Engine::current()) e->flushDestroyed();
        old.reset();
    }
    s.active = std::move(scene);
    s.active->setLive(true);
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

Scene* SceneManager::activeScene() {
    State& s = st();
    if (!s.active) {
        s.active = std::make_unique<Scene>("Untitled", -1);
        s.active->setLive(true);
    }
    return s.active.get();
}

Scene& SceneManager::persistentScene() {
    State& s = st();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        s.persistent->setLive(true);
    }
    return *s.persistent;
}

void SceneManager::dontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->destroyRequested()) return;
    // Only a root can be kept; a child is kept with its root.
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    Scene& p = persistentScene();
    if (root->scene() == &p) return;
    std::unique_ptr<GameObject> owned = root->takeFromOwner();
    if (!owned) return;
    owned->setScene(&p);
    p.roots_.push_back(std::move(owned));
}

void SceneManager::forEachLoadedRoot(const std::function<void(GameObject&)>& f) {
    State& s = st();
    std::vector<GameObject*> list;
    if (s.active)
        for (auto& r : s.active->roots_)
            if (!r->destroyRequested()) list.push_back(r.get());
    if (s.persistent)
        for (auto& r : s.persistent->roots_)
            if (!r->destroyRequested()) list.push_back(r.get());
    for (GameObject* g : list) f(*g);
}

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
    State& s = st();
    s.pending.clear();
    if (s.active) {
        for (auto& r : s.active->roots_) GameObject::destroy(r.get());
    }
    if (s.persistent) {
        for (auto& r : s.persistent->roots_) GameObject::destroy(r.get());
    }
    s.active.reset();
    s.persistent.reset();
}

}  // namespace eng
