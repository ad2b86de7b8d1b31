// pwl_exterior.h — the piecewise linear exterior (horn_section kind 3): the outside of a horn as a
// polyline of (z, rho) nodes from the aperture rim outwards and back, its wall segments in the
// exterior mesh and its part of the CAD export.
#pragma once
#include <array>
#include <vector>

#include "class/horn_section/exterior/exterior_geometry.h"

namespace zoral {

struct HORN_EXTERIOR_MESH;

struct PWL_EXTERIOR_RECORD {
    bool nodes_given = false;
    int z_column = 1, rho_column = 2;          // 1-based columns of a node as entered
    double length_factor = 1.0;                // metres per unit of the node values
    bool snap_to_aperture = true;              // a first node off the rim is joined to it by a segment
    std::vector<std::array<double, 2>> nodes;  // as entered, repeated nodes dropped
};

// Node k (0-based) in metres.
WallPoint pwl_exterior_node(const PWL_EXTERIOR_RECORD& rec, int k);

// instance = slot in the horn_section record table; status 0, else reported FATAL for the object
// under the routine's own name.
void PIECEWISE_LINEAR_EXTERIOR_CREATE(int instance, int& status);
void PIECEWISE_LINEAR_EXTERIOR_DEL(int instance, int& status);
void PIECEWISE_LINEAR_EXTERIOR_SET(int instance, int& status);
// The wall part of the exterior mesh from the aperture rim (metres); out is replaced.
void PIECEWISE_LINEAR_EXTERIOR_MESH(int instance, double min_wavelength, double accuracy, WallPoint rim,
                                    bool geometry_only, HORN_EXTERIOR_MESH& out, int& status);
// The wall as straight edges for the CAD layer, from position (z, rho metres: the aperture rim,
// left at the last node); tolerance in export units, scale = metres per export unit.
void PIECEWISE_LINEAR_EXPORT_STEP_2D(int instance, double tolerance, double position[2], double scale, int& status);
// The same walk as 3D segments (0, rho, z) appended to the profile chain the combined horn revolves;
// coor_sys > 0 places them in that coordinate system.
void PIECEWISE_LINEAR_EXPORT_STEP(int instance, double tolerance, double position[2], int coor_sys, double scale,
                                  int& status);

}  // namespace zoral
