// tolerance_limits.h — the largest manufacturing tolerances a horn takes: the one rule the tolerance
// study refuses by and the GUI's tolerance dialog takes its limits from. Pure functions.
#pragma once
#include <optional>
#include <string>

#include "class/horn_section/interior_mesh.h"

namespace zoral {

// What bounds the tolerances of a horn: its narrowest wall radius and the axial length of its
// inside, metres; both 0 while no wall point was added.
struct HornExtent {
    double narrowest_radius = 0;
    double length = 0;
    // Takes one point (z, rho) of the wall, metres.
    void add(double z, double rho);

private:
    bool m_empty = true;
    double m_front = 0, m_back = 0;
};

// The extent of an interior mesh: its radii (rows 1 and 3) and its modules' axial lengths (rows 4
// to 6) laid end to end.
HornExtent interior_extent(const InteriorMesh& mesh);

// The tolerances a horn of that extent takes lie above 0 and below these, metres. A perturbed
// radius moves by up to the radial tolerance either way, so from the narrowest wall radius on a
// sample could have a wall of radius zero or less; a length moves by up to the longitudinal one,
// and the inside's length or more is no tolerance of it. 0: no bound (no horn known).
struct ToleranceLimits {
    double radial = 0;
    double longitudinal = 0;
};
ToleranceLimits tolerance_limits(const HornExtent& horn);

// The refusal of a study's tolerances at or past the limits of the horn, naming the attribute, its
// value in the user's unit and the bound in that unit; nothing when both are taken. The values are
// in metres, the *_user ones as the user gave them in the units named.
struct ToleranceEntry {
    double metres = 0;
    double user = 0;
    std::string unit;
};
std::optional<std::string> tolerance_refusal(const ToleranceLimits& limits, const ToleranceEntry& longitudinal,
                                             const ToleranceEntry& radial);

}  // namespace zoral
