// section_profile.cpp — the profile queries the section kinds call.
#include "class/horn_section/section_profile.h"

#include "class/horn_profile/horn_profile.h"

namespace zoral {

// Passes profile queries on to the horn_profile routines, presenting vectors as strided views and
// leaving status to the callee.
double section_profile_length(int profile, int& status) { return HORN_PROFILE_LENGTH(profile, status); }

void section_profile_calc(int profile, const std::vector<double>& z, std::vector<double>& radii, int& status)
{
    // The view below writes straight into this storage, so radii must have z's size before the
    // call; entries the callee does not write stay 0.
    radii.assign(z.size(), 0.0);
    HORN_PROFILE_CALC(profile, Strided<const double>(z.data()), Strided<double>(radii.data()),
                      static_cast<int>(z.size()), status);
}

void section_profile_minmax(int profile, double& minimum, double& maximum, int& status)
{
    HORN_PROFILE_MINMAX(profile, minimum, maximum, status);
}

int section_profile_sample_count(int profile, int& status) { return HORN_PROFILE_N_SAMP(profile, status); }

}  // namespace zoral
