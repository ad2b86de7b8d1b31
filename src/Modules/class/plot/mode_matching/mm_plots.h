// mm_plots.h — the drawings of corrugated-horn mode-matching analyses: the horn geometry, the
// colour plot of the wall currents of the last run, and the 3D radiation pattern of any source.
#pragma once
#include <array>
#include <complex>
#include <optional>
#include <vector>

#include "class/plot/obj_plot.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "util/vector3.h"

namespace zoral {

// The longitudinal cross-section of the horn of analysis `object` (object number): the interior
// profile module by module, then the outer wall and subreflector of the exterior analysis.
// mirror adds the profile at negative radius; angle turns it about the axis (radians, none: the
// plane x = 0). status 0, or 1 after a FATAL report for the analysis.
void COR_HORN_MODE_MATCHING_PLOT(int object, bool upper, bool mirror, int& status,
                                 std::optional<double> angle = std::nullopt, bool interior_only = false);
int cor_horn_geometry_mesh_builds();  // meshes made so far (the cache is keyed by object and time)

// The source-table instances of analyses (object numbers), each refused under `routine` with
// `refusal` unless it is a corrugated_horn_mode_matching object. False after the report.
bool corrugated_horn_instances(const std::vector<int>& objects, std::string_view routine, std::string_view refusal,
                               std::vector<int>& instances, int& status);

// The field inside the horns of analyses (object numbers), drawn as colour plots.
void MODE_MATCHING_FIELD_PLOT(const std::vector<int>& objects, const SourcePlotSettings& settings, int frequency_index,
                              int& status);

// Wall currents of analyses (object numbers, every one a corrugated_horn_mode_matching object).
void MODE_MATCHING_COLOUR_PLOT(const std::vector<int>& objects, const SourcePlotSettings& settings, int frequency_index,
                               int& status);

// The 3D far-field pattern of a source as a coloured surface with grid lines.
void SOURCE_3D_PATTERN_PLOT(int source, int frequency_index, int beam_index, double dynamic_range, double max_radius,
                            int resolution, int transparency, int& status);

// ---- the wall-current maths, without objects ------------------------------------------------------
using cplx = std::complex<double>;
// Factors of the current along the outline (ft) and around the axis (fphi) at angle phi for the
// polarisation kind (1 linear_x, 2 linear_y, 3 rhc, 4 lhc) and ratio p of the exciting mode.
void wall_current_factors(int kind, cplx p, double phi, cplx& ft, cplx& fphi);
// One wall region at one frequency: outline points (rho, z) and the two current coefficients.
struct WallRegion {
    std::vector<double> rho, z;
    std::vector<cplx> a, b;  // along the outline, around the axis
};
// The faces between outline points n and n + 1 (0-based) over m azimuth samples, four corners
// each, with the value at every corner: 0 total |J|, 1..3 |Jx|, |Jy|, |Jz|. A segment of zero
// length has no direction and gives no faces.
void wall_current_faces(const WallRegion& region, std::size_t n, int m, int kind, cplx p, int component,
                        std::vector<Vec3f>& corners, std::vector<float>& values);

// ---- the field inside the horn, without drawing ----------------------------------------------------
// Forward (A) and backward (B) mode amplitudes in every region j = 0..n of a horn of n modules,
// at the region's junction plane: region 0 is the input guide, region n the aperture guide. A
// region's vector holds TE modes 1..N_j then TM modes 1..N_j (one family for order 0).
struct HornFieldSolution {
    int m = 1;                // azimuthal order of the exciting mode
    bool tm_only = false;     // order 0 with a TM exciting mode: TM modes only
    double k = 0.0;           // free-space wavenumber, rad/m
    double psi = 0.0;         // rotation of the mode pattern into the horn frame
    cplx w1{1.0, 0.0}, w2{};  // weights of the pattern and of the pattern turned by 90 degrees
    std::vector<HornModule> mesh;
    std::vector<int> counts;  // N_j per family
    std::vector<std::vector<cplx>> a, b;
    int families() const { return m != 0 ? 2 : 1; }
};
// Solves the horn of the analysis at `instance` (source table index) for frequency_index: meshes
// it, runs the mode-matching core (and the exterior) on a copy of its run record, so the stored
// results stay as get_modes left them, and cascades from the aperture back to the input. status
// 0, or 1 after a FATAL report whose text is left in failure.
void cor_horn_field_solution(int instance, int frequency_index, HornFieldSolution& out, std::string& failure,
                             int& status);
// The junction amplitudes of regions 1..n-1 from the cascades of the input side (nodes[i-1]:
// modules 1..i) and the single modules, with a0, the aperture's incoming b_ap and the whole horn's
// S11, S12. False when a junction matrix is singular.
bool junction_amplitudes(const std::vector<GSM_NODE>& nodes, const std::vector<GSM_NODE>& modules, HornFieldSolution& s,
                         const std::vector<cplx>& a0, const std::vector<cplx>& b_ap);
// The electric field (horn frame, x y z) at (rho, phi, z) of region j, z from the junction plane.
std::array<cplx, 3> horn_field_at(const HornFieldSolution& s, int region, double rho, double phi, double z);
// Power flowing towards the aperture in region j, summed over its propagating modes.
double horn_region_power(const HornFieldSolution& s, int region);

}  // namespace zoral
