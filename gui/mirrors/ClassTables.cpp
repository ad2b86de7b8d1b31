// ClassTables.cpp — the member tables of the mirror classes. Member order is the analysis class's
// attribute order (a test compares it with the class-definition file that zoral-analysis loads).
#include "MirrorSpec.h"
#include "TableBuilders.h"

#include <map>

using namespace zoral::values;

namespace zoral::mirrors {
namespace {

using namespace tables;

// ---- coordinate systems, frequencies and wavelengths ----------------------------------------------

const StructSpec kOrigin{"origin",
                         "origin",
                         {unit("x", "$x$-coordinate of origin."), unit("y", "$y$-coordinate of origin."),
                          unit("z", "$z$-coordinate of origin.")}};
// The initial values 1, 0, 0 make the local x-axis point along the x-axis of the system it is
// given in. A new coordinate system is therefore unrotated until the user enters other numbers.
const StructSpec kXAxis{"x_axis",
                        "x_axis",
                        {real("x", "$x$-coordinate of $x$-axis.", 1), real("y", "$y$-coordinate of $x$-axis.", 0),
                         real("z", "$z$-coordinate of $x$-axis.", 0)}};
// Here the 1 stands at y, so with kXAxis the two starting directions are perpendicular. There is
// no z-axis structure: the two directions already fix the plane, and a right-handed third axis
// follows as their cross product, (1,0,0) x (0,1,0) = (0,0,1). Giving both axes the same initial
// values would leave the orientation undefined.
const StructSpec kYAxis{"y_axis",
                        "y_axis",
                        {real("x", "$x$-coordinate of $y$-axis.", 0), real("y", "$y$-coordinate of $y$-axis.", 1),
                         real("z", "$z$-coordinate of $y$-axis.", 0)}};
// The reference member lets one system be defined relative to another, so systems can form a
// chain. ZoralProxy::reachable follows such a chain when objects are written, and its set of seen
// pointers ends the walk if a chain leads back to an object already taken.
const ClassSpec kCoorSys{"coor_sys",
                         "Coordinate System",
                         {structure("origin", kOrigin), structure("x_axis", kXAxis), structure("y_axis", kYAxis),
                          of("base", MemberKind::Reference)}};

// The explicit list and the start/end range further down are separate analysis classes, not two
// modes of one class. An object that refers to a frequency or wavelength set may thus meet either
// type name.
const ClassSpec kWavelength{"wavelength", "Wavelength List", {of("wavelength_list", MemberKind::UnitSequence)}};
const ClassSpec kFrequency{"frequency", "Frequency List", {of("frequency_list", MemberKind::UnitSequence)}};
const StructSpec kWavelengthRange{
    "wavelength_range",
    "wavelength_range",
    {unit("start_wavelength", "Start value in the list of wavelengths with a valid length unit."),
     unit("end_wavelength", "End value in the list of wavelengths with a valid length unit."),
     integer("number_of_wavelengths", "Number of wavelength values in the list.")}};
// The name wavelength_range stands for the class, for its one member and for the structure. The
// class table has a single member, so start, end and number belong to one attribute and are not
// three attributes of the object.
const ClassSpec kWavelengthRangeClass{
    "wavelength_range", "Wavelength Range", {structure("wavelength_range", kWavelengthRange)}};
// The layout matches the wavelength range, but the field names differ and the units are those of
// frequency. The two structures cannot be merged, because the names are the analysis program's
// own.
const StructSpec kFrequencyRange{
    "frequency_range",
    "frequency_range",
    {unit("start_frequency",
          "Start value in the list of frequencies with a valid frequency unit (Hz, kHz, MHz, GHz, THz)."),
     unit("end_frequency",
          "End value in the list of frequencies with a valid frequency unit (Hz, kHz, MHz, GHz, THz)."),
     integer("number_of_frequencies", "Number of frequency values in the list.")}};
// As with the wavelength range, the class wraps one structure of the same name.
// findClassSpec("frequency_range") gives this class table, not the structure inside it.
const ClassSpec kFrequencyRangeClass{
    "frequency_range", "Frequency Range", {structure("frequency_range", kFrequencyRange)}};

// ---- horn profiles -----------------------------------------------------------------------------------

std::vector<MemberSpec> dimensions(const std::string& kind, const std::string& lengthKind = {})
{
    // The tail of the tool-tip is shared by both radii, with "The input " or "The output " put in
    // front. dimensions("linear") gives "The input radius of the linear profile. The radius must
    // be a positive value."
    const std::string radius = "radius of the " + kind + " profile. The radius must be a positive value.";
    // The result has a fixed order: input radius, output radius, length. Callers append their own
    // members behind these three, so the first appended one has index 3. The last argument of unit
    // is the lower limit 0, and positive goes with the texts that demand a value above zero. An
    // empty lengthKind means that the length text uses the same word as the radii.
    return {positive(unit("input_radius", "The input " + radius, 0)),
            positive(unit("output_radius", "The output " + radius, 0)),
            positive(unit("length",
                          "The length of the " + (lengthKind.empty() ? kind : lengthKind) +
                              " profile and thus the length of the horn section. The length must be a positive value.",
                          0))};
}
// This string is built at program start, and objects of one source file are initialised in the
// order they are written. It must stay above kSinusoidal and the other tables whose initialisers
// read it; moved below them, it would be read before it exists.
const std::string kExponentTip = "A real-valued exponent in the range from 0.5 to 5.";
// The vector is taken by value: the temporary from dimensions() becomes this function's own copy,
// which is extended and returned, so no other profile's table is touched.
std::vector<MemberSpec> withExponentAndWeight(std::vector<MemberSpec> m, const std::string& weightTip)
{
    // The numbers are initial value, lower limit and upper limit: 2, within 0.5 to 5. The exponent
    // goes in before the weight because the order of the vector is the attribute order, which puts
    // them at index 3 and 4.
    m.push_back(real("exponent", kExponentTip, 2, 0.5, 5));
    // The initial weight 1 selects the curved variation in full, and 0 would leave the plain
    // linear one. A weight of 0.25 lies a quarter of the way from linear to curved.
    m.push_back(real("weight", weightTip, 1, 0, 1));
    return m;
}

// The linear, exponential and hyperbolic profiles are given by their two radii and the length
// alone, so their tables are the bare result of dimensions().
const ClassSpec kLinear{"linear_profile", "Linear Profile", dimensions("linear")};
const ClassSpec kExponential{"exponential_profile", "Exponential Profile", dimensions("exponential")};
const ClassSpec kHyperbolic{"hyperbolic_profile", "Hyperbolic Profile", dimensions("hyberbolic", "hyperbolic")};
const ClassSpec kSinusoidal{
    "sinusoidal_profile", "Sinusoidal Profile",
    withExponentAndWeight(dimensions("sinusoidal"),
                          "The weighting between the linear, weight=0, and the sinusoidal, weight=1, variation")};
// Apart from the words in the tool-tips, this table has the same five members, limits and initial
// values as the sinusoidal profile. A change in withExponentAndWeight therefore reaches the
// sinusoidal, tangential and simple polynomial profiles together.
const ClassSpec kTangential{
    "tangential_profile", "Tangential Profile",
    withExponentAndWeight(dimensions("tangential"),
                          "The weighting between the linear, weight=0, and the tangential, weight=1, variation.")};
const ClassSpec kSimplePolynomial{
    "simple_polynomial_profile", "Simple Polynomial Profile",
    withExponentAndWeight(dimensions("simple-polynomial"),
                          "The weighting between the linear, weight=0, and the polynomial, weight=1, variation.")};
// The polynomial profile has an exponent but no weight, so withExponentAndWeight cannot be used:
// it would add an attribute that this class does not have. Its exponent limits are written out
// again here and must be kept in step by hand.
std::vector<MemberSpec> polynomialMembers()
{
    std::vector<MemberSpec> m = dimensions("polynomial");
    m.push_back(real("exponent", kExponentTip, 2, 0.5, 5));
    return m;
}
const ClassSpec kPolynomial{"polynomial_profile", "Polynomial Profile", polynomialMembers()};
// The extra member is a ratio with initial value 1, lower limit 0 and no upper limit. At 1 the two
// intervals are equally long; at 3 the second is three times as long as the first.
std::vector<MemberSpec> asymmetricMembers()
{
    std::vector<MemberSpec> m = dimensions("asymmetric-sine-squared");
    m.push_back(real("length_ratio",
                     "The ratio between the length of the second interval and the length of the first interval. ", 1,
                     0));
    return m;
}
const ClassSpec kAsymmetric{"asymmetric_sine_squared_profile", "Asymmetric Sine-Squared Profile", asymmetricMembers()};
// The control points are plain numbers whose units stand in two separate members, one per
// coordinate. The same table value 5 means 5 mm or 50 mm depending on whether the unit is mm or
// cm. The trailing list holds the same four names as the member list, but with data_points before
// profile_type.
const ClassSpec kSpline{
    "spline_profile",
    "Spline Profile",
    {lengthUnit("z_unit",
                "The common unit for all the z-coordinates of the control points specified in the attribute "
                "data_points."),
     lengthUnit("rho_unit",
                "The common unit for all the rho-coordinates of the control points specified in the "
                "attribute data_points."),
     item("profile_type", "", {"horn_profile", "distortion_profile"}), of("data_points", MemberKind::Table2)},
    {"z_unit", "rho_unit", "data_points", "profile_type"}};

// ---- horn sections ---------------------------------------------------------------------------------------

MemberSpec conductivity()
{
    // Eight section classes take this member from here, so its text and limit are kept in one
    // place. Its position is not shared: each class calls the function at the place where its own
    // attribute order needs it.
    return positive(unit("conductivity",
                         "The conductivity of the metal forming the sides of the horn section. The conductivity is "
                         "used to calculate the ohmic loss in the horn.",
                         0));
}
// Initial value and lower limit are both 1, the relative constant of empty space, so a new section
// starts as an unfilled horn. The corrugation list is the one section class with a conductivity
// but without this member.
MemberSpec dielectric()
{
    return real("dielectric_constant",
                "The relative dielectric constant of a homogeneous, lossless dielectric material filling the entire "
                "horn section. The dielectric constant must be larger than or equal to 1.",
                1, 1);
}
// For example, slots 3 mm wide with teeth of 1 mm give a pitch of 4 mm and a ratio of 0.75.
const std::string kT1 =
    "The ratio of the slot width relative to the pitch. The ratio must be in the closed interval "
    "from 0 to 1. The pitch is the sum of the slot width and the tooth width.";
// The text equals kT1 except for the two spaces after the first sentence. Merging the two strings
// would alter the tool-tip of the mode converter section.
const std::string kT2 =
    "The ratio of the slot width relative to the pitch.  The ratio must be in the closed interval "
    "from 0 to 1. The pitch is the sum of the slot width and the tooth width.";
const std::string kT3 =
    "The total number of slots throughout the horn section. The number must be positive. The "
    "number of corrugations equals the number of slots.";

// The order of horn_sections carries meaning: the sections run from the throat outwards, so the
// sequence must not be sorted or stripped of its order. The other three members are single
// references. One that is read back with an empty name is skipped by readObjectAttributes and
// stays unresolved, which is how a horn without, say, a reflector comes through.
const ClassSpec kCombined{"combined_horn_section",
                          "Combined Horn Section",
                          {of("horn_sections", MemberKind::RefSequence), of("horn_exterior", MemberKind::Reference),
                           of("reflector", MemberKind::Reference), of("coor_sys", MemberKind::Reference)}};
// The waveguide has no profile reference and so carries its own radius and length. The first list
// is the analysis class's attribute order, and transfers walk the members by index in that order.
// The second list repeats the same four names in another order, so a new member must be placed in
// the first list with the class definition in mind.
const ClassSpec kWaveguide{
    "circular_waveguide_section",
    "Waveguide Section",
    {positive(unit("radius", "The radius of the circular waveguide section. The radius must be a positive value.", 0)),
     positive(unit("length", "The length of the circular waveguide section. The length must be a positive value.", 0)),
     conductivity(), dielectric()},
    {"conductivity", "radius", "length", "dielectric_constant"}};
// There is no length here because the length of the profile it refers to is the length of the
// section. The profile must therefore travel with the section; copying and writing achieve this by
// following the object's references.
const ClassSpec kSmooth{"smooth_walled_section",
                        "Smooth Walled Section",
                        {of("profile", MemberKind::Reference), conductivity(), dielectric()},
                        {"conductivity", "profile", "dielectric_constant"}};
// One length unit applies to the whole corrugations table, so the rows hold bare numbers. Those
// numbers and length_unit have to be read together: 2.5 is 2.5 mm or 25 mm depending on the unit.
const ClassSpec kCorrugationList{
    "corrugation_list",
    "Corrugation List",
    {lengthUnit("length_unit",
                "The common length unit of all data specifying dimensions in the corrugations attribute."),
     of("corrugations", MemberKind::Table9), conductivity()},
    {"conductivity", "length_unit", "corrugations"}};
// The step joins two circular waveguides and names the radius of both, so it needs no profile
// object. The first radius is on the input side, and swapping the two turns a widening step into a
// narrowing one.
const ClassSpec kStep{
    "section_step",
    "Waveguide Step",
    {positive(unit("input_radius", "Radius of the circular input waveguide.  The radius must be a positive value.", 0)),
     positive(
         unit("output_radius", "Radius of the circular output waveguide. The radius must be a positive value.", 0)),
     unit("l1", "Length of the circular input waveguide. The length must be a positive value.", 0),
     unit("l2", "Length of the circular output waveguide. The length must be a positive value.", 0), conductivity(),
     dielectric()},
    {"conductivity", "input_radius", "output_radius", "l1", "l2", "dielectric_constant"}};
// Two members refer to profiles: profile gives the shape of the section, and
// depth_distortion_profile is a further reference at the very end of the attribute order. The slot
// depths have the lower limit 0 without positive, since a depth of zero is allowed, while the
// number of slots starts at 1.
const ClassSpec kSingleDepth{
    "single_depth_corrugated_section",
    "Single Depth Corrugated Section",
    {of("profile", MemberKind::Reference), real("width_to_pitch_ratio", kT1, 0, 0, 1),
     integer("number_of_slots", kT3, 1),
     unit("start_depth", "The depth of the first slot. The depth must be larger than or equal to zero.", 0),
     unit("end_depth", "The depth of the last slot. The depth must be larger than or equal to zero.", 0),
     conductivity(), dielectric(), of("depth_distortion_profile", MemberKind::Reference)},
    {"conductivity", "width_to_pitch_ratio", "profile", "dielectric_constant", "start_depth", "end_depth",
     "number_of_slots", "depth_distortion_profile"}};
// The total number of slots comes before the number inside the converter, and that order matters
// when both are lowered. Going from 40 slots with 10 in the converter to 8 with 4, writeOneObject
// first sends 8, which is refused against the old 10; it then sends 4 and repeats 8, which now
// fits. The percentage factor is in percent, so 45 is valid and 0.45 is not. The width ratios are
// fractions: a nominal 0.8 with min_ratio 0.15 starts at 0.12.
const ClassSpec kModeConverter{
    "single_depth_mode_converter",
    "Section with Mode Converter",
    {of("profile", MemberKind::Reference), real("width_to_pitch_ratio", kT2, 0, 0, 1),
     integer("number_of_slots", kT3, 1),
     integer("number_of_slots_mode_converter",
             "The total number of slots inside the mode converter part of the horn section. The number must be "
             "positive or zero. The number of corrugations inside the mode converter equals the number of slots "
             "inside the mode converter.",
             0),
     positive(unit("design_frequency", "Determines the slot depth at the input of the horn section", 0)),
     positive(unit("output_frequency", "Determines the slot depth at the aperture of the horn", 0)),
     item("mode_converter_type", "", {"variable_depth_slots", "ring_loaded_slots", "variable_width_to_pitch_slot"}),
     real("percentage_factor",
          "The ratio between the input and the output slot depth of the mode converter section. Only values between "
          "40 and 50% are valid. The attribute is not used for ring-loaded-slots.",
          45, 40, 50),
     real("min_ratio",
          "The ratio between the input width-to-pitch and the nominal width-to-pitch. Only used for "
          "variable-width-to-pitch slots.",
          0.15, 0.125, 1),
     real("max_ratio",
          "The ratio between the output width-to-pitch and nominal width-to-pitch. Only used for "
          "variable-width-to-pitch slots.",
          1, 0.5, 1),
     conductivity(), dielectric()},
    {"conductivity", "width_to_pitch_ratio", "profile", "dielectric_constant", "design_frequency", "output_frequency",
     "number_of_slots", "number_of_slots_mode_converter", "mode_converter_type", "percentage_factor", "min_ratio",
     "max_ratio"}};
// Slots are counted in pairs here: 20 pairs mean 40 corrugations. The width-to-pitch ratio still
// refers to one corrugation, so 3 mm slots with 1 mm teeth give 0.75, not 3/8 of the pair. Deep
// and shallow slots each have a start and an end depth, and slot_sequence tells which kind comes
// first.
const ClassSpec kDualDepth{
    "dual_depth_corrugated_section",
    "Dual Depth Corrugated Section",
    {of("profile", MemberKind::Reference),
     real("width_to_pitch_ratio",
          "The ratio of the slot width relative to the pitch. The ratio must be in the closed interval from 0 to 1. "
          "The pitch is the sum of the slot width and the tooth width. The ratio is for a single corrugation, and not "
          "for a corrugation pair (or slot pair).",
          0, 0, 1),
     integer("number_of_slot_pairs",
             "The total number of slot-pairs (deep and shallow) throughout the horn section. The number must be "
             "positive. The number of corrugations equals twice the number of slot-pairs.",
             1),
     item("slot_sequence", "", {"shallow_deep", "deep_shallow"}),
     positive(unit("deep_start_depth",
                   "The depth of the first deep slot. The depth must be larger than or equal to zero.", 0)),
     unit("deep_end_depth", "The depth of the last deep slot. The depth must be larger than or equal to zero.", 0),
     positive(unit("shallow_start_depth",
                   "The depth of the first shallow slot. The depth must be larger than or equal to zero.", 0)),
     unit("shallow_end_depth", "The depth of the last shallow slot. The depth must be larger than or equal to zero.",
          0),
     conductivity(), dielectric()},
    {"conductivity", "width_to_pitch_ratio", "profile", "dielectric_constant", "deep_start_depth", "deep_end_depth",
     "shallow_start_depth", "shallow_end_depth", "slot_sequence", "number_of_slot_pairs"}};
// This section has neither a profile nor an output radius. Its geometry is built up from the input
// radius, the slot and ridge sizes, the distance between corrugations and their number, of which
// at least one is required.
const ClassSpec kAxial{
    "simple_axial_corrugated_section",
    "Axial Corrugations",
    {positive(unit("input_radius",
                   "The input radius of the axially corrugated section. The radius must be a positive value.", 0)),
     positive(unit("slot_width",
                   "The width of the slots forming the axial corrugations. The width must be a positive number.", 0)),
     unit("slot_depth",
          "The depth of the slots forming the axial corrugations. The depth must be larger than or equal to zero.", 0),
     unit("ridge_thickness",
          "The thickness of the ridges separating the axial corrugations. The ridge thickness must be a positive "
          "number.",
          0),
     positive(unit("axial_distance",
                   "The distance measured along the horn axis between neighbouring corrugations. The distance must be "
                   "a positive number.",
                   0)),
     integer("number_of_axial_slots", "The number of axial corrugations (or slots). The number must be positive.", 1),
     conductivity(), dielectric()},
    {"conductivity", "input_radius", "slot_width", "slot_depth", "ridge_thickness", "axial_distance",
     "number_of_axial_slots", "dielectric_constant"}};

// ---- exterior and reflectors ------------------------------------------------------------------------------

const std::string kR1 =
    "The thickness of the reflector, i.e. the distance between the identical front and rear "
    "surfaces of the reflector. The thickness must be positive.";
// For example, a node at z = 120 mm with an offset of 5 mm lies at z = 125 mm. The stored nodes
// stay as they were entered, so an offset of 0 gives them back unchanged.
const std::string kR2 =
    "Defines a displacement of the reflector along the $z$-axis, i.e. along the axis of symmetry. "
    "Each point on the reflector has a $z$-coordinate defined as the sum of the $z$-coordinate "
    "specified in the attribute \"nodes\" and the \"z_offset\" displacement.";
const std::string kR3 =
    "The reflector is specified by a 2D-curve in a data file, i.e. as an infinitely thin reflector. "
    "The reflector must have a non-zero thickness, and the program automatically adds a rear "
    "surface identical to the front surface. The thickness is the distance between the two "
    "identical surfaces measured along the horn axis.";
// With 37 points in the file, n_points = 0 gives 37 equispaced points and n_points = 200 gives
// 200. The value 0 is thus a real setting and must not be treated as a missing one.
const std::string kR4 =
    "The data points defining the reflector profile are interpolated into a set of equispaced "
    "points. If the attribute n_points is set to the default value of 0 the number of equispaced "
    "points is the same as the number of data points in the original data set. If the attribute "
    "is a positive number the data is interpolated into n_points equispaced points. ";

// The nodes table has two columns, and coor_order tells which of them is z. The pair (10, 4) means
// z = 10 and rho = 4 under z_rho, but rho = 10 and z = 4 under rho_z. Changing the order alone
// therefore mirrors the geometry.
const ClassSpec kExterior{"piecewise_linear_exterior",
                          "Piecewise Linear Exterior",
                          {item("snap_to_aperture", "", {"on", "off"}),
                           lengthUnit("length_unit",
                                      "The common length-unit for all $rho$- and $z$-values for all the points in the "
                                      "attribute \"nodes\" defining the exterior geometry."),
                           item("coor_order", "", {"z_rho", "rho_z"}), of("nodes", MemberKind::Table2)},
                          {"length_unit", "snap_to_aperture", "coor_order", "nodes"}};
// Switch and thickness are one structure, so the thickness value is kept even while the status is
// off. The other two reflector classes have a plain thickness member instead.
const StructSpec kGrowThickness{
    "grow_thickness", "Grow Thickness", {item("status", "", {"off", "on"}), unit("thickness", kR1)}};
// Nodes, unit and column order work together as in the piecewise linear exterior. Here
// grow_thickness comes first in the attribute order but last in the second list, so the two lists
// must not be taken for copies of each other.
const ClassSpec kPwlReflector{
    "piecewise_linear_reflector",
    "Piecewise Linear Reflector",
    {structure("grow_thickness", kGrowThickness), unit("z_offset", kR2),
     lengthUnit("length_unit",
                "The common length-unit for all $rho$- and $z$-values for all the points in the "
                "attribute \"nodes\" defining the reflector geometry."),
     item("coor_order", "", {"z_rho", "rho_z"}), of("nodes", MemberKind::Table2)},
    {"z_offset", "length_unit", "coor_order", "nodes", "grow_thickness"}};
// No reflector's thickness holds a lower limit here: zoral-analysis refuses one not above 0 where the
// reflector is set, and the subreflector modules tell it in their own words.
const ClassSpec kSplineReflector{"spline_circ_sym_reflector",
                                 "",
                                 {unit("thickness", ""), unit("z_offset", ""), lengthUnit("length_unit", ""),
                                  item("coor_order", "", {"rho_z", "z_rho"}), of("nodes", MemberKind::Table2)},
                                 {"z_offset", "length_unit", "coor_order", "nodes", "thickness"}};
// The geometry comes from a file, and the units and factors say how its numbers are read: a radial
// value of 12.5 with r_factor 2 and r_unit mm becomes 25 mm. The initial factors of 1 leave the
// data as they stand. Radial and axial directions have separate units and factors, so a file may
// use a different scale for each.
const ClassSpec kTabulatedReflector{
    "tabulated_circ_sym_reflector",
    "Tabulated Circularly Symmetric Reflector",
    // No lower limit on the thickness: the subreflector's module refuses one not above 0 in its
    // own words.
    {unit("thickness", kR3), of("file_name", MemberKind::Text),
     lengthUnit("r_unit",
                "The common unit assumed for file data in the radial direction (orthogonal to the axis of "
                "symmetry)."),
     lengthUnit("z_unit", "The common unit assumed for file data in the axial direction."),
     real("r_factor", "On input, the radial data in the file are scaled by this number.", 1),
     real("z_factor", "On input, the axial data in the file are scaled by this number.", 1), integer("n_points", kR4),
     item("tip", "", {"defined_in_file", "off", "on"}), item("list", "", {"off", "on"}),
     unit("z_offset", "Defines a displacement of the subreflector along the $z$-axis, i.e. the axis of symmetry.")},
    {"z_offset", "thickness", "file_name", "r_unit", "z_unit", "r_factor", "z_factor", "n_points", "tip", "list"}};

// ---- mode-matching analysis -----------------------------------------------------------------------------------

const StructSpec kFundamental{
    "fundamental_mode",
    "Fundamental Mode",
    {item("polarisation", "", {"linear_x", "linear_y", "rhc", "lhc"}),
     real("polarisation_ratio_real", "The real part of the possible polarisation ratio of the fundamental mode.", 0),
     real("polarisation_ratio_imag", "The imaginary part of the polarisation ratio of the fundamental mode.", 0)}};
// The tracking mode is chosen from three modes, fewer than the eight of the higher-order mode
// below. The two lists are separate on purpose of the classes' attributes, so a mode added to one
// does not appear in the other.
const StructSpec kTracking{
    "tracking_mode",
    "Tracking Mode",
    {item("mode", "", {"TE01", "TM01", "TE21"}), real("rotation", "The rotation of the tracking mode.", 0)}};
// The initial 0 dB and 0 degrees stand for the number 1, a factor that changes neither amplitude
// nor phase. A zero in the dB field is thus not a zero amplitude.
const StructSpec kFactor{
    "factor",
    "Factor",
    {real("db", "Amplitude of the factor, in dB.", 0), real("deg", "Phase of the factor, in degrees.", 0)}};
const StructSpec kHigherOrder{"higher_order_mode",
                              "Higher Order Mode",
                              {item("mode", "", {"TE11", "TM01", "TE21", "TM11", "TE01", "TM21", "TE12", "TM02"}),
                               real("rotation", "The rotation of the higher-order mode.", 0)}};
// The excitation item picks between the fundamental_mode and tracking_mode structures, but both
// stay members, so the settings of the one not chosen are kept. Both accuracies divide the
// wavelength at the highest frequency: at 30 mm, the value 30 limits the radial step to 1 mm and
// the exterior value 15 limits a segment to 2 mm. Larger numbers mean finer segments. Additional
// modes come on top of the automatic number, so 12 with 5 additional gives 17.
const ClassSpec kModeMatching{
    "corrugated_horn_mode_matching",
    "Corrugated Horn Mode Matching",
    {of("frequency", MemberKind::Reference), of("horn", MemberKind::Reference),
     item("excitation", "", {"fundamental_mode", "tracking_mode"}), structure("fundamental_mode", kFundamental),
     structure("tracking_mode", kTracking),
     integer("additional_modes",
             "The program automatically determines the number of modes neccessary in the mode matching. In order to "
             "ensure that a converged result has been obtained, the user may specify a number of additional modes to "
             "be used. In ecah elementary waveguide, the \"additional_modes\" are added to the number of modes "
             "automatically determined. "),
     item("exterior_analysis", "", {"on", "off", "exclude_sub_reflector"}),
     real("segmentation_accuracy",
          "The accuracy of the segmentation of the horn interior geometry. If the horn contains a smooth section, the "
          "program automatically segments the profile of this section as a staircase pattern whereby the horn may be "
          "modelled as a sequence of elementary waveguides. The program segments the profile such that the maximum "
          "step size in the radial direction does not exceed the wavelength at the higest analysis frequency divided "
          "by the \"segmentation_accuracy\". The attribute is not used for corrugated horn sections or waveguides.",
          30),
     real("exterior_segmentation_accuracy",
          "The accuracy of the segmentation of the horn exterior geometry. The exterior geometry is automatically "
          "appoximated by a piecewise linear segments, such that each linear segment has a length which do not exceed "
          "the wavelength at the highest analysis frequency divided by the \"Exterior Segmentation Accuracy\".",
          15),
     of("output_file_name", MemberKind::Text), item("detailed_analysis_data", "", {"on", "off"}),
     structure("factor", kFactor), of("coef_file_name", MemberKind::Text), structure("higher_order_mode", kHigherOrder),
     of("coor_sys", MemberKind::Reference)},
    {"frequency", "horn", "segmentation_accuracy", "output_file_name", "coef_file_name", "factor", "coor_sys",
     "exterior_analysis", "additional_modes", "exterior_segmentation_accuracy", "excitation", "fundamental_mode",
     "tracking_mode", "higher_order_mode", "detailed_analysis_data"}};

// ---- field cuts ---------------------------------------------------------------------------------------

MemberSpec count(std::string name, std::string tip) { return integer(std::move(name), std::move(tip)); }
// The three field-output classes word the comment's tool-tip each a little differently (the
// grid's and the expansion's run "by" into the markup); each keeps its own text.
const std::string kCommentTip =
    "A line of text which will be written as a header in the file specified by textit{file_name} above.";
const std::string kGridCommentTip =
    "A line of text which will be written as a header in the file specified bytextit{ file_name} above.";
const std::string kSweCommentTip =
    "A line of text which will be written as a header in the file specified bytextit{file_name} above.";
// The default argument is read at each call, and the calls run while the tables below are being
// built, so kCommentTip must stay defined above them. The two cut classes take the default; the
// grid and the expansion pass their own text.
MemberSpec comment(const std::string& tip = kCommentTip)
{
    MemberSpec m = base("comment", MemberKind::Text, tip);
    // This flag is set by hand because base() receives just name, kind and tip. File names are
    // Text members too but are made with of(), so the flag is what sets the comment member apart
    // from them here.
    m.textShown = true;
    return m;
}
// The spherical cut, the planar cut and the spherical grid share this list, so a change to it
// alters three classes at once.
const std::vector<std::string> kFieldChoices = {"e_field", "h_field"};

// The meaning of the number of values depends on cut_type, not on this structure. With 181 theta
// and 3 phi values, polar gives 3 cuts of 181 points, while conical gives 181 cuts of 3 points.
const StructSpec kThetaRange{
    "theta_range",
    "theta_range",
    {real("start", "Start value of the polar coordinate $theta$.", 0),
     real("end", "End value of the polar coordinate $theta$.", 0),
     count("np",
           "Number of $theta $-values. When the textit{cut_type} is specified to 'polar' textit{np} is the number of "
           "$theta$-values in each polar cut. When the textit{cut_type} is specified to `conical' textit{np} is the "
           "number of conical cuts.")}};
// The attribute name phi_range is also used by the planar cut, which has a structure of its own
// because its tool-tip speaks of radial and circular cuts. The C++ names keep the two apart.
const StructSpec kSphericalPhiRange{
    "phi_range",
    "phi_range",
    {real("start", "Start value of the azimuthal coordinate $phi$.", 0),
     real("end", "End value of the azimuthal coordinate $phi$.", 0),
     count(
         "np",
         "Number of $phi$-values. When the textit{cut_type} is specified to 'polar' textit{np} is the number of polar "
         "cuts. When the textit{cut_type} is specified to 'conical' textit{np} is the number of $phi$-values in each "
         "conical cut.")}};
// The reference sits inside a structure, not directly in the class. It must still turn up among
// the object's references(): ZoralProxy::reachable finds objects through those alone, and a
// coordinate system missing there would not be written along with the cut or grid.
const StructSpec kPolarisationModification{"polarisation_modification",
                                           "polarisation_modification",
                                           {item("status", "", {"off", "on"}), of("coor_sys", MemberKind::Reference)}};
// The distance member counts just for the near choice of near_far, yet it stays in the table for
// far fields as well, so its value survives switching back and forth. The _xpd polarisation
// choices double the first four, and power stands alone.
const ClassSpec kSphericalCut{
    "spherical_cut",
    "Spherical Cut",
    {of("frequency", MemberKind::Reference), of("coor_sys", MemberKind::Reference),
     item("near_far", "", {"far", "near"}),
     unit("near_dist",
          "Defines the radius of a near-field sphere. For a far field this attribute has no effect and needs "
          "not to be specified."),
     item("cut_type", "", {"polar", "conical"}), structure("theta_range", kThetaRange),
     structure("phi_range", kSphericalPhiRange), item("e_h", "", kFieldChoices),
     item("polarisation", "",
          {"linear", "circular", "theta_phi", "major_minor", "linear_xpd", "circular_xpd", "theta_phi_xpd",
           "major_minor_xpd", "power"}),
     structure("polarisation_modification", kPolarisationModification), of("file_name", MemberKind::Text),
     item("file_format", "", {"EDI", "KAVRO"}), comment()},
    {"frequency", "file_name", "file_format", "comment", "coor_sys", "polarisation", "near_far", "e_h", "theta_range",
     "phi_range", "near_dist", "cut_type", "polarisation_modification"}};

// Unlike the angular ranges, this one carries its own length unit, which applies to start and end
// together. A range from 0 to 100 is 100 mm with mm and one metre with cm.
const StructSpec kRhoRange{
    "rho_range",
    "rho_range",
    {real("start", "Start value of the radial coordinate $rho$.", 0),
     real("end", "End value of the radial coordinate $rho$.", 0),
     count("np",
           "Number of $rho$-values. When the textit{cut_type} is specified to 'radial' textit{np} is the number of "
           "$rho$-values in each radial cut. When the textit{cut_type} is specified to 'circular' textit{np} is the "
           "number of circular cuts."),
     lengthUnit("rho_unit",
                "Defines the unit of length in which the textit{rho_range} is given (mm, cm, m, km, in, ft).")}};
// The number of phi values is the number of cuts for radial cuts and the number of points per cut
// for circular ones, the reverse of the rho range. The total, rho values times phi values, is the
// same either way.
const StructSpec kPlanarPhiRange{
    "phi_range",
    "phi_range",
    {real("start", "Start value of the azimuthal coordinate $phi$.", 0),
     real("end", "End value of the azimuthal coordinate $phi$.", 0),
     count("np",
           "Number of $phi$-values. When the textit{cut_type} is specified to 'radial' textit{np} is the number of "
           "radial cuts. When the textit{cut_type} is specified to 'circular' textit{np} is the number of $phi$-values "
           "in each circular cut.")}};
// A planar cut has no near_far choice: its distance is measured along the z-axis to a plane, where
// the spherical classes use near_dist as the radius of a sphere. The polarisation list has rho_phi
// where theirs has theta_phi, so the two lists cannot be shared.
const ClassSpec kPlanarCut{
    "planar_cut",
    "Planar Cut",
    {of("frequency", MemberKind::Reference), of("coor_sys", MemberKind::Reference),
     unit("near_dist",
          "Defines the distance along the $z$-axis of the output coordinate system (defined by "
          "textit{coor_sys}), from the origin to the plane in which the cuts are placed."),
     item("cut_type", "", {"radial", "circular"}), structure("rho_range", kRhoRange),
     structure("phi_range", kPlanarPhiRange), item("e_h", "", kFieldChoices),
     item("polarisation", "",
          {"linear", "circular", "rho_phi", "major_minor", "linear_xpd", "circular_xpd", "rho_phi_xpd",
           "major_minor_xpd", "power"}),
     of("file_name", MemberKind::Text), item("file_format", "MISSING", {"EDI", "KAVRO"}), comment()},
    {"frequency", "file_name", "file_format", "comment", "coor_sys", "polarisation", "e_h", "rho_range", "phi_range",
     "near_dist", "cut_type"}};

// ---- spherical grids and spherical-wave expansions ----------------------------------------------------

const StructSpec kXRange{"x_range",
                         "x_range",
                         {real("start", "Start value of the first grid coordinate $X$.", 0),
                          real("end", "End value of the first grid coordinate $X$.", 0),
                          count("np", "Number of field points along first grid coordinate $X$.")}};
// The two ranges are independent, so the sizes multiply: 201 values in the first coordinate and
// 101 here make a full grid of 20301 points.
const StructSpec kYRange{"y_range",
                         "y_range",
                         {real("start", "Start value of the second grid coordinate $Y$.", 0),
                          real("end", "End value of the second grid coordinate $Y$.", 0),
                          count("np", "Number of field points along second grid coordinate $Y$.")}};
// The range structures speak just of a first and a second coordinate because grid_type decides
// what these are: the same numbers mean one thing under uv and another under theta_phi. Changing
// the type without changing the ranges therefore describes a different set of directions.
const ClassSpec kSphericalGrid{
    "spherical_grid",
    "Spherical Grid",
    {of("frequency", MemberKind::Reference), of("coor_sys", MemberKind::Reference),
     item("near_far", "", {"far", "near"}),
     unit("near_dist",
          "Defines the radius of a near-field sphere. For a far field this attribute has no effect and needs "
          "not to be specified."),
     item("grid_type", "",
          {"uv", "elevation_over_azimuth", "elevation_and_azimuth", "azimuth_over_elevation", "theta_phi"}),
     structure("x_range", kXRange), structure("y_range", kYRange),
     item("truncation", "", {"rectangular", "elliptical"}), of("beam_grid_file", MemberKind::Text),
     item("e_h", "", kFieldChoices),
     item("polarisation", "",
          {"linear", "circular", "theta_phi", "major_minor", "linear_xpd", "circular_xpd", "theta_phi_xpd",
           "major_minor_xpd", "power"}),
     structure("polarisation_modification", kPolarisationModification), of("file_name", MemberKind::Text),
     item("file_format", "", {"EDI", "KAVRO"}), comment(kGridCommentTip)},
    {"frequency", "file_name", "file_format", "comment", "coor_sys", "polarisation", "near_far",
     "polarisation_modification", "e_h", "x_range", "y_range", "near_dist", "truncation", "grid_type",
     "beam_grid_file"}};

// The two counts treat their end points differently. Around the full circle the end falls on the
// start and is not counted, so 4 samples lie 90 degrees apart; along the half circle both poles
// count, so 3 samples lie at 0, 90 and 180 degrees. The limits stand in the tool-tips, as count()
// hands on no minimum.
const StructSpec kSphereSample{
    "sphere_sample",
    "sphere_sample",
    {count("n_phi",
           "Number of field samples along a full azimuth circle, 360$degrees$; textit{n_phi} must be "
           "textbf{even} and larger than or equal to 4."),
     count("n_theta",
           "Number of field samples along a half polar circle, 180$degrees$, both end points included; "
           "textit{n_theta} must be larger than or equal to 3.")}};
MemberSpec sweComment()
{
    MemberSpec m = comment(kSweCommentTip);
    // The text is set after comment() has built the member, on this copy alone, so the cuts and
    // grids keep the initial text that base() gives them.
    m.current = "SWE";  // the initial text
    return m;
}
// The members marked obsolete belong to the analysis class's attribute list, so they must stay in
// the table: without them it would no longer agree with the class-definition file. No second name
// list is given for this class.
const ClassSpec kSwe{
    "swe",
    "Spherical Wave Expansion (SWE)",
    {of("frequency", MemberKind::Reference), structure("sphere_sample", kSphereSample),
     item("file_format", "", {"EDI", "KAVRO"}), item("power_norm", "", {"off", "on"}), item("list", "", {"off", "on"}),
     of("file_name", MemberKind::Text), sweComment(), item("obsolete_near_far", "", {"far", "near"}),
     unit("obsolete_sphere_radius",
          "Radius of the sphere on which near-field data are calculated. Not used when near_far is specified to "
          "'far'. The attribute is obsolete and the default value is recommended."),
     item("obsolete_file_coef", "", {"Q", "ab"})}};

// ---- plot set-up and plot objects ------------------------------------------------------------------

MemberSpec counter(std::string name, double value, double minimum = kavro::kIntegerMin)
{
    // The arguments of counter and integer are easily mixed up: the number after the name is the
    // initial value in counter, whereas the number after the tip is the lower limit in integer. So
    // counter("resolution", 1) starts at 1 with no limit of its own, and counter("resolution", 1,
    // 1) starts at 1 and goes no lower.
    MemberSpec m = integer(std::move(name), "", minimum);
    m.value = value;
    return m;
}
// The choices are listed with "on" first. Members that list "off" first, such as the status of
// grow_thickness, are written out with item() instead, since this helper would reverse their
// order.
MemberSpec onOff(std::string name) { return item(std::move(name), "", {"on", "off"}); }
// Six plot classes begin with this member. The plot settings and the plot window do not have it.
MemberSpec plotStatus() { return onOff("plot_status"); }
MemberSpec upperLower() { return item("upper_lower", "", {"upper_and_lower", "upper"}); }
MemberSpec scaleType() { return item("scale_type", "", {"linear", "db"}); }

const ClassSpec kPlotSettings{
    "plot_settings",
    "",
    {unit("plot_accuracy", ""), of("coor_sys", MemberKind::Reference), of("file_name", MemberKind::Text)}};
// The window refers to its plot objects, and these refer to their sources in turn. Passing one
// window to writeObjects therefore sends the whole tree below it, with an object shared by two
// plots written once.
const ClassSpec kPlotWindow{
    "plot_window", "", {of("plot_objects", MemberKind::RefSequence), counter("resolution", 1, 1)}};
// The initial number of cross sections is 0, so a new beam tube asks for none until the user
// enters a number.
const StructSpec kBeamPathRange{
    "beam_path_range", "beam_path_range", {unit("start", ""), unit("end", ""), counter("number_of_cross_sections", 0)}};
const ClassSpec kGaussianBeamTube{
    "gaussian_beam_tube",
    "",
    {plotStatus(), of("source_names", MemberKind::RefSequence), structure("beam_path_range", kBeamPathRange),
     counter("ray_tube_facets", 16), counter("phase_front_cuts", 0), real("power_level", "", -8.68589)}};
// The scale limits matter for the user_defined choice, and as both start at 0 they span no range
// until they are set. The two autoscale choices differ because one component can be selected here.
// The mode-matching field plot has no component member and so offers a single autoscale choice.
const ClassSpec kCurrentsColourPlot{
    "currents_colour_plot",
    "",
    {plotStatus(), of("current_objects", MemberKind::RefSequence),
     item("component", "", {"total_current", "x_component", "y_component", "z_component"}),
     of("component_coor_sys", MemberKind::Reference), item("current_type", "", {"electric", "magnetic"}),
     counter("resolution", 1),
     item("scaling", "", {"autoscale_all_components", "autoscale_selected_component", "user_defined"}),
     real("scale_min", "", 0), real("scale_max", "", 0), scaleType(), onOff("show_lines"),
     counter("frequency_index", 1), counter("beam_index", 1)}};
// The last members, from scale_min to beam_index, repeat those of the currents plot in the same
// order. They are written out in both tables, so a change to one does not carry over.
const ClassSpec kModeMatchingFieldPlot{"mode_matching_field_plot",
                                       "",
                                       {plotStatus(), of("source_names", MemberKind::RefSequence),
                                        item("scaling", "", {"autoscale_all_components", "user_defined"}),
                                        real("scale_min", "", 0), real("scale_max", "", 0), scaleType(),
                                        onOff("show_lines"), counter("frequency_index", 1), counter("beam_index", 1)}};
const ClassSpec kHornModeMatchingPlot{"corrugated_horn_mode_matching_plot",
                                      "",
                                      {plotStatus(), of("source_names", MemberKind::RefSequence), upperLower()}};
// The resolution here starts at 1 but has no lower limit in the table, unlike that of the plot
// window, where the limit 1 is passed as well.
const ClassSpec kRadiationPattern3d{
    "radiation_pattern_3d",
    "",
    {plotStatus(), of("source_names", MemberKind::RefSequence), real("dynamic_range", "", 60), unit("max_radius", ""),
     counter("resolution", 1), onOff("transparency"), counter("frequency_index", 1), counter("beam_index", 1)}};
// The sequence of references is called horn_section_names here, where the other plots of sources
// say source_names. Code that looks up the member by name has to allow for the difference.
const ClassSpec kHornSectionPlot{
    "horn_section_plot",
    "",
    {plotStatus(), of("horn_section_names", MemberKind::RefSequence),
     item("plot_selection", "", {"everything", "horn_interior", "horn_interior_and_exterior", "reflector"}),
     upperLower(), counter("accuracy_index", 1)}};

}  // namespace

// This is the register that findClassSpec searches: a table defined above but left out of the list
// is unknown to it. The specs are built during program start, in no fixed order relative to other
// source files, so this must not be called from the initialiser of a global object elsewhere.
const std::vector<const ClassSpec*>& mirrorClasses()
{
    // The list is built at the first call and then kept. The language guarantees that this happens
    // once, even if two threads make the first call together, and later calls return the same
    // vector.
    static const std::vector<const ClassSpec*> all = [] {
        // The list holds addresses, not copies, so a spec has one identity throughout the program.
        // The tables have static lifetime, and callers must not delete what they find here.
        std::vector<const ClassSpec*> list = {&kCoorSys,
                                              &kWavelength,
                                              &kWavelengthRangeClass,
                                              &kFrequency,
                                              &kFrequencyRangeClass,
                                              &kLinear,
                                              &kExponential,
                                              &kHyperbolic,
                                              &kSinusoidal,
                                              &kTangential,
                                              &kSimplePolynomial,
                                              &kPolynomial,
                                              &kAsymmetric,
                                              &kSpline,
                                              &kCombined,
                                              &kWaveguide,
                                              &kSmooth,
                                              &kCorrugationList,
                                              &kStep,
                                              &kSingleDepth,
                                              &kModeConverter,
                                              &kDualDepth,
                                              &kAxial,
                                              &kExterior,
                                              &kPwlReflector,
                                              &kSplineReflector,
                                              &kTabulatedReflector,
                                              &kModeMatching,
                                              &kSphericalCut,
                                              &kPlanarCut,
                                              &kSphericalGrid,
                                              &kSwe,
                                              &kPlotSettings,
                                              &kPlotWindow,
                                              &kGaussianBeamTube,
                                              &kCurrentsColourPlot,
                                              &kModeMatchingFieldPlot,
                                              &kHornModeMatchingPlot,
                                              &kRadiationPattern3d,
                                              &kHornSectionPlot};
        const std::vector<const ClassSpec*>& optimisation = optimisationMirrorClasses();
        // The optimisation classes go behind the 40 of this file. Just the pointers are copied, so
        // those specs must live as long as this list does. As the search runs from the front, a
        // type name present in both groups would be found in this file's tables.
        list.insert(list.end(), optimisation.begin(), optimisation.end());
        return list;
    }();
    return all;
}

// The comparison is exact and depends on letter case: "spherical_cut" is found, while
// "Spherical_Cut" and the title "Spherical Cut" are not. The search is linear, which is cheap for
// a list of this length.
const ClassSpec* findClassSpec(const std::string& type)
{
    for (const ClassSpec* c : mirrorClasses())
        if (c->type == type)
            return c;
    // An unknown or empty type name is an ordinary outcome and not an error, so callers must test
    // the result before using it.
    return nullptr;
}

}  // namespace zoral::mirrors
