// goal_limits.h — the one bound of each goal value that has one, which zoral-analysis refuses by
// when a goals object is set and the GUI's goal fields take as their limits, so that the two
// programs cannot disagree on what a goal takes. Angles in degrees, efficiencies in percent.
#pragma once
#include <limits>

namespace zoral::goal_limits {

// A closed or half-open interval of a real value: an excluded end is itself refused.
struct Range {
    double minimum, maximum;
    bool minimum_excluded, maximum_excluded;
    constexpr bool admits(double value) const
    {
        return (minimum_excluded ? value > minimum : value >= minimum) &&
               (maximum_excluded ? value < maximum : value <= maximum);
    }
};

// The edge of a cone around the boresight (theta_max of every goal that has one, the ripple's
// theta): above 0 and up to the back axis.
inline constexpr Range kConeEdge{0.0, 180.0, true, false};
// The start of a polar range (theta_min of the cross-polar and XPD goals): from the axis, short of
// the back axis.
inline constexpr Range kRangeStart{0.0, 180.0, false, true};
// The aperture efficiency's goal, a percentage.
inline constexpr Range kEfficiency{50.0, 100.0, false, false};
// A return loss's goal (dB): never negative.
inline constexpr Range kReturnLoss{0.0, std::numeric_limits<double>::max(), false, false};
// The weight of every goal row: never negative (a NaN is refused with a negative one).
inline constexpr Range kWeight{0.0, std::numeric_limits<double>::max(), false, false};

}  // namespace zoral::goal_limits
