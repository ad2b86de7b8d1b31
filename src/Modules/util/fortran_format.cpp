// fortran_format.cpp — edit-descriptor fields built from printf conversions.
#include "util/fortran_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoral::fmt {
namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

std::string fit(std::string text, int w, bool optional_zero = false)
{
    if (w <= 0)
        return {};
    if (static_cast<int>(text.size()) > w) {
        // The zero before the point of a number below 1 is optional: it gives way before the
        // field is filled with asterisks, so that -0.1 still fits where 0.1 just does.
        const std::size_t at = text[0] == '-' ? 1 : 0;
        if (!optional_zero || static_cast<int>(text.size()) != w + 1 || text.compare(at, 2, "0.") != 0)
            return stars(w);
        text.erase(at, 1);
    }
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string non_finite(double v, int w, const FieldStyle& style)
{
    if (style.stars_for_non_finite)
        return stars(w);
    return fit(std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"), w);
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

// The exponent forms: `lead` digits (0 or 1) before the point, `d` after it, the exponent written
// with `letter`, dropped for three digits unless the style keeps it.
std::string exponent_form(double v, int w, int lead, int d, char letter, const FieldStyle& style)
{
    if (!std::isfinite(v) || d < 1)
        return non_finite(v, w, style);
    const int n = lead + d;  // significant digits
    std::string digits;
    int k = 0;
    if (v == 0.0) {
        digits.assign(static_cast<std::size_t>(n), '0');
        k = lead;
    } else {
        significant_digits(v, n, digits, k);
    }
    std::string text = (std::signbit(v) && v != 0.0) ? "-" : "";
    if (lead == 0)
        text += "0." + digits;
    else
        text += digits.substr(0, 1) + "." + digits.substr(1);
    const int x = k - lead;
    const int ax = std::abs(x);
    char exp[16];
    if (ax <= 99 || (style.letter_always && ax <= 999))
        std::snprintf(exp, sizeof exp, "%c%c%02d", letter, x < 0 ? '-' : '+', ax);
    else if (ax <= 999)
        std::snprintf(exp, sizeof exp, "%c%03d", x < 0 ? '-' : '+', ax);
    else
        return stars(w);
    text += exp;
    return fit(text, w, style.optional_zero);
}

}  // namespace

std::string e_field(double v, int w, int d, const FieldStyle& style) { return exponent_form(v, w, 0, d, 'E', style); }

std::string d_field(double v, int w, int d, const FieldStyle& style) { return exponent_form(v, w, 0, d, 'D', style); }

std::string pe_field(double v, int w, int d, const FieldStyle& style) { return exponent_form(v, w, 1, d, 'E', style); }

std::string f_field(double v, int w, int d, const FieldStyle& style)
{
    if (!std::isfinite(v) && !style.c_words_for_non_finite)
        return non_finite(v, w, style);
    char buf[400];
    // "#": the point stays even with d = 0
    std::snprintf(buf, sizeof buf, style.point_always ? "%#.*f" : "%.*f", d, v);
    std::string text = buf;
    if (!style.signed_zero && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text[0] = ' ';  // the field keeps the width the sign took
    return fit(text, w, style.optional_zero);
}

std::string g_field(double v, int w, int d, const FieldStyle& style)
{
    if (!std::isfinite(v))
        return e_field(v, w, d, style);
    if (v == 0.0)  // fixed point, as for a number just below 1
        return f_field(v, w - 4, d - 1, style) + "    ";
    std::string digits;
    int k = 0;
    significant_digits(v, d, digits, k);
    if (k < 0 || k > d)  // |v| rounds below 0.1 or to 10^d and above
        return e_field(v, w, d, style);
    return f_field(v, w - 4, d - k, style) + "    ";
}

std::string gp_field(double v, int w, int d, const FieldStyle& style)
{
    if (!std::isfinite(v) || v == 0.0)
        return g_field(v, w, d, style);
    std::string digits;
    int k = 0;
    significant_digits(v, d, digits, k);
    if (k >= 0 && k <= d)
        return g_field(v, w, d, style);
    return pe_field(v, w, d, style);
}

std::string i_field(long long v, int w) { return fit(std::to_string(v), w); }

std::string plain(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string six_digits_toward(double v, bool up)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5e", v);
    double p = std::strtod(buf, nullptr);
    if (v != 0 && (up ? !(p >= v) : !(p <= v))) {
        // One step of the sixth digit towards the side asked for; the text then carries it (a
        // step across a power of ten gives one digit more, which %.5e rounds away in the right
        // direction, being a step of the fifth digit of the larger exponent).
        const double step = std::pow(10.0, std::floor(std::log10(std::abs(std::isfinite(p) ? p : v))) - 5.0);
        p = std::isfinite(p) ? p + (up ? step : -step) : v - step;
        std::snprintf(buf, sizeof buf, "%.5e", p);
    }
    std::snprintf(buf, sizeof buf, "%.6g", std::strtod(buf, nullptr));
    return buf;
}

}  // namespace zoral::fmt
