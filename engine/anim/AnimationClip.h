#pragma once
// Animation clips (content/animations/NAME.json) and animator controllers
// (content/animations/NAME.controller.json: an ordered list of clip names; the first is idle).
//
// Clip file:
//   {
//     "length": 1.0,              seconds; default: the last key or event time
//     "loop": true,               default false (plays once and holds its last pose)
//     "tracks": [
//       {"path": "Arm/Hand",      descendant by relative path; "" or absent: the animated object
//        "property": "rotation",  "position" | "rotation" | "scale" | "sprite" | "color" | "active"
//        "interpolation": "linear" (default) | "step",
//        "keys": [[0, 0], [0.5, 30], [1, 0]]}        [time, value] in increasing time
//     ],
//     "events": [{"time": 0.5, "function": "ChangeLeftHandSorting", "int": 1},
//                {"time": 1.0, "function": "Close", "path": "Box/Lid"}]
//   }
// Values: position and scale [x, y] or [x, y, z] (local); rotation a number (local Euler z) or
// [x, y, z] degrees, interpolated numerically (0 to 360 turns once round); sprite a sprite name or
// null (on the target's SpriteRenderer, always stepped); color [r, g, b(, a)] or "#rrggbb(aa)" (the
// target's SpriteRenderer tint); active true/false (the target's own active flag, always stepped).
// An event calls the named method (Component::registerInvokable) on every component of the
// animated object that has it, or of its descendant at "path" (relative, as for tracks; a path that
// names no object logs and skips the call); "int", "float" and "string" are optional parameters that
// the called method reads through currentAnimationEvent().
//
// Controller file: {"clips": ["Idle", "Wave"]}. A state is named after its clip: the clip's asset
// name, or its last part ("girl/Wave" is the state "Wave").
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace eng {

class Sprite;

enum class AnimProperty { Position, Rotation, RotationZ, Scale, Sprite, Color, Active };

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};            // position/scale xyz, rotation euler xyz (z alone for RotationZ), colour rgba, active (v[0] != 0)
    std::shared_ptr<Sprite> sprite;       // sprite keys
};

struct AnimTrack {
    std::string path;  // descendant by relative path ("" = the animated object)
    AnimProperty property = AnimProperty::Position;
    bool stepped = false;  // hold each key until the next (sprites and active flags always step)
    std::vector<AnimKey> keys;
};

struct AnimEvent {
    float time = 0;
    std::string function;  // named method called on the animated object's components
    std::string path;      // or on the components of this descendant ("": the animated object)
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

class AnimationClip {
public:
    static constexpr const char* kAssetKind = "animation";
    std::string name() const { return name_; }
    // The state name: the last part of the asset name.
    std::string stateName() const;
    std::string name_;
    float length = 1.f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // in time order

    // Builds a clip from its JSON; errors read "where: field: what was expected".
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, const std::string& name,
                                                   const std::string& where, std::string& error);
    // content/animations/NAME.json (the asset kind "animation" uses it).
    static std::shared_ptr<AnimationClip> load(const std::string& name, std::string& error);
};

class AnimatorController {
public:
    static constexpr const char* kAssetKind = "controller";
    std::string name() const { return name_; }
    std::string name_;
    std::vector<std::shared_ptr<AnimationClip>> clips;  // the first is the idle state

    // The clip of a state, by state name or full clip name; null when absent.
    std::shared_ptr<AnimationClip> find(const std::string& state) const;
    // content/animations/NAME.controller.json (the asset kind "controller" uses it).
    static std::shared_ptr<AnimatorController> load(const std::string& name, std::string& error);
};

}  // namespace eng
