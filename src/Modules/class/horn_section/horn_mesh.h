// horn_mesh.h — the meshes the horn sections hand to the solver: the interior as one column of ten
// reals per module, the outside as a list of wall segments.
#pragma once
#include <cstddef>
#include <vector>

namespace zoral {

// Ten reals per module, radii and lengths in metres: the interior mesh the horn sections build.
struct HornModule {
    double input_radius = 0;       // row 1
    double stub_inner_radius = 0;  // row 2
    double output_radius = 0;      // row 3
    double stub_length = 0;        // row 4, > 0 when the module has a coaxial stub (corrugation slot)
    double input_shift = 0;        // row 5, input reference-plane shift
    double output_shift = 0;       // row 6, output reference-plane shift
    double eps_input = 1;          // row 7, relative permittivity of the input region
    double eps_output = 1;         // row 8, of the output region
    double eps_stub = 1;           // row 9, of the stub
    double conductivity = 5.8e7;   // row 10, wall conductivity in S/m
};
using HORN_INTERIOR_MESH = std::vector<HornModule>;

// Radii of two modules that agree to this relative amount meet as one guide: the mesh accepts
// them at a junction, and the solver gives both sides of that plane the same modes.
constexpr double kMeshRadiusTolerance = 1e-5;
static_assert(sizeof(HornModule) == 10 * sizeof(double), "a module is one column of ten reals");

// What one module of the interior costs while a horn is meshed and analysed, apart from what the
// analysis holds per frequency: its ten reals in the section's, the joined and the solver's copies
// (each grown by doubling), its slot positions, radii and depths, outline points and mode counts.
constexpr double kMeshBytesPerModule = 512.0;

// The mesh from its 10 x n_mod column-major table of reals, as the horn sections build it.
inline HORN_INTERIOR_MESH mesh_from_columns(const double* table, int n_mod)
{
    HORN_INTERIOR_MESH mesh(static_cast<std::size_t>(n_mod > 0 ? n_mod : 0));
    for (int i = 0; i < n_mod; ++i) {
        const double* c = table + 10 * static_cast<std::size_t>(i);
        mesh[static_cast<std::size_t>(i)] = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]};
    }
    return mesh;
}

// The outline of the horn's outside as the horn sections hand it over: segment i (0-based) runs
// from point i to point i+1; counts = elements per segment, types = 1 for the aperture plane and
// segments closing onto the axis, 0 for the outer wall, 0/1/2 for reflector segments.
struct HORN_EXTERIOR_MESH {
    std::vector<int> counts;
    std::vector<int> types;
    std::vector<double> z, rho;  // metres, n_segments + 1 points
    int n_segments() const { return static_cast<int>(counts.size()); }
};

}  // namespace zoral
