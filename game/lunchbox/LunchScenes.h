#pragma once
// How the lunch-box scenes leave for another scene: through the menu loading screen when the game
// has it, else straight to the scene.
#include <string>

namespace lunch {
void OpenThroughLoading(const std::string& sceneName);
}
