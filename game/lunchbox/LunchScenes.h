#pragma once
// How the lunch-box scenes leave for another scene: through the menu loading screen.
#include <string>

namespace lunch {
void OpenThroughLoading(const std::string& sceneName);
}
