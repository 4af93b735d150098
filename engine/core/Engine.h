#pragma once
// The engine runtime: one per process at a time (tests create one per case). It owns the systems of
// the modules (input, physics, UI, tweens, animation, audio, scene loading, ...) and runs the frame
// as the phases below, in the order they are listed. A phase is run by the engine itself or by the
// one system registered for it, so the whole frame order reads here:
//   1. input          platform and injected events become touches, pointer and key states;
//                     then the services' notifications posted in earlier frames (ads)
//   2. physics steps  at the fixed step of scaled time (none while the time scale is 0)
//   3. pointer        UI presses and clicks, then pointer callbacks on colliders
//   4. behaviours     first run of new components, then every-frame calls; then a scene's kept
//                     state meets the results of its first run (and is kept after changes)
//   5. scheduled      delayed calls and timed routines due this frame, then tweens, then the
//                     inverse-kinematics chains that follow targets moved by all of these
//   6. animation      animators, particle effects, audio, then late trigger exits
//   7. clean-up       deferred destroys, then pending scene loads (and what they destroy);
//                     then stored settings changed a moment ago are written to the disk
// Rendering is done by the caller after step().
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace eng {

class Component;
class GameObject;

enum class FramePhase : int {
    Input,             // 1. touches, the primary pointer and keys for this frame
    ServiceMail,       //    notifications the services posted in earlier frames (ad loads, closes)
    PhysicsStep,       // 2. once per fixed step: colliders synced, trigger contacts delivered
    UiPointer,         // 3. the UI's pressed element and button clicks
    ColliderPointer,   //    press, drag and release callbacks on colliders
    Behaviours,        // 4. first run of new components, then every-frame calls (the engine)
    SceneState,        //    a scene's kept state applied after its first run; kept again after changes
    DelayedCalls,      // 5. delayed calls due this frame (the engine)
    Routines,          //    timed routines due this frame (the engine)
    Tweens,            //    tweens advance in game time
    InverseKinematics, //    jointed chains turn towards their targets (after everything that moves them)
    Animation,         // 6. animators and legacy animations
    Particles,         //    particle effects
    Audio,             //    audio sources' play positions and ends
    LateContactExits,  //    trigger exits of contacts ended by this frame's disables and destroys
    Destroys,          // 7. deferred destroys (the engine)
    SceneLoads,        //    pending scene loads, then the destroys they caused
    StoredSettings,    //    settings changed a moment ago reach the disk
    Count
};
const char* framePhaseName(FramePhase p);

// A module's share of the frame. Systems are created for every Engine from registered factories
// (systems with no phase first, then in the order of their first phase) and destroyed in reverse.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // The system's work in `phase`, one of the phases it was registered for. dt: the frame's game
    // time, or the fixed step in FramePhase::PhysicsStep.
    virtual void run(FramePhase /*phase*/, float /*dt*/) {}
    // Called before the active scene's objects are destroyed by a scene load.
    virtual void sceneUnloading() {}
    // Called when the engine ends, in phase order, before the remaining objects are released.
    virtual void shutdown() {}
    // Called when the game goes to the background (it may be killed there without a word).
    virtual void enteredBackground() {}
};

struct SystemFactory {
    std::vector<FramePhase> phases;  // each phase has at most one system
    std::function<std::unique_ptr<EngineSystem>()> create;
};
void registerSystemFactory(SystemFactory f);

#define ENG_CONCAT_(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_(a, b)
// Registers a system type (default-constructible) for the phases it runs in:
//   ENG_REGISTER_SYSTEM(PhysicsWorld, FramePhase::PhysicsStep, FramePhase::LateContactExits);
#define ENG_REGISTER_SYSTEM(Type, ...)                                                                 \
    static const bool ENG_CONCAT(engSystemReg_, __LINE__) = [] {                                       \
        ::eng::registerSystemFactory(                                                                  \
            {{__VA_ARGS__}, [] { return std::unique_ptr<::eng::EngineSystem>(new Type()); }});         \
        return true;                                                                                   \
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
    // Adds a system for `phases`; refused (logged, false) when one of them already has a system or
    // is run by the engine itself.
    bool addSystem(std::unique_ptr<EngineSystem> s, const std::vector<FramePhase>& phases);
    // Tells every system that the active scene is about to be replaced (scene loading).
    void notifySceneUnloading();
    // Tells every system that the game has gone to the background (Device::enteredBackground).
    void notifyEnteredBackground();

    // The set or the order of the components with an every-frame call may have changed: one
    // started, was enabled or disabled, or its object moved in the tree. The next frame walks
    // the loaded scenes for them again; quiet frames use the list they keep.
    static void updateSetChanged() { updatesChanged_ = true; }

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

    void runPhase(FramePhase p, float dt);
    static bool engineRuns(FramePhase p);

    std::vector<std::unique_ptr<EngineSystem>> systems_;  // creation order
    EngineSystem* phaseOwner_[static_cast<int>(FramePhase::Count)] = {};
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
    // Started, enabled components with an every-frame call, in scene order then component order.
    std::vector<Component*> updating_;
    static inline bool updatesChanged_ = true;
};

}  // namespace eng
