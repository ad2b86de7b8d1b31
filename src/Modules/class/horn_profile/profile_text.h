// profile_text.h — the out-file echo lines of horn profile objects, as texts.
#pragma once
#include <string>

namespace zoral {

enum class ProfileLength { input_radius, output_radius, length };

// The two echo lines of a length: as written (general-14 number, a blank, the unit name in 8
// characters) and in metres ("  and in SI units    : " ... " meter").
std::string length_echo_line(ProfileLength which, double as_written, const std::string& unit);
std::string si_echo_line(double metres);
// " Exponent :", " Weight :" or " Length_ratio :" directly followed by the value (exponent-14).
std::string parameter_echo_line(const std::string& label, double value);
// The positive-value failure of each length.
std::string not_positive_text(ProfileLength which);

// Echo lines of the spline profile and of its reshaping.
std::string unit_echo_line(bool z_unit, const std::string& unit);  // "   z-unit          : mm"
std::string profile_type_echo_line(const std::string& type);       // " Profile type : horn_profile"
std::string reshape_points_line(int n);                            // " Number of new spline points :    5"
std::string reshape_target_line(const std::string& name);          // " Fit to profile : lp"

}  // namespace zoral
