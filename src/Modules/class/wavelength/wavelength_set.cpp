// wavelength_set.cpp — WAVELENGTH_SET and FREQUENCY_SET: the given list or range into wavelengths
// and wavenumbers, echoed to the out file as the user wrote it.
#include <algorithm>
#include <cmath>

#include "base/platform/memory_bound.h"
#include "class/skeleton/class_module.h"
#include "class/wavelength/frequency_values.h"
#include "class/wavelength/wavelength.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"

namespace zoral {
namespace {

const char* attribute_of(SpectrumKind kind)
{
    switch (kind) {
    case SpectrumKind::wavelength_list:
        return "wavelength_list";
    case SpectrumKind::wavelength_range:
        return "wavelength_range";
    case SpectrumKind::frequency_list:
        return "frequency_list";
    default:
        return "frequency_range";
    }
}

// Nothing when the values of a range of n frequencies (or wavelengths) fit in memory; else the
// refusal with the count and the attribute that gives it.
std::optional<std::string> range_memory_refusal(bool freq, double n)
{
    return memory_refusal(
        n * (kBytesPerComputedFrequency + 3 * sizeof(double)), freq ? "The frequency range" : "The wavelength range",
        count_text(n) + (freq ? " frequencies (number_of_frequencies)" : " wavelengths (number_of_wavelengths)"));
}

// Why a range count that no 32-bit count holds is refused: below one it is no count; above, the
// memory it would need or, on a machine that had that much, the largest count.
std::string range_count_refusal(bool freq, double count)
{
    const double n = std::isfinite(count) ? std::round(count) : count;
    if (n < 1)
        return freq ? "Less than one frequency" : "Less than one wavelength";
    if (const std::optional<std::string> refusal = range_memory_refusal(freq, n))
        return *refusal;
    return std::string(freq ? "The number_of_frequencies " : "The number_of_wavelengths ") + count_text(n) +
           " is more than the largest count, " + std::to_string(kMaxCount);
}

// Whether both bounds of a range attribute hold a value: they have no class default, and a range
// read without one (the attribute checker has warned of it) gives no frequencies yet.
bool range_bounds_held(const ATTRIBUTE_TREE& tree, const char* attribute)
{
    const int index = tree.find(attribute);
    const STRUCT_VALUE* range = index >= 0 ? tree.entries[static_cast<std::size_t>(index)].structure.get() : nullptr;
    if (!range || range->members.size() < 2)
        return true;  // not a range as the class defines it: the getters below say so
    const auto held = [&](std::size_t k) {
        const GENERIC_VALUE* g = range->members[k].generic.get();
        return !g || g->has_value;
    };
    return held(0) && held(1);
}

// The common steps of both set routines; routine names the one that reports.
void set_spectrum(int number, std::string_view name, std::string_view class_name, SpectrumKind kind,
                  std::string_view routine, int& status)
{
    const bool freq = is_frequency_kind(kind);
    FREQUENCY_LIST* rec = frequency_record(number);
    // Reports once, then the object is incomplete whatever it was before.
    auto failed = [&](const std::string& text, bool input_fault) {
        set_failed(status, number, routine, text, freq && !input_fault);
    };
    auto clear = [&] {
        rec->n = 0;
        rec->wavelengths.clear();
        rec->wavenumbers.clear();
    };
    const std::string getter_failure = freq ? "Error in getting attributes" : "Error in WAVELENGTH_SET";
    status = 0;
    if (!rec)
        return failed("Object number does not exist", false);
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return failed("Object data does not exist", false);
    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");

    const char* attribute = attribute_of(kind);
    std::vector<double> base_values;  // hertz or metres, when the attribute brought new values
    bool taken = false;
    const bool new_values = ATT_INDEX(rec->tree, attribute);
    if (new_values && is_range_kind(kind) && !range_bounds_held(rec->tree, attribute)) {
        clear();  // the object stays incomplete until a set gives the missing bound
    } else if (new_values) {
        std::vector<double> written, converted;
        std::vector<std::string> units, unused;
        int m = 0, m2 = 0;
        GET_SEQ_UN(rec->tree, attribute, written, units, m, status);
        if (status != 0)
            return failed(getter_failure, false);
        units.resize(static_cast<std::size_t>(std::max(m, 0)), " ");
        SpectrumText text(kind);
        if (!is_range_kind(kind)) {
            for (int j = 0; j < m; ++j)
                text.add_list_value(written[static_cast<std::size_t>(j)], units[static_cast<std::size_t>(j)]);
            for (const std::string& line : text.echo_lines())
                KAV_LSI_WRITE_OUT(line);
            rec->description = text.description();
            GET_SEQ_ATT(rec->tree, attribute, converted, unused, m2, status);
            if (status != 0 || m2 != m) {
                clear();
                return failed(getter_failure, false);
            }
            for (int j = 0; j < m; ++j) {
                const std::size_t at = static_cast<std::size_t>(j);
                if (const std::optional<std::string> refusal = spectrum_value_refusal(
                        kind, freq ? "The frequency" : "The wavelength", " (No. " + std::to_string(j + 1) + ")",
                        written[at], units[at], converted[at])) {
                    clear();
                    return failed(*refusal, true);
                }
            }
            base_values.assign(converted.begin(), converted.begin() + m);
        } else {
            if (m < 3)
                return failed(getter_failure, false);
            const std::optional<int> n = rounded_count(written[2]);
            if (!n) {  // the user's count beyond what a table is numbered with: said as given
                clear();
                return failed(range_count_refusal(freq, written[2]), true);
            }
            text.add_range_bound(true, written[0], units[0]);
            text.add_range_bound(false, written[1], units[1]);
            text.add_range_count(*n);
            for (const std::string& line : text.echo_lines())
                KAV_LSI_WRITE_OUT(line);
            rec->description = text.description();
            GET_SEQ_ATT(rec->tree, attribute, converted, unused, m2, status);
            if (status != 0 || m2 < 2) {
                clear();
                return failed(getter_failure, false);
            }
            if (*n < 1) {
                clear();
                return failed(freq ? "Less than one frequency" : "Less than one wavelength", true);
            }
            // A count no computation could hold is refused before its values are made.
            if (const std::optional<std::string> refusal = range_memory_refusal(freq, *n)) {
                clear();
                return failed(*refusal, true);
            }
            // Between two held bounds every value of the range is held.
            for (std::size_t b = 0; b < 2; ++b) {
                const std::string what =
                    std::string(b == 0 ? "The start_" : "The end_") + (freq ? "frequency" : "wavelength");
                if (const std::optional<std::string> refusal =
                        spectrum_value_refusal(kind, what, "", written[b], units[b], converted[b])) {
                    clear();
                    return failed(*refusal, true);
                }
            }
            base_values = range_values(converted[0], converted[1], *n);
        }
        taken = true;
    }
    if (taken) {
        rec->n = static_cast<int>(base_values.size());
        if (rec->n > 0 && !std::all_of(base_values.begin(), base_values.end(), spectrum_value_taken)) {
            clear();
            return failed(
                freq ? "One or more frequencies are not positive" : "One or more wavelengths are not positive", true);
        }
        rec->wavelengths = freq ? wavelengths_of(base_values) : base_values;
    }
    rec->wavenumbers = wavenumbers_of(rec->wavelengths);
    if (rec->n <= 0) {  // an empty set is no failure: the object just has no frequencies yet
        OM_SET_COMPLETE(number, false, status);
        if (status != 0)
            return failed("Not able to set object status as incomplete: " + std::string(trimmed(name)), false);
        return;
    }
    OM_SET_COMPLETE(number, true, status);
    if (status != 0)
        return failed("Not able to set object status as complete: " + std::string(trimmed(name)), false);
}

}  // namespace

void WAVELENGTH_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    const std::optional<SpectrumKind> kind = spectrum_kind(std::string(trimmed(class_name)));
    if (kind && is_frequency_kind(*kind))
        return FREQUENCY_SET(number, name, class_name, status);
    // WAVELENGTH_SET never raises the internal-error notice (set_spectrum raises it for frequency
    // classes only); a class outside the family cannot reach here past the router's check.
    set_spectrum(number, name, class_name, kind.value_or(SpectrumKind::wavelength_list), "WAVELENGTH_SET", status);
}

void FREQUENCY_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    const std::optional<SpectrumKind> kind = spectrum_kind(std::string(trimmed(class_name)));
    set_spectrum(number, name, class_name, kind.value_or(SpectrumKind::frequency_list), "FREQUENCY_SET", status);
}

}  // namespace zoral
