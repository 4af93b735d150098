/*
 * Draws integers and floats from one shared 64-bit state, so every draw shifts the results of all
 * later ones.
 */
#include "engine/core/Random.h"

namespace eng {
namespace {
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t next() {
    // splitmix64: small, fast, good enough for play.
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::seed(uint64_t s) { g_state = s * 0x2545F4914F6CDD1Dull + 1; }
int Random::range(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
int Random::range(int lo, int hi) { return hi <= lo ? lo : lo + range(hi - lo); }
// The top 24 bits fit a float exactly, so the largest result, 16777215/16777216, cannot round up
// to 1.
float Random::value() { return static_cast<float>((next() >> 40) * (1.0 / 16777216.0)); }
float Random::rangef(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace eng
