// exterior_geometry.h — the outside of a combined horn in the (z, rho) half-plane: the exterior
// wall's segments from the aperture rim, and the check that the interior outline, the wall and a
// subreflector cross nowhere. Pure functions: no object table, no messages.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/reflector/reflector_mesh.h"

namespace zoral {

struct WallPoint {
    double z, rho;
};  // metres

// The exterior wall through nodes p (metres) from the aperture rim: a first node farther than
// 1e-5 minimum wavelengths from the rim is joined by an extra segment when snap is on, else
// fails; the last node must lie behind the aperture. An analysis (not geometry_only) starts at the
// aperture centre and closes onto the axis when the wall ends off it. Sub-segments
// max(4, nint(length / minimum wavelength * accuracy)); kind 1 on the first (aperture or
// rim-leaving) segment and on the closing one, else 0. On failure error_lines holds the report.
std::optional<ReflectorOutline> exterior_wall_outline(const std::vector<WallPoint>& p, WallPoint rim,
                                                      double min_wavelength, double accuracy, bool snap,
                                                      bool geometry_only, std::vector<std::string>& error_lines);

// The first crossing of the interior outline (points 0..n, closed by its throat and aperture
// mirror segments) with the wall and reflector segments (kinds 0 and 2) of the exterior, or of
// those with each other; then, where the exterior is a wall closed from the aperture's centre, the
// first place the outline passes beyond that wall where it crosses none of its segments, sharing
// only a point or a piece with it (a node of the wall on the outline, a node of the outline on the
// wall, a piece along it), named at that point; the outline behind the wall's end is not looked at.
// Empty when nothing crosses, else the report's two lines.
std::vector<std::string> horn_mesh_crossing(const std::vector<WallPoint>& outline, const ReflectorOutline& exterior);

}  // namespace zoral
