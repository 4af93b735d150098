/*
 * Decides when a room is read, captured and written, while RoomState does the capturing and
 * SceneStateStore the files. An engine system notices each scene activation, takes the authored
 * picture of the new room, applies the stored state over it and then watches touches and elapsed
 * time to choose moments to keep it. Leaving the scene, going to the background and shutdown keep
 * it as well. The static RoomMemory calls reach the running system through the engine, and a fresh
 * start has to set forget_ before the reload, or unloading would write the erased room back.
 */
#include "game/shell/RoomMemory.h"

#include <chrono>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneStateStore.h"
#include "engine/services/Settings.h"
#include "game/items/ItemMover.h"
#include "game/shell/RoomState.h"
#include "game/shell/SceneFlow.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

bool g_active = false;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The room the game is in: the active scene, when its item mover is its own.
eng::Scene* presentRoom() {
    // The mover's scene is compared too, because ItemMover::instance alone does not tell which
    // scene it belongs to.
    eng::Scene* s = eng::SceneManager::activeScene();
    ItemMover* mover = ItemMover::instance.get();
    if (!s || !mover || mover->gameObject().scene() != s) return nullptr;
    return s;
}

class RoomMemorySystem final : public eng::EngineSystem {
public:
    // The kept rooms are read while the first scene loads, not in its first frame.
    RoomMemorySystem() {
        // The prefetch needs setActive(true) before this system is built; switched on later, rooms
        // are still read one by one on arrival.
        if (RoomMemory::active()) eng::SceneStateStore::shared().prefetchAll();
    }
    void run(eng::FramePhase, float) override {
        if (!RoomMemory::active()) return;
        eng::SceneStateStore::shared().pump();
        uint64_t now = eng::SceneManager::activations();
        // The counter starts at the largest uint64_t, so the first activation number seen differs
        // from it and counts as an arrival. Watching begins in the frame after.
        if (now != activations_) {
            activations_ = now;
            arrive();
            return;
        }
        if (!room_) return;
        if (!presentRoom()) {
            room_.reset();
            return;
        }
        watch();
    }
    void sceneUnloading() override {
        // The room is left (a door, the settings' buttons, the back key): kept as it is now.
        if (room_ && !forget_) keep(false);
        // RoomState must not outlive the objects: a capture made once they are gone would list
        // every item under "gone".
        room_.reset();
        forget_ = false;
    }
    void enteredBackground() override {
        if (room_) keep(true);
    }
    void shutdown() override {
        if (room_ && !forget_) keep(true);
        room_.reset();
        // Waits also for writes begun by an earlier keep(false), even when no room is present now.
        if (RoomMemory::active()) eng::SceneStateStore::shared().flush();
    }

    bool keepNow() { return room_ && keep(true); }
    void keepSoon() { soon_ = true; }
    void forgetPresent() { forget_ = true; }
    bool hasRoom() const { return room_ != nullptr; }

private:
    void arrive() {
        room_.reset();
        eng::Scene* s = presentRoom();
        if (!s || !RoomMemory::remembering()) return;
        name_ = s->name();
        // Built before apply, since its constructor records what counts as authored. Taken
        // afterwards, a flower given back grown would look unchanged and drop out of the next
        // capture.
        room_ = std::make_unique<RoomState>(*s);
        Json state;
        if (eng::SceneStateStore::shared().read(name_, state) == eng::SceneStateStore::Found::State) {
            RoomState::Applied a = room_->apply(state);
            if (a.leftOut > 0) {
                std::string examples;
                for (auto& e : a.examples) examples += (examples.empty() ? "" : ", ") + e;
                eng::Log::warning("room memory: \"" + name_ + "\" changed since it was kept: " + std::to_string(a.leftOut) +
                                  " kept entr" + (a.leftOut == 1 ? "y" : "ies") + " no longer fit and start as authored (" +
                                  examples + "); " + std::to_string(a.entries) + " given back");
            } else {
                eng::Log::info("room memory: \"" + name_ + "\" given back as it was left");
            }
        }
        // With no last state the first keep after an arrival goes to the store, whatever it holds.
        last_.reset();
        lastKept_ = Clock::now();
        lastTouch_ = Clock::now();
        dirty_ = false;
    }

    // Keeps the room a moment after it settles after a change, and now and then while it is played.
    void watch() {
        bool touching = eng::Input::touchCount() > 0 || eng::Input::getMouseButton(0);
        if (touching) {
            // Marks the first touch since the last keep. A tap from 10.0 s to 10.2 s is kept at
            // about 10.95 s; a drag that goes on from 10.0 s is kept at about 14 s, then again
            // some 4 s later.
            if (!dirty_) dirtySince_ = Clock::now();
            dirty_ = true;
            lastTouch_ = Clock::now();
        }
        bool settled = !touching && !ItemMover::selectedItem && !ItemMover::stop;
        if (soon_) {
            soon_ = false;
            keep(false);
        } else if (dirty_ && settled && since(lastTouch_) >= RoomMemory::kSettleSeconds) {
            keep(false);
        } else if (dirty_ && since(dirtySince_) >= RoomMemory::kBusySeconds && since(lastKept_) >= RoomMemory::kBusySeconds) {
            keep(false);  // played on without a pause: what is carried counts as let go
        } else if (!dirty_ && since(lastKept_) >= RoomMemory::kIdleSeconds) {
            keep(false);  // unchanged states are not written again
        }
    }

    bool keep(bool now) {
        if (!room_ || !RoomMemory::remembering()) return false;
        std::shared_ptr<const Json> state = room_->capture();
        lastKept_ = Clock::now();
        dirty_ = false;
        // Compares the contents, not the pointers, as each capture builds a new object.
        if (last_ && *state == *last_) return true;  // unchanged: not written again
        last_ = state;
        auto& store = eng::SceneStateStore::shared();
        if (!store.write(name_, state)) return false;
        if (now) store.flush();
        return true;
    }

    uint64_t activations_ = ~uint64_t(0);
    std::unique_ptr<RoomState> room_;
    std::string name_;
    std::shared_ptr<const Json> last_;
    bool dirty_ = false;
    bool forget_ = false;
    bool soon_ = false;
    Clock::time_point dirtySince_{}, lastTouch_{}, lastKept_{};
};

RoomMemorySystem* systemOf() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->system<RoomMemorySystem>() : nullptr;
}

void reloadPresent(const std::string& name) {
    // Set before Load, so that sceneUnloading skips its keep.
    if (RoomMemorySystem* s = systemOf()) s->forgetPresent();
    SceneFlow::Load(name);
}

}  // namespace

ENG_REGISTER_SYSTEM(RoomMemorySystem, eng::FramePhase::SceneState);

void RoomMemory::setActive(bool on) { g_active = on; }
bool RoomMemory::active() { return g_active; }
bool RoomMemory::remembering() { return g_active && eng::Settings::shared().getInt(kSettingKey, 1) != 0; }

void RoomMemory::StartThisRoomAgain() {
    eng::Scene* s = presentRoom();
    if (!s) return;
    // Copied, because the name is still needed after the scene may have begun to go.
    std::string name = s->name();
    eng::Log::info("room memory: \"" + name + "\" starts again as authored");
    eng::SceneStateStore::shared().erase(name);
    reloadPresent(name);
}

void RoomMemory::StartEveryRoomAgain() {
    eng::Log::info("room memory: every room starts again as authored");
    eng::SceneStateStore::shared().eraseAll();
    if (eng::Scene* s = presentRoom()) reloadPresent(s->name());
}

void RoomMemory::keepSoon() {
    if (RoomMemorySystem* s = systemOf()) s->keepSoon();
}

bool RoomMemory::keepNow() {
    RoomMemorySystem* s = systemOf();
    return s && s->keepNow();
}
