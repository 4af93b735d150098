#include "game/shell/SoundManager.h"

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"
#include "game/shell/LoopingSource.h"

eng::Ref<SoundManager> SoundManager::instance;

namespace {
// Assign the clip and start the source, unless it already plays that very clip (a loop asked for
// again keeps going without a restart). A different clip replaces the one playing: the fire, the
// frying and the bowl share one source, and the one asked for last is the one heard.
void startLoop(const eng::Ref<eng::AudioSource>& ref, const SoundManager::Clip& clip) {
    eng::AudioSource* s = ref.get();
    if (!s) return;
    s->clip = clip;
    // The test uses playingClip because clip was overwritten just above and would match every
    // time.
    if (!s->isPlaying() || s->playingClip() != clip) s->play();
}
// Stop the source, then clear its clip.
void stopLoop(const eng::Ref<eng::AudioSource>& ref) { StopAndClear(ref); }
// A clip that the scene leaves unset is null and is passed over.
void oneShot(const eng::Ref<eng::AudioSource>& ref, const SoundManager::Clip& clip) {
    if (eng::AudioSource* s = ref.get(); s && clip) s->playOneShot(clip);
}
}  // namespace

// The grown-up's choice holds in every scene, with or without a settings popup: sound switched
// off stays off from the scene's first frame (a scene's own volumes stand while it is on).
void SoundManager::awake() {
    instance = this;
    eng::Settings& store = eng::Settings::shared();
    if (store.getInt("IsFirstTime") != 1 || store.getInt("Volume") == 1) return;
    for (eng::AudioSource* s : {loopSource.get(), effectSource.get(), fireOtherloopSource.get(), owlOtherloopSource.get()})
        if (s) s->setVolume(0);
}

void SoundManager::PlayEffect(const Clip& clip) { oneShot(effectSource, clip); }

void SoundManager::Effect(const Clip& clip) {
    if (SoundManager* sm = instance.get()) sm->PlayEffect(clip);
}

// Stops the one-shots' source alone; the loop sources go on.
void SoundManager::PlayEffectStop() {
    if (eng::AudioSource* s = effectSource.get()) s->stop();
}

void SoundManager::PlayLoop(const Clip& clip) { startLoop(loopSource, clip); }
void SoundManager::StopLoop() { stopLoop(loopSource); }

// Two one-shots are started on the same source, a cheer drawn at random and hitPSEffect, and they
// overlap.
void SoundManager::PlayCherUp() {
    // An empty list has no cheer to play; the closing effect still plays.
    if (!arrayOfCheerUps.empty())
        oneShot(effectSource, arrayOfCheerUps[size_t(eng::Random::range(int(arrayOfCheerUps.size())))]);
    oneShot(effectSource, hitPSEffect);
}

// This loop has a source to itself, so it can run beside the one started by PlayLoop.
void SoundManager::PlayOtherLoop(const Clip& clip) { startLoop(OtherloopSource, clip); }
void SoundManager::StopOtherLoop() { stopLoop(OtherloopSource); }

// Starts the loop and, if a pause came before, also resumes the source. In order: a pause sets
// counter to 1, the next start calls unPause and sets it to 2, and a further start is left to
// startLoop alone.
void SoundManager::MixingSoundStart(const Clip& clip) {
    startLoop(owlOtherloopSource, clip);
    if (counter == 1) {
        if (eng::AudioSource* s = owlOtherloopSource.get()) s->unPause();
        counter = 2;
    }
}
// The marker becomes 1 even when the source is unset or silent, so the next start takes the resume
// branch in those cases too.
void SoundManager::MixingSoundPause() {
    if (eng::AudioSource* s = owlOtherloopSource.get()) s->pause();
    counter = 1;
}
// counter is left as it is: after a pause and then a stop, the next start still calls unPause.
void SoundManager::MixingSoundStop() { stopLoop(owlOtherloopSource); }

// The bush methods work on the mixing loop's source and counter, so a pause asked for by one pair
// is resumed by a start from the other.
void SoundManager::BushSoundStart(const Clip& clip) { MixingSoundStart(clip); }
void SoundManager::BushSoundPause() { MixingSoundPause(); }
void SoundManager::BushSoundPauseStop() { stopLoop(owlOtherloopSource); }

void SoundManager::FrySoundStart(const Clip& clip) { startLoop(fireOtherloopSource, clip); }
void SoundManager::FrySoundStop() { stopLoop(fireOtherloopSource); }

void SoundManager::BowlShakeSart(const Clip& clip) { startLoop(fireOtherloopSource, clip); }
// Pauses whatever the shared source is playing, a fire or fry loop included. counter is not
// touched, as it tracks the mixing and bush loops' source.
void SoundManager::BowlShakePause() {
    if (eng::AudioSource* s = fireOtherloopSource.get()) s->pause();
}
void SoundManager::BowlShakeStop() { stopLoop(fireOtherloopSource); }

void SoundManager::FireOtherLoop(const Clip& clip) { startLoop(fireOtherloopSource, clip); }
void SoundManager::FireStopOtherLoop() { stopLoop(fireOtherloopSource); }

// Uses the same source as the mixing and bush loops but neither reads nor changes counter, so a
// pending pause marker outlives an owl loop.
void SoundManager::OwlOtherLoop(const Clip& clip) { startLoop(owlOtherloopSource, clip); }
void SoundManager::OwlStopOtherLoop() { stopLoop(owlOtherloopSource); }

// Sources and clips are registered under these names; counter and instance are set at run time and
// are not listed.
ENG_COMPONENT(SoundManager, "SoundManager", [](auto& t) {
    t.field("effectSource", &SoundManager::effectSource);
    t.field("loopSource", &SoundManager::loopSource);
    t.field("OtherloopSource", &SoundManager::OtherloopSource);
    t.field("fireOtherloopSource", &SoundManager::fireOtherloopSource);
    t.field("owlOtherloopSource", &SoundManager::owlOtherloopSource);
    t.field("buttonClick", &SoundManager::buttonClick);
    t.field("PopUpOpen", &SoundManager::PopUpOpen);
    t.field("PopUpClose", &SoundManager::PopUpClose);
    t.field("WoringComplete", &SoundManager::WoringComplete);
    t.field("ItemPick", &SoundManager::ItemPick);
    t.field("ItemDrop", &SoundManager::ItemDrop);
    t.field("WinningSound", &SoundManager::WinningSound);
    t.field("FalseBagSoud", &SoundManager::FalseBagSoud);
    t.field("SelectClick", &SoundManager::SelectClick);
    t.field("hitPSEffect", &SoundManager::hitPSEffect);
    t.field("ThinkSoundEffect", &SoundManager::ThinkSoundEffect);
    t.field("PlayGamesound", &SoundManager::PlayGamesound);
    t.field("PlacementSound", &SoundManager::PlacementSound);
    t.field("ThingTapSound", &SoundManager::ThingTapSound);
    t.field("NormalButtonSound", &SoundManager::NormalButtonSound);
    t.field("CranepickandDropSound", &SoundManager::CranepickandDropSound);
    t.field("ParticleSoundAftertask", &SoundManager::ParticleSoundAftertask);
    t.field("CharacterScreenInSound", &SoundManager::CharacterScreenInSound);
    t.field("CharacterScreenOutSound", &SoundManager::CharacterScreenOutSound);
    t.field("ArrowSound", &SoundManager::ArrowSound);
    t.field("CandleOn", &SoundManager::CandleOn);
    t.field("CandleOf", &SoundManager::CandleOf);
    t.field("winSound", &SoundManager::winSound);
    t.field("lossSound", &SoundManager::lossSound);
    t.field("arrayOfCheerUps", &SoundManager::arrayOfCheerUps);
    t.field("LetsPlay", &SoundManager::LetsPlay);
    t.field("FireSound", &SoundManager::FireSound);
    t.field("Sitar", &SoundManager::Sitar);
});
