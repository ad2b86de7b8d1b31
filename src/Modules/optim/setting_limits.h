// setting_limits.h — the one bound of each optimiser setting that both zoral-analysis and the GUI
// hold: the analysis refuses a value outside it at `set`, naming the bound, and the GUI's fields
// take their limits from here, so that the two programs cannot disagree on what a setting takes.
#pragma once
#include <cstdio>
#include <string>

namespace zoral::optimiser_limits {

// The derivative accuracy (deriv_approx_delta) is the relative step of the forward differences,
// x -> x (1 + delta), or x (1 - delta) where the upper bound leaves no room: above 0, and below 1,
// so that no step reaches 0 or turns a parameter's sign. Both ends are refused.
struct OpenRange {
    double minimum, maximum;
    constexpr bool admits(double value) const { return value > minimum && value < maximum; }
};
inline constexpr OpenRange kDerivApproxDelta{0.0, 1.0};

// The range as a refusal of a value that is no number names it: "a number above 0 and below 1".
inline std::string open_range_text(const OpenRange& range)
{
    char text[80];
    std::snprintf(text, sizeof text, "a number above %.17g and below %.17g", range.minimum, range.maximum);
    return text;
}

// The bits of each parameter in a genetic algorithm's chromosome (ga_number_bits): fewer than the
// minimum sample the interval too coarsely; a gene is decoded in 64-bit arithmetic. Both ends taken.
struct ClosedCount {
    int minimum, maximum;
    constexpr bool admits(long long value) const { return value >= minimum && value <= maximum; }
};
inline constexpr ClosedCount kGaNumberBits{8, 64};

// The analysis program's refusal of a bit count outside kGaNumberBits.
inline std::string ga_number_bits_refusal()
{
    return "Unrealistic no. of bits for GA - best between " + std::to_string(kGaNumberBits.minimum) + " and " +
           std::to_string(kGaNumberBits.maximum);
}

}  // namespace zoral::optimiser_limits
