// frequency_values.cpp — range values, wavelengths, wavenumbers and the texts of a set.
#include "class/wavelength/frequency_values.h"

#include <cmath>
#include <limits>

#include "base/platform/memory_bound.h"
#include "base/strings/vstr.h"
#include "util/constants.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {
// Does the arithmetic and wording for sets of frequencies or wavelengths: it spaces the values of
// a range, converts hertz to metres and metres to wavenumbers, and words the refusal of values
// that a double cannot carry through the conversion. Wavenumbers are computed from wavelengths, so
// frequencies go through wavelengths_of first. The free functions keep no state, while
// SpectrumText gathers echo lines and a description in the order its add routines are called.
bool is_frequency_kind(SpectrumKind kind)
{
    return kind == SpectrumKind::frequency_list || kind == SpectrumKind::frequency_range;
}

bool is_range_kind(SpectrumKind kind)
{
    return kind == SpectrumKind::frequency_range || kind == SpectrumKind::wavelength_range;
}

std::optional<SpectrumKind> spectrum_kind(const std::string& class_name)
{
    // Only the right end is trimmed; otherwise the match is exact, so a leading blank or a capital
    // letter gives no kind.
    const std::string name = trim_right(class_name);
    if (name == "wavelength")
        return SpectrumKind::wavelength_list;
    if (name == "wavelength_range")
        return SpectrumKind::wavelength_range;
    if (name == "frequency")
        return SpectrumKind::frequency_list;
    if (name == "frequency_range")
        return SpectrumKind::frequency_range;
    return std::nullopt;
}

std::optional<int> rounded_count(double value)
{
    // A NaN would make both range comparisons below false and reach the cast, where its conversion
    // to int is undefined.
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value);  // halves away from zero
    // The limits are tested after rounding, so 2147483647.4 is taken and 2147483647.5, which
    // rounds to 2147483648, is not.
    if (r > static_cast<double>(kMaxCount) || r < static_cast<double>(-kMaxCount - 1))
        return std::nullopt;
    return static_cast<int>(r);
}

std::vector<double> range_values(double start, double end, int n)
{
    std::vector<double> v;
    if (n < 1)
        return v;
    // From 1 to 2 with n = 5 the step is 0.25, giving 1, 1.25, 1.5, 1.75 and 2. The test on n
    // avoids dividing by zero for a single value. An end below the start gives a falling sequence,
    // and the last value is computed, so rounding can leave it slightly off end.
    const double step = n >= 2 ? (end - start) / (n - 1) : end - start;
    v.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        v[static_cast<std::size_t>(i - 1)] = start + (i - 1) * step;
    return v;
}

std::optional<std::string> spectrum_value_refusal(SpectrumKind kind, const std::string& what, const std::string& which,
                                                  double written, const std::string& unit, double base)
{
    constexpr double most = std::numeric_limits<double>::max();
    // Written as !(base > 0) so that NaN also leaves here, along with zero and negative values.
    // The second test catches small values: c0 / 1e-301 is about 3e309, which overflows.
    if (!(base > 0) || (std::isfinite(base) && std::isfinite(c0 / base)))
        return std::nullopt;
    const bool freq = is_frequency_kind(kind);
    int flag = 0;
    const double per_unit = UNIT_FACTOR(freq ? "frequency" : "length", trim_right(unit), flag);
    const std::string u = trim_right(unit);
    const std::string value = what + " " + fmt::plain(written) + " " + u + which;
    // Without a usable unit factor no bound can be stated in the user's unit, so the text stops at
    // the value.
    if (flag != 0 || !(per_unit > 0))
        return value + " is beyond the numbers the analysis holds.";
    // Dividing the largest double by a factor below 1 would itself overflow, so the limit is
    // converted only for factors above 1. The bound is rounded down, so that the printed figure is
    // itself accepted.
    if (!std::isfinite(base))
        return value + " is more than the analysis holds in " + (freq ? "hertz" : "metres") + "; it takes at most " +
               fmt::six_digits_toward(per_unit > 1 ? most / per_unit : most, false) + " " + u + ".";
    // c0 is divided by the largest double first, because multiplying that double by a factor above
    // 1 would overflow. This lower bound is rounded up, again so that the printed figure is
    // accepted.
    return value + " gives " + (freq ? "a wavelength" : "a frequency") + " beyond the numbers the analysis holds; " +
           "it takes at least " + fmt::six_digits_toward(c0 / most / per_unit, true) + " " + u + ".";
}

std::vector<double> wavelengths_of(const std::vector<double>& frequencies_hz)
{
    // Nothing is tested here: a frequency of zero would give an infinite wavelength, so values
    // must be known to be positive beforehand.
    std::vector<double> w(frequencies_hz.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = c0 / frequencies_hz[i];
    return w;
}

std::vector<double> wavenumbers_of(const std::vector<double>& wavelengths_m)
{
    std::vector<double> k(wavelengths_m.size());
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = two_pi / wavelengths_m[i];
    return k;
}

std::string list_echo_line(SpectrumKind kind, int j, double value, const std::string& unit)
{
    // The unit is cut or padded to exactly four characters, so "GHz" becomes "GHz " and all echo
    // lines have equal unit fields.
    std::string u = unit.substr(0, 4);
    u.resize(4, ' ');
    return " Frequency No. " + fmt::i_field(j, 4) + (is_frequency_kind(kind) ? "  : " : "  Wavelength : ") +
           fmt::e_field(value, 14, 6) + " " + u;
}

SpectrumText::SpectrumText(SpectrumKind kind) : kind_(kind)
{
    // A list gets no heading: its text and echo lines both start empty.
    if (kind == SpectrumKind::frequency_range) {
        text_ = "start_frequency:";
        lines_ = {"", " The frequency loop is defined by:"};
    } else if (kind == SpectrumKind::wavelength_range) {
        text_ = "start_wavelength:";
        lines_ = {"", " The wavelength range is defined by:"};
    }
}

void SpectrumText::append(const std::string& piece)
{
    // Each piece brings its own leading blank, so trailing blanks are removed first. Whatever
    // passes 132 characters is dropped without a report; the echo lines still show every value.
    text_ = trim_right(text_) + piece;
    if (text_.size() > 132)
        text_.resize(132);
}

void SpectrumText::add_list_value(double value, const std::string& unit)
{
    // Counting up before the line is built makes the first element No. 1. Every element, including
    // the last, leaves a comma at the end of the description.
    ++count_;
    lines_.push_back(list_echo_line(kind_, count_, value, unit));
    append(" " + fmt::plain(value) + " " + trim_right(unit) + ",");
}

void SpectrumText::add_range_bound(bool start, double value, const std::string& unit)
{
    const std::string number = fmt::plain(value);
    // The description names only the start; the end and the count follow it by position, as in
    // "start_frequency: 10 GHz, 12 GHz, 5". Calls in another order would give a misleading text.
    append(" " + number + " " + trim_right(unit) + ",");
    const bool freq = is_frequency_kind(kind_);
    const std::string label = start ? (freq ? "   Start frequency: " : "   Start wavelength: ")
                                    : (freq ? "   End   frequency: " : "   End   wavelength: ");
    lines_.push_back(label + number + " " + unit);
}

void SpectrumText::add_range_count(int n)
{
    append(" " + std::to_string(n));
    lines_.push_back((is_frequency_kind(kind_) ? "   Number of frequencies: " : "   Number of wavelengths: ") +
                     std::to_string(n));
}

}  // namespace zoral
