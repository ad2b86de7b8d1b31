// reflector_mesh.h — the subreflector's part of the horn's exterior outline: the walk along a
// surface arc, the thick dish it makes, the polyline reflector, and the join onto the wall.
// Pure functions: no object table, no messages; a failure comes back as the text to report.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zoral {

// An outline in the (z, rho) half-plane, metres: segment i (0-based) runs from point i to point
// i + 1 and has counts[i] sub-segments of kind types[i] (0 wall, 1 rim/closing/connecting,
// 2 reflector). The same layout as the exterior mesh the method of moments reads.
struct ReflectorOutline {
    std::vector<int> counts, types;
    std::vector<double> z, rho;
    int n_segments() const { return static_cast<int>(counts.size()); }
};

// The sub-segments of an exterior segment of this length (metres) at the segmentation accuracy:
// max(4, nint(length / minimum wavelength * accuracy)), halves rounded away from zero; no
// segment is then much longer than the minimum wavelength divided by the accuracy.
int exterior_segment_count(double length, double min_wavelength, double accuracy);

// What a walk step needs of an arc: z and dz/drho at rho (metres).
using SurfaceCurve = std::function<double(double rho, double& slope)>;

// The points of the walk from the rim (rho = rim_rho) to the axis (rho = 0), each chord at most
// max_chord (= minimum wavelength / accuracy): trial steps max_chord / sqrt(1 + |slope|), shrunk
// by 0.95 until the chord fits. z includes z_offset. Fails (text) when max_chord is not a
// positive finite number or the walk stops making progress; a rim at rho <= 0 gives one point.
struct ArcPoint {
    double z, rho;
};
std::optional<std::vector<ArcPoint>> reflector_arc_walk(const SurfaceCurve& curve, double rim_rho, double z_offset,
                                                        double max_chord, std::string& error);

// A dish of the given thickness from the walk's b points (rim first): nodes 1..b along the back
// surface (front moved by thickness towards +z) from the axis to the rim, nodes b+1..2b along
// the front surface from the rim to the axis; 2b - 1 segments, count 1, kind 2.
ReflectorOutline thick_reflector_outline(const std::vector<ArcPoint>& walk, double thickness);

// The polyline reflector: nodes in metres (z_offset included) as stored. End nodes within
// 1e-5 of the minimum wavelength of the axis are put on it; both must lie in front of the
// aperture (z > 0); one node gives no segment, none fails. Handed out so that z never increases along the chain; counts
// 1 for a geometry-only mesh, else max(4, nint(length / minimum wavelength * accuracy)).
std::optional<ReflectorOutline> polyline_reflector_outline(std::vector<ArcPoint> nodes, double min_wavelength,
                                                           double accuracy, bool geometry_only,
                                                           std::vector<std::string>& error_lines);

// The reflector joined to the wall already in `mesh`: geometry_only asks for the reflector alone
// (the wall must then be empty, else "Internal inconsistency"); otherwise one connecting segment
// (kind 1, max(1, nint(0.25 * accuracy * length / minimum wavelength)) sub-segments) from the
// wall's last node to the reflector's first, then the reflector.
bool append_reflector(ReflectorOutline& mesh, const ReflectorOutline& reflector, double min_wavelength, double accuracy,
                      bool geometry_only, std::string& error);

// The rows of a polyline reflector's node table as stored: a row closer than 1e-20 to the last
// stored one is dropped.
std::vector<std::pair<double, double>> reflector_distinct_rows(const std::vector<std::pair<double, double>>& rows);

// The checks of a complete node table (rho values in table units, node order):
// empty when they pass, else the report text.
std::string polyline_reflector_node_check(const std::vector<double>& rho_values);

}  // namespace zoral
