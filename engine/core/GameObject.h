#pragma once
// Scene objects and their transforms.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Scene;
class GameObject;

namespace detail {
// dynamic_cast<T*>(c), remembered per dynamic type: the answer (and the pointer adjustment) is the
// same for every object of one type, and component lookups are the engine's hottest casts.
template <class T>
T* componentAs(Component* c) {
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool is;
    };
    static std::vector<Known> known;  // one entry per component type seen; the main thread only
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known)
        if (k.type == type) return k.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr});
    return t;
}
}  // namespace detail

// Placement of a scene object. Always the first component of its object; cannot be removed.
class Transform final : public Component {
public:
    // Local values.
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
    void setLocalScale(Vec3 s);

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    const Affine& localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().apply(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return localToWorld().inverse().apply(world); }

    // Hierarchy.
    Transform* parent() const;
    // worldPositionStays: keep the world placement (true) or the local values (false).
    void setParent(Transform* parent, bool worldPositionStays = true);
    void detach() { setParent(nullptr, true); }
    int childCount() const;
    Transform* child(int index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform* ancestor) const;
    // Child by path of names ("Shelf/Point1"), relative to this transform.
    Transform* find(std::string_view path) const;
    Transform* root() const;

private:
    friend class GameObject;
    friend class Scene;
    void markDirty();
    void computeWorld() const;

    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    mutable bool dirty_ = true;
    mutable Affine world_{};
    mutable Quat worldRot_{};
    mutable Vec3 lossy_{1, 1, 1};
};

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Creates an object at the root of the active scene (or under `parent`).
    static GameObject* create(std::string name, Transform* parent = nullptr);
    // Creates a detached object owned by no scene (a template store, a test fixture).
    static std::unique_ptr<GameObject> createDetached(std::string name);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool compareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& childObjects() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Path of names from the top of its tree, joined by '/'.
    std::string path() const;

    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->setHasUpdate(overridesUpdate<T>());
        c->setTakesPointer(overridesPointer<T>());
        return static_cast<T*>(addComponent(std::move(c)));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    // Attaches a detached object as the last child (it wakes if this object is active in a live scene).
    GameObject* adoptChild(std::unique_ptr<GameObject> child);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants, depth first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (!ch->destroyed_)
                if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object and its ancestors, nearest first.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent() const {
        std::vector<T*> out;
        for (const GameObject* g = this; g; g = g->parent_)
            for (auto* t : g->getComponents<T>()) out.push_back(t);
        return out;
    }

    // Deferred destroy: disabled and null at once, memory released at the end of the frame.
    static void destroy(GameObject* obj);
    static void destroy(Component* comp);
    bool destroyRequested() const { return destroyed_; }

    // Lookups in the loaded scenes (active scene first, then persistent objects).
    static GameObject* find(std::string_view nameOrPath);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* findObjectOfType(bool includeInactive = false);

    // Visits this object and its descendants (pre-order), including inactive ones.
    template <class F>
    void visit(F&& f) {
        f(*this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(f);
    }

private:
    friend class Transform;
    friend class Scene;
    friend class LoadedScenes;
    friend class Engine;
    friend class Component;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto& ch : children_)
            if (!ch->destroyed_) ch->collectInChildren<T>(out, includeInactive);
    }
    void attachTo(GameObject* newParent, Scene* newScene);
    std::unique_ptr<GameObject> takeFromOwner();
    void setScene(Scene* s);
    void refreshActive(bool parentActive);
    void markDestroyed();

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return owner_->getComponentInParent<T>();
}

}  // namespace eng

#include "engine/core/LoadedScenes.h"

namespace eng {
template <class T>
T* GameObject::findObjectOfType(bool includeInactive) {
    T* found = nullptr;
    LoadedScenes::forEachRoot([&](GameObject& root) {
        if (!found) found = root.getComponentInChildren<T>(includeInactive);
    });
    return found;
}
}  // namespace eng
