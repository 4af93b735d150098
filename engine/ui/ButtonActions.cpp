/*
 * Runs the effects that data assigns to a button's click. Binding is tried in onEnable and again
 * in start, since the Button may not be there at the first try. The bound_ reference remembers
 * which button holds the handler: it makes a second bind() do nothing and tells onDisable where to
 * remove the handler.
 */
#include "engine/ui/ButtonActions.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"

namespace eng {

void ButtonActions::click() {
    if (AudioSource* src = audioSource.get()) {
        if (clip)
            src->playOneShot(clip, volumeScale);
        else
            src->play();
    }
    if (ParticleSystem* ps = particles.get()) {
        if (ps->isActiveAndEnabled()) {
            ps->stop();  // play() alone does nothing while the effect still emits
            ps->play();
        } else {
            Log::debug("button \"" + gameObject().name + "\": effect on \"" + ps->gameObject().name +
                       "\" is disabled or inactive; not played");
        }
    }
    if (Animator* an = animator.get(); an && !animatorState.empty()) an->play(animatorState);
    if (GameObject* target = messageTarget.get(); target && !message.empty()) {
        bool answered = false;
        // The call stands to the left of ||, so each component gets the message even after another
        // has answered. With the operands swapped, the first answer would keep the rest from
        // running.
        for (Component* c : target->getComponents<Component>()) answered = c->callInvokable(message) || answered;
        if (!answered)
            Log::warning("button \"" + gameObject().name + "\": nothing on \"" + target->name + "\" answers to \"" +
                         message + "\"");
    }
}

void ButtonActions::bind() {
    if (bound_) return;
    Button* b = getComponent<Button>();
    if (!b) return;
    b->onClick.add(this, &ButtonActions::click);
    bound_ = b;
}

void ButtonActions::onEnable() { bind(); }

void ButtonActions::start() {
    bind();
    // An empty bound_ here means that both tries found no Button; warned_ keeps it to one warning
    // per component.
    if (!bound_ && !warned_) {
        warned_ = true;
        Log::warning("ButtonActions on \"" + gameObject().name + "\": the object has no Button, so nothing clicks it");
    }
}

void ButtonActions::onDisable() {
    // With the button gone there is no handler to remove; clearing bound_ lets the next onEnable
    // bind afresh.
    if (Button* b = bound_.get()) b->onClick.remove(this, &ButtonActions::click);
    bound_ = nullptr;
}

ENG_COMPONENT(ButtonActions, "ButtonActions", [](auto& t) {
    t.field("audioSource", &ButtonActions::audioSource);
    t.field("clip", &ButtonActions::clip);
    t.field("volumeScale", &ButtonActions::volumeScale);
    t.field("particles", &ButtonActions::particles);
    t.field("animator", &ButtonActions::animator);
    t.field("animatorState", &ButtonActions::animatorState);
    t.field("messageTarget", &ButtonActions::messageTarget);
    t.field("message", &ButtonActions::message);
});

}  // namespace eng
