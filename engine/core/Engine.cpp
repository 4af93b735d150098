#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Jobs.h"
#include "engine/core/LoadedScenes.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
Engine* g_current = nullptr;
std::vector<SystemFactory>& factories() {
    static std::vector<SystemFactory> f;
    return f;
}
}  // namespace

void registerSystemFactory(SystemFactory f) {
    factories().push_back(std::move(f));
}

const char* framePhaseName(FramePhase p) {
    switch (p) {
        case FramePhase::Input:
            return "Input";
        case FramePhase::ServiceMail:
            return "ServiceMail";
        case FramePhase::PhysicsStep:
            return "PhysicsStep";
        case FramePhase::UiPointer:
            return "UiPointer";
        case FramePhase::ColliderPointer:
            return "ColliderPointer";
        case FramePhase::Behaviours:
            return "Behaviours";
        case FramePhase::SceneState:
            return "SceneState";
        case FramePhase::DelayedCalls:
            return "DelayedCalls";
        case FramePhase::Routines:
            return "Routines";
        case FramePhase::Tweens:
            return "Tweens";
        case FramePhase::InverseKinematics:
            return "InverseKinematics";
        case FramePhase::Animation:
            return "Animation";
        case FramePhase::Particles:
            return "Particles";
        case FramePhase::Audio:
            return "Audio";
        case FramePhase::LateContactExits:
            return "LateContactExits";
        case FramePhase::Destroys:
            return "Destroys";
        case FramePhase::SceneLoads:
            return "SceneLoads";
        case FramePhase::StoredSettings:
            return "StoredSettings";
        case FramePhase::Count:
            break;
    }
    return "?";
}

Engine::Engine() {
    g_current = this;
    updatesChanged_ = true;
    Time::reset();
    // Systems without a phase hold state that the others may use (the play state, dump
    // sections): they are made first and go last; their order among themselves must not matter.
    // The rest are made in the order of their first phase, so that a system may rely on the ones
    // of earlier phases existing (the UI plugs its pointer test into input).
    auto fs = factories();
    auto first = [](const SystemFactory& f) {
        int m = f.phases.empty() ? -1 : static_cast<int>(FramePhase::Count);
        for (FramePhase p : f.phases) m = std::min(m, static_cast<int>(p));
        return m;
    };
    std::stable_sort(fs.begin(), fs.end(), [&](auto& a, auto& b) { return first(a) < first(b); });
    for (auto& f : fs) addSystem(f.create(), f.phases);
}

Engine::~Engine() {
    clearScheduled();
    // Tweens are killed, then the scenes released (the systems' shutdown, in phase order).
    for (auto& s : systems_) s->shutdown();
    flushDestroyed();
    // Systems go last, in reverse order, after every object that might talk to them.
    while (!systems_.empty()) systems_.pop_back();
    if (g_current == this)
        g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}
Engine& Engine::get() {
    return *g_current;
}

bool Engine::engineRuns(FramePhase p) {
    return p == FramePhase::Behaviours || p == FramePhase::DelayedCalls || p == FramePhase::Routines ||
           p == FramePhase::Destroys || p == FramePhase::Count;
}

bool Engine::addSystem(std::unique_ptr<EngineSystem> s, const std::vector<FramePhase>& phases) {
    if (!s)
        return false;
    for (FramePhase p : phases) {
        if (engineRuns(p) || static_cast<int>(p) < 0 || static_cast<int>(p) > static_cast<int>(FramePhase::Count)) {
            Log::error(std::string("a system cannot take the frame phase ") + framePhaseName(p) +
                       ": the engine runs it");
            return false;
        }
        if (phaseOwner_[static_cast<int>(p)]) {
            Log::error(std::string("two systems for the frame phase ") + framePhaseName(p) +
                       ": give the new one a phase of its own in FramePhase");
            return false;
        }
    }
    for (FramePhase p : phases) phaseOwner_[static_cast<int>(p)] = s.get();
    systems_.push_back(std::move(s));
    return true;
}

void Engine::notifySceneUnloading() {
    for (auto& s : systems_) s->sceneUnloading();
}

void Engine::notifyEnteredBackground() {
    for (auto& s : systems_) s->enteredBackground();
}

void Engine::runPhase(FramePhase p, float dt) {
    switch (p) {
        case FramePhase::Behaviours:
            runStarts();
            runUpdates();
            return;
        case FramePhase::DelayedCalls:
            runInvokes();
            return;
        case FramePhase::Routines:
            runRoutines();
            return;
        case FramePhase::Destroys:
            flushDestroyed();
            return;
        default:
            break;
    }
    if (EngineSystem* s = phaseOwner_[static_cast<int>(p)])
        s->run(p, dt);
    // A scene load's own destroys are released in the same frame.
    if (p == FramePhase::SceneLoads)
        flushDestroyed();
}

void Engine::step(float dt) {
    inFrame_ = true;
    Jobs::beginFrame();  // on the game's-thread path: the waiting work's slices of this frame
    Time::beginFrame(dt);
    runPhase(FramePhase::Input, Time::deltaTime());
    runPhase(FramePhase::ServiceMail, Time::deltaTime());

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
            runPhase(FramePhase::PhysicsStep, fixed);
            Time::setInFixedStep(false);
            ++stepsLastFrame_;
            ++guard;
        }
        if (guard == 8)
            fixedAccumulator_ = 0;  // a very long frame: drop the backlog rather than spiral
    }

    for (int p = static_cast<int>(FramePhase::UiPointer); p < static_cast<int>(FramePhase::Count); ++p)
        runPhase(static_cast<FramePhase>(p), Time::deltaTime());
    Time::endFrame();
    inFrame_ = false;
    if (afterFrame)
        afterFrame();
}

void Engine::run(float seconds, float dt) {
    float done = 0;
    while (done + 1e-6f < seconds) {
        step(dt);
        done += dt;
    }
}

void Engine::queueStart(Component* c) {
    if (c->startQueued_ || c->started_)
        return;
    c->startQueued_ = true;
    pendingStart_.push_back(c->id());
}

void Engine::runStarts() {
    if (pendingStart_.empty())
        return;
    std::vector<ObjectId> batch;
    batch.swap(pendingStart_);
    for (ObjectId id : batch) {
        auto* c = dynamic_cast<Component*>(ObjectTable::get(id));
        if (!c)
            continue;
        c->startQueued_ = false;
        if (c->started_)
            continue;
        if (!c->isActiveAndEnabled())
            continue;  // queued again when it is next enabled
        c->started_ = true;
        updatesChanged_ = true;
        c->start();
    }
}

void Engine::runUpdates() {
    if (updatesChanged_) {
        updatesChanged_ = false;
        updating_.clear();
        LoadedScenes::forEachRoot([this](GameObject& root) {
            root.visit([this](GameObject& g) {
                if (!g.activeInHierarchy()) return;
                for (auto& c : g.components())
                    if (c->hasUpdate_ && c->started_ && c->isActiveAndEnabled()) updating_.push_back(c.get());
            });
        });
    }
    // Components destroyed or disabled by an earlier update this frame are skipped (and the list
    // is walked again next frame); their memory stays valid until the end of the frame. Those
    // enabled during the pass wait for their first run.
    for (size_t i = 0, n = updating_.size(); i < n; ++i)
        if (updating_[i]->isActiveAndEnabled()) updating_[i]->update();
}

void Engine::queueDestroy(GameObject* obj) {
    destroyObjects_.push_back(obj->id());
}
void Engine::queueDestroy(Component* c) {
    destroyComponents_.push_back({c->gameObject().id(), c->id()});
}

void Engine::flushDestroyed() {
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& [ownerId, compId] : comps) {
            auto* owner = dynamic_cast<GameObject*>(ObjectTable::lookupAny(ownerId));
            if (!owner)
                continue;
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
            if (!obj)
                continue;  // released with an ancestor
            std::unique_ptr<GameObject> owned = obj->takeFromOwner();
            owned.reset();
        }
    }
}

void Engine::addRoutine(Component* owner, Routine r) {
    routines_.push_back({owner->id(), std::move(r), false});
}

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
            if (!routines_[i].stopped && ObjectTable::get(routines_[i].owner))
                routines_[i].routine = std::move(r);
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped || e.routine.done(); });
}

void Engine::addInvoke(Component* owner, const std::string& name, float delay, float repeat) {
    invokes_.push_back({owner->id(), name, Time::time() + std::max(0.f, delay), repeat});
}

void Engine::cancelInvoke(const Component* owner, const std::string* name) {
    for (auto& e : invokes_)
        if (e.owner == owner->id() && (!name || e.name == *name))
            e.cancelled = true;
}

bool Engine::isInvoking(const Component* owner, const std::string& name) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner == owner->id() && e.name == name)
            return true;
    return false;
}

void Engine::runInvokes() {
    size_t n = invokes_.size();
    float now = Time::time();
    for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled || now + 1e-5f < invokes_[i].due)
            continue;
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
