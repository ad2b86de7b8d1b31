// section_geometry.h — the modules of each circular-symmetric section kind, from plain values:
// no object table, no messages. Lengths in metres, conductivity in S/m.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/interior_mesh.h"

namespace zoral {

// The filling and wall every module of one section shares.
struct SectionMedium {
    double eps = 1.0;           // relative permittivity (rows 7 to 9)
    double conductivity = 0.0;  // S/m (row 10)
};

// A uniform circular waveguide: one module, all of its length before the (flat) junction.
InteriorMesh waveguide_mesh(double radius, double length, const SectionMedium& medium);

// An abrupt change of radius with uniform guides of lengths l1 before and l2 after it.
InteriorMesh section_step_mesh(double input_radius, double output_radius, double l1, double l2,
                               const SectionMedium& medium);

// Stacked axial slots: each module widens by ridge t + slot w, its groove (depth d) reaching back
// from the junction, followed by a guide of length a. Output radius r + N(t + w), length N a.
InteriorMesh axial_corrugation_mesh(double input_radius, double slot_width, double slot_depth, double ridge_thickness,
                                    double axial_distance, int slots, const SectionMedium& medium);

// A corrugation list: 9 values per row (radii, stub, shifts in the list's unit, then EPS1..3).
using CorrugationRow = std::array<double, 9>;
struct CorrugationRowError {
    int row;             // 1-based
    std::string reason;  // second report line
};
// The first row that breaks a rule, with its reason; nothing when every row passes.
std::optional<CorrugationRowError> corrugation_list_error(const std::vector<CorrugationRow>& rows);
// The rows as modules: lengths times unit_factor (metres per list unit), permittivities as given.
InteriorMesh corrugation_list_mesh(const std::vector<CorrugationRow>& rows, double unit_factor, double conductivity);
// Sum of the two reference-plane shifts of every row, in the list's unit.
double corrugation_list_length(const std::vector<CorrugationRow>& rows);

// Axial positions of the N slots of a corrugated section over length L: z(k) = (k - 1) L/N for
// k = 1..N and z(N + 1) = L exactly.
std::vector<double> slot_positions(double length, int slots);

// Slot k (of N) as a slot module (R(k) -> R(k) + d(k), width w = pitch * ratio) and a ridge module
// (R(k) + d(k) -> R(k + 1), width pitch - w). radii holds R(1..N+1), depths d(1..N).
InteriorMesh corrugated_mesh(double length, double width_to_pitch, const std::vector<double>& radii,
                             const std::vector<double>& depths, const SectionMedium& medium);

// Depths of a single-depth section: linear from start to end over the N slots plus the distortion
// values D(1..N) (empty: none). With one slot the end depth has no effect.
std::vector<double> single_depth_depths(int slots, double start_depth, double end_depth,
                                        const std::vector<double>& distortion);
// Normalised positions at which a depth distortion profile is evaluated: j * (1/N), j = 0..N-1, and 1.
std::vector<double> distortion_positions(int slots);

// Depths of a dual-depth section of P slot pairs; deep_first orders each pair deep, shallow.
std::vector<double> dual_depth_depths(int pairs, double deep_start, double deep_end, double shallow_start,
                                      double shallow_end, bool deep_first);

// Mode converter at the input end of a corrugated section.
enum class ModeConverterType { variable_depth_slots = 1, ring_loaded_slots = 2, variable_width_to_pitch_slot = 3 };
struct ModeConverter {
    double design_frequency = 0.0;  // Hz
    double output_frequency = 0.0;  // Hz
    double percentage = 0.45;       // fraction of the design wavelength for the first slot depth
    double min_ratio = 0.15, max_ratio = 1.0;
    int slots = 0;            // N, all slots
    int converter_slots = 0;  // M, the first M form the converter
    ModeConverterType type = ModeConverterType::variable_depth_slots;
};
// The corrugation depth that makes a slot at radius a look like an open circuit at wavelength
// lambda: (lambda/4) exp((lambda/(2 pi a))^1.134 / 2.114), the exponent in single precision.
double design_slot_depth(double lambda, double radius);
// 2N modules; radii holds R(1..N+1) (all > 0, checked by the caller).
InteriorMesh mode_converter_mesh(double length, double width_to_pitch, const std::vector<double>& radii,
                                 const ModeConverter& converter, const SectionMedium& medium);

// Staircase of a smooth profile rho(z), 0 <= z <= length: points spaced so that a chord deviates
// by at most T/2 with T = min(lambda, 2 rho_min) / accuracy, then modules over three points each.
struct ProfilePoint {
    double z, rho;
};
struct Segmentation {
    std::vector<ProfilePoint> points;
    std::optional<std::string> error;  // why no points could be placed
};
Segmentation smooth_walled_points(const std::function<double(double)>& rho, double length, double rho_min,
                                  double min_wavelength, double accuracy);
InteriorMesh smooth_walled_mesh(const std::vector<ProfilePoint>& points, const SectionMedium& medium);

// The wall outline of a mesh in the (z, rho) half-plane, starting at (z0, input radius of module 1).
struct OutlineSegment {
    double z1, rho1, z2, rho2;
};
struct Outline {
    std::vector<OutlineSegment> segments;
    double z = 0.0, rho = 0.0;  // the point the walk ended at
};
Outline mesh_outline(const InteriorMesh& mesh, double z0);

}  // namespace zoral
