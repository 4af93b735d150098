#pragma once
// Sounds synthesised from a short JSON recipe (content/sounds/NAME.json), so effects and the music
// loop stay diffable text. Output: mono float samples at 44,100 Hz. A recipe is checked and laid
// out first (a plan: its errors and its length are known without rendering a sample), and
// rendered when its samples are needed.
//
// Top level (every field optional, at least one part or track):
//   "parts":  [part, ...]    single tones, sweeps and noise bursts, mixed together
//   "tracks": [track, ...]   note sequences (melody, chords, bass) at "bpm"
//   "bpm":    120            beats per minute of the tracks
//   "loop":   false          the sound is made to loop: its length is the musical length (the end of
//                            the longest track, or of the last part's "dur") and whatever still
//                            sounds past the end (release tails) wraps round to the start, so the
//                            loop point is seamless
//   "length": seconds        explicit length (otherwise: as above, or until the last tail ends)
//   "gain":   1              overall gain
//   "seed":   1              seed of the noise generator (recipes always render the same samples)
//
// A part (a voice):
//   "wave":  "sine" | "triangle" | "square" | "saw" | "noise"      (default "sine")
//   "freq":  Hz, required except for noise; "to": Hz reached at the end of "dur" (exponential glide)
//   "at":    start in seconds (default 0); "dur": seconds until the release begins (required)
//   "attack": 0.005, "release": 0.05   linear fade in / fade out, seconds
//   "decay":  0                         exponential fade time constant from the start (plucks, bells)
//   "gain":   0.5
//   "partials": [[ratio, gain], ...]    extra sine partials at freq * ratio (bells and chimes);
//                                       default: the fundamental alone
//   "cutoff": Hz, "cutoffTo": Hz        one-pole low-pass filter (gliding), mostly for noise
// A track (notes share the track's voice settings):
//   "wave", "gain", "attack", "release", "decay", "partials", "cutoff": as for parts
//   "notes":  "C5:1 E5:1 G5:2 | C4+E4+G4:4 r:1"  tokens NOTE[+NOTE...]:BEATS ("r" rests), bar
//             lines "|" are ignored; C4 is middle C (261.63 Hz), sharps "C#4", flats "Bb3"
//   "legato": 0.9       part of each note's length it holds before its release begins
//   "transpose": 0      semitones
// Unknown fields are errors (they are almost always typos).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class SoundRecipe {
public:
    // A checked recipe, ready to render (immutable: may be rendered on another thread).
    struct Plan;
    // Checks `recipe`; null with `error` set to "field: what was expected" on failure.
    static std::shared_ptr<const Plan> plan(const nlohmann::json& recipe, std::string& error);
    // Parses and checks a recipe text; errors name `fileName`.
    static std::shared_ptr<const Plan> planText(const std::string& text, const std::string& fileName, std::string& error);
    // Number of samples the plan renders (at least 1).
    static size_t sampleCount(const Plan& plan);
    static void render(const Plan& plan, std::vector<float>& out);

    // Renders `recipe`; on failure returns false and sets `error` to "field: what was expected"
    // (the caller prefixes the file name).
    static bool render(const nlohmann::json& recipe, std::vector<float>& out, std::string& error);
    // Parses and renders a recipe text; errors name `fileName`.
    static bool renderText(const std::string& text, const std::string& fileName, std::vector<float>& out,
                           std::string& error);
    // Frequency of a note name ("A4" = 440); false when the name is not a note.
    static bool noteFrequency(const std::string& note, double& hz);
};

}  // namespace eng
