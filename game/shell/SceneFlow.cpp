/*
 * Checks each scene request against the build list before handing it to the scene manager. An
 * accepted load is recorded through leaving(), which stores the scene activation count with either
 * the frame number or the asynchronous handle. Leaving() later compares those records with the
 * present state, so a refused request or a preload never changes its answer.
 */
#include "game/shell/SceneFlow.h"

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/core/PlayState.h"

namespace SceneFlow {
namespace {

std::string here() {
    eng::Scene* s = eng::SceneManager::activeScene();
    return s ? s->name() : "";
}

// The load under way: an asynchronous one until it is done or has failed, a synchronous one for
// the rest of the frame that asked for it (it takes effect at the frame's end).
PlayValue<std::shared_ptr<eng::AsyncLoad>> asyncUnderWay{"SceneFlow.asyncUnderWay", nullptr, NotDumped};
PlayValue<long> syncAskedInFrame{"SceneFlow.syncAskedInFrame", -1, NotDumped};
PlayValue<uint64_t> askedInScene{"SceneFlow.askedInScene", 0, NotDumped};

// A null op stands for a synchronous load, which has no handle to watch and is marked by the
// current frame number instead.
void leaving(std::shared_ptr<eng::AsyncLoad> op) {
    askedInScene = eng::SceneManager::activations();
    if (op)
        asyncUnderWay = std::move(op);
    else
        syncAskedInFrame = eng::Time::frameCount();
}

void refuse(const std::string& what) {
    eng::Log::error(what + " is not in the build list (content/build.json); staying in \"" + here() + "\"");
}

}  // namespace

bool IsInBuild(const std::string& name) { return !name.empty() && eng::SceneManager::buildIndexOf(name) >= 0; }

bool IsInBuild(int buildIndex) {
    return buildIndex >= 0 && buildIndex < static_cast<int>(eng::SceneManager::buildList().size());
}

bool Load(const std::string& name) {
    if (!IsInBuild(name)) {
        refuse("scene \"" + name + "\"");
        return false;
    }
    eng::SceneManager::loadScene(name);
    leaving(nullptr);
    return true;
}

bool Load(int buildIndex) {
    if (!IsInBuild(buildIndex)) {
        refuse("build index " + std::to_string(buildIndex));
        return false;
    }
    eng::SceneManager::loadScene(buildIndex);
    leaving(nullptr);
    return true;
}

std::shared_ptr<eng::AsyncLoad> LoadAsync(const std::string& name) {
    if (!IsInBuild(name)) {
        refuse("scene \"" + name + "\"");
        return nullptr;
    }
    auto op = eng::SceneManager::loadSceneAsync(name);
    leaving(op);
    return op;
}

void Preload(const std::string& name) {
    if (IsInBuild(name)) eng::SceneManager::preload(name);
}

// The range check comes first because a negative index cast to size_t would turn into a huge one.
void Preload(int buildIndex) {
    if (IsInBuild(buildIndex)) eng::SceneManager::preload(eng::SceneManager::buildList()[static_cast<size_t>(buildIndex)]);
}

// The records are never cleared; they lapse by comparison. A load asked for at activation count 3
// stops counting once the count is 4, even if its handle is still stored.
bool Leaving() {
    if (eng::SceneManager::activations() != askedInScene) return false;  // the scene asked about is gone
    if (syncAskedInFrame == eng::Time::frameCount()) return true;
    const std::shared_ptr<eng::AsyncLoad>& op = asyncUnderWay;
    return op && !op->isDone && !op->failed;
}

}  // namespace SceneFlow
