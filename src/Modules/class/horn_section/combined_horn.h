// combined_horn.h — the combined horn section (kind 2 of horn_section): a whole horn made of other
// horn sections from throat to aperture, with an optional exterior wall, subreflector and
// coordinate system. Its routines take the instance index (slot in the horn_section table).
#pragma once
#include <string>
#include <vector>

#include "class/horn_section/interior_mesh.h"

namespace zoral {

// The kind data of a combined horn; references are object numbers, 0 = none.
struct COMBINED_HORN_RECORD {
    int coor_sys = 0;
    int exterior = 0;           // a piecewise_linear_exterior
    int reflector = 0;          // a circular_symmetric_reflector
    std::vector<int> sections;  // input end first
};

// status 0 on success; on failure the routine has reported FATAL on behalf of the combined horn.
void COMBINED_HORN_SECTION_CREATE(int instance, int& status);
void COMBINED_HORN_SECTION_DEL(int instance, int& status);
void COMBINED_HORN_SECTION_SET(int instance, int& status);

// The horn's coordinate system (0 = global). Nested combined horns must not have one.
int COMBINED_HORN_SECTION_COOR_SYS(int instance, int& status);
// Axial length in metres: the sum over the section list (0 for an empty list).
double COMBINED_HORN_SECTION_LENGTH(int instance, int& status);
// The sections' meshes joined in order after the junction check (relative 1e-5 on the radius);
// nothing is merged here. An empty list gives 0 modules.
void COMBINED_HORN_SECTION_INTERIOR_MESH(int instance, double min_wavelength, double accuracy, int& modules,
                                         InteriorMesh& mesh, int& status);

// The horn handed to the CAD layer. tolerance in export units; position (z, rho) in metres, advanced
// to the aperture; scale: metres per export unit. nested: called for a horn inside another one.
void COMBINED_HORN_SECTION_STEP_EXPORT_2D(int instance, double tolerance, double position[2], bool nested, double scale,
                                          int& status);
void COMBINED_HORN_SECTION_STEP_EXPORT(int instance, double tolerance, double position[2], int coor_sys, bool nested,
                                       double scale, int& status);

// How many times the horn plot has computed its meshes: an unchanged horn drawn again with the same
// settings computes none.
int combined_horn_plot_mesh_builds();

// The record of a combined horn instance, nullptr for any other instance.
COMBINED_HORN_RECORD* combined_horn_record(int instance);

}  // namespace zoral
