// horn_section.h — horn_section objects: the record of every circular-symmetric section kind and
// the routines of the horn_section class module (create, delete, set, length, meshes, exports).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "class/horn_section/interior_mesh.h"
#include "class/horn_section/section_geometry.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

// Kind records; lengths in metres, frequencies in hertz. A *_given flag is true once the attribute
// holds a checked value (optional attributes start given).
struct SMOOTH_WALLED_RECORD {
    bool profile_given = false;
    int profile = 0;  // object number of the horn_profile
    double eps = 1.0;
};
struct SINGLE_DEPTH_CORRUGATED_RECORD {
    bool start_given = false, end_given = false, slots_given = false, distortion_given = true;
    double start_depth = 0.0, end_depth = 0.0;
    int slots = 0;
    int distortion_profile = 0;  // 0: none
};
struct DUAL_DEPTH_CORRUGATED_RECORD {
    bool deep_start_given = false, deep_end_given = false, shallow_start_given = false, shallow_end_given = false,
         pairs_given = false;
    double deep_start = 0.0, deep_end = 0.0, shallow_start = 0.0, shallow_end = 0.0;
    int pairs = 0;
    int order = 1;  // 2 deep slot first, 1 shallow slot first
};
struct SINGLE_DEPTH_MODE_CONVERTER_RECORD {
    bool slots_given = false, converter_slots_given = false, design_given = false, output_given = false;
    ModeConverter converter;
};
struct CORRUGATED_CIRC_SYM_SECTION_RECORD {
    bool ratio_given = false, profile_given = false;
    double width_to_pitch = 0.0;
    double eps = 1.0;
    int profile = 0;
    std::variant<std::monostate, SINGLE_DEPTH_CORRUGATED_RECORD, DUAL_DEPTH_CORRUGATED_RECORD,
                 SINGLE_DEPTH_MODE_CONVERTER_RECORD>
        kind;
};
struct CORRUGATION_LIST_RECORD {
    bool given = false;
    double unit_factor = 1.0;  // metres per list unit
    std::vector<CorrugationRow> rows;
};
struct SECTION_STEP_RECORD {
    bool input_given = false, output_given = false, l1_given = true, l2_given = true, eps_given = true;
    double input_radius = 0.0, output_radius = 0.0, l1 = 0.0, l2 = 0.0, eps = 1.0;
};
struct CIRCULAR_WAVEGUIDE_SECTION_RECORD {
    bool radius_given = false, length_given = false, eps_given = true;
    double radius = 0.0, length = 0.0, eps = 1.0;
};
struct SIMPLE_AXIAL_COR_RECORD {
    bool input_given = false, width_given = false, depth_given = true, ridge_given = true, distance_given = false,
         slots_given = false, eps_given = true;
    double input_radius = 0.0, slot_width = 0.0, slot_depth = 0.0, ridge_thickness = 0.0, axial_distance = 0.0,
           eps = 1.0;
    int slots = 0;
};

// Level-2 kind codes below circular_symmetric_horn_section, in the order the classes are matched.
enum CircularSymKind : int {
    kSmoothWalled = 1,
    kCorrugated = 2,
    kCorrugationList = 3,
    kSectionStep = 4,
    kCircularWaveguide = 5,
    kSimpleAxial = 6,
};
struct CIRCULAR_SYM_SECTION_RECORD {
    bool conductivity_given = false;
    double conductivity = 0.0;  // S/m
    // Alternative index = kind code.
    std::variant<std::monostate, SMOOTH_WALLED_RECORD, CORRUGATED_CIRC_SYM_SECTION_RECORD, CORRUGATION_LIST_RECORD,
                 SECTION_STEP_RECORD, CIRCULAR_WAVEGUIDE_SECTION_RECORD, SIMPLE_AXIAL_COR_RECORD>
        kind;
};

struct CIRC_SYM_REFLECTOR_RECORD;
struct COMBINED_HORN_RECORD;
struct ToleranceLimits;
struct PWL_EXTERIOR_RECORD;

struct HORN_SECTION_RECORD {
    std::unique_ptr<CIRCULAR_SYM_SECTION_RECORD> circular;  // kind 1
    std::shared_ptr<COMBINED_HORN_RECORD> combined;         // kind 2 (combined_horn.h)
    std::shared_ptr<PWL_EXTERIOR_RECORD> exterior;          // kind 3 (pwl_exterior.h)
    std::shared_ptr<CIRC_SYM_REFLECTOR_RECORD> reflector;   // kind 4 (circ_sym_reflector.h)
    bool complete = false;
    SECTION_TOLERANCE tolerance;
    int number = 0;                       // object number, for reports
    int levels = 0;                       // class-path levels, horn_section counted
    std::vector<std::string> class_path;  // from horn_section down, trailing blanks removed
    std::vector<int> kind_codes;          // levels - 1 elements
    ATTRIBUTE_TREE tree;
};

// What a command keeps of a record before a set, and puts back when it is refused (class_module.h):
// every kind's data copied, none shared with the live record, and put back into the kind data the
// live record holds, which other routines reach through it.
std::unique_ptr<HORN_SECTION_RECORD> kept_record(const HORN_SECTION_RECORD& live);
void put_back_record(HORN_SECTION_RECORD& live, HORN_SECTION_RECORD& kept);

// The router and its handlers; status 0 on success, else the routine has reported why.
void HORN_SECTION_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status);
void HORN_SECTION_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void HORN_SECTION_DEL(int number, int& status);
void HORN_SECTION_SET(int number, int& status);
void HORN_SECTION_GET_MESH(int number, int& status);
void HORN_SECTION_EXPORT_STEP(int number, int mode, int& status);  // mode 1 STEP, 2 IGES
void HORN_SECTION_STEP_EXPORT_2D(int number, int mode, int& status);
// The export after its arguments were read: the horn written to file (full name, never cut) in
// millimetres with the tolerance given in metres; three_d false writes the planar outline as STEP.
void horn_section_export_file(int number, int mode, bool three_d, const std::string& file, double tolerance,
                              int& status);

// Queries of other modules (object number in; failures reported).
double HORN_SECTION_LENGTH(int number, int& status);
int HORN_SECTION_COOR_SYS(int number, int& status);
// The perturbation of the horn's interior mesh (MESH_ADD_TOLERANCES): while it is active every
// HORN_SECTION_INTERIOR_MESH of the horn is a new sample, drawn from the block's random state, which
// each one advances, and HORN_SECTION_LENGTH gives the sample's length. A tolerance study sets it.
void HORN_SECTION_SET_TOLERANCE(int number, bool active, double random_state, double longitudinal, double radial,
                                int& status);
// The horn's perturbation as it stands (the state and the length change of its last sample); an
// inactive block for an object that is no horn_section.
SECTION_TOLERANCE HORN_SECTION_GET_TOLERANCE(int number);
// The tolerances horn `number` takes in an analysis at this shortest wavelength (metres) and
// segmentation accuracy, its outside meshed as exterior_mode says (0 not at all, 1 its exterior wall,
// 3 the wall and a subreflector) at exterior_accuracy: tolerance_limits() of its modules as the
// tolerance step draws on them (MESH_TOLERANCE_BASE), the bounds narrowed, when the outside is
// meshed, to what keeps every sample's outline clear of the outside: the radial one with every
// radius moved out or in by the tolerance, against the outside built from the moved aperture rim;
// the longitudinal one with every length drawn as long, and as short, as the tolerance allows (an outline that crosses
// the outside, or lies beyond its wall, is clear of it at no tolerance). A length that pieces of the inside share (the
// clearance along the axis, the room beside a stub) names how many, the accuracy that cut them and whether a lower
// one takes more (ToleranceBound's pieces, cut and advice). The horn as designed
// must pass the checks its samples are held to: a horn the analysis would refuse is refused here, reported as the
// analysis reports it.
void HORN_SECTION_TOLERANCE_LIMITS(int number, double min_wavelength, double accuracy, int exterior_mode,
                                   double exterior_accuracy, ToleranceLimits& limits, int& status);
// The modules HORN_SECTION_INTERIOR_MESH would make of horn `number` at this wavelength (metres) and
// segmentation accuracy, counted from the sections' attributes before anything is meshed: exact for
// the slotted and listed kinds, an upper bound for smooth profiles. `largest` names the section and
// the attribute that give the most modules ("number_of_slots 1000000 of flare"), for a refusal.
struct HornModuleCount {
    double modules = 0.0;
    std::string largest;
};
HornModuleCount HORN_SECTION_MODULE_COUNT(int number, double min_wavelength, double accuracy);
// The wall conductivity (S/m) of each section whose modules make horn `number`'s interior, named,
// in the horn's order and each section once (one listed twice by a combined horn, too).
struct SectionConductivity {
    std::string name;
    double conductivity = 0.0;
};
std::vector<SectionConductivity> HORN_SECTION_CONDUCTIVITIES(int number);
// Refuses a horn that reaches an object not defined (a ghost left by a reference to a name no
// object has, or an object still being read): true, status 1 and a FATAL report under routine on
// behalf of the horn, naming the missing object as the object manager does ("Object nosuch does
// not exist!") and the object that refers to it. Every routine here that meshes, draws or exports
// a horn asks it first, so that no section kind meets the missing object; a caller that looks at a
// horn before it is meshed asks the same.
bool horn_section_refuse_missing(int number, std::string_view routine, int& status);

// The checked interior mesh of a horn: modules cut for the smallest wavelength (metres) and the
// segmentation accuracy, tolerances applied, checked, junctions in one plane joined, interfaces
// inserted, uniform modules merged.
void HORN_SECTION_INTERIOR_MESH(int number, double min_wavelength, double accuracy, int& modules, InteriorMesh& mesh,
                                int& status);
void HORN_SECTION_INTERIOR_MESH_PARAM(int number, int modules, const InteriorMesh& mesh, std::array<double, 15>& param,
                                      int& status);

// Kind level of circular-symmetric sections; instance = slot in the record table.
void CIRCULAR_SYM_SECTION_CREATE(int instance, int& status);
void CIRCULAR_SYM_SECTION_SET(int instance, int& status);
double CIRCULAR_SYM_SECTION_LENGTH(int instance, int& status);
void CIRCULAR_SYM_INTERIOR_MESH(int instance, double min_wavelength, double accuracy, int& modules, InteriorMesh& mesh,
                                int& status);
// Adds the section's wall to the CAD export at position (z, rho) metres, advanced on success;
// scale: metres per export unit. coor_sys <= 0: the global frame.
void CIRCULAR_SYM_SECTION_EXPORT_STEP(int instance, double tolerance, double position[2], int coor_sys, bool no_revolve,
                                      double scale, int& status);
void CIRCULAR_SYM_SECTION_EXPORT_STEP_2D(int instance, double tolerance, double position[2], bool no_transfer,
                                         double scale, int& status);

HORN_SECTION_RECORD* horn_section_record(int instance);
// The instance of a defined horn_section object, 0 when there is none.
int horn_section_instance(int number);
// Forgets every record (tests).
void horn_section_reset_for_tests();

}  // namespace zoral
