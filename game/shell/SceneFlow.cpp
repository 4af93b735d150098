/*
 * Each load and preload asks IsInBuild first and passes the target to the scene manager only when
 * it is listed. A refused load is logged and comes back as false or null, while a refused preload
 * returns in silence.
 */
#include "game/shell/SceneFlow.h"

#include "engine/core/Log.h"

namespace SceneFlow {
namespace {

std::string here() {
    eng::Scene* s = eng::SceneManager::activeScene();
    return s ? s->name() : "";
}

void refuse(const std::string& what) {
    eng::Log::error(what + " is not in the build list (content/build.json); staying in \"" + here() + "\"");
}

}  // namespace

// The empty name is turned away before the lookup, and a negative index from the lookup means that
// the name is not listed.
bool IsInBuild(const std::string& name) { return !name.empty() && eng::SceneManager::buildIndexOf(name) >= 0; }

// With five scenes listed, 0 to 4 pass while -1 and 5 fail.
bool IsInBuild(int buildIndex) {
    return buildIndex >= 0 && buildIndex < static_cast<int>(eng::SceneManager::buildList().size());
}

bool Load(const std::string& name) {
    if (!IsInBuild(name)) {
        refuse("scene \"" + name + "\"");
        return false;
    }
    eng::SceneManager::loadScene(name);
    return true;
}

bool Load(int buildIndex) {
    if (!IsInBuild(buildIndex)) {
        refuse("build index " + std::to_string(buildIndex));
        return false;
    }
    eng::SceneManager::loadScene(buildIndex);
    return true;
}

std::shared_ptr<eng::AsyncLoad> LoadAsync(const std::string& name) {
    if (!IsInBuild(name)) {
        refuse("scene \"" + name + "\"");
        return nullptr;
    }
    return eng::SceneManager::loadSceneAsync(name);
}

void Preload(const std::string& name) {
    if (IsInBuild(name)) eng::SceneManager::preload(name);
}

void Preload(int buildIndex) {
    // Preloading goes by name here, so the index is turned into its list entry; the check before
    // it keeps the subscript in range.
    if (IsInBuild(buildIndex)) eng::SceneManager::preload(eng::SceneManager::buildList()[static_cast<size_t>(buildIndex)]);
}

}  // namespace SceneFlow
