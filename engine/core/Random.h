#pragma once
// The game's seedable random source. Headless runs seed it from --seed so runs repeat exactly.
#include <cstdint>

namespace eng {

class Random {
public:
    static void seed(uint64_t s);
    // Uniform integer in [0, n); 0 when n <= 0.
    static int range(int n);
    // Uniform integer in [lo, hi) (hi exclusive); lo when hi <= lo.
    static int range(int lo, int hi);
    // Uniform float in [lo, hi].
    static float rangef(float lo, float hi);
    static float value();  // [0, 1)
};

}  // namespace eng
