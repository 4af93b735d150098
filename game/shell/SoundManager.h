#pragma once
// Every effect and activity loop of a scene plays through its one sound manager: a source for
// overlapping one-shots, four looping sources, and the clips that the shell plays by name.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SoundManager : public eng::Component {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;

    // The sound manager of the scene that woke last.
    static eng::Ref<SoundManager> instance;

    eng::Ref<eng::AudioSource> effectSource;
    eng::Ref<eng::AudioSource> loopSource;
    eng::Ref<eng::AudioSource> OtherloopSource;
    eng::Ref<eng::AudioSource> fireOtherloopSource;
    eng::Ref<eng::AudioSource> owlOtherloopSource;

    Clip buttonClick, PopUpOpen, PopUpClose, WoringComplete, ItemPick, ItemDrop, WinningSound, FalseBagSoud,
        SelectClick, hitPSEffect, ThinkSoundEffect, PlayGamesound, PlacementSound, ThingTapSound,
        NormalButtonSound, CranepickandDropSound, ParticleSoundAftertask, CharacterScreenInSound,
        CharacterScreenOutSound, ArrowSound, CandleOn, CandleOf, winSound, lossSound;
    std::vector<Clip> arrayOfCheerUps;
    Clip LetsPlay, FireSound, Sitar;

    void PlayEffect(const Clip& clip);
    // PlayEffect on the present scene's sound manager; nothing when the scene has none.
    static void Effect(const Clip& clip);
    void PlayEffectStop();
    void PlayLoop(const Clip& clip);
    void StopLoop();
    void PlayCherUp();
    void PlayOtherLoop(const Clip& clip);
    void StopOtherLoop();
    void MixingSoundStart(const Clip& clip);
    void MixingSoundPause();
    void MixingSoundStop();
    void BushSoundStart(const Clip& clip);
    void BushSoundPause();
    void BushSoundPauseStop();
    void FrySoundStart(const Clip& clip);
    void FrySoundStop();
    void BowlShakeSart(const Clip& clip);
    void BowlShakePause();
    void BowlShakeStop();
    void FireOtherLoop(const Clip& clip);
    void FireStopOtherLoop();
    void OwlOtherLoop(const Clip& clip);
    void OwlStopOtherLoop();

    // The pause marker of the mixing and bush loops (read by tests and the state dump).
    int pauseMarker() const { return counter; }

    void awake() override;

private:
    int counter = 0;  // 0 at creation, 1 after a pause, 2 after the following start resumed the source
};
