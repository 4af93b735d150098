/*
 * Turns a JSON recipe into mono float samples by additive synthesis and noise. Work runs in two
 * stages: planOrThrow() checks the JSON and lays parts and track notes out as one flat list of
 * voices with a sample count, then renderPlan() synthesises and mixes that list without looking at
 * the JSON again. The length is therefore known before anything is rendered. Mistakes in a recipe
 * travel as RecipeError inside and leave the public calls as null or false with a message. Noise
 * is seeded from the recipe, so the same plan renders the same samples each time.
 */
#include "engine/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "engine/audio/AudioClip.h"

namespace eng {
namespace {

using Json = nlohmann::json;
constexpr double kRate = AudioClip::kRate;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxSeconds = 60;

// A type of its own, so plan() turns only recipe mistakes into messages and lets other failures,
// such as lack of memory, pass through.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sound with its own pitch, envelope and filter. Times are in seconds and frequencies in Hz;
// `to` and `cutoffTo` are where the glides end. `decay` is a time constant: after that many
// seconds the level is down to about 37%. Zero turns decay or the filter off. Each partial is a
// frequency ratio and a gain.
struct Voice {
    Wave wave = Wave::Sine;
    double freq = 0, to = 0;
    double at = 0, dur = 0;
    double attack = 0.005, release = 0.05, decay = 0;
    double gain = 0.5;
    std::vector<std::pair<double, double>> partials{{1.0, 1.0}};
    double cutoff = 0, cutoffTo = 0;
};

// Refuses fields it does not know, so a misspelt "atack" is reported instead of silently leaving
// the default. `where` is empty at the top level, which drops the leading dot from the message.
void checkFields(const Json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) throw RecipeError(where + ": expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw RecipeError((where.empty() ? "" : where + ".") + it.key() + ": unknown field");
    }
}

double number(const Json& obj, const char* key, const std::string& where, double def, double lo, double hi) {
    auto it = obj.find(key);
    // The default is returned without a range check. parsePart() relies on this: noise without
    // "freq" gets 0 although the lower limit is 1.
    if (it == obj.end()) return def;
    std::string field = (where.empty() ? "" : where + ".") + key;
    if (!it->is_number()) throw RecipeError(field + ": expected a number");
    double v = it->get<double>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(v >= lo && v <= hi)) {
        std::ostringstream ss;
        ss << field << ": expected a number from " << lo << " to " << hi;
        throw RecipeError(ss.str());
    }
    return v;
}

Wave parseWave(const Json& obj, const std::string& where) {
    auto it = obj.find("wave");
    if (it == obj.end()) return Wave::Sine;
    static const std::pair<const char*, Wave> names[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    if (it->is_string())
        for (auto& [n, w] : names)
            if (it->get<std::string>() == n) return w;
    throw RecipeError(where + ".wave: expected one of \"sine\", \"triangle\", \"square\", \"saw\", \"noise\"");
}

// The voice settings shared by parts and tracks.
void parseTimbre(const Json& obj, const std::string& where, Voice& v) {
    v.wave = parseWave(obj, where);
    // Defaults come from the voice passed in, which lets a track start from a lower gain than a
    // part.
    v.attack = number(obj, "attack", where, v.attack, 0, 10);
    v.release = number(obj, "release", where, v.release, 0, 10);
    v.decay = number(obj, "decay", where, 0, 0, 60);
    v.gain = number(obj, "gain", where, v.gain, 0, 4);
    v.cutoff = number(obj, "cutoff", where, 0, 0, 22050);
    // Falls back to the cutoff itself, so the filter stays still unless a target is given.
    v.cutoffTo = number(obj, "cutoffTo", where, v.cutoff, 0, 22050);
    if (auto it = obj.find("partials"); it != obj.end()) {
        const std::string field = where + ".partials";
        if (!it->is_array() || it->empty()) throw RecipeError(field + ": expected a list of [ratio, gain]");
        // The list replaces the default fundamental; a recipe that wants it must include [1, 1].
        v.partials.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& p = (*it)[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() || p[0].get<double>() <= 0)
                throw RecipeError(field + "[" + std::to_string(i) + "]: expected [ratio > 0, gain]");
            v.partials.emplace_back(p[0].get<double>(), p[1].get<double>());
        }
    }
}

Voice parsePart(const Json& obj, const std::string& where) {
    checkFields(obj, where, {"wave", "freq", "to", "at", "dur", "attack", "release", "decay", "gain", "partials", "cutoff", "cutoffTo"});
    Voice v;
    parseTimbre(obj, where, v);
    // Noise has no pitch, so only the other waves need a frequency.
    if (v.wave != Wave::Noise && !obj.contains("freq")) throw RecipeError(where + ".freq: required (Hz)");
    v.freq = number(obj, "freq", where, 0, 1, 20000);
    v.to = number(obj, "to", where, v.freq, 1, 20000);
    v.at = number(obj, "at", where, 0, 0, kMaxSeconds);
    // Tested by hand, because number() would quietly return its default for a missing field.
    if (!obj.contains("dur")) throw RecipeError(where + ".dur: required (seconds)");
    // The lower limit stays above zero because renderVoice() divides by the number of samples in
    // "dur".
    v.dur = number(obj, "dur", where, 0, 1e-4, kMaxSeconds);
    return v;
}

// Parses a note sequence into voices; returns the track's length in beats.
double parseTrack(const Json& obj, const std::string& where, double secondsPerBeat, std::vector<Voice>& out) {
    checkFields(obj, where, {"wave", "gain", "attack", "release", "decay", "partials", "cutoff", "cutoffTo", "notes", "legato", "transpose"});
    Voice base;
    base.gain = 0.3;
    parseTimbre(obj, where, base);
    double legato = number(obj, "legato", where, 0.9, 0.05, 4);
    // In semitones: 12 doubles each frequency, -12 halves it.
    double transpose = number(obj, "transpose", where, 0, -48, 48);
    auto it = obj.find("notes");
    if (it == obj.end() || !it->is_string()) throw RecipeError(where + ".notes: expected a string of notes such as \"C5:1 E5:1\"");
    std::istringstream ss(it->get<std::string>());
    std::string token;
    double beat = 0;
    while (ss >> token) {
        // Bar lines only help the reader and take no time.
        if (token == "|") continue;
        auto colon = token.rfind(':');
        std::string bad = where + ".notes: \"" + token + "\" ";
        if (colon == std::string::npos || colon == 0) throw RecipeError(bad + "should be NOTE:BEATS (\"C5:1\", \"r:2\")");
        double beats = 0;
        try {
            size_t used = 0;
            beats = std::stod(token.substr(colon + 1), &used);
            // stod stops at the first character it cannot use, so "1x" would pass as 1. The throw
            // lands in the handler just below and gives the same message as text with no number.
            if (used != token.size() - colon - 1) throw std::invalid_argument("trailing");
        } catch (const std::exception&) {
            throw RecipeError(bad + "has no number of beats after ':'");
        }
        // stod also accepts "nan"; the negated test refuses it.
        if (!(beats > 0 && beats <= 64)) throw RecipeError(bad + "should last from 0 to 64 beats");
        std::string names = token.substr(0, colon);
        // A rest adds no voice but still moves the beat on below.
        if (names != "r") {
            std::istringstream ns(names);
            std::string name;
            // A chord such as "C4+E4+G4:2" gives three voices with the same start and duration.
            while (std::getline(ns, name, '+')) {
                double hz = 0;
                if (!SoundRecipe::noteFrequency(name, hz)) throw RecipeError(bad + "has an unknown note \"" + name + "\"");
                Voice v = base;
                v.freq = v.to = hz * std::pow(2.0, transpose / 12.0);
                // At 120 bpm a beat lasts 0.5 s, so in "C5:1 E5:1" the second note starts at 0.5 s
                // and, with the default legato of 0.9, has a duration of 0.45 s. Legato changes
                // only how long a note sounds, not when the next begins; above 1, notes overlap.
                v.at = beat * secondsPerBeat;
                v.dur = beats * secondsPerBeat * legato;
                v.cutoffTo = base.cutoffTo;
                out.push_back(v);
            }
        }
        beat += beats;
    }
    return beat;
}

// A xorshift generator: the same starting state repeats the same noise, and a state of 0 would
// stay 0. The top 53 bits fit a double exactly and are mapped to [-1, 1).
struct Noise {
    uint64_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return double(s >> 11) / double(1ull << 53) * 2.0 - 1.0;
    }
};

// One period of a sine, sampled finely enough that linear interpolation between entries stays
// within 3e-7 of the true value (far below what 16-bit output or an ear can tell).
constexpr int kSineSize = 4096;
const double* sineTable() {
    static const std::vector<double> table = [] {
        // The extra entry lets waveAt() read sine[k + 1] for the last k, 4095. The enclosing
        // static is built once, and the language makes that first use safe across threads.
        std::vector<double> t(kSineSize + 1);
        for (int i = 0; i <= kSineSize; ++i) t[size_t(i)] = std::sin(kTwoPi * double(i) / kSineSize);
        return t;
    }();
    return table.data();
}

// The wave at `phase` in [0, 1).
inline double waveAt(Wave w, double phase, const double* sine) {
    switch (w) {
        case Wave::Sine: {
            double x = phase * kSineSize;
            int k = int(x);
            double f = x - k;
            return sine[k] + (sine[k + 1] - sine[k]) * f;
        }
        // Starts at its trough: phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
        case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
        case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Saw: return 2.0 * phase - 1.0;
        // renderVoice() draws noise from its generator and does not come here for it.
        case Wave::Noise: return 0;
    }
    return 0;
}

// Adds one voice into `buf` (which grows as needed). Glides are exponential in the part of the
// voice's "dur" gone by, so they advance by one constant factor per sample; the decay likewise.
// Only a gliding filter needs an exponential per sample (its coefficient).
void renderVoice(const Voice& v, uint64_t seed, std::vector<double>& buf) {
    // The release follows "dur" rather than being part of it, so a voice takes up dur + release.
    const double total = v.dur + v.release;
    const size_t n = static_cast<size_t>(std::ceil(total * kRate));
    const size_t start = static_cast<size_t>(std::llround(v.at * kRate));
    // The buffer only grows, and what earlier voices wrote is kept. The pointer below is taken
    // afterwards because a resize may move the data.
    if (buf.size() < start + n) buf.resize(start + n, 0.0);
    double* out = buf.data() + start;
    const double* sine = sineTable();
    Noise noise{seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull};
    const size_t np = v.partials.size();
    std::vector<double> phase(np, 0.0);
    double filtered = 0;
    const double samplesOfDur = v.dur * kRate;
    // Guards the division for noise, whose frequency may be 0.
    const double ratio = v.freq > 0 ? v.to / v.freq : 1.0;
    const bool glides = ratio != 1.0;
    // Going from 200 to 800 Hz over 1000 samples multiplies by 4^(1/1000) each time, so halfway
    // the pitch is 400 Hz: equal times cover equal musical intervals.
    const double glideStep = glides ? std::pow(ratio, 1.0 / samplesOfDur) : 1.0;
    double f = v.freq;
    const double decayStep = v.decay > 0 ? std::exp(-1.0 / (v.decay * kRate)) : 1.0;
    double decay = 1.0;
    const bool filters = v.cutoff > 0;
    // A target of 0 cannot be reached by multiplying, so it counts as no glide. Without a cutoff,
    // cutoffTo has no effect.
    const double cutRatio = filters && v.cutoffTo > 0 ? v.cutoffTo / v.cutoff : 1.0;
    const bool cutGlides = cutRatio != 1.0;
    const double cutStep = cutGlides ? std::pow(cutRatio, 1.0 / samplesOfDur) : 1.0;
    double fc = v.cutoff;
    // Coefficient of a one-pole low-pass: the share of the distance to the input covered per
    // sample, nearer 1 for a higher cutoff.
    double a = filters ? 1.0 - std::exp(-kTwoPi * fc / kRate) : 0.0;
    const double invRate = 1.0 / kRate;
    const double invAttack = v.attack > 0 ? 1.0 / v.attack : 0.0;
    const double invRelease = v.release > 0 ? 1.0 / v.release : 0.0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) * invRate;
        bool gliding = double(i + 1) < samplesOfDur;  // the next sample's glide is not over yet
        double env = v.attack > 0 && t < v.attack ? t * invAttack : 1.0;
        // The release fades linearly: with dur 1 and release 0.05, the factor at 1.025 s is 0.5.
        // It multiplies the attack, so when the attack is longer than dur the fade acts on a level
        // that is still rising.
        if (t > v.dur) env *= v.release > 0 ? std::max(0.0, 1.0 - (t - v.dur) * invRelease) : 0.0;
        env *= decay;
        decay *= decayStep;
        double s = 0;
        if (v.wave == Wave::Noise) {
            s = noise.next();
        } else {
            const double step = f * invRate;
            for (size_t k = 0; k < np; ++k) {
                s += v.partials[k].second * waveAt(v.wave, phase[k], sine);
                phase[k] += step * v.partials[k].first;
                // floor rather than minus one, since a high partial can pass several periods in
                // one sample. waveAt() needs a phase below 1 to stay inside the sine table.
                if (phase[k] >= 1.0) phase[k] -= std::floor(phase[k]);
            }
            // When the glide is over, the exact end value replaces the running product, so
            // rounding does not build up and the release holds the target pitch.
            if (glides) f = gliding ? f * glideStep : v.freq * ratio;
        }
        if (filters) {
            // Filtering comes before the envelope, so attack and release keep their shape and the
            // tail still reaches zero.
            filtered += a * (s - filtered);
            s = filtered;
            if (cutGlides) {
                fc = gliding ? fc * cutStep : v.cutoff * cutRatio;
                a = 1.0 - std::exp(-kTwoPi * fc / kRate);
            }
        }
        out[i] += s * env * v.gain;
    }
}

// What a recipe makes, checked and laid out, before any sample is rendered.
struct PlanData {
    std::vector<Voice> voices;
    uint64_t seed = 1;
    double gain = 1;
    bool loop = false;
    size_t samples = 1;
};

PlanData planOrThrow(const Json& recipe) {
    checkFields(recipe, "", {"parts", "tracks", "bpm", "loop", "length", "gain", "seed"});
    PlanData plan;
    double bpm = number(recipe, "bpm", "", 120, 10, 1200);
    plan.gain = number(recipe, "gain", "", 1, 0, 4);
    // Passing through double is exact for whole numbers in this range; a fraction is cut off.
    plan.seed = uint64_t(number(recipe, "seed", "", 1, 0, 1e9));
    if (auto it = recipe.find("loop"); it != recipe.end()) {
        if (!it->is_boolean()) throw RecipeError("loop: expected true or false");
        plan.loop = it->get<bool>();
    }
    std::vector<Voice>& voices = plan.voices;
    double musicalEnd = 0;  // the end of the notes without their tails
    if (auto it = recipe.find("parts"); it != recipe.end()) {
        if (!it->is_array()) throw RecipeError("parts: expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            voices.push_back(parsePart((*it)[i], "parts[" + std::to_string(i) + "]"));
            musicalEnd = std::max(musicalEnd, voices.back().at + voices.back().dur);
        }
    }
    if (auto it = recipe.find("tracks"); it != recipe.end()) {
        if (!it->is_array()) throw RecipeError("tracks: expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            double beats = parseTrack((*it)[i], "tracks[" + std::to_string(i) + "]", 60.0 / bpm, voices);
            // Counts beats, not sounding notes, so closing rests belong to the loop: "C5:1 r:3" at
            // 120 bpm ends at 2 s although the note's duration is 0.45 s.
            musicalEnd = std::max(musicalEnd, beats * 60.0 / bpm);
        }
    }
    // Also reached when the tracks hold nothing but rests.
    if (voices.empty()) throw RecipeError("parts: a recipe needs at least one part or track");

    double tailEnd = 0;
    for (auto& v : voices) tailEnd = std::max(tailEnd, v.at + v.dur + v.release);
    // A loop ends with its last beat or part and lets renderPlan() wrap the tails; a single pass
    // runs on until the tails are over. An explicit length replaces either.
    double length = number(recipe, "length", "", plan.loop ? musicalEnd : tailEnd, 1e-3, kMaxSeconds);
    if (tailEnd > 2 * kMaxSeconds) throw RecipeError("length: a sound lasts at most 60 seconds");
    // At least one sample, because renderPlan() takes a remainder by this count.
    plan.samples = std::max<size_t>(1, static_cast<size_t>(std::llround(length * kRate)));
    return plan;
}

void renderPlan(const PlanData& plan, std::vector<float>& out) {
    std::vector<double> buf;
    // Each voice gets its own seed, so two noise parts in a recipe do not play identical noise.
    for (size_t i = 0; i < plan.voices.size(); ++i) renderVoice(plan.voices[i], plan.seed * 7919 + i, buf);

    const size_t n = plan.samples;
    std::vector<double> mixed(n, 0.0);
    // With n = 1000, sample 1200 of a loop is added at 200; in a sound that does not loop it is
    // cut off.
    for (size_t i = 0; i < buf.size(); ++i) {
        if (i < n)
            mixed[i] += buf[i];
        else if (plan.loop)
            mixed[i % n] += buf[i];  // tails wrap round so the loop point is seamless
    }
    double peak = 0;
    // The gain goes in before the peak is measured, so the limit covers it as well: a peak of 1.98
    // gives a scale of 0.5. A mix below the limit is not raised.
    for (double& s : mixed) {
        s *= plan.gain;
        peak = std::max(peak, std::fabs(s));
    }
    // Never clip: a recipe that sums past full scale is scaled down as a whole.
    double scale = peak > 0.99 ? 0.99 / peak : 1.0;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(mixed[i] * scale);
}

}  // namespace

// Accepts a letter in either case, an optional # or b, and one octave digit. `hz` is written only
// on success.
bool SoundRecipe::noteFrequency(const std::string& note, double& hz) {
    if (note.size() < 2) return false;
    // Semitones above C, indexed from A, because octave numbers change at C.
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = note[0];
    if (letter >= 'a' && letter <= 'g') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return false;
    int semi = semis[letter - 'A'];
    size_t pos = 1;
    if (note[pos] == '#') {
        ++semi;
        ++pos;
    } else if (note[pos] == 'b') {
        // May leave the octave, which the sum below absorbs: Cb4 becomes 59, the same key as B3. A
        // leading "b" was already taken as the note, so "b4" is not a flat.
        --semi;
        ++pos;
    }
    // Exactly one character must remain: "C#" has none and "C10" has two, so both are refused.
    if (pos >= note.size() || pos + 1 < note.size()) return false;  // one octave digit
    if (note[pos] < '0' || note[pos] > '9') return false;
    int octave = note[pos] - '0';
    int midi = 12 * (octave + 1) + semi;
    // A4 gives 12 * 5 + 9 = 69 and so 440 Hz; C5 gives 72, about 523.25 Hz.
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Wraps the file-local PlanData, so callers can hold a plan without seeing its layout.
struct SoundRecipe::Plan {
    PlanData data;
};

// The result is shared and const, so a plan can be kept and rendered later, more than once.
std::shared_ptr<const SoundRecipe::Plan> SoundRecipe::plan(const nlohmann::json& recipe, std::string& error) {
    try {
        auto p = std::make_shared<Plan>();
        p->data = planOrThrow(recipe);
        return p;
    } catch (const RecipeError& e) {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<const SoundRecipe::Plan> SoundRecipe::planText(const std::string& text, const std::string& fileName,
                                                               std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = fileName + ": not valid JSON (" + e.what() + ")";
        return nullptr;
    }
    auto p = plan(j, error);
    // plan() knows nothing of files, so the name is put in front of its message here.
    if (!p) error = fileName + ": " + error;
    return p;
}

size_t SoundRecipe::sampleCount(const Plan& plan) { return plan.data.samples; }

void SoundRecipe::render(const Plan& plan, std::vector<float>& out) { renderPlan(plan.data, out); }

bool SoundRecipe::render(const nlohmann::json& recipe, std::vector<float>& out, std::string& error) {
    // On failure `out` is left as it was, since rendering starts only once the whole recipe has
    // been accepted.
    auto p = plan(recipe, error);
    if (!p) return false;
    render(*p, out);
    return true;
}

bool SoundRecipe::renderText(const std::string& text, const std::string& fileName, std::vector<float>& out,
                             std::string& error) {
    auto p = planText(text, fileName, error);
    if (!p) return false;
    render(*p, out);
    return true;
}

}  // namespace eng
