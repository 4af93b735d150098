#pragma once
// What a room of the play world keeps between visits, and how it is given back (see
// docs/room-memory.md). A RoomState is taken once the room's components have first run (the
// room "as authored"); capture() then writes what play has changed since, and apply() gives a
// capture back to a room that has just first run again.
//
// Kept, by the authored path of each object (where it stood when the room first ran):
//   - every item (Interactable and its kinds): its parent, local place, rotation and scale,
//     active flag; the parts below it (up to the next item): active flags, local places, their
//     sprites, colours, sorting layers and orders; the states of their animators. An item held or
//     still settling when it was kept is let go where it is when given back, and lands by the drop;
//   - the items gone since the room first ran (a reset destroys some);
//   - the kept state each component type declares next to its class (ENG_COMPONENT's keep());
//   - every other object switched on or off, moved, turned or grown, and every sprite renderer
//     whose sprite, colour, size, sorting layer or order changed (a flower grown, a liquid poured,
//     a drawing made, the floor's items re-layered).
// The interface (canvases) and the camera with what it carries (the character bar) keep nothing
// of their own: a popup or the bar starts closed. The camera's pan is kept by its controller.
// An entry that no longer fits the room (its object gone or renamed, a value of the wrong kind)
// is left out: that part starts as authored, and one log line counts what was left out.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {
class Scene;
}

class RoomState {
public:
    using Json = nlohmann::json;

    // Takes the authored picture of the active scene (call after its components' first run).
    explicit RoomState(eng::Scene& scene);

    // Shared, not copied: the store and the last capture hold the same state.
    std::shared_ptr<const Json> capture() const;
    struct Applied {
        int entries = 0;     // entries given back
        int leftOut = 0;     // entries that no longer fit the room
        std::vector<std::string> examples;  // a few of those, for the log line
    };
    Applied apply(const Json& state);

    // The object an authored path names (null once it is gone), and an object's authored path
    // (empty for objects made since).
    eng::GameObject* objectAt(const std::string& path) const;
    std::string pathOf(const eng::GameObject& g) const;

private:
    struct Entry {
        eng::Ref<eng::GameObject> obj;
        std::string path;
        bool activeSelf = true;
        bool isItem = false;
        bool inItem = false;   // a part of an item (kept with it)
        bool inCharacter = false;
        bool skipped = false;  // the interface and the camera's own: not the room's state
        eng::Vec3 localPos{}, localScale{1, 1, 1};
        eng::Quat localRot{};
    };
    struct Picture {
        eng::Ref<eng::SpriteRenderer> sr;
        std::string sprite;
        eng::Color color;
        eng::Vec2 size{1, 1};
        eng::SpriteDrawMode drawMode = eng::SpriteDrawMode::Simple;
        std::string layer;
        int order = 0;
        bool enabled = true;
        size_t entry = 0;
    };
    mutable std::shared_ptr<const Json> previous_;  // the last capture (what a moving object looked like at rest)
    std::vector<Entry> entries_;
    std::vector<Picture> pictures_;
    std::unordered_map<std::string, size_t> byPath_;
    std::unordered_map<uint64_t, size_t> byId_;
};
