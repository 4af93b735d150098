#pragma once
// Small pieces shared by everything that keeps a looping sound on an audio source of its own
// (items and placing areas with a looping "placed" sound, the sound manager's loops).
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

// Adds a source to `owner` that stays silent until played, loops, and plays at `volume`.
eng::AudioSource* AddLoopingSource(eng::GameObject& owner, float volume);

// Stops the source and clears its clip; nothing without a source.
void StopAndClear(const eng::Ref<eng::AudioSource>& source);
