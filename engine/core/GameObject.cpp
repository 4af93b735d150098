/*
 * Keeps the tree of scene objects: who owns whom, where each one sits in the world, and which are
 * active. Parents and scenes hold objects by unique_ptr, while the parent and scene pointers in an
 * object only look back up. Local values are the stored truth; world values are a cache, marked
 * stale downwards by setters and rebuilt upwards when read. Changes of parent, scene, active flag
 * or destroyed flag meet in refreshActive and markDestroyed, which run the component callbacks.
 * Destroying happens in two steps: objects are marked here at once, and the engine releases the
 * memory later.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/LoadedScenes.h"

namespace eng {

// ---------------- Transform ----------------

void Transform::markDirty() {
    if (dirty_) return;  // a dirty node's whole subtree is already dirty and notified
    dirty_ = true;
    GameObject& go = gameObject();
    for (auto& c : go.components_)
        if (c->wantsTransformEvents() && !c->destroyed_) c->onTransformChanged();
    for (auto& ch : go.children_) ch->transform_->markDirty();
}

// Rebuilds the cached world values from the nearest clean ancestor down. It is const because it
// touches only the mutable cache, so getters can call it on every read; a clean node costs one
// test.
void Transform::computeWorld() const {
    if (!dirty_) return;
    Affine local = Affine::trs(localPos_, localRot_, localScale_);
    const GameObject* p = owner_->parent_;
    if (p) {
        const Transform& pt = *p->transform_;
        // The parent is cleaned before this node, so a clean node never sits under a dirty one.
        // The early return in markDirty depends on that.
        pt.computeWorld();
        world_ = pt.world_ * local;
        worldRot_ = (pt.worldRot_ * localRot_).normalized();
        // Scales multiply per axis and ignore rotation: parent (2,2,2) with local (3,1,1) gives
        // (6,2,2).
        lossy_ = Vec3::scale(pt.lossy_, localScale_);
    } else {
        world_ = local;
        worldRot_ = localRot_.normalized();
        lossy_ = localScale_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
    localPos_ = p;
    markDirty();
}

void Transform::setLocalRotation(Quat q) {
    localRot_ = q.normalized();
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

Vec3 Transform::position() const {
    computeWorld();
    return world_.t;
}
Quat Transform::rotation() const {
    computeWorld();
    return worldRot_;
}
Vec3 Transform::lossyScale() const {
    computeWorld();
    return lossy_;
}
const Affine& Transform::localToWorld() const {
    computeWorld();
    return world_;
}

// Only local values are stored, so a world position is first taken into the parent's space. Under
// an unrotated, unscaled parent at (10,0,0), the point (12,0,0) is stored as (2,0,0).
void Transform::setPosition(Vec3 p) {
    const GameObject* par = owner_->parent_;
    if (par)
        setLocalPosition(par->transform_->localToWorld().inverse().apply(p));
    else
        setLocalPosition(p);
}

void Transform::setRotation(Quat q) {
    const GameObject* par = owner_->parent_;
    if (par)
        setLocalRotation(par->transform_->rotation().inverse() * q);
    else
        setLocalRotation(q);
}

Transform* Transform::parent() const { return owner_->parent_ ? owner_->parent_->transform_ : nullptr; }

// Moves the object to the end of the new parent's child list, or to the scene's roots for null.
// The same parent, or a parent inside this object's own subtree, leaves everything as it was.
void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    GameObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == self.parent_) return;
    // Refuse cycles: an object cannot become a child of its own descendant.
    for (GameObject* g = np; g; g = g->parent_)
        if (g == &self) return;
    // The world placement is read while the old parent is still in place; after attachTo it could
    // be computed against the new one.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Scene* scene = np ? np->scene_ : self.scene_;
    // A child of an object in no scene has no scene to fall back on. Without this, attachTo would
    // have no list to put it in and the object would be released on return.
    if (!np && !scene) scene = LoadedScenes::active();
    self.attachTo(np, scene);
    if (worldPositionStays) {
        if (np) {
            const Transform& pt = *np->transform_;
            localPos_ = pt.localToWorld().inverse().apply(wp);
            localRot_ = (pt.rotation().inverse() * wr).normalized();
            Vec3 ps = pt.lossyScale();
            // A parent axis scaled to 0 cannot be divided out, so the local scale there becomes 0.
            // Otherwise world 6 under parent 2 gives local 3.
            auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
            localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            localPos_ = wp;
            localRot_ = wr;
            localScale_ = ws;
        }
    }
    // markDirty does nothing on a dirty node, so the flag is cleared first to make sure listeners
    // and descendants hear of the move.
    dirty_ = false;
    markDirty();
    bool parentActive = np ? np->activeInHierarchy_ : true;
    self.refreshActive(parentActive);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return owner_->children_[static_cast<size_t>(index)]->transform_;
}

int Transform::siblingIndex() const {
    const GameObject& self = gameObject();
    // With neither parent nor scene, the object's own child list stands in. The object is never in
    // it, so the search falls through to 0.
    const auto& list = self.parent_ ? self.parent_->children_
                                    : (self.scene_ ? self.scene_->roots_ : self.children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &self) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    GameObject& self = gameObject();
    auto* list = self.parent_ ? &self.parent_->children_ : (self.scene_ ? &self.scene_->roots_ : nullptr);
    if (!list) return;
    int cur = siblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (cur == index) return;
    Engine::updateSetChanged();
    // The index counts places after the removal: moving A to 2 in A B C D leaves B C D, then gives
    // B C A D. Moving the unique_ptr out first keeps the object alive through the erase.
    auto item = std::move((*list)[static_cast<size_t>(cur)]);
    list->erase(list->begin() + cur);
    list->insert(list->begin() + index, std::move(item));
}

bool Transform::isChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (const GameObject* g = owner_; g; g = g->parent_)
        if (g == ancestor->owner_) return true;
    return false;
}

// Walks one name per turn: "Shelf/Point1" looks for "Shelf" among the children, then "Point1"
// among that child's. Inactive children match too. The first child with a name is taken for good;
// a later sibling of the same name is not tried if the rest of the path fails.
Transform* Transform::find(std::string_view path) const {
    const GameObject* cur = owner_;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (!ch->destroyed_ && ch->name == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return cur->transform_;
}

Transform* Transform::root() const {
    const GameObject* g = owner_;
    while (g->parent_) g = g->parent_;
    return g->transform_;
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    t->owner_ = this;
    transform_ = t.get();
    // The transform goes in first and stays at index 0, which lets the destructor pop the others
    // from the back and release it last.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components (transform last).
    children_.clear();
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

std::unique_ptr<GameObject> GameObject::createDetached(std::string n) { return std::make_unique<GameObject>(std::move(n)); }

GameObject* GameObject::create(std::string n, Transform* parent) {
    auto obj = std::make_unique<GameObject>(std::move(n));
    GameObject* raw = obj.get();
    if (parent) {
        GameObject& p = parent->gameObject();
        raw->parent_ = &p;
        raw->setScene(p.scene_);
        p.children_.push_back(std::move(obj));
        raw->transform_->dirty_ = true;
        raw->refreshActive(p.activeInHierarchy_);
    } else {
        Scene* s = LoadedScenes::active();
        s->adopt(std::move(obj));
    }
    return raw;
}

void GameObject::setActive(bool on) {
    // The object's own flag is kept even under an inactive parent, where it shows no effect until
    // the parent becomes active.
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name + "/" + p;
    return p;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // On an inactive object the component just waits; refreshActive wakes it when the object first
    // becomes active.
    if (activeInHierarchy_ && !destroyed_) {
        raw->awoken_ = true;
        raw->awake();
        // awake() may destroy or disable the component, switch the object off, or already have led
        // to onEnable, so all of this is tested again.
        if (raw->alive() && raw->enabled_ && activeInHierarchy_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            Engine::updateSetChanged();
            raw->onEnable();
            if (!raw->started_ && Engine::current()) Engine::current()->queueStart(raw);
        }
    }
    return raw;
}

GameObject* GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->setScene(scene_);
    children_.push_back(std::move(child));
    // Cleared so that markDirty runs through the whole adopted subtree, whose cached world values
    // were computed without this parent.
    raw->transform_->dirty_ = false;
    raw->transform_->markDirty();
    raw->refreshActive(activeInHierarchy_);
    return raw;
}

void GameObject::setScene(Scene* s) {
    scene_ = s;
    for (auto& ch : children_) ch->setScene(s);
}

// Hands ownership to the caller and leaves parent_ and scene_ as they were, so the caller must set
// them. Null means that no list here holds the object.
std::unique_ptr<GameObject> GameObject::takeFromOwner() {
    Engine::updateSetChanged();  // its place in the scene order changes
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return nullptr;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() == this) {
            auto p = std::move(*it);
            list->erase(it);
            return p;
        }
    }
    return nullptr;
}

void GameObject::attachTo(GameObject* newParent, Scene* newScene) {
    std::unique_ptr<GameObject> self = takeFromOwner();
    if (!self) return;
    parent_ = newParent;
    setScene(newScene);
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else if (newScene)
        newScene->roots_.push_back(std::move(self));
}

void GameObject::refreshActive(bool parentActive) {
    // An object is active only if its parent, its own flag and its scene all allow it. With the
    // parent off, activeSelf_ may be true and the result is still false.
    bool now = parentActive && activeSelf_ && scene_ && scene_->live_ && !destroyed_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        Engine::updateSetChanged();
        Engine* eng = Engine::current();
        // Snapshot: callbacks may add or remove components.
        std::vector<Component*> comps;
        comps.reserve(components_.size());
        for (auto& c : components_) comps.push_back(c.get());
        if (now) {
            for (Component* c : comps) {
                if (c->destroyed_ || !activeInHierarchy_) continue;
                // awake() runs once in a component's life, while onEnable() runs again at each
                // activation.
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->awake();
                }
                if (c->alive() && c->enabled_ && activeInHierarchy_ && !c->enabledCalled_) {
                    c->enabledCalled_ = true;
                    // The flag is set before the callback, so a nested refresh from inside
                    // onEnable() does not call it twice, and a nested switch-off knows to call
                    // onDisable().
                    c->onEnable();
                    if (!c->started_ && eng) eng->queueStart(c);
                }
            }
        } else {
            for (Component* c : comps) {
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    c->onDisable();
                }
                if (eng) eng->stopRoutines(c);
            }
        }
    }
    std::vector<GameObject*> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.push_back(ch.get());
    // A callback may have moved a child elsewhere, and setParent has then refreshed it under its
    // new parent. The member is passed rather than `now`, since a callback may also have changed
    // this object's state.
    for (GameObject* ch : kids)
        if (ch->parent_ == this) ch->refreshActive(activeInHierarchy_);
}

void GameObject::markDestroyed() {
    if (destroyed_) return;
    Engine::updateSetChanged();
    // Every onDisable() runs before any component is marked destroyed, so the callbacks still find
    // their sibling components through getComponent.
    for (auto& c : components_) {
        Component* comp = c.get();
        if (comp->destroyed_) continue;
        if (comp->enabledCalled_) {
            comp->enabledCalled_ = false;
            comp->onDisable();
        }
    }
    destroyed_ = true;
    activeInHierarchy_ = false;
    for (auto& c : components_) {
        Component* comp = c.get();
        if (comp->destroyed_) continue;
        comp->destroyed_ = true;
        // A component that never woke gets no onDestroy(), so the two calls stay paired.
        if (comp->awoken_) comp->onDestroy();
        comp->markDead();
    }
    markDead();
    // Indexed because callbacks may add children during the walk, which would invalidate
    // iterators.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->markDestroyed();
}

void GameObject::destroy(GameObject* obj) {
    if (!obj || obj->destroyed_) return;
    obj->markDestroyed();
    // Only the top object is queued, as its destructor releases the children. An object in no
    // scene is just marked and stays with its holder.
    if (Engine* e = Engine::current(); e && obj->scene_)
        e->queueDestroy(obj);
}

void GameObject::destroy(Component* comp) {
    if (!comp || comp->destroyed_) return;
    if (dynamic_cast<Transform*>(comp)) return;  // a transform goes only with its object
    Engine::updateSetChanged();
    if (comp->enabledCalled_) {
        comp->enabledCalled_ = false;
        comp->onDisable();
    }
    comp->destroyed_ = true;
    if (comp->awoken_) comp->onDestroy();
    comp->markDead();
    if (Engine* e = Engine::current()) e->queueDestroy(comp);
}

namespace {
GameObject* findByName(GameObject& g, std::string_view name) {
    // Nothing below an inactive object can be active, so the whole branch is skipped.
    if (!g.activeInHierarchy()) return nullptr;
    if (g.name == name) return &g;
    for (auto& ch : g.childObjects())
        if (auto* r = findByName(*ch, name)) return r;
    return nullptr;
}
}  // namespace

GameObject* GameObject::find(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    LoadedScenes::forEachRoot([&](GameObject& root) {
        // forEachRoot is not stopped early, so later roots return here to keep the first match.
        if (found) return;
        if (isPath) {
            // For "Room/Shelf/Point1" the root must be named "Room", and "Shelf/Point1" goes to
            // Transform::find. That search accepts inactive objects, hence the test on its result.
            size_t slash = nameOrPath.find('/');
            if (root.name == nameOrPath.substr(0, slash) && root.activeInHierarchy()) {
                Transform* t = root.transform().find(nameOrPath.substr(slash + 1));
                if (t && t->gameObject().activeInHierarchy()) found = &t->gameObject();
            }
        } else {
            found = findByName(root, nameOrPath);
        }
    });
    return found;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    LoadedScenes::forEachRoot([&](GameObject& root) {
        root.visit([&](GameObject& g) {
            // visit() also enters inactive objects, so each one is tested here.
            if (g.activeInHierarchy() && g.tag == tag) out.push_back(&g);
        });
    });
    return out;
}

}  // namespace eng
