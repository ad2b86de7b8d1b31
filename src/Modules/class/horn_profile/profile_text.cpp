// profile_text.cpp — echo lines of horn profiles.
#include "class/horn_profile/profile_text.h"

#include "base/strings/vstr.h"
#include "util/fortran_format.h"

namespace zoral {
// Builds the echo and failure texts of horn profiles as plain strings; writing them out is left to
// the caller. Numbers go through the Fortran-style field helpers, so columns line up below each
// other.
std::string length_echo_line(ProfileLength which, double as_written, const std::string& unit)
{
    // The length label is one character wider than the radius labels.
    const char* label = which == ProfileLength::input_radius    ? " Input radius        : "
                        : which == ProfileLength::output_radius ? " Output radius       : "
                                                                : " Length               : ";
    // The unit is cut and then padded to eight characters: mm gains six blanks, while millimeters
    // becomes millimet.
    std::string u = unit.substr(0, 8);
    u.resize(8, ' ');
    return label + fmt::g_field(as_written, 14, 6) + " " + u;
}

std::string si_echo_line(double metres) { return "  and in SI units    : " + fmt::g_field(metres, 14, 6) + " meter"; }

// No separator is added, so the label must bring its own colon and leading blank.
std::string parameter_echo_line(const std::string& label, double value) { return label + fmt::e_field(value, 14, 6); }

std::string not_positive_text(ProfileLength which)
{
    switch (which) {
    case ProfileLength::input_radius:
        return "The input radius must be positive.";
    case ProfileLength::output_radius:
        return "The output radius must be positive.";
    // Stands for the length, the one remaining enumerator.
    default:
        return "The length must be positive.";
    }
}

std::string unit_echo_line(bool z_unit, const std::string& unit)
{
    return (z_unit ? "   z-unit          : " : "   rho-unit        : ") + trim_right(unit);
}

std::string profile_type_echo_line(const std::string& type) { return " Profile type : " + trim_right(type); }

// The count is right-aligned in four characters, so 5 is preceded by three extra blanks.
std::string reshape_points_line(int n) { return " Number of new spline points : " + fmt::i_field(n, 4); }

std::string reshape_target_line(const std::string& name) { return " Fit to profile : " + name; }

}  // namespace zoral
