// swe_files.h — the text forms of one frequency's spherical-wave coefficients: the coefficient file
// block (Q form and A/B form) and the listings of the out file. Pure text: the callers write it.
#pragma once
#include <string>
#include <vector>

#include "class/field_storage/swe_numerics/swe_numerics.h"

namespace zoral {

struct SweClock {  // local date and time of the block's first line
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
SweClock swe_clock_now();

// The Q block of the coefficient file (".sph"): 8 header lines, then per m an m line and the
// coefficient lines; every line ends with a newline.
std::string swe_q_block(const SWE_COEFFICIENTS& c, const std::string& comment, int n_phi, const SweClock& clock);

// The Q listing lines (without trailing blanks), per m a blank line, a header and one line per n.
std::vector<std::string> swe_q_listing(const SWE_COEFFICIENTS& c);

// The A/B block of the coefficient file and, in listing, the A/B listing lines.
std::string swe_ab_block(const SWE_COEFFICIENTS& c, const std::string& comment, std::vector<std::string>& listing);

}  // namespace zoral
