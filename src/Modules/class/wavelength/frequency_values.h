// frequency_values.h — the numbers behind frequency and wavelength objects, without object tables:
// the values of a range, wavelengths and wavenumbers, and the echo lines and description text of a
// set as the user gave it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "util/constants.h"

namespace zoral {

// Which of the four classes: frequencies (hertz) or wavelengths (metres), as a list or a range.
enum class SpectrumKind { wavelength_list, wavelength_range, frequency_list, frequency_range };
bool is_frequency_kind(SpectrumKind kind);
bool is_range_kind(SpectrumKind kind);
// The kind of a class name ("frequency", "frequency_range", "wavelength", "wavelength_range").
std::optional<SpectrumKind> spectrum_kind(const std::string& class_name);

// Every frequency (hertz) and wavelength (metres) of a set lies above this: a set holding any
// other value is refused ("One or more frequencies are not positive").
inline constexpr double kSpectrumValueAbove = 0.0;
inline bool spectrum_value_taken(double value) { return value > kSpectrumValueAbove; }

// A positive value is held when it is finite in hertz (or metres) and so is its reciprocal as a
// wavelength (or frequency), c0 over it: at most the largest double, at least c0 over it. Nothing
// when `base` (hertz or metres) is held or not positive (refused as such); else the refusal, naming
// the value as written with its unit and the bound it passes in that unit, each value typed back
// taken. `what` names it before the value ("The start_frequency", "The frequency"), `which` after it
// (" (No. 2)" in a list).
std::optional<std::string> spectrum_value_refusal(SpectrumKind kind, const std::string& what, const std::string& which,
                                                  double written, const std::string& unit, double base);

// A count given as a real: nearest integer, halves away from zero. Values beyond the 32-bit range
// give nothing (no table of that many frequencies can be held).
std::optional<int> rounded_count(double value);

// n values from start to end, each computed from start (not accumulated): step (end - start)/(n - 1),
// or end - start for n = 1 (which then gives only the start). n < 1 gives none.
std::vector<double> range_values(double start, double end, int n);

// Wavelengths (metres) of frequencies (hertz), and wavenumbers 2 pi / lambda (radians per metre).
std::vector<double> wavelengths_of(const std::vector<double>& frequencies_hz);
std::vector<double> wavenumbers_of(const std::vector<double>& wavelengths_m);

// Echo line of element j (1-based) of a list, value and unit as written.
std::string list_echo_line(SpectrumKind kind, int j, double value, const std::string& unit);

// The description text and the echo lines of a set, built up value by value.
class SpectrumText {
public:
    explicit SpectrumText(SpectrumKind kind);
    // Lists: one element.  Ranges: start, end (value and unit as written), then the count.
    void add_list_value(double value, const std::string& unit);
    void add_range_bound(bool start, double value, const std::string& unit);
    void add_range_count(int n);
    const std::vector<std::string>& echo_lines() const { return lines_; }
    const std::string& description() const { return text_; }  // at most 132 characters

private:
    void append(const std::string& piece);
    SpectrumKind kind_;
    int count_ = 0;
    std::string text_;
    std::vector<std::string> lines_;
};

}  // namespace zoral
