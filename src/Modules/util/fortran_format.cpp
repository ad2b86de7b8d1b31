// fortran_format.cpp — edit-descriptor fields built from printf conversions.
#include "util/fortran_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoral::fmt {
namespace {

std::string fit(std::string text, int w)
{
    if (w <= 0)
        return {};
    if (static_cast<int>(text.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// Decimal exponent k with 10^(k-1) <= |v| < 10^k after rounding |v| to d significant digits,
// and those d digits; v must be finite and non-zero.
void significant_digits(double v, int d, std::string& digits, int& k)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));  // "d.dddde+xx"
    const std::string s(buf);
    const std::size_t e = s.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            digits += s[i];
    k = std::atoi(s.c_str() + e + 1) + 1;
}

}  // namespace

std::string e_field(double v, int w, int d)
{
    if (!std::isfinite(v) || d < 1)
        return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    std::string digits;
    int k = 0;
    if (v == 0.0) {
        digits.assign(static_cast<std::size_t>(d), '0');
    } else {
        significant_digits(v, d, digits, k);
    }
    std::string text = (std::signbit(v) && v != 0.0) ? "-0." : "0.";
    text += digits;
    const int ak = std::abs(k);
    char exp[8];
    if (ak <= 99)
        std::snprintf(exp, sizeof exp, "E%c%02d", k < 0 ? '-' : '+', ak);
    else if (ak <= 999)
        std::snprintf(exp, sizeof exp, "%c%03d", k < 0 ? '-' : '+', ak);
    else
        return std::string(static_cast<std::size_t>(w), '*');
    text += exp;
    return fit(text, w);
}

std::string f_field(double v, int w, int d)
{
    if (!std::isfinite(v))
        return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%#.*f", d, v);  // "#": the point stays even with d = 0
    return fit(buf, w);
}

std::string g_field(double v, int w, int d)
{
    if (!std::isfinite(v))
        return e_field(v, w, d);
    if (v == 0.0)  // fixed point, as for a number just below 1
        return f_field(v, w - 4, d - 1) + "    ";
    std::string digits;
    int k = 0;
    significant_digits(v, d, digits, k);
    if (k < 0 || k > d)  // |v| rounds below 0.1 or to 10^d and above
        return e_field(v, w, d);
    return f_field(v, w - 4, d - k) + "    ";
}

std::string i_field(long long v, int w) { return fit(std::to_string(v), w); }

std::string plain(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace zoral::fmt
