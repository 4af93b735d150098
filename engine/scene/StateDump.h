#pragma once
// The state dump: one JSON object describing the running game (see docs/dump-format.md).
#include <functional>
#include <string>

#include "engine/core/Registry.h"

namespace eng {

class StateDump {
public:
    // Game code registers shared static values by name ("ItemMover.stop"); read at dump time.
    static void registerStatic(const std::string& name, std::function<Json()> read);
    // Extra top-level sections provided by engine modules ("sounds", "analytics", "settings").
    // The keys the dump writes itself ("scene", "objects", ...) cannot be replaced.
    static void registerSection(const std::string& key, std::function<Json()> read);
    // A key an engine module adds to every object's entry (after "localScale"): `read` says whether
    // the object has it and writes its value ("screenRect" of the UI's elements). The keys the dump
    // writes itself cannot be taken.
    static void registerObjectKey(const std::string& key, std::function<bool(const GameObject&, Json&)> read);
    static Json build();
    // The dump as the file holds it (JSON text).
    static bool text(std::string& text, std::string& error);
    static bool writeFile(const std::string& path, std::string& error);
    // Object paths as the dump writes them ("Shelf/Point1", repeated sibling names get "[i]").
    static std::string pathOf(const GameObject& obj);
    // The loaded object a dump path names (active scene, then persistent objects); null if none.
    static GameObject* find(const std::string& path);
};

}  // namespace eng
