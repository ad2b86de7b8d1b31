// circ_sym_reflector.h — the reflector level of the horn_section family: a rotationally symmetric
// subreflector (kind 4) with its three kinds, tabulated, piecewise linear and spline.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "class/horn_section/reflector/rotational_surface.h"

namespace zoral {

struct HORN_EXTERIOR_MESH;  // horn_mesh.h

struct TABULATED_REFLECTOR_RECORD {
    bool thickness_given = false;
    double thickness = 0.0;  // metres
    bool file_name_given = false;
    ROTATIONAL_SURFACE_RECORD surface;
};
struct PWL_REFLECTOR_RECORD {
    bool length_unit_given = true, coor_order_given = true, nodes_given = false, grow_thickness_given = true,
         grow_thickness_on = false;
    int z_column = 1, rho_column = 2;  // 1-based columns of a node row
    double length_factor = 1.0;        // metres per table unit
    double thickness = 0.0;
    std::vector<std::array<double, 2>> nodes;  // as read, table units
};
struct SPLINE_REFLECTOR_RECORD {
    bool nodes_given = false, thickness_given = false;
    int z_row = 2, rho_row = 1;  // default order of a node: rho, then z
    long long init_time = 0;
    double length_factor = 1.0;
    double thickness = 0.0;                    // metres
    std::vector<std::array<double, 2>> nodes;  // as entered, length unit
};

// Reflector kind codes (element 2 of the object's kind codes).
enum ReflectorKind : int { kTabulatedReflector = 1, kPiecewiseLinearReflector = 2, kSplineReflector = 3 };

struct CIRC_SYM_REFLECTOR_RECORD {
    bool z_offset_given = true;
    double z_offset = 0.0;  // metres
    std::unique_ptr<TABULATED_REFLECTOR_RECORD> tabulated;
    std::unique_ptr<PWL_REFLECTOR_RECORD> piecewise_linear;
    std::unique_ptr<SPLINE_REFLECTOR_RECORD> spline;
};

// instance = slot in the horn_section record table; status 0, else reported FATAL for the object.
void CIRCULAR_SYM_REFLECTOR_CREATE(int instance, int& status);
void CIRCULAR_SYM_REFLECTOR_DEL(int instance, int& status);
void CIRCULAR_SYM_REFLECTOR_SET(int instance, int& status);
// Appends the reflector to the wall already in mesh, joined by one connecting segment (kind 1);
// geometry_only asks for the reflector alone and then needs an empty mesh.
void CIRCULAR_SYM_REFLECTOR_MESH(int instance, double min_wavelength, double accuracy, bool geometry_only,
                                 HORN_EXTERIOR_MESH& mesh, int& status);
// The largest dimension of the reflector in metres; 0.0 for an object without a reflector kind.
double CIRCULAR_SYM_REFLECTOR_MAX_DIMENSION(int instance, int& status);
// The reflector for the CAD layer: tolerance in export units, scale = metres per export unit.
// The 2D export adds its outline as edges (x = z, y = rho) and transfers them; the 3D export
// revolves it about the z axis of coor_sys (0 = global) into a shell of its own.
void CIRCULAR_SYM_REFLECTOR_EXPORT_STEP_2D(int instance, double tolerance, double scale, int& status);
void CIRCULAR_SYM_REFLECTOR_EXPORT_STEP(int instance, double tolerance, int coor_sys, double scale, int& status);

}  // namespace zoral
