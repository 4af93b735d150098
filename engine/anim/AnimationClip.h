#pragma once
// Animation clips (content/animations/NAME.json) and animator controllers
// (content/animations/NAME.controller.json: an ordered list of clip names; the first is idle).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Sprite;

enum class AnimProperty { Position, Rotation, RotationZ, Scale, Sprite, Color, Active };

struct AnimKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};            // position/scale xyz, rotation euler xyz, colour rgba, active (v[0] != 0)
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
};

class AnimationClip {
public:
    static constexpr const char* kAssetKind = "animation";
    std::string name() const { return name_; }
    std::string name_;
    float length = 1.f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

class AnimatorController {
public:
    static constexpr const char* kAssetKind = "controller";
    std::string name() const { return name_; }
    std::string name_;
    std::vector<std::shared_ptr<AnimationClip>> clips;  // the first is the idle state
};

}  // namespace eng
