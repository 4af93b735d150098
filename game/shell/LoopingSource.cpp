/*
 * Creates looping audio sources that wait for an explicit play, and silences them by stopping them
 * and dropping their clip.
 */
#include "game/shell/LoopingSource.h"

eng::AudioSource* AddLoopingSource(eng::GameObject& owner, float volume) {
    auto* src = owner.addComponent<eng::AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    src->setVolume(volume);
    return src;
}

void StopAndClear(const eng::Ref<eng::AudioSource>& source) {
    eng::AudioSource* s = source.get();
    if (!s) return;
    s->stop();
    s->clip = nullptr;
}
