#pragma once
// The engine runtime: one per process at a time (tests create one per case). It owns the systems of
// the modules (physics, input, audio, animation, ...) and runs the frame in this order:
//   1. input          (systems' beginFrame)
//   2. physics steps  (fixedStep, at the fixed step of scaled time; none while the time scale is 0)
//   3. pointer callbacks on colliders (pointerStep)
//   4. first run of new components, then every-frame calls
//   5. delayed calls and timed routines due this frame, then tweens
//   6. animators and particle effects (advance)
//   7. deferred destroys, then pending scene loads
// Rendering is done by the caller after step().
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace eng {

class Component;
class GameObject;

// A module's per-frame hooks. Systems are created for every Engine from registered factories.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void pointerStep() {}
    virtual void advance(float /*dt*/) {}
    virtual void endFrame() {}
    // Called before the active scene's objects are destroyed by a scene load.
    virtual void sceneUnloading() {}
};

struct SystemFactory {
    int order;  // lower runs first within each hook
    std::function<std::unique_ptr<EngineSystem>()> create;
};
void registerSystemFactory(SystemFactory f);

#define ENG_CONCAT_(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_(a, b)
// Registers a system type (default-constructible) with a run order.
#define ENG_REGISTER_SYSTEM(Type, Order)                                                              \
    static const bool ENG_CONCAT(engSystemReg_, __LINE__) = [] {                                      \
        ::eng::registerSystemFactory({Order, [] { return std::unique_ptr<::eng::EngineSystem>(new Type()); }}); \
        return true;                                                                                  \
    }()

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();
    static Engine& get();

    // Runs one frame of `dt` unscaled seconds.
    void step(float dt);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void run(float seconds, float dt = 1.f / 60.f);
    // Number of physics steps run by the last frame.
    int physicsStepsLastFrame() const { return stepsLastFrame_; }

    template <class T>
    T* system() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    void addSystem(std::unique_ptr<EngineSystem> s, int order);

    // Lifecycle plumbing used by GameObject and Component.
    void queueStart(Component* c);
    void queueDestroy(GameObject* obj);
    void queueDestroy(Component* c);
    void addRoutine(Component* owner, Routine r);
    void stopRoutines(const Component* owner);
    void addInvoke(Component* owner, const std::string& name, float delay, float repeat);
    void cancelInvoke(const Component* owner, const std::string* name);
    bool isInvoking(const Component* owner, const std::string& name) const;
    // Ends every routine and delayed call (tests; scene teardown).
    void clearScheduled();
    // Releases destroyed objects now (end of frame; also used by tests).
    void flushDestroyed();
    bool inFrame() const { return inFrame_; }
    // Components wait for their first run (a scene was just loaded or objects were made): the next
    // frame runs their start before its every-frame calls.
    bool hasPendingStarts() const { return !pendingStart_.empty(); }

    // Hook run after every frame's scene loads (e.g. the executable's screen), may be empty.
    std::function<void()> afterFrame;

private:
    void runStarts();
    void runUpdates();
    void runInvokes();
    void runRoutines();

    struct SystemEntry {
        int order;
        std::unique_ptr<EngineSystem> sys;
    };
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<int> orders_;
    std::vector<ObjectId> pendingStart_;
    std::vector<ObjectId> destroyObjects_;
    std::vector<std::pair<ObjectId, ObjectId>> destroyComponents_;  // owner object, component
    struct RoutineEntry {
        ObjectId owner;
        Routine routine;
        bool stopped = false;
    };
    std::vector<RoutineEntry> routines_;
    struct InvokeEntry {
        ObjectId owner;
        std::string name;
        float due;
        float repeat;  // <= 0: once
        bool cancelled = false;
    };
    std::vector<InvokeEntry> invokes_;
    float fixedAccumulator_ = 0;
    int stepsLastFrame_ = 0;
    bool inFrame_ = false;
    std::vector<Component*> updateScratch_;
};

}  // namespace eng
