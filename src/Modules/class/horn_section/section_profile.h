// section_profile.h — how the profiled section kinds sample the horn_profile object they refer to.
#pragma once
#include <vector>

namespace zoral {

// The horn_profile queries on plain vectors; on failure the profile module has reported and the
// caller adds its own report. Lengths in metres.
double section_profile_length(int profile, int& status);
// radii is resized to z's size.
void section_profile_calc(int profile, const std::vector<double>& z, std::vector<double>& radii, int& status);
void section_profile_minmax(int profile, double& minimum, double& maximum, int& status);
int section_profile_sample_count(int profile, int& status);

}  // namespace zoral
