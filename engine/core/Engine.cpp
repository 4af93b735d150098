#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

namespace eng {
namespace {
Engine* g_current = nullptr;
std::vector<SystemFactory>& factories() {
    static std::vector<SystemFactory> f;
    return f;
}
}  // namespace

void registerSystemFactory(SystemFactory f) { factories().push_back(std::move(f)); }

Engine::Engine() {
    g_current = this;
    Time::reset();
    Tweens::killAll();
    SceneManager::resetAll();
    auto fs = factories();
    std::stable_sort(fs.begin(), fs.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& f : fs) addSystem(f.create(), f.order);
}

Engine::~Engine() {
    clearScheduled();
    Tweens::killAll();
    SceneManager::resetAll();
    flushDestroyed();
    // Systems go last, in reverse order, after every object that might talk to them.
    while (!systems_.empty()) systems_.pop_back();
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() { return g_current; }
Engine& Engine::get() { return *g_current; }

void Engine::addSystem(std::unique_ptr<EngineSystem> s, int order) {
    size_t pos = 0;
    while (pos < orders_.size() && orders_[pos] <= order) ++pos;
    systems_.insert(systems_.begin() + static_cast<long>(pos), std::move(s));
    orders_.insert(orders_.begin() + static_cast<long>(pos), order);
}

void Engine::step(float dt) {
    inFrame_ = true;
    Time::beginFrame(dt);
    for (auto& s : systems_) s->beginFrame();

    // Physics at a fixed step of scaled time.
    stepsLastFrame_ = 0;
    if (Time::timeScale() > 0) {
        fixedAccumulator_ += Time::deltaTime();
        float fixed = Time::fixedDeltaTime();
        // Tolerance: 1/60 frames with a 1/60 step must give exactly one step each.
        int guard = 0;
        while (fixedAccumulator_ + 1e-6f >= fixed && guard < 8) {
            fixedAccumulator_ -= fixed;
            Time::setInFixedStep(true);
            for (auto& s : systems_) s->fixedStep(fixed);
            Time::setInFixedStep(false);
            ++stepsLastFrame_;
            ++guard;
        }
        if (guard == 8) fixedAccumulator_ = 0;  // a very long frame: drop the backlog rather than spiral
    }

    for (auto& s : systems_) s->pointerStep();
    runStarts();
    runUpdates();
    runInvokes();
    runRoutines();
    Tweens::update(Time::deltaTime());
    for (auto& s : systems_) s->advance(Time::deltaTime());
    flushDestroyed();
    if (SceneManager::loadPending()) {
        for (auto& s : systems_) s->sceneUnloading();
    }
    SceneManager::processPending();
    flushDestroyed();
    for (auto& s : systems_) s->endFrame();
    Time::endFrame();
    inFrame_ = false;
    if (afterFrame) afterFrame();
}

void Engine::run(float seconds, float dt) {
    float done = 0;
    while (done + 1e-6f < seconds) {
        step(dt);
        done += dt;
    }
}

void Engine::queueStart(Component* c) {
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c->id());
}

void Engine::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<ObjectId> batch;
    batch.swap(pendingStart_);
    for (ObjectId id : batch) {
        auto* c = dynamic_cast<Component*>(ObjectTable::get(id));
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again when it is next enabled
        c->started_ = true;
        c->start();
    }
}

void Engine::runUpdates() {
    updateScratch_.clear();
    auto collect = [this](GameObject& root) {
        root.visit([this](GameObject& g) {
            if (!g.activeInHierarchy()) return;
            for (auto& c : g.components())
                if (c->started_ && c->isActiveAndEnabled()) updateScratch_.push_back(c.get());
        });
    };
    SceneManager::forEachLoadedRoot(collect);
    // Components destroyed or disabled by an earlier update this frame are skipped; their memory
    // stays valid until the end of the frame.
    std::vector<Component*> list;
    list.swap(updateScratch_);
    for (Component* c : list)
        if (c->isActiveAndEnabled()) c->update();
    list.clear();
    updateScratch_.swap(list);
}

void Engine::queueDestroy(GameObject* obj) { destroyObjects_.push_back(obj->id()); }
void Engine::queueDestroy(Component* c) { destroyComponents_.push_back({c->gameObject().id(), c->id()}); }

void Engine::flushDestroyed() {
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& [ownerId, compId] : comps) {
            auto* owner = dynamic_cast<GameObject*>(ObjectTable::lookupAny(ownerId));
            if (!owner) continue;
            auto& list = owner->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if ((*it)->id() == compId) {
                    auto keep = std::move(*it);  // destroy after the erase, so lookups never see it
                    list.erase(it);
                    break;
                }
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (ObjectId id : objs) {
            auto* obj = dynamic_cast<GameObject*>(ObjectTable::lookupAny(id));
            if (!obj) continue;  // released with an ancestor
            std::unique_ptr<GameObject> owned = obj->takeFromOwner();
            owned.reset();
        }
    }
}

void Engine::addRoutine(Component* owner, Routine r) { routines_.push_back({owner->id(), std::move(r), false}); }

void Engine::stopRoutines(const Component* owner) {
    for (auto& e : routines_)
        if (e.owner == owner->id()) {
            e.routine = Routine();
            e.stopped = true;
        }
}

void Engine::runRoutines() {
    size_t n = routines_.size();  // routines started during this pass wait for the next frame
    float now = Time::time();
    long frame = Time::frameCount();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto* owner = dynamic_cast<Component*>(ObjectTable::get(routines_[i].owner));
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            routines_[i].routine = Routine();
            continue;
        }
        if (routines_[i].routine.ready(now, frame)) {
            // Move out while it runs: the routine may start others (vector growth) or stop itself.
            Routine r = std::move(routines_[i].routine);
            r.resume();
            if (!routines_[i].stopped && ObjectTable::get(routines_[i].owner)) routines_[i].routine = std::move(r);
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped || e.routine.done(); });
}

void Engine::addInvoke(Component* owner, const std::string& name, float delay, float repeat) {
    invokes_.push_back({owner->id(), name, Time::time() + std::max(0.f, delay), repeat});
}

void Engine::cancelInvoke(const Component* owner, const std::string* name) {
    for (auto& e : invokes_)
        if (e.owner == owner->id() && (!name || e.name == *name)) e.cancelled = true;
}

bool Engine::isInvoking(const Component* owner, const std::string& name) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner == owner->id() && e.name == name) return true;
    return false;
}

void Engine::runInvokes() {
    size_t n = invokes_.size();
    float now = Time::time();
    for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled || now + 1e-5f < invokes_[i].due) continue;
        auto* owner = dynamic_cast<Component*>(ObjectTable::get(invokes_[i].owner));
        if (!owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        std::string name = invokes_[i].name;
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        owner->callInvokable(name);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void Engine::clearScheduled() {
    routines_.clear();
    invokes_.clear();
}

}  // namespace eng
