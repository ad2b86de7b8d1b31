// fixed_format.cpp — fixed and exponent fields.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/fixed_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoral::mm_format {

std::string fixed(double v, int w, int d)
{
    if (!std::isfinite(v))
        return std::string(static_cast<std::size_t>(w), '*');
    // A huge value is cut to 63 characters here, still too long for the field, so it ends as
    // asterisks; this needs w below 63.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
    std::string s = buf;
    if (static_cast<int>(s.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    // The blank replaces the sign, so the width stays: -0.001 with d = 2 turns from "-0.00" into "
    // 0.00".
    if (s.find_first_not_of(" -0.") == std::string::npos && s.find('-') != std::string::npos)
        s[s.find('-')] = ' ';  // a negative value that rounds to zero prints unsigned
    return s;
}

std::string exponent(double v, int w, int d)
{
    if (!std::isfinite(v))
        return std::string(static_cast<std::size_t>(w), '*');
    std::string body;
    // Zero goes apart because the exponent shift below would give it E+01.
    if (v == 0.0) {
        body = "0." + std::string(static_cast<std::size_t>(d), '0') + "E+00";
    } else {
        // v = m·10^e with 0.1 <= |m| < 1, rounded to d digits (which may carry into the exponent).
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::abs(v));
        const std::string t = buf;  // d.ddddde±xx
        const std::size_t epos = t.find('e');
        // Moving the point one place left adds one: 0.0123456 with d = 6 is 1.23456e-02 here and
        // ends as 0.123456E-01.
        const int e = std::atoi(t.c_str() + epos + 1) + 1;
        // Drops the point at index 1, which printf writes only for d of 2 or more.
        std::string digits = t.substr(0, 1) + t.substr(2, epos - 2);
        std::string ex;
        const int ae = std::abs(e);
        char eb[16];
        if (ae < 100) {
            std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', ae);
        } else if (ae < 1000) {
            std::snprintf(eb, sizeof eb, "%c%03d", e < 0 ? '-' : '+', ae);
        } else {
            return std::string(static_cast<std::size_t>(w), '*');
        }
        body = (v < 0 ? "-0." : "0.") + digits + eb;
    }
    // The body takes d + 6 columns, one more with a minus; this test also keeps the unsigned
    // subtraction below from wrapping.
    if (static_cast<int>(body.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

}  // namespace zoral::mm_format
