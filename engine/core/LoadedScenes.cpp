/*
 * Scenes own their root objects, and one function-local static owns the two loaded scenes. A scene
 * can be filled while not live; setLive then has its roots re-evaluate their active state through
 * refreshActive, which adopt also calls for each newcomer. replaceActive relies on this to tear
 * down the old scene fully before the new one starts.
 */
#include "engine/core/LoadedScenes.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

Scene::~Scene() {
    // Every root is marked before the first is freed, so no root is released while a sibling still
    // counts as in use.
    for (auto& r : roots_)
        if (!r->destroyRequested())
            r->markDestroyed();
    roots_.clear();
}

GameObject* Scene::adopt(std::unique_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    raw->parent_ = nullptr;
    raw->setScene(this);
    roots_.push_back(std::move(obj));
    raw->transform().markDirty();
    // Comes last: code that wakes here may ask for its scene or search the roots.
    raw->refreshActive(true);
    return raw;
}

void Scene::setLive(bool on) {
    if (live_ == on)
        return;
    live_ = on;
    // Waking code may adopt new roots, which would invalidate iteration over roots_ itself. Those
    // newcomers are refreshed by adopt, as live_ is already set.
    std::vector<GameObject*> list;
    for (auto& r : roots_) list.push_back(r.get());
    for (GameObject* r : list) r->refreshActive(true);
}

GameObject* Scene::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->destroyRequested() || r->name != head)
            continue;
        if (slash == std::string_view::npos)
            return r.get();
        // If the rest of the path is missing under this root, the search goes on to later roots of
        // the same name.
        if (Transform* t = r->transform().find(path.substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

namespace {
struct Loaded {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
};
Loaded& loaded() {
    static Loaded s;
    return s;
}
}  // namespace

Scene* LoadedScenes::active() {
    Loaded& s = loaded();
    if (!s.active) {
        s.active = std::make_unique<Scene>("Untitled", -1);
        s.active->setLive(true);
    }
    return s.active.get();
}

Scene& LoadedScenes::persistent() {
    Loaded& s = loaded();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        s.persistent->setLive(true);
    }
    return *s.persistent;
}

// Needs a non-null scene.
void LoadedScenes::replaceActive(std::unique_ptr<Scene> scene) {
    Loaded& s = loaded();
    if (s.active) {
        // The old scene goes first: its objects are disabled and destroyed before the new one wakes.
        std::unique_ptr<Scene> old = std::move(s.active);
        for (auto& r : old->roots()) GameObject::destroy(r.get());
        // Without a current engine there is no flush, and resetting the old scene releases its
        // objects.
        if (Engine* e = Engine::current())
            e->flushDestroyed();
        old.reset();
    }
    s.active = std::move(scene);
    // Goes live only once installed, so waking code that calls active() gets this scene.
    s.active->setLive(true);
}

void LoadedScenes::keep(GameObject* obj) {
    if (!obj || obj->destroyRequested())
        return;
    // Only a root can be kept; a child is kept with its root.
    GameObject* root = obj;
    while (root->parent()) root = root->parent();
    Scene& p = persistent();
    if (root->scene() == &p)
        return;
    std::unique_ptr<GameObject> owned = root->takeFromOwner();
    if (!owned)
        return;
    owned->setScene(&p);
    p.roots_.push_back(std::move(owned));
}

void LoadedScenes::forEachRoot(const std::function<void(GameObject&)>& f) {
    Loaded& s = loaded();
    // Holds raw pointers: a root that f marks for destruction is still visited, so its memory must
    // last until the loop ends.
    std::vector<GameObject*> list;
    if (s.active)
        for (auto& r : s.active->roots_)
            if (!r->destroyRequested())
                list.push_back(r.get());
    if (s.persistent)
        for (auto& r : s.persistent->roots_)
            if (!r->destroyRequested())
                list.push_back(r.get());
    for (GameObject* g : list) f(*g);
}

void LoadedScenes::reset() {
    // Objects of both scenes are destroyed before either scene is freed. A later active() or
    // persistent() call starts afresh.
    Loaded& s = loaded();
    if (s.active)
        for (auto& r : s.active->roots_) GameObject::destroy(r.get());
    if (s.persistent)
        for (auto& r : s.persistent->roots_) GameObject::destroy(r.get());
    s.active.reset();
    s.persistent.reset();
}

}  // namespace eng
