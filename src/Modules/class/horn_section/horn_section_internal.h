// horn_section_internal.h — what the files of the horn_section module share: the record table,
// the report helper and the echo lines of the set routines.
#pragma once
#include <string>
#include <string_view>

#include "class/horn_section/horn_section.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

template <class Record>
class CLASS_POINTER_TABLE;
CLASS_POINTER_TABLE<HORN_SECTION_RECORD>& horn_section_table();

// A refusal of the CAD layer (cad, non-zero) reported under routine: a piece that does not join the
// wall before it is the user's geometry and names the section; anything else is the library's.
void cad_fail(int& status, int number, std::string_view routine, int cad);

// The circular-symmetric record of an instance, nullptr when it has none.
CIRCULAR_SYM_SECTION_RECORD* circular_record(int instance);

// Echo lines of a value read with its unit: a blank line, label + value as entered (G14.6) + " " +
// the first unit_width characters of the unit, then the SI value (G14.6) + si_unit.
void echo_with_unit(std::string_view label, double entered, std::string_view unit, int unit_width, double si,
                    std::string_view si_unit);
// A blank line, then label + value (G14.6).
void echo_value(std::string_view label, double value);

// Reads attribute name as entered (value, unit) and in SI units; status 1 when either fetch fails.
struct UnitValue {
    double entered = 0.0, si = 0.0;
    std::string unit;
};
UnitValue read_unit_value(const ATTRIBUTE_TREE& tree, std::string_view name, int& status);

// The modules of horn `number` as its kind makes them, before the tolerance step, the checks, the
// interfaces and the merging of HORN_SECTION_INTERIOR_MESH; failures reported under its name.
void horn_section_kind_mesh(int number, double min_wavelength, double accuracy, InteriorMesh& mesh, int& status);

// The report of a mesh the checks refuse, under HORN_SECTION_INTERIOR_MESH on behalf of horn
// `number`: junctions at one plane named by the sections that made them (the kinds' meshes at
// min_wavelength and accuracy), anything else by the check's text. status 1.
void report_interior_mesh_refusal(int number, double min_wavelength, double accuracy,
                                  const InteriorMeshRefusal& refusal, int& status);

// Wall conductivity of the section (S/m).
double section_conductivity(int instance);

}  // namespace zoral
