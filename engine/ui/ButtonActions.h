#pragma once
// What a click on the Button of this object does, set in data so a scene can wire a button
// without code:
//
//   {"type": "ButtonActions",
//    "audioSource": "Sfx", "clip": "click",        a one-shot of `clip` on the source (without a
//                                                   clip: the source's own clip, with play())
//    "particles": "Canvas/Burst",                   that effect plays from the start of its cycle
//    "animator": "Kite", "animatorState": "Spin",   that state plays from its start
//    "messageTarget": "Menu", "message": "Play"}    every component of that object that answers to
//                                                   the name (Component::registerInvokable) runs it
//
// Every part is optional; they run in that order. The actions are bound to the object's Button
// while this component is enabled (add it after the Button when building by code).
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class Animator;
class AudioSource;
class Button;
class ParticleSystem;

class ButtonActions : public Component {
public:
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.f;
    Ref<ParticleSystem> particles;
    Ref<Animator> animator;
    std::string animatorState;
    Ref<GameObject> messageTarget;
    std::string message;

    // Does what a click does (also callable from code).
    void click();

    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    void bind();
    Ref<Button> bound_;
    bool warned_ = false;
};

}  // namespace eng
