// The sound manager's sources and the persistent background music.
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "game/shell/BgSoundController.h"
#include "tests/game/GameWorld.h"

namespace {

// Checks which source each sound operation uses, when a loop restarts, resumes or is replaced, and
// that the background music survives a change of room without doubling. The tests call the sound
// manager directly, then read the state of its sources and the audio system's log of started
// clips. Several operations share one source, so the last request is the one heard, and some also
// share a pause marker. The music tests run on a bare engine with their own scene loader instead
// of the fixture's world.
std::shared_ptr<eng::AudioClip> clip(const std::string& name, float seconds = 1.f) {
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(size_t(seconds * eng::AudioClip::kRate), 0.f));
}

struct Sound : ::testing::Test {
    gw::World w;
    SoundManager* sm = nullptr;
    eng::AudioSystem* audio = nullptr;
    void SetUp() override {
        sm = w.sound;
        w.begin();
        audio = eng::AudioSystem::current();
        ASSERT_NE(audio, nullptr);
        // Clears whatever was started while the world began, so each test's log holds only its own
        // sounds.
        audio->clearPlayed();
    }
    // Clips played (main starts and one-shots) on the source named `source`, in order.
    std::vector<std::string> playedOn(const std::string& source) const {
        std::vector<std::string> out;
        // The log covers all sources together; entries are picked by their path under the
        // SoundManager object and keep their order.
        for (auto& p : audio->played())
            if (p.source == "SoundManager/" + source) out.push_back(p.clip);
        return out;
    }
};

TEST_F(Sound, EffectsOverlapAndStopTogether) {
    sm->PlayEffect(clip("pop"));
    sm->PlayEffect(clip("click"));
    sm->PlayEffect(nullptr);  // nothing to play
    // The null clip leaves no entry, and the second effect does not cut off the first: both still
    // count as one-shots below.
    EXPECT_EQ(playedOn("effectSource"), (std::vector<std::string>{"pop", "click"}));
    EXPECT_EQ(audio->oneShotCount(*sm->effectSource), 2);
    sm->PlayEffectStop();
    EXPECT_EQ(audio->oneShotCount(*sm->effectSource), 0);
}

TEST_F(Sound, ALoopAskedForAgainGoesOnADifferentOneReplacesItAndStoppingClearsIt) {
    auto water = clip("water"), engine = clip("engine");
    sm->PlayLoop(water);
    EXPECT_TRUE(sm->loopSource->isPlaying());
    sm->PlayLoop(water);  // the same loop again: no restart
    // The log gets an entry for each start, so a single "water" after two calls shows that the
    // second one did not restart the loop.
    EXPECT_EQ(playedOn("loopSource"), (std::vector<std::string>{"water"}));
    sm->PlayLoop(engine);  // another loop on the same source: it is the one heard now
    EXPECT_TRUE(sm->loopSource->isPlaying());
    EXPECT_EQ(sm->loopSource->clip, engine);
    EXPECT_EQ(sm->loopSource->playingClip(), engine);
    EXPECT_EQ(playedOn("loopSource"), (std::vector<std::string>{"water", "engine"}));
    sm->StopLoop();
    EXPECT_FALSE(sm->loopSource->isPlaying());
    // Stopping also clears the clip. The next request for the same loop therefore starts it anew,
    // which gives the third log entry below.
    EXPECT_EQ(sm->loopSource->clip, nullptr);
    sm->PlayLoop(engine);
    EXPECT_TRUE(sm->loopSource->isPlaying());
    EXPECT_EQ(playedOn("loopSource"), (std::vector<std::string>{"water", "engine", "engine"}));
}

TEST_F(Sound, FireFryingAndBowlShareASourceAndTheLastAskedForIsHeard) {
    auto fire = clip("fire"), fry = clip("fry"), bowl = clip("bowl");
    sm->FireOtherLoop(fire);
    sm->FrySoundStart(fry);
    // No stop is needed in between: frying takes the source over from the fire.
    EXPECT_EQ(sm->fireOtherloopSource->playingClip(), fry);
    sm->BowlShakeSart(bowl);
    sm->BowlShakeSart(bowl);
    EXPECT_EQ(sm->fireOtherloopSource->playingClip(), bowl);
    // The bowl sound was asked for twice but is logged once, as it was already the one playing.
    EXPECT_EQ(playedOn("fireOtherloopSource"), (std::vector<std::string>{"fire", "fry", "bowl"}));
}

TEST_F(Sound, EachLoopOperationDrivesItsOwnSource) {
    struct Case {
        void (SoundManager::*start)(const SoundManager::Clip&);
        void (SoundManager::*stop)();
        // Member pointers let one loop run every start and stop pair and look at the source that
        // pair is meant to drive.
        eng::Ref<eng::AudioSource> SoundManager::*source;
    };
    SoundManager* s = sm;
    const std::vector<Case> cases{Case{&SoundManager::PlayOtherLoop, &SoundManager::StopOtherLoop, &SoundManager::OtherloopSource},
                   Case{&SoundManager::FrySoundStart, &SoundManager::FrySoundStop, &SoundManager::fireOtherloopSource},
                   Case{&SoundManager::BowlShakeSart, &SoundManager::BowlShakeStop, &SoundManager::fireOtherloopSource},
                   Case{&SoundManager::FireOtherLoop, &SoundManager::FireStopOtherLoop, &SoundManager::fireOtherloopSource},
                   Case{&SoundManager::OwlOtherLoop, &SoundManager::OwlStopOtherLoop, &SoundManager::owlOtherloopSource},
                   Case{&SoundManager::MixingSoundStart, &SoundManager::MixingSoundStop, &SoundManager::owlOtherloopSource},
                   Case{&SoundManager::BushSoundStart, &SoundManager::BushSoundPauseStop, &SoundManager::owlOtherloopSource}};
    for (const Case& c : cases) {
        eng::AudioSource* src = (s->*c.source).get();
        // A new clip for each case, so the comparison below cannot pass on one left by an earlier
        // case that used the same source. The brackets around the member pointer calls are
        // required, since a call binds tighter than ->*.
        auto k = clip("k");
        (s->*c.start)(k);
        EXPECT_TRUE(src->isPlaying());
        EXPECT_EQ(src->clip, k);
        (s->*c.stop)();
        EXPECT_FALSE(src->isPlaying());
        EXPECT_EQ(src->clip, nullptr);
    }
    EXPECT_FALSE(s->loopSource->isPlaying());  // none of them touched the general loop
}

TEST_F(Sound, MixingAndBushShareThePauseMarkerAndResumeOnce) {
    auto mix = clip("mix");
    sm->MixingSoundStart(mix);
    // The marker goes from 0 to 1 on a pause and to 2 when the next start resumes. A further start
    // leaves it at 2.
    EXPECT_EQ(sm->pauseMarker(), 0);
    sm->MixingSoundPause();
    EXPECT_EQ(sm->pauseMarker(), 1);
    EXPECT_TRUE(sm->owlOtherloopSource->isPaused());
    sm->MixingSoundStart(mix);
    EXPECT_EQ(sm->pauseMarker(), 2);
    EXPECT_TRUE(sm->owlOtherloopSource->isPlaying());
    sm->MixingSoundStart(mix);
    EXPECT_EQ(sm->pauseMarker(), 2);

    sm->BushSoundPause();  // the bush sounds share the source and the marker
    // The bush pause takes the marker from 2 back to 1, so the mixing start that follows resumes a
    // source that it did not pause itself.
    EXPECT_EQ(sm->pauseMarker(), 1);
    sm->MixingSoundStart(mix);
    EXPECT_TRUE(sm->owlOtherloopSource->isPlaying());
    EXPECT_EQ(sm->pauseMarker(), 2);
    sm->MixingSoundStop();
    EXPECT_EQ(sm->pauseMarker(), 2);  // stopping leaves the marker
}

TEST_F(Sound, BowlShakePauseIsNotResumedByItsStart) {
    auto bowl = clip("bowl");
    sm->BowlShakeSart(bowl);
    sm->BowlShakePause();
    // Unlike the mixing and bush pauses, this one leaves the marker at 0, so the next start has
    // nothing telling it to resume.
    EXPECT_EQ(sm->pauseMarker(), 0);
    EXPECT_TRUE(sm->fireOtherloopSource->isPaused());
    size_t before = playedOn("fireOtherloopSource").size();
    sm->BowlShakeSart(bowl);
    EXPECT_EQ(sm->pauseMarker(), 0);
    EXPECT_EQ(playedOn("fireOtherloopSource").size(), before + 1);  // a fresh start, not a resume
}

TEST_F(Sound, CheerUpPlaysACheerThenTheHitEffect) {
    // With a single cheer in the list the pick is certain, so the exact order can be checked.
    sm->arrayOfCheerUps = {clip("yay")};
    sm->hitPSEffect = clip("hit");
    sm->PlayCherUp();
    sm->PlayCherUp();
    EXPECT_EQ(playedOn("effectSource"), (std::vector<std::string>{"yay", "hit", "yay", "hit"}));
    // An empty list is allowed: the call must still return, with the hit effect as the last clip
    // logged.
    sm->arrayOfCheerUps.clear();
    sm->PlayCherUp();
    EXPECT_EQ(playedOn("effectSource").back(), "hit");
}

TEST_F(Sound, PickUpPlaysTheTappingSoundThroughTheEffectSource) {
    Interactable* duck = w.item("Duck", {0, 0, 0});
    duck->tappingSound = clip("squeak");
    // The fixture began the world before the duck existed, so it is begun again with the duck in
    // it.
    w.begin();
    w.down({0, 0, 0});
    EXPECT_EQ(playedOn("effectSource"), (std::vector<std::string>{"squeak"}));
}

// ---- the persistent music ----

eng::GameObject* musicObject(const std::string& name) {
    auto g = eng::GameObject::createDetached(name);
    g->addComponent<BgSoundController>();
    auto* src = g->addComponent<eng::AudioSource>();
    src->clip = clip("music", 4);
    src->loop = true;
    // Ownership passes to the caller through a raw pointer; the loader below wraps it in a
    // unique_ptr again at once.
    return g.release();
}

TEST(BgSound, SecondCopyRemovesItselfAndTheFirstPlaysOn) {
    eng::Engine engine;
    // Every room loaded this way brings its own copy of the music object, which is what makes a
    // second one appear. The extra object named after the room shows that the room really loaded.
    eng::SceneManager::setLoader([](const std::string& name, eng::Scene& into, std::string&) {
        into.adopt(std::unique_ptr<eng::GameObject>(musicObject("BgSound")));
        auto other = eng::GameObject::createDetached(name + "Stuff");
        into.adopt(std::move(other));
        return true;
    });
    ASSERT_TRUE(eng::SceneManager::loadNow("RoomA"));
    engine.step(gw::kDt);
    BgSoundController* first = BgSoundController::Instance();
    ASSERT_NE(first, nullptr);
    // Held as a Ref so that, after the room change, it can be tested whether the source still
    // exists before it is used.
    eng::Ref<eng::AudioSource> music(first->getComponent<eng::AudioSource>());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(first->gameObject().scene(), &eng::SceneManager::persistentScene());

    eng::SceneManager::loadScene("RoomB");
    // The room change is only requested above; the steps let it happen and let the extra copy
    // remove itself.
    engine.step(gw::kDt);
    engine.step(gw::kDt);
    EXPECT_EQ(BgSoundController::Instance(), first);
    EXPECT_TRUE(music);
    EXPECT_TRUE(music->isPlaying());
    int copies = 0;
    eng::SceneManager::forEachLoadedRoot([&](eng::GameObject& g) { copies += g.name == "BgSound"; });
    EXPECT_EQ(copies, 1);
    EXPECT_NE(eng::GameObject::find("RoomBStuff"), nullptr);
    // The copy never made a sound.
    int starts = 0;
    for (auto& p : eng::AudioSystem::current()->played()) starts += p.clip == "music";
    // The one start is the first room's. A copy that played even briefly before removing itself
    // would make this 2.
    EXPECT_EQ(starts, 1);
    // The loader is static and would otherwise stay in place for tests that run later.
    eng::SceneManager::setLoader(nullptr);
}

}  // namespace
