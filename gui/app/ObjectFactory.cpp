// ObjectFactory.cpp — the table of creatable classes over the mirror class tables.
#include "ObjectFactory.h"

#include "MirrorFactory.h"

using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::app {

// Makes mirror objects by class name, letting through only the names in one fixed list.
// createAnalysisObjectAs() turns a text name into bytes and calls createAnalysisObject() with mode
// 0; that function checks the type against analysisTypeNames() and hands the request to
// createMirror(). A refused request comes back as a null pointer, so callers have to test the
// result, while exceptions pass through because nothing here catches them.
const QStringList& analysisTypeNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers share one list. A name added here is at once accepted by both creating
    // functions and reaches createMirror() exactly as spelled.
    static const QStringList names = {"coor_sys",
                                      "wavelength",
                                      "wavelength_range",
                                      "frequency",
                                      "frequency_range",
                                      "linear_profile",
                                      "exponential_profile",
                                      "hyperbolic_profile",
                                      "sinusoidal_profile",
                                      "tangential_profile",
                                      "polynomial_profile",
                                      "asymmetric_sine_squared_profile",
                                      "simple_polynomial_profile",
                                      "spline_profile",
                                      "combined_horn_section",
                                      "circular_waveguide_section",
                                      "smooth_walled_section",
                                      "corrugation_list",
                                      "section_step",
                                      "single_depth_corrugated_section",
                                      "single_depth_mode_converter",
                                      "dual_depth_corrugated_section",
                                      "simple_axial_corrugated_section",
                                      "piecewise_linear_exterior",
                                      "piecewise_linear_reflector",
                                      "spline_circ_sym_reflector",
                                      "tabulated_circ_sym_reflector",
                                      "corrugated_horn_mode_matching",
                                      "spherical_cut",
                                      "planar_cut",
                                      "spherical_grid",
                                      "plot_settings",
                                      "plot_window",
                                      "gaussian_beam_tube",
                                      "currents_colour_plot",
                                      "mode_matching_field_plot",
                                      "corrugated_horn_mode_matching_plot",
                                      "radiation_pattern_3d",
                                      "horn_section_plot",
                                      "swe",
                                      "optimisation_manager",
                                      "optimisation_variables",
                                      "optimisation_goals_radiation_pattern",
                                      "pattern_template",
                                      "optimisation_goals_tracking_pattern",
                                      "optimisation_goals_reflection_coefficient",
                                      "optimisation_goals_horn_parameters",
                                      "goals_beam_directivity",
                                      "goals_beam_dir_on_axis",
                                      "goals_beam_efficiency",
                                      "goals_beam_cx_max",
                                      "goals_beam_xpd_min",
                                      "goals_beam_phase_centre",
                                      "goals_beam_phase_centre_var",
                                      "goals_beam_tracking_lobe_dir",
                                      "goals_beam_tracking_lobe_max",
                                      "goals_source_return_loss",
                                      "horn_tolerance"};
    return names;
}

// The mode is passed on without a check of its range. Type and name are both strings, so swapping
// them would still compile; the type comes first here and in createMirror().
ClassBasePtr createAnalysisObject(int mode, const std::string& type, const std::string& name)
{
    // The whole name must match, including case: "swe" passes, while "SWE", "swe " and an empty
    // type give null before createMirror() is reached.
    if (!analysisTypeNames().contains(QString::fromStdString(type)))
        return nullptr;
    return createMirror(type, name, mode);
}

// With type "planar_cut" and name "cut1" this becomes createAnalysisObject(0, "planar_cut",
// "cut1"). Null can mean an empty name or an unlisted type, and the result does not tell which.
ClassBasePtr createAnalysisObjectAs(const std::string& type, const QString& name)
{
    // Also true for a null QString. A name made only of blanks is not empty and goes on.
    if (name.isEmpty())
        return nullptr;
    // The name is encoded in the system's local 8-bit encoding, whereas the type is read as UTF-8;
    // the listed types are plain ASCII, so only object names depend on the locale.
    return createAnalysisObject(0, type, name.toLocal8Bit().toStdString());
}

}  // namespace zoral::app
