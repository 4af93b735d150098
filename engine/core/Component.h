#pragma once
// Components and their lifecycle.
//
//   wake (awake)      once, when the object is first active in the hierarchy; also for disabled components
//   enabled/disabled  each time the component becomes / stops being enabled on an active object
//   first run (start) once, before the first per-frame call, in the frame after it became enabled
//   every frame       enabled components of active objects, scene order then component order
//   destroyed         once, when destroy is requested (disabled first if it was enabled)
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;
class Collider2D;
class Routine;

class Component;
// Whether T overrides Component::update() (anywhere between Component and T). An override that
// cannot be seen from here (private) counts as one.
template <class T>
constexpr bool overridesUpdate() {
    if constexpr (requires { &T::update; })
        return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    else
        return true;
}

// Whether T overrides a pointer callback (onMouseDown, onMouseDrag, onMouseUp). An override that
// cannot be seen from here (private) counts as one.
template <class T>
constexpr bool overridesPointer() {
    if constexpr (requires { &T::onMouseDown; &T::onMouseDrag; &T::onMouseUp; })
        return !std::is_same_v<decltype(&T::onMouseDown), void (Component::*)()> ||
               !std::is_same_v<decltype(&T::onMouseDrag), void (Component::*)()> ||
               !std::is_same_v<decltype(&T::onMouseUp), void (Component::*)()>;
    else
        return true;
}

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an active object, and not destroyed.
    bool isActiveAndEnabled() const { return enabledCalled_; }
    bool destroyRequested() const { return destroyed_; }

    // Registered type name (the name scene files use). "?" for unregistered types.
    std::string typeName() const;

    // Lifecycle hooks for behaviours.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDestroy() {}
    // Trigger contacts, found at each fixed physics step.
    virtual void onTriggerEnter2D(Collider2D&) {}
    virtual void onTriggerStay2D(Collider2D&) {}
    virtual void onTriggerExit2D(Collider2D&) {}
    // Pointer callbacks on this object's colliders.
    virtual void onMouseDown() {}
    virtual void onMouseDrag() {}
    virtual void onMouseUp() {}
    // Called when the world placement of this object changed (only for components that asked for it).
    virtual void onTransformChanged() {}
    // Called after this component was created as a copy of a template's component (fields copied).
    virtual void onCloned() {}

    // Timed routines bound to this component: stopped when its object is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Delayed calls by method name. The component registers the names it can be called by.
    void registerInvokable(const std::string& name, std::function<void()> fn);
    void invoke(const std::string& name, float delaySeconds);
    void invokeRepeating(const std::string& name, float delaySeconds, float rate);
    void cancelInvoke(const std::string& name);
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;
    // Runs a registered invokable now; false when the name is unknown.
    bool callInvokable(const std::string& name);

    // Convenience lookups on the owning object.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    bool wantsTransformEvents() const { return wantsTransformEvents_; }
    // Whether the component's type has an every-frame call of its own (the engine calls only
    // those). Set when a component is made by its type (addComponent<T>, the registry); a
    // component made any other way is assumed to have one.
    bool hasUpdate() const { return hasUpdate_; }
    void setHasUpdate(bool on) { hasUpdate_ = on; }
    // Whether its type answers pointer callbacks on colliders (set like hasUpdate; a component made
    // any other way is taken to answer none).
    bool takesPointer() const { return takesPointer_; }
    void setTakesPointer(bool on) { takesPointer_ = on; }

protected:
    Component() = default;
    void setWantsTransformEvents(bool on) { wantsTransformEvents_ = on; }

protected:
    GameObject* ownerPtr() const { return owner_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool wantsTransformEvents_ = false;
    bool hasUpdate_ = true;
    bool takesPointer_ = false;
    std::map<std::string, std::function<void()>> invokables_;
};

}  // namespace eng
