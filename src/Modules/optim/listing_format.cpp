// listing_format.cpp — fixed-width number fields of the optimisers' listings.
#include "optim/listing_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoral::optim_format {
namespace {

std::string fit(const std::string& text, int w)
{
    if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// "0.ddddE+ee" with d digits, as the general field writes numbers outside its fixed range.
std::string scaled_exponent(double v, int d)
{
    if (v == 0.0) return "0." + std::string(static_cast<std::size_t>(d), '0') + "E+00";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", d - 1, v);  // m.mmmE+xx, rounded to d digits
    std::string s(buf);
    const std::size_t e = s.find('E');
    const int ex = std::atoi(s.c_str() + e + 1) + 1;
    std::string mant = s.substr(0, e);
    const bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    mant.erase(1, 1);  // drop the point: the digits only
    std::snprintf(buf, sizeof buf, "%s0.%sE%c%02d", neg ? "-" : "", mant.c_str(), ex < 0 ? '-' : '+',
                  std::abs(ex));
    return buf;
}

}  // namespace

std::string general(double v, int w, int d)
{
    if (!std::isfinite(v)) return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    const double a = std::fabs(v);
    if (a == 0.0 || (a >= 0.1 - 0.5 * std::pow(10.0, -d - 1) && a < std::pow(10.0, d) - 0.5)) {
        int k = 0;  // digits before the point after rounding to d significant digits
        if (a != 0.0) {
            k = 0;
            while (k < d && a >= std::pow(10.0, k) - 0.5 * std::pow(10.0, k - d)) ++k;
        }
        const int decimals = a == 0.0 ? d - 1 : d - k;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        return fit(buf, w - 4) + "    ";
    }
    return fit(scaled_exponent(v, d), w);
}

std::string exponent(double v, int w, int d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", d, v);
    return fit(buf, w);
}

std::string fixed(double v, int w, int d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    return fit(buf, w);
}

std::string integer(long long v, int w)
{
    return fit(std::to_string(v), w);
}

}  // namespace zoral::optim_format
