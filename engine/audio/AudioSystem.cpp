/*
 * Keeps the playing state of sources and their one-shots and mirrors it to an output, which may be
 * silent. Starting, pausing and volume calls reach the output at once; run() then moves positions
 * on by the unscaled frame time, starts voices whose samples have arrived, and wraps or ends what
 * has reached its clip's length. Sources are held by id and looked up again at each use, so one
 * that is gone yields null instead of a dangling pointer. A voice of -1 means state without sound,
 * and the output is not called for it.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/StateDump.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

AudioSystem::Backend g_preference = AudioSystem::Backend::Silent;
AudioSystem* g_current = nullptr;
constexpr size_t kMaxRecord = 10000;  // a long window session keeps the latest sounds only

// Returning -1 from start() leaves the state without a voice, so the callers' voice >= 0 checks
// skip the other methods.
class SilentOutput final : public AudioOutput {
public:
    int start(const std::shared_ptr<AudioClip>&, bool, float) override { return -1; }
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void setVolume(int, float) override {}
    // Makes readyToStart() succeed at once, so silent runs queue no rendering and nothing waits.
    bool needsSamples() const override { return false; }
};

// Null both when the object is gone and when the id belongs to something other than an
// AudioSource.
AudioSource* sourceOf(ObjectId id) { return dynamic_cast<AudioSource*>(ObjectTable::get(id)); }

}  // namespace

void AudioSystem::setBackendPreference(Backend b) { g_preference = b; }
AudioSystem::Backend AudioSystem::backendPreference() { return g_preference; }

AudioSystem::AudioSystem() {
    if (g_preference == Backend::Mixer) {
        std::string why;
        bool dummy = false;
        output_ = openMixerOutput(why, dummy);
        if (output_) {
            backend_ = Backend::Mixer;
            if (dummy) Log::info("audio: no sound device (" + why + "); playing through SDL's dummy driver");
            // Heard for real: render recipes as they load, so a first play never waits for one.
            AudioClip::setRenderAhead(!dummy);
        } else {
            Log::info("audio: no sound device (" + why + "); playing silently");
        }
    }
    if (!output_) output_ = std::make_unique<SilentOutput>();
    g_current = this;
    // The static initialiser runs once per process, so a second system does not register the
    // section again. The callback asks for current() at dump time, as the system that registered
    // it may be gone by then.
    static const bool sectionRegistered = [] {
        StateDump::registerSection("sounds", [] {
            AudioSystem* sys = AudioSystem::current();
            return sys ? sys->playedJson() : Json::array();
        });
        return true;
    }();
    (void)sectionRegistered;
}

AudioSystem::~AudioSystem() {
    // The setting is static and would outlast this system.
    AudioClip::setRenderAhead(false);
    // Sources still alive (persistent objects freed later) must not reach a dead output.
    for (ObjectId id : tracked_)
        if (AudioSource* s = sourceOf(id)) {
            s->voice_ = -1;
            s->voiceWaiting_ = false;
        }
    oneShots_.clear();
    output_.reset();
    // A newer system may already have taken the pointer; then it is left alone.
    if (g_current == this) g_current = nullptr;
}

AudioSystem* AudioSystem::current() { return g_current; }

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> o) {
    // Voices are stopped on the old output first, because their handles mean nothing to the next
    // one. Sounds already started go on as state only, while those still waiting for samples start
    // on the new output.
    for (ObjectId id : tracked_)
        if (AudioSource* s = sourceOf(id)) {
            if (s->voice_ >= 0) out().stop(s->voice_);
            s->voice_ = -1;
        }
    for (auto& o1 : oneShots_) {
        if (o1.voice >= 0) out().stop(o1.voice);
        o1.voice = -1;
    }
    output_ = o ? std::move(o) : std::make_unique<SilentOutput>();
}

void AudioSystem::track(AudioSource& src) {
    // An id listed twice would make run() advance that source twice in a frame.
    if (std::find(tracked_.begin(), tracked_.end(), src.id()) == tracked_.end()) tracked_.push_back(src.id());
}

void AudioSystem::record(const AudioSource& src, const AudioClip& clip, bool oneShot) {
    // At the cap the oldest 1000 entries go in one erase, so the cost of shifting the rest is paid
    // once per 1000 sounds.
    if (played_.size() >= kMaxRecord) played_.erase(played_.begin(), played_.begin() + kMaxRecord / 10);
    played_.push_back({Time::unscaledTime(), StateDump::pathOf(src.gameObject()), clip.name(), oneShot});
}

Json AudioSystem::playedJson() const {
    Json a = Json::array();
    for (auto& p : played_)
        a.push_back({{"time", p.time}, {"source", p.source}, {"clip", p.clip}, {"oneShot", p.oneShot}});
    return a;
}

// Paused and waiting one-shots count too, which keeps their source tracked in run().
int AudioSystem::oneShotCount(const AudioSource& src) const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) { return o.source == src.id(); }));
}

bool AudioSystem::readyToStart(const AudioClip& clip) {
    if (!out().needsSamples() || clip.rendered()) return true;
    clip.renderInBackground();  // once only: a clip queued or being rendered is left as it is
    return false;
}

void AudioSystem::startMainVoice(AudioSource& src) {
    // While waiting, no voice is started; run() calls this again once the clip is rendered. The
    // loop flag and volume are therefore those of the real start, not of the request.
    src.voiceWaiting_ = !readyToStart(*src.playingClip_);
    if (src.voiceWaiting_) return;
    src.voice_ = out().start(src.playingClip_, src.loop, src.volume());
    src.voiceLoops_ = src.loop;
}

void AudioSystem::addOneShot(AudioSource& src, std::shared_ptr<AudioClip> clip, float volumeScale) {
    OneShot o;
    o.source = src.id();
    // Only the lower end is limited here; the product with the source's volume is clamped instead.
    // A scale of 3 at volume 0.5 gives 1, and when the volume drops to 0.2 it gives 0.6.
    o.volumeScale = std::max(0.f, volumeScale);
    o.waiting = !readyToStart(*clip);
    if (!o.waiting) o.voice = out().start(clip, false, clamp01(src.volume() * o.volumeScale));
    // Must come before the move below, which empties `clip`. The sound is recorded even if it got
    // no voice or still waits.
    record(src, *clip, true);
    o.clip = std::move(clip);
    oneShots_.push_back(std::move(o));
    track(src);
}

void AudioSystem::stopOneShots(const AudioSource& src) {
    // The predicate also stops the voice of each entry it removes. A waiting one has no voice yet,
    // so removing it is enough to keep it from starting.
    std::erase_if(oneShots_, [&](const OneShot& o) {
        if (o.source != src.id()) return false;
        if (o.voice >= 0) out().stop(o.voice);
        return true;
    });
}

void AudioSystem::pauseOneShots(const AudioSource& src, bool pause) {
    for (auto& o : oneShots_) {
        if (o.source != src.id() || o.paused == pause) continue;
        // Set even without a voice, since run() reads it to hold the position and any late start.
        o.paused = pause;
        if (o.voice >= 0) pause ? out().pause(o.voice) : out().resume(o.voice);
    }
}

void AudioSystem::applyVolume(const AudioSource& src) {
    if (src.voice_ >= 0) out().setVolume(src.voice_, src.volume());
    for (auto& o : oneShots_)
        if (o.source == src.id() && o.voice >= 0) out().setVolume(o.voice, clamp01(src.volume() * o.volumeScale));
}

void AudioSystem::run(FramePhase, float) {
    // Sound follows the wall clock of the frames, not the game's time scale.
    const float dt = Time::unscaledDeltaTime();
    for (ObjectId id : tracked_) {
        AudioSource* s = sourceOf(id);
        if (!s || !s->playing_ || s->paused_ || !s->playingClip_) continue;
        if (s->voiceWaiting_) {
            // Lateness is tested before readiness, so a single pass whose samples come too late is
            // not started at all. A loop is exempt and may start at any time.
            if (!s->loop && s->position_ > kLateStartSeconds)
                s->voiceWaiting_ = false;  // too late to be heard: the state goes on silently
            else if (s->playingClip_->rendered())
                startMainVoice(*s);
        }
        const float len = s->playingClip_->length();
        s->position_ += dt;
        if (s->position_ < len) continue;
        if (s->loop && len > 0) {
            // Keeping the remainder stops the loop time from drifting, and fmod copes with a frame
            // longer than the clip: 1.3 s into a 0.5 s clip becomes 0.3. A zero length never gets
            // here and ends the voice instead.
            s->position_ = std::fmod(s->position_, len);
            if (!s->voiceLoops_ && !s->voiceWaiting_) {  // looping was switched on while a single pass played
                if (s->voice_ >= 0) out().stop(s->voice_);
                s->voice_ = out().start(s->playingClip_, true, s->volume());
                s->voiceLoops_ = true;
            }
        } else {
            s->stopMainVoice();  // also ends a voice that was started looping before `loop` was cleared
        }
    }
    std::erase_if(oneShots_, [&](OneShot& o) {
        AudioSource* src = sourceOf(o.source);
        if (!src) {
            if (o.voice >= 0) out().stop(o.voice);
            return true;
        }
        if (o.paused) return false;
        if (o.waiting) {
            // The position is checked before this frame's time is added. With frames of 0.1 s the
            // checks see 0, 0.1, 0.2 and then 0.3, so the fourth one gives up.
            if (o.position > kLateStartSeconds) {
                o.waiting = false;  // too late to be heard: dropped, its time still runs out
            } else if (o.clip->rendered()) {
                o.waiting = false;
                o.startedLate = true;
                o.voice = out().start(o.clip, false, clamp01(src->volume() * o.volumeScale));
            }
        }
        o.position += dt;
        if (o.position < o.clip->length()) return false;
        // A late voice still has sound left when the state ends: started 0.2 s late, a 1 s clip
        // has 0.2 s to go. It is left to finish by itself.
        if (o.voice >= 0 && !o.startedLate) out().stop(o.voice);
        return true;
    });
    // Done last, so a source whose final sound ended in this frame leaves the list now.
    std::erase_if(tracked_, [&](ObjectId id) {
        AudioSource* s = sourceOf(id);
        return !s || (!s->playing_ && oneShotCount(*s) == 0);
    });
}

ENG_REGISTER_SYSTEM(AudioSystem, FramePhase::Audio);

}  // namespace eng
