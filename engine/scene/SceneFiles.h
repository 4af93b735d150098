#pragma once
// Scene and template files (content/scenes/NAME.json, content/templates/NAME.json) and the build
// list (content/build.json). Errors name the file, line and column where known, the object path,
// the component, the field and what was expected; nothing half-loaded stays behind.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

class Scene;

// A template: a detached object tree that scenes place and code instantiates.
class Template {
public:
    static constexpr const char* kAssetKind = "template";
    std::string name() const { return name_; }
    const GameObject& root() const { return *root_; }
    std::string name_;
    std::unique_ptr<GameObject> root_;
};

class SceneFiles {
public:
    // Reads content/build.json into the scene manager's build list.
    static bool loadBuildList(std::string& error);
    // Installs the scene manager's loader (scenes by name from content/scenes) and the asset kind
    // "template".
    static void install();
    // Builds a scene from JSON text into `into` (not yet live). `fileLabel` names it in errors.
    static bool buildScene(const std::string& jsonText, const std::string& fileLabel, Scene& into, std::string& error);
    // Builds a template tree from JSON text.
    static std::unique_ptr<GameObject> buildTemplate(const std::string& jsonText, const std::string& fileLabel, std::string& error);
};

}  // namespace eng
