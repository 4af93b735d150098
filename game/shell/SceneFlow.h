#pragma once
// Every scene change of the shell goes through here: a target that is not in the build list is
// reported in one log line and the game stays in the scene it is in (no blank screen, no crash).
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/scene/Scene.h"

namespace SceneFlow {

bool IsInBuild(const std::string& name);
bool IsInBuild(int buildIndex);

// Synchronous loads (take effect at the end of the frame). False, with the log line, when the
// target is unknown.
bool Load(const std::string& name);
bool Load(int buildIndex);
// Asynchronous load by name; null (with the log line) when the target is unknown. The scene is
// built aside and only replaces the present one once it is whole.
std::shared_ptr<eng::AsyncLoad> LoadAsync(const std::string& name);
// Builds the scene a later load will show and makes its pictures meanwhile (a loading screen's
// target, a door's next room), so the scene's first frame does not stall. Unknown targets are
// left to the load to report.
void Preload(const std::string& name);
void Preload(int buildIndex);

// A load asked for through here is under way and the present scene is about to go: what is
// pressed now belongs to no scene (the back key is spent, see BackPress).
bool Leaving();

}  // namespace SceneFlow
