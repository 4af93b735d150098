/*
 * Follows sound from its recipe or file to the voice that plays it: recipes are rendered and files
 * decoded into mono samples, sources are played, paused and stopped, and outputs receive the
 * voices. Most source tests step an Engine through fixed frames with the silent output, so a clip
 * ends by game frames and not by a device. Where it matters what the output is told, a recording
 * output is installed before the first play. Tests of late clips hold the render worker and call
 * samples() to choose the moment a clip becomes ready. Backend preference, content root, job
 * settings and environment variables are shared by the whole process, and the mixer tests set
 * theirs before they build an Engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/StateDump.h"
#include "engine/time/Time.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A step of about 0.0167 s, so 0.25 s is 15 frames. The usual tolerance of 0.02 s on times is a
// little more than one frame.
constexpr float kFrame = 1.f / 60;

// The clip is built from finished samples, so it can start at once with no worker involved. Half a
// second is 22,050 samples, all of the same value.
std::shared_ptr<AudioClip> makeClip(const std::string& name, float seconds, float value = 0.25f) {
    return std::make_shared<AudioClip>(name, std::vector<float>(size_t(seconds * AudioClip::kRate), value));
}

// An output that remembers what it was told, to see what the listener would hear.
class RecordingOutput : public AudioOutput {
public:
    // start() fills this by position, so the order of the fields matters there.
    struct Voice {
        std::string clip;
        bool loop = false;
        float volume = 0;
        bool paused = false;
        bool stopped = false;
    };
    // The map belongs to the test because the audio system takes ownership of the output; through
    // the map the test can still see the voices.
    std::map<int, Voice>* voices;
    explicit RecordingOutput(std::map<int, Voice>* v) : voices(v) {}
    // Ids count up from 0 and are not reused, and a stopped voice stays in the map with its flag
    // set. So voices.size() is the number of voices ever started, and the last entry is the
    // newest.
    int start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override {
        int id = next_++;
        (*voices)[id] = {clip->name(), loop, volume, false, false};
        return id;
    }
    // An id that was never started would be added to the map by operator[], and would show up as a
    // wrong voices.size().
    void stop(int v) override { (*voices)[v].stopped = true; }
    void pause(int v) override { (*voices)[v].paused = true; }
    void resume(int v) override { (*voices)[v].paused = false; }
    void setVolume(int v, float vol) override { (*voices)[v].volume = vol; }

private:
    int next_ = 0;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { AudioSystem::setBackendPreference(AudioSystem::Backend::Silent); }
    AudioSystem& audio() { return *engine.system<AudioSystem>(); }
    // Turns playOnAwake off and sets the clip only after the component is added, so the plays on
    // record are the ones the test asked for. The game object owns the source; the pointer is good
    // until that object is destroyed.
    AudioSource* makeSource(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr, bool loop = false) {
        auto* go = GameObject::create(name);
        auto* src = go->addComponent<AudioSource>();
        src->playOnAwake = false;
        src->clip = std::move(clip);
        src->loop = loop;
        return src;
    }
    void run(float seconds) { engine.run(seconds, kFrame); }
    std::map<int, RecordingOutput::Voice> voices;  // outlives the engine, whose teardown stops voices
    Engine engine;
};

}  // namespace

TEST_F(AudioTest, SilentBackendIsTheDefault) {
    EXPECT_EQ(audio().backend(), AudioSystem::Backend::Silent);
}

TEST_F(AudioTest, ClipThatDoesNotLoopEndsByItself) {
    auto* src = makeSource("Tap", makeClip("drip", 0.5f));
    src->play();
    run(0.25f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 0.02f);
    // 0.25 + 0.3 = 0.55 s is past the end at 0.5 s. A clip that ran out must leave the source as
    // if it had never played: not paused, at time 0, with no playing clip.
    run(0.3f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(src->isPaused());
    EXPECT_EQ(src->time(), 0.f);
    EXPECT_EQ(src->playingClip(), nullptr);
}

TEST_F(AudioTest, LoopingClipWrapsWithoutBeingPlayedAgain) {
    auto* src = makeSource("Fountain", makeClip("water", 0.5f), true);
    src->play();
    run(1.3f);
    EXPECT_TRUE(src->isPlaying());
    // 1.3 s is two full passes of 0.5 s and 0.3 s of a third.
    EXPECT_NEAR(src->time(), 0.3f, 0.03f);
    ASSERT_EQ(audio().played().size(), 1u);  // one start; wrapping is not a new play
}

TEST_F(AudioTest, PlayRestartsFromTheBeginningAndIsRecordedEachTime) {
    auto* src = makeSource("Radio", makeClip("song", 2.f), true);
    src->play();
    run(0.5f);
    src->play();
    // No frame has run since the second play(), so the position must be back at exactly 0.
    EXPECT_EQ(src->time(), 0.f);
    run(0.1f);
    EXPECT_NEAR(src->time(), 0.1f, 0.02f);
    ASSERT_EQ(audio().played().size(), 2u);
    EXPECT_EQ(audio().played()[1].clip, "song");
    EXPECT_EQ(audio().played()[1].source, "Radio");
    EXPECT_FALSE(audio().played()[1].oneShot);
    // The record keeps the game's time of the request, 0.5 s after the start, and not the position
    // in the clip, which went back to 0.
    EXPECT_NEAR(audio().played()[1].time, 0.5f, 0.02f);
}

TEST_F(AudioTest, PauseHoldsThePositionAndResumeGoesOnFromIt) {
    auto* src = makeSource("Owl", makeClip("hoot", 1.f));
    src->play();
    run(0.4f);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    float held = src->time();
    // Twice the clip's length: a position that still moved would have run past the end. The
    // comparison is exact because a held position must not change at all.
    run(2.f);
    EXPECT_EQ(src->time(), held);
    src->unPause();
    EXPECT_TRUE(src->isPlaying());
    run(0.5f);
    EXPECT_TRUE(src->isPlaying());  // 0.9 s in: not yet at the end
    // 0.4 + 0.5 + 0.2 = 1.1 s of sound in all, past the end at 1 s.
    run(0.2f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio().played().size(), 1u);  // resuming is not a new play
}

TEST_F(AudioTest, PauseAndUnpauseDoNothingWhenNothingPlays) {
    auto* src = makeSource("Idle", makeClip("a", 1.f));
    // Pausing an idle source must leave no mark, or isPaused() would report a hold with nothing to
    // resume.
    src->pause();
    EXPECT_FALSE(src->isPaused());
    src->unPause();
    src->play();
    src->unPause();  // not paused: nothing to resume
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapEndByThemselvesAndStopEndsThem) {
    auto* src = makeSource("Effects");
    auto pickClip = makeClip("pick", 0.2f), cheerClip = makeClip("cheer", 1.f);
    src->playOneShot(pickClip);
    // The same clip twice must count twice: a one-shot gets its own voice and does not restart the
    // one before.
    src->playOneShot(pickClip);
    src->playOneShot(cheerClip);
    EXPECT_EQ(audio().oneShotCount(*src), 3);
    EXPECT_FALSE(src->isPlaying());  // is-playing is about the main clip
    // Both picks of 0.2 s are over and the cheer has 0.7 s left, so the stop() below has something
    // to cut short.
    run(0.3f);
    EXPECT_EQ(audio().oneShotCount(*src), 1);
    src->stop();
    EXPECT_EQ(audio().oneShotCount(*src), 0);
    // The record is a history: stopping or ending a sound takes nothing out of it.
    ASSERT_EQ(audio().played().size(), 3u);
    for (auto& p : audio().played()) EXPECT_TRUE(p.oneShot);
}

TEST_F(AudioTest, OneShotsPauseWithTheirSource) {
    auto* src = makeSource("Effects", makeClip("loop", 1.f), true);
    src->play();
    src->playOneShot(makeClip("short", 0.2f));
    src->pause();
    // Five times the length of the one-shot, which survives only if its time stands still with the
    // source. After unPause() its full 0.2 s is left, and 0.3 s is enough to end it.
    run(1.f);
    EXPECT_EQ(audio().oneShotCount(*src), 1);
    src->unPause();
    run(0.3f);
    EXPECT_EQ(audio().oneShotCount(*src), 0);
}

TEST_F(AudioTest, VolumeChangesReachEveryVoiceThatPlays) {
    // Installed before the first play, so the main clip becomes voice 0 and the one-shot voice 1.
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    auto* src = makeSource("Music", makeClip("tune", 5.f), true);
    src->setVolume(0.8f);
    src->play();
    src->playOneShot(makeClip("ding", 2.f), 0.5f);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.8f);
    // A one-shot sounds at the source's volume times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(voices[1].volume, 0.4f);
    src->setVolume(0.f);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.f);
    EXPECT_FLOAT_EQ(voices[1].volume, 0.f);
    src->setVolume(3.f);  // clamped
    EXPECT_FLOAT_EQ(src->volume(), 1.f);
    // The source is held at 1, so the one-shot is at 1 * 0.5. Its scale has to be stored apart
    // from the voice's volume, since nothing could be worked back from the 0 it had just before.
    EXPECT_FLOAT_EQ(voices[1].volume, 0.5f);
}

TEST_F(AudioTest, OutputFollowsPauseStopAndTheLoopFlag) {
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    auto* src = makeSource("Fire", makeClip("crackle", 0.5f), false);
    src->play();
    src->loop = true;  // switched on during a single pass: the output is restarted looping at the wrap
    // 0.1 s past the wrap at 0.5 s. Voice 0 was started for a single pass, so the output needs a
    // second, looping voice to go on.
    run(0.6f);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0].stopped);
    EXPECT_TRUE(voices[1].loop);
    EXPECT_TRUE(src->isPlaying());
    src->pause();
    EXPECT_TRUE(voices[1].paused);
    src->unPause();
    EXPECT_FALSE(voices[1].paused);
    src->loop = false;  // switched off: the looping voice ends at the clip's end
    // From 0.1 s into the pass this reaches 0.6 s, past the end. The output would loop voice 1 for
    // ever, so the system itself has to stop it.
    run(0.5f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(voices[1].stopped);
}

// A recipe clip that nobody has rendered yet; the worker is held so it stays so until the test
// renders it (samples()), as if the worker were busy with another sound.
std::shared_ptr<AudioClip> unrenderedClip(const std::string& name, float seconds) {
    // planText checks and times the recipe without making samples. A release of 0 makes the clip
    // last exactly the given seconds; the default release would add a tail of 0.05 s.
    std::string err;
    auto plan = SoundRecipe::planText(R"({"parts":[{"freq":330,"dur":)" + std::to_string(seconds) + R"(,"release":0}]})",
                                      name + ".json", err);
    EXPECT_NE(plan, nullptr) << err;
    return std::make_shared<AudioClip>(name, plan);
}
// Holds the shared render worker for as long as the object lives. The destructor lets it go even
// when an ASSERT leaves the test early, so later tests still get their clips rendered.
struct HeldRenderWorker {
    HeldRenderWorker() { AudioClip::holdRenderWorker(true); }
    ~HeldRenderWorker() { AudioClip::holdRenderWorker(false); }
};

// Asking to play a clip that is not rendered never renders it on the asking thread: its voice
// starts on the first frame after it is ready, once however often it was asked, and never when
// the source was stopped first. The record still says what was asked, when.
TEST_F(AudioTest, AClipNotRenderedYetStartsWhenReadyAndOnlyIfStillWanted) {
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    HeldRenderWorker held;
    auto music = unrenderedClip("music", 2.f);
    auto* src = makeSource("Music", music, true);
    // Moves the clock on, so that the recorded time of the request, 0.1 s, differs both from 0 and
    // from the 0.3 s at which the clip becomes ready.
    run(0.1f);
    src->play();
    src->play();  // asked again before it is ready
    run(0.2f);
    EXPECT_FALSE(music->rendered());  // not on this thread
    EXPECT_TRUE(voices.empty());
    // The source counts as playing from the moment it was asked, though the output has no voice
    // for it yet.
    EXPECT_TRUE(src->isPlaying());
    music->samples();  // ready now
    // One frame is all it takes for the system to notice the finished samples and start the voice.
    run(kFrame);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "music");
    EXPECT_TRUE(voices[0].loop);
    // Both requests are on record although they led to one voice.
    ASSERT_EQ(audio().played().size(), 2u);
    EXPECT_NEAR(audio().played()[0].time, 0.1f, 1e-3f);

    auto door = unrenderedClip("door", 2.f);
    auto* other = makeSource("Door", door, true);
    other->play();
    run(0.1f);
    other->stop();
    door->samples();
    run(0.5f);
    // The one voice is still the music from above; the door never reached the output, yet its play
    // brings the record to three.
    EXPECT_EQ(voices.size(), 1u);  // stopped before it was ready: never heard
    EXPECT_EQ(audio().played().size(), 3u);
}

// A recipe the worker has rendered is ready for the frames: its voice starts without anyone else
// asking for its samples.
TEST_F(AudioTest, ARecipeRenderedByTheWorkerStartsItsVoice) {
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    auto tune = unrenderedClip("tune", 0.5f);
    // It loops because the frames below advance game time much faster than the real clock: 600 of
    // them are 10 s, and a single pass of 0.5 s could be over before the worker is done.
    makeSource("Tune", tune, true)->play();
    // Leaves as soon as a voice appears; the limit on frames keeps a worker that never finishes
    // from hanging the test.
    for (int frame = 0; frame < 600 && voices.empty(); ++frame) {
        run(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker's turn
    }
    ASSERT_EQ(voices.size(), 1u) << "the voice started once the worker was done";
    EXPECT_EQ(voices.begin()->second.clip, "tune");
    EXPECT_TRUE(tune->rendered());
}

// Without worker threads (the browser) recipes are rendered on the game's thread at the start of
// the frames, within the frame's budget: never where a play asks for them, a frame's first always
// (so the queue drains), the next only if it fits. Each clip's voice starts on the frame its recipe
// is rendered.
TEST_F(AudioTest, WithoutWorkerThreadsRecipesRenderInTheFramesAndTheirVoicesStart) {
    // Puts the process-wide job settings back however the test ends, including through a failed
    // ASSERT; otherwise later tests would run without workers.
    struct Restore {
        ~Restore() {
            Jobs::setThreaded(true);
            Jobs::setFrameBudgetMs(Jobs::kFrameBudgetMs);
        }
    } restore;
    Jobs::setThreaded(false);
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    run(kFrame);
    Jobs::setFrameBudgetMs(1e-6);  // every recipe more than a frame allows: one a frame
    // Counting starts after the first frame, so the totals at the end cover just the three frames
    // of the loop.
    Jobs::resetStats();
    const char* names[] = {"first", "second", "third"};
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const char* n : names) {
        clips.push_back(unrenderedClip(n, 0.5f));
        makeSource(n, clips.back())->play();
    }
    // Checked before any frame runs: play() may only queue the recipe.
    for (auto& c : clips) EXPECT_FALSE(c->rendered()) << "not rendered where it is asked for";
    for (size_t frame = 0; frame < clips.size(); ++frame) {
        run(kFrame);
        SCOPED_TRACE(frame);
        // Recipes are rendered in the order they were asked for. After frame 1 the clips 0 and 1
        // are ready and clip 2 is not.
        for (size_t k = 0; k < clips.size(); ++k) EXPECT_EQ(clips[k]->rendered(), k <= frame) << names[k];
        ASSERT_EQ(voices.size(), frame + 1);
        // Voice ids only grow, so the map's last entry is the voice started on this frame.
        EXPECT_EQ(voices.rbegin()->second.clip, names[frame]);
    }
    // One recipe a frame: three slices of work, spread over three frames.
    EXPECT_EQ(Jobs::stats().slices, 3);
    EXPECT_EQ(Jobs::stats().frames, 3);

    // With the whole budget, a frame renders what it can of the queue (these are short).
    Jobs::setFrameBudgetMs(Jobs::kFrameBudgetMs);
    auto a = unrenderedClip("a", 0.2f), b = unrenderedClip("b", 0.2f);
    makeSource("A", a)->play();
    makeSource("B", b)->play();
    run(kFrame);
    EXPECT_TRUE(a->rendered() && b->rendered());
    // The three voices of the loop and these two, which both started on a single frame.
    EXPECT_EQ(voices.size(), 5u);
}

// A one-shot starts once ready if that is soon enough after it was asked, else it is dropped; its
// time runs from the moment it was asked either way.
TEST_F(AudioTest, ALateOneShotStartsSoonOrNotAtAll) {
    audio().setOutput(std::make_unique<RecordingOutput>(&voices));
    HeldRenderWorker held;
    auto* src = makeSource("Bell", makeClip("unused", 1.f));
    auto soon = unrenderedClip("soon", 0.5f), late = unrenderedClip("late", 0.5f);
    src->playOneShot(soon);
    src->playOneShot(late);
    // Both were asked at time 0. This one becomes ready at 0.1 s, the other only after a further
    // kLateStartSeconds, which is just over the limit.
    run(0.1f);
    soon->samples();
    run(AudioSystem::kLateStartSeconds);
    late->samples();
    run(kFrame);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "soon");
    // The dropped one-shot still counts, as its time runs unheard. The counts here and below need
    // both clips of 0.5 s to be unfinished now and over 0.3 s later, so they hold only for a
    // kLateStartSeconds between about 0.08 and 0.38.
    EXPECT_EQ(audio().oneShotCount(*src), 2);
    run(0.3f);
    EXPECT_EQ(audio().oneShotCount(*src), 0);  // both ended on time
    EXPECT_EQ(voices.size(), 1u);
    EXPECT_EQ(audio().played().size(), 2u);
}

TEST_F(AudioTest, ReassigningTheClipWhilePlayingKeepsTheSourcePlaying) {
    auto* src = makeSource("Loop", makeClip("water", 1.f), true);
    src->play();
    auto bush = makeClip("bush", 1.f);
    src->clip = bush;
    EXPECT_TRUE(src->isPlaying());
    // The clip field says what the next play() will use; the source keeps the clip it is sounding
    // separately, so the assignment does not cut the water off.
    EXPECT_EQ(src->playingClip()->name(), "water");
    src->stop();
    src->clip = nullptr;
    EXPECT_FALSE(src->isPlaying());
    src->clip = bush;
    src->play();
    EXPECT_EQ(src->playingClip(), bush);
}

TEST_F(AudioTest, PlayWithoutAClipDoesNothing) {
    auto* src = makeSource("Empty");
    src->play();
    EXPECT_FALSE(src->isPlaying());
    src->playOneShot(nullptr);
    EXPECT_TRUE(audio().played().empty());
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenEnabledAndInactiveSourcesStayQuiet) {
    auto* go = GameObject::create("BgSound");
    // Deactivated before the source is added, because playOnAwake is left on here and would act as
    // soon as the object is active.
    go->setActive(false);
    auto* src = go->addComponent<AudioSource>();
    src->clip = makeClip("music_loop", 3.f);
    src->loop = true;
    src->play();
    src->playOneShot(src->clip);
    EXPECT_FALSE(src->isPlaying());
    // A play refused on an inactive object is not recorded either, so the record lists only
    // requests that were accepted.
    EXPECT_TRUE(audio().played().empty());
    go->setActive(true);  // wakes: playOnAwake starts the clip
    EXPECT_TRUE(src->isPlaying());
    go->setActive(false);  // deactivated: stops
    EXPECT_FALSE(src->isPlaying());
    src->setEnabled(false);
    // The object is active again but its source is disabled: neither waking nor an explicit play()
    // may start it.
    go->setActive(true);
    src->play();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SoundGoesOnWhileTheGameIsPaused) {
    auto* src = makeSource("Popup", makeClip("open", 0.3f));
    // With a time scale of 0 the scaled game time stands still, so the clip can end only if sound
    // runs on unscaled time.
    Time::setTimeScale(0);
    src->play();
    run(0.5f);
    EXPECT_FALSE(src->isPlaying());
    // The scale is shared by the process. The check above is an EXPECT, so this line is reached
    // even when it fails.
    Time::setTimeScale(1);
}

TEST_F(AudioTest, DestroyedSourceStopsAndItsOneShotsGo) {
    auto* src = makeSource("Gone", makeClip("a", 1.f), true);
    src->play();
    src->playOneShot(makeClip("b", 1.f));
    // src must not be used from here on, as the object takes its source with it.
    GameObject::destroy(&src->gameObject());
    run(kFrame);
    // Runs past the 1 s end of the one-shot and round the loop, the moments at which the system
    // would turn to the source again. Passing means getting through without a crash.
    run(2.f);  // nothing left refers to the freed source
    SUCCEED();
}

TEST_F(AudioTest, DumpHasTheSoundsSectionAndSourceState) {
    auto* src = makeSource("Effects", makeClip("music", 2.f), true);
    src->play();
    src->playOneShot(makeClip("pop", 0.1f));
    src->pause();
    Json dump = StateDump::build();
    ASSERT_TRUE(dump.contains("sounds"));
    // One entry for play() and one for the one-shot, in the order they were asked, so index 1 is
    // the pop.
    ASSERT_EQ(dump["sounds"].size(), 2u);
    EXPECT_EQ(dump["sounds"][1]["clip"], "pop");
    EXPECT_EQ(dump["sounds"][1]["source"], "Effects");
    EXPECT_EQ(dump["sounds"][1]["oneShot"], true);

    const ComponentType* t = ComponentRegistry::byName("AudioSource");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->dumpExtra);
    Json extras = Json::object();
    // The source's own part of the dump is called directly, to check its fields without searching
    // the whole tree for the object.
    t->dumpExtra(*src, extras);
    EXPECT_EQ(extras["clip"], "music");
    EXPECT_EQ(extras["playing"], false);
    EXPECT_EQ(extras["paused"], true);
    EXPECT_EQ(extras["loop"], true);
    for (const char* f : {"clip", "loop", "playOnAwake", "volume"}) EXPECT_NE(t->field(f), nullptr) << f;
}

// ---- recipes and files ----

namespace {

// Crossings of zero going up, per second: the frequency of a plain tone.
double risingCrossingsPerSecond(const std::vector<float>& s) {
    // Counts steps from below zero to zero or above and divides by the duration. A tone that
    // starts at 0 has no negative sample before its first rise, so 440 Hz over 0.5 s gives 219
    // crossings, or 438 a second. This is why callers allow a few hertz.
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n / (double(s.size()) / AudioClip::kRate);
}

// The largest distance from zero on either side; an empty vector gives 0.
float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST(SoundRecipe, RendersATonePitchAndLength) {
    std::vector<float> s;
    std::string err;
    ASSERT_TRUE(SoundRecipe::render(Json::parse(R"({"parts":[{"freq":440,"dur":0.5,"release":0,"gain":0.5}]})"), s, err)) << err;
    // With no release the length is exactly the duration, 22,050 samples. The gain comes through
    // unscaled as the peak, as a single part at 0.5 needs no limiting.
    EXPECT_EQ(s.size(), size_t(0.5 * AudioClip::kRate));
    EXPECT_NEAR(risingCrossingsPerSecond(s), 440, 4);
    EXPECT_NEAR(peakOf(s), 0.5f, 0.01f);
}

TEST(SoundRecipe, SweepsGlideToTheTargetFrequency) {
    std::vector<float> s;
    std::string err;
    ASSERT_TRUE(SoundRecipe::render(Json::parse(R"({"parts":[{"freq":200,"to":800,"dur":1,"release":0}]})"), s, err)) << err;
    // The first and last tenth of a second, 4,410 samples each, so one crossing is worth 10 Hz.
    // The glide is exponential: the head runs from 200 to about 230 Hz and the tail from about 696
    // to 800 Hz, well clear of the two limits.
    std::vector<float> head(s.begin(), s.begin() + 4410), tail(s.end() - 4410, s.end());
    EXPECT_LT(risingCrossingsPerSecond(head), 260);
    EXPECT_GT(risingCrossingsPerSecond(tail), 700);
}

TEST(SoundRecipe, LoopLengthIsMusicalAndTailsWrapToTheStart) {
    std::vector<float> s;
    std::string err;
    // Two beats at 120 bpm = 1 s; the note's release would sound past the end.
    ASSERT_TRUE(SoundRecipe::render(
        Json::parse(R"({"bpm":120,"loop":true,"tracks":[{"notes":"r:1 A4:1","legato":1,"attack":0,"release":0.3}]})"), s, err))
        << err;
    // The loop stays exactly as long as its beats. A release added to the end would put a gap into
    // the rhythm at each pass.
    EXPECT_EQ(s.size(), size_t(AudioClip::kRate));
    // The first beat is a rest, so sound in the opening 0.1 s can only be the note's release,
    // carried over from the end.
    float startPeak = peakOf(std::vector<float>(s.begin(), s.begin() + 4410));
    EXPECT_GT(startPeak, 0.05f);  // the tail of the note, wrapped round
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.1f);
}

// Gains of 3 would go far past full scale, so the renderer has to bring the peak down to 1 at
// most. The two renders are compared sample for sample, so the noise has to start from the same
// state each time.
TEST(SoundRecipe, NeverClipsAndNoiseIsRepeatable) {
    const char* loud = R"({"parts":[{"wave":"square","freq":100,"dur":0.2,"gain":3},{"wave":"noise","dur":0.2,"gain":3}]})";
    std::vector<float> a, b;
    std::string err;
    ASSERT_TRUE(SoundRecipe::render(Json::parse(loud), a, err)) << err;
    ASSERT_TRUE(SoundRecipe::render(Json::parse(loud), b, err)) << err;
    EXPECT_LE(peakOf(a), 1.f);
    EXPECT_EQ(a, b);
}

TEST(SoundRecipe, NoteNames) {
    double hz = 0;
    ASSERT_TRUE(SoundRecipe::noteFrequency("A4", hz));
    EXPECT_NEAR(hz, 440.0, 1e-9);
    ASSERT_TRUE(SoundRecipe::noteFrequency("C4", hz));
    // Equal temperament from A4: C4 is nine semitones below, 440 * 2^(-9/12) = 261.63. Bb3 is one
    // above A3, 220 * 2^(1/12) = 233.08.
    EXPECT_NEAR(hz, 261.63, 0.01);
    ASSERT_TRUE(SoundRecipe::noteFrequency("C#4", hz));
    EXPECT_NEAR(hz, 277.18, 0.01);
    ASSERT_TRUE(SoundRecipe::noteFrequency("Bb3", hz));
    EXPECT_NEAR(hz, 233.08, 0.01);
    // An unknown letter, no octave, an octave of two digits, a sharp with no octave, and the rest
    // sign, which has no frequency.
    for (const char* bad : {"H4", "C", "C44", "C#", "r"}) EXPECT_FALSE(SoundRecipe::noteFrequency(bad, hz)) << bad;
}

TEST(SoundRecipe, BadRecipesNameTheField) {
    struct Case {
        const char* recipe;
        const char* expected;
    };
    // Each expected text starts with the path to the field, counted from 0, so that an author can
    // find the mistake. Only this part is searched for, and the message may go on after it.
    const Case cases[] = {
        {R"({})", "parts: a recipe needs at least one part or track"},
        {R"({"parts":[{"dur":0.1}]})", "parts[0].freq: required"},
        {R"({"parts":[{"freq":440}]})", "parts[0].dur: required"},
        {R"({"parts":[{"freq":440,"dur":0.1,"wave":"organ"}]})", "parts[0].wave: expected one of"},
        {R"({"parts":[{"freq":440,"dur":0.1,"frq":3}]})", "parts[0].frq: unknown field"},
        {R"({"parts":[{"freq":-5,"dur":0.1}]})", "parts[0].freq: expected a number from 1 to 20000"},
        {R"({"parts":[{"freq":440,"dur":0.1,"partials":[[0,1]]}]})", "parts[0].partials[0]: expected [ratio > 0, gain]"},
        {R"({"tracks":[{"notes":"C4:1 X9:1"}]})", "tracks[0].notes: \"X9:1\" has an unknown note \"X9\""},
        {R"({"tracks":[{"notes":"C4"}]})", "tracks[0].notes: \"C4\" should be NOTE:BEATS"},
        {R"({"tracks":[{"notes":"C4:x"}]})", "tracks[0].notes: \"C4:x\" has no number of beats"},
        {R"({"loop":1,"parts":[{"freq":440,"dur":0.1}]})", "loop: expected true or false"},
        {R"({"volume":1,"parts":[{"freq":440,"dur":0.1}]})", "volume: unknown field"},
    };
    for (auto& c : cases) {
        std::vector<float> s;
        std::string err;
        EXPECT_FALSE(SoundRecipe::render(Json::parse(c.recipe), s, err)) << c.recipe;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.recipe << " gave: " << err;
    }
    std::vector<float> s;
    std::string err;
    // Text that is not JSON has no field to name, so the message starts with the file name passed
    // in. It goes through renderText because Json::parse in the loop above would throw before the
    // recipe code saw it.
    EXPECT_FALSE(SoundRecipe::renderText("{\"parts\": [", "sounds/x.json", s, err));
    EXPECT_NE(err.find("sounds/x.json: not valid JSON"), std::string::npos) << err;
}

TEST(SoundContent, EveryShippedSoundLoadsAndIsAudibleWithoutClipping) {
    fs::path dir = Assets::contentRoot() / "sounds";
    int count = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        // Sounds are asked for by name alone, with no folder or extension.
        std::string name = e.path().stem().string();
        std::string err;
        auto clip = Assets::get<AudioClip>(name, &err);
        ASSERT_NE(clip, nullptr) << err;
        // The lower limit catches a sound that renders but can hardly be heard, the upper one a
        // sound that reaches full scale.
        EXPECT_GT(peakOf(clip->samples()), 0.2f) << name;
        EXPECT_LE(peakOf(clip->samples()), 0.99f) << name;
        ++count;
    }
    // Without this a wrong or empty folder would pass, since the loop would have nothing to check.
    EXPECT_GT(count, 10);
    auto music = Assets::get<AudioClip>("music_loop");
    ASSERT_NE(music, nullptr);
    EXPECT_GT(music->length(), 4.f);
    const auto& s = music->samples();
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.02f);  // loops without a click
}

// Points the content root, which the whole process shares, at a temporary folder for the length of
// a test, and puts the old root back before the folder is deleted.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot = Assets::contentRoot();
        root = fs::temp_directory_path() / ("pp_sounds_" + std::to_string(::getpid()));
        fs::create_directories(root / "sounds");
        Assets::setContentRoot(root);
    }
    void TearDown() override {
        Assets::setContentRoot(oldRoot);
        fs::remove_all(root);
    }
    // 16-bit stereo WAV at 22,050 Hz holding a constant level.
    void writeWav(const std::string& name, float seconds, int16_t level) {
        // Binary mode keeps the bytes as they are. The two helpers write numbers in the machine's
        // own byte order, so the file is right on little-endian machines, the order that WAV uses.
        std::ofstream w(root / "sounds" / (name + ".wav"), std::ios::binary);
        auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
        uint32_t frames = uint32_t(seconds * 22050);
        w.write("RIFF", 4);
        // The size field counts what follows its own 8 bytes: 4 for WAVE, 24 for the format chunk
        // and 8 for the data header make 36, then 4 bytes a frame. For 0.2 s that is 4,410 frames
        // and 36 + 17,640.
        u32(36 + frames * 4);
        w.write("WAVEfmt ", 8);
        // The format chunk, in fixed order: its size of 16, plain PCM, two channels, the rate,
        // bytes a second, bytes a frame (two channels of 2), bits a sample.
        u32(16);
        u16(1);
        u16(2);
        u32(22050);
        u32(22050 * 4);
        u16(4);
        u16(16);
        w.write("data", 4);
        u32(frames * 4);
        // Two values a frame, left and right alike, so mixing down to mono must keep the level.
        for (uint32_t i = 0; i < frames * 2; ++i) u16(uint16_t(level));
    }
    fs::path oldRoot, root;
};

TEST_F(SoundFiles, WavIsConvertedToMono44100) {
    writeWav("knock", 0.2f, 8192);
    std::string err;
    auto clip = Assets::get<AudioClip>("knock", &err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_NEAR(clip->length(), 0.2f, 0.005f);
    // 8192 of 32768 is 0.25. The sample is taken from the middle, away from any effect of the rate
    // conversion at the ends.
    EXPECT_NEAR(clip->samples()[clip->samples().size() / 2], 0.25f, 0.01f);
}

TEST_F(SoundFiles, OggIsDecodedWithoutASoundDevice) {
    fs::copy_file(fs::path(PP_SOURCE_DIR) / "tests/fixtures/sounds/tone440.ogg", root / "sounds/tone.ogg");
    std::string err;
    auto clip = Assets::get<AudioClip>("tone", &err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_NEAR(clip->length(), 0.25f, 0.01f);
    // Over a quarter of a second one crossing is worth 4 Hz, so the tolerance is wider than for a
    // rendered tone. The peak gets more room too, as Ogg Vorbis is lossy.
    EXPECT_NEAR(risingCrossingsPerSecond(clip->samples()), 440, 10);
    EXPECT_NEAR(peakOf(clip->samples()), 0.5f, 0.1f);
}

TEST_F(SoundFiles, BrokenOrMissingFilesGiveAnErrorNamingTheFile) {
    {
        std::ofstream(root / "sounds/broken.wav") << "not a wav";
        std::ofstream(root / "sounds/badrecipe.json") << R"({"parts":[{"freq":440}]})";
    }
    // One string serves all the calls, so each failure has to write its own message over the last
    // one.
    std::string err;
    EXPECT_EQ(Assets::get<AudioClip>("broken", &err), nullptr);
    EXPECT_NE(err.find("broken.wav"), std::string::npos) << err;
    EXPECT_EQ(Assets::get<AudioClip>("badrecipe", &err), nullptr);
    EXPECT_NE(err.find("badrecipe.json: parts[0].dur"), std::string::npos) << err;
    EXPECT_EQ(Assets::get<AudioClip>("nothing", &err), nullptr);
    // When no file is found, the message lists the extensions that were tried.
    EXPECT_NE(err.find("nothing.wav, .ogg or .json"), std::string::npos) << err;
    // A name that leads out of the sounds folder must give no clip.
    EXPECT_EQ(Assets::get<AudioClip>("../escape", &err), nullptr);
}

// ---- the mixer ----

namespace {
// Sets environment variables and, when it goes, unsets them and chooses the silent backend again.
// SDL reads its driver when audio is opened, so the guard is filled before an Engine is built, and
// declared before it so that it outlives it.
struct EnvGuard {
    std::vector<std::string> names;
    void set(const char* n, const std::string& v) {
        names.push_back(n);
        ::setenv(n, v.c_str(), 1);
    }
    ~EnvGuard() {
        for (auto& n : names) ::unsetenv(n.c_str());
        AudioSystem::setBackendPreference(AudioSystem::Backend::Silent);
    }
};
}  // namespace

TEST(AudioMixer, SoundReallyReachesTheDevice) {
    fs::path out = fs::temp_directory_path() / ("pp_disk_audio_" + std::to_string(::getpid()) + ".raw");
    // A file left under the same process id would count as sound already heard.
    fs::remove(out);
    EnvGuard env;
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", out.string());
    AudioSystem::setBackendPreference(AudioSystem::Backend::Mixer);
    bool heard = false;
    {
        Engine engine;
        auto* audio = engine.system<AudioSystem>();
        ASSERT_EQ(audio->backend(), AudioSystem::Backend::Mixer);
        // Half a second of 440 Hz is 220 whole cycles, so the tone loops without a jump.
        std::vector<float> tone(AudioClip::kRate / 2);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * kPi * 440 * float(i) / AudioClip::kRate);
        auto* go = GameObject::create("Speaker");
        auto* src = go->addComponent<AudioSource>();
        src->clip = std::make_shared<AudioClip>("tone", tone);
        src->loop = true;
        src->play();
        src->playOneShot(src->clip, 0.5f);
        // The disk driver writes what the mixer hears as it goes; wait (at most a few seconds) for sound.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Each turn steps the game, then sleeps so that the mixer's own thread gets real time to
        // write. Silence is written as zero bytes, so a single byte other than 0 shows that the
        // tone came through.
        while (!heard && std::chrono::steady_clock::now() < deadline) {
            engine.step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(out, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (char b : bytes) heard = heard || b != 0;
        }
        src->stop();
    }
    // The Engine is gone by now and the device closed with it, so nothing writes to the file any
    // more.
    fs::remove(out);
    EXPECT_TRUE(heard);
}

TEST(AudioMixer, NoSoundDeviceFallsBackWithOneLogLine) {
    EnvGuard env;
    env.set("SDL_AUDIODRIVER", "no_such_driver");
    AudioSystem::setBackendPreference(AudioSystem::Backend::Mixer);
    // Cleared before the Engine exists, so that the one line counted below comes from this start.
    Log::clear();
    Engine engine;
    auto* audio = engine.system<AudioSystem>();
    int lines = 0;
    for (auto& l : Log::lines()) lines += l.find("audio: no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
    auto* go = GameObject::create("Speaker");
    auto* src = go->addComponent<AudioSource>();
    src->clip = makeClip("tick", 0.1f);
    src->play();
    // After the fallback the source behaves as with the silent output: the 0.1 s clip plays, ends
    // in time and stays on record.
    EXPECT_TRUE(src->isPlaying());
    engine.run(0.2f, kFrame);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(audio->played().empty());
}

// Without a device the sound library's own complaints (ALSA writes a line per step of its search
// to stderr) stay out of sight: the game's one line says it.
TEST(AudioMixer, ADeviceThatCannotBeOpenedLeavesOnlyTheGamesOwnLine) {
    EnvGuard env;
    env.set("SDL_AUDIODRIVER", "alsa");
    env.set("AUDIODEV", "no_such_pcm_device");
    AudioSystem::setBackendPreference(AudioSystem::Backend::Mixer);
    Log::clear();
    fs::path errFile = fs::temp_directory_path() / ("pp_audio_stderr_" + std::to_string(::getpid()));
    // Empties what C has buffered, so that earlier output goes to the real stderr and not into the
    // capture.
    std::fflush(stderr);
    // The redirection is done on descriptor 2 itself, because a C library's writes would pass by
    // any change to C++ streams. The copy is needed to put it back.
    int saved = ::dup(2);
    FILE* capture = std::fopen(errFile.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), 2);
    {
        // The Engine lives and dies inside this block, so messages from its teardown are captured
        // too.
        Engine engine;
        engine.step(kFrame);
    }
    // Flushed while descriptor 2 still leads to the file; done after the switch back, buffered
    // text would miss the capture.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    std::ifstream in(errFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(errFile);
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
    int lines = 0;
    for (auto& l : Log::lines()) lines += l.find("audio: no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// A recipe clip: checked and timed at load, rendered once, on first use or on a worker, and the
// same samples either way. The silent output keeps time without ever rendering it.
TEST_F(SoundFiles, ARecipeRendersOnlyWhenItsSamplesAreNeeded) {
    {
        std::ofstream r(root / "sounds" / "beep.json");
        r << R"({"parts":[{"freq":440,"to":660,"dur":0.3,"release":0.1,"decay":0.5,"cutoff":3000,"cutoffTo":800}]})";
    }
    std::string err;
    // Loaded directly and not through Assets::get, so that this clip and the ones below are not
    // shared through the asset cache.
    auto clip = AudioClip::load("beep", err);
    ASSERT_NE(clip, nullptr) << err;
    EXPECT_FALSE(clip->rendered());
    // The length comes from the checked plan, 0.3 s and a release of 0.1 s, before a single sample
    // exists.
    EXPECT_NEAR(clip->length(), 0.4f, 1e-4f);

    {
        AudioSystem::setBackendPreference(AudioSystem::Backend::Silent);
        Engine engine;
        auto* src = GameObject::create("S")->addComponent<AudioSource>();
        src->clip = clip;
        src->play();
        engine.run(0.2f);
        EXPECT_TRUE(src->isPlaying());
        // 0.2 + 0.25 = 0.45 s, past the end at 0.4 s.
        engine.run(0.25f);
        EXPECT_FALSE(src->isPlaying());  // it ended on time
        EXPECT_EQ(engine.system<AudioSystem>()->played().size(), 1u);
    }
    EXPECT_FALSE(clip->rendered());

    auto ahead = AudioClip::load("beep", err);
    ahead->renderInBackground();
    std::vector<float> direct;
    ASSERT_TRUE(SoundRecipe::render(Json::parse(R"({"parts":[{"freq":440,"to":660,"dur":0.3,"release":0.1,"decay":0.5,"cutoff":3000,"cutoffTo":800}]})"), direct, err));
    // Compared exactly, so the worker and the direct call must run the same arithmetic. samples()
    // has to give the full result whether or not the worker has finished.
    EXPECT_EQ(ahead->samples(), direct);
    EXPECT_EQ(clip->samples(), direct);
    EXPECT_TRUE(clip->rendered());
    EXPECT_EQ(clip->sampleCount(), direct.size());

    // Several queued at once; one dropped before the worker gets to it; each the same samples.
    std::vector<std::shared_ptr<AudioClip>> queued;
    for (int i = 0; i < 4; ++i) {
        queued.push_back(AudioClip::load("beep", err));
        queued.back()->renderInBackground();
    }
    // Drops the test's reference while the clip may still be waiting in the queue; the worker must
    // cope with that and go on to the others.
    queued[1].reset();
    for (auto& q : queued) {
        if (q) {
            EXPECT_EQ(q->samples(), direct);
        }
    }
}

namespace {
// The plain per-sample formulas of a voice (sin, pow and exp at every sample): the synthesiser's
// faster oscillators must give the same sound.
std::vector<float> referenceVoice(double freq, double to, double dur, double attack, double release, double decay,
                                  double gain, std::vector<std::pair<double, double>> partials, int wave) {
    const double rate = 44100, twoPi = 6.283185307179586;
    // The release comes on top of the duration: 0.5 s and 0.05 s give 24,255 samples.
    size_t n = size_t(std::ceil((dur + release) * rate));
    std::vector<double> phase(partials.size(), 0.0);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Stops at 1 when the duration is over, so the pitch holds at its target during the
        // release.
        double t = double(i) / rate, along = std::min(t / dur, 1.0);
        double env = attack > 0 && t < attack ? t / attack : 1.0;
        // The release falls in a straight line to 0 and multiplies whatever the attack and decay
        // leave.
        if (t > dur) env *= release > 0 ? std::max(0.0, 1.0 - (t - dur) / release) : 0.0;
        if (decay > 0) env *= std::exp(-t / decay);
        // Glides by equal ratios: from 200 to 1200 Hz the halfway point is 200 * sqrt(6), about
        // 490 Hz, and not 700.
        double f = freq * std::pow(to / freq, along), s = 0;
        for (size_t k = 0; k < partials.size(); ++k) {
            double x = phase[k] - std::floor(phase[k]);
            // With x from 0 to 1, the triangle goes from -1 up to 1 at the middle and back, and
            // the saw climbs from -1 to 1.
            double w = wave == 0 ? std::sin(twoPi * x) : wave == 1 ? 1.0 - 4.0 * std::fabs(x - 0.5) : 2.0 * x - 1.0;
            s += partials[k].second * w;
            // Phase is added up sample by sample because the pitch moves; frequency times elapsed
            // time would be wrong during a glide. It is wrapped at once, so that long sounds lose
            // no precision.
            phase[k] += f * partials[k].first / rate;
            phase[k] -= std::floor(phase[k]);
        }
        out[i] = float(s * env * gain);
    }
    return out;
}
}  // namespace

TEST(SoundRecipe, FastOscillatorsMatchThePlainFormulas) {
    struct Case {
        const char* recipe;
        // These repeat the recipe's values with the defaults filled in: attack 0.005, release
        // 0.05, no decay, and a target equal to freq when the recipe has no "to". If a default
        // changes in the synthesiser, it has to change here as well.
        double freq, to, dur, attack, release, decay, gain;
        std::vector<std::pair<double, double>> partials;
        int wave;  // 0 sine, 1 triangle, 2 saw
    };
    const Case cases[] = {
        {R"({"parts":[{"freq":440,"dur":0.5,"gain":0.4}]})", 440, 440, 0.5, 0.005, 0.05, 0, 0.4, {{1, 1}}, 0},
        {R"({"parts":[{"freq":200,"to":1200,"dur":0.4,"attack":0.02,"release":0.2,"gain":0.3}]})", 200, 1200, 0.4, 0.02, 0.2, 0, 0.3, {{1, 1}}, 0},
        {R"({"parts":[{"freq":880,"to":440,"dur":0.3,"decay":0.15,"gain":0.2,"partials":[[1,1],[2.76,0.4],[5.4,0.2]]}]})", 880, 440, 0.3, 0.005, 0.05, 0.15, 0.2, {{1, 1}, {2.76, 0.4}, {5.4, 0.2}}, 0},
        {R"({"parts":[{"wave":"triangle","freq":330,"to":300,"dur":0.25,"gain":0.5}]})", 330, 300, 0.25, 0.005, 0.05, 0, 0.5, {{1, 1}}, 1},
        {R"({"parts":[{"wave":"saw","freq":110,"dur":0.2,"decay":0.3,"gain":0.3}]})", 110, 110, 0.2, 0.005, 0.05, 0.3, 0.3, {{1, 1}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<float> fast;
        std::string err;
        ASSERT_TRUE(SoundRecipe::render(Json::parse(c.recipe), fast, err)) << err;
        auto ref = referenceVoice(c.freq, c.to, c.dur, c.attack, c.release, c.decay, c.gain, c.partials, c.wave);
        ASSERT_NEAR(double(fast.size()), double(ref.size()), 1) << c.recipe;  // the sound's length rounds
        float worst = 0;
        // Only the common part is compared, as the lengths may differ by one sample.
        for (size_t i = 0; i < std::min(ref.size(), fast.size()); ++i) worst = std::max(worst, std::fabs(fast[i] - ref[i]));
        // 1e-5 is a tenth of one step of 16-bit output: nobody can hear it.
        EXPECT_LT(worst, 1e-5f) << c.recipe;
    }
}
