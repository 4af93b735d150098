/*
 * Keeps a component's enabled state in step with its hooks and hands its timed work to the current
 * engine. The engine stores routines and delayed calls under the component's id, while the
 * component keeps the map from names to functions. When a delayed call falls due, the engine comes
 * back through callInvokable. With no current engine, scheduling requests are dropped silently.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

std::string Component::typeName() const {
    const ComponentType* t = ComponentRegistry::of(*this);
    return t ? t->name : std::string("?");
}

// On an inactive object only enabled_ changes; no hook runs here.
void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy()) return;
    if (on && !enabledCalled_) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        // Set before the hook, so an onEnable that disables its own component still gets the
        // matching onDisable.
        enabledCalled_ = true;
        Engine::updateSetChanged();
        onEnable();
        if (!started_)
            if (Engine* e = Engine::current()) e->queueStart(this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        Engine::updateSetChanged();
        onDisable();
    }
}

void Component::startRoutine(Routine routine) {
    if (destroyed_ || !owner_ || !owner_->activeInHierarchy()) return;
    Engine* e = Engine::current();
    if (!e) return;
    routine.resume();  // runs at once up to its first wait
    if (!routine.done()) e->addRoutine(this, std::move(routine));
}

void Component::stopAllRoutines() {
    if (Engine* e = Engine::current()) e->stopRoutines(this);
}

void Component::registerInvokable(const std::string& name, std::function<void()> fn) { invokables_[name] = std::move(fn); }

// A rate of 0 makes the engine drop the entry after one call.
void Component::invoke(const std::string& name, float delaySeconds) { invokeRepeating(name, delaySeconds, 0); }

void Component::invokeRepeating(const std::string& name, float delaySeconds, float rate) {
    if (destroyed_) return;
    // Names are checked when scheduling, so register them first.
    if (!invokables_.count(name)) {
        Log::warning("delayed call \"" + name + "\" is not registered on " + typeName());
        return;
    }
    // At time 10, delay 1 and rate 0.5 give due times 11, 11.5, 12, with at most one call per
    // frame.
    if (Engine* e = Engine::current()) e->addInvoke(this, name, delaySeconds, rate);
}

void Component::cancelInvoke(const std::string& name) {
    if (Engine* e = Engine::current()) e->cancelInvoke(this, &name);
}
void Component::cancelInvoke() {
    if (Engine* e = Engine::current()) e->cancelInvoke(this, nullptr);
}
bool Component::isInvoking(const std::string& name) const {
    Engine* e = Engine::current();
    return e && e->isInvoking(this, name);
}
bool Component::callInvokable(const std::string& name) {
    auto it = invokables_.find(name);
    if (it == invokables_.end()) return false;
    auto fn = it->second;  // the call may re-register
    fn();
    return true;
}

}  // namespace eng
