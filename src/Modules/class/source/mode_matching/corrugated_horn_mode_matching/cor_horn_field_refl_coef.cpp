// cor_horn_field_refl_coef.cpp — COR_HORN_MODE_MATCHING_GET_REFL_COEF: the input reflection
// coefficient the get_modes run stored for one frequency.
#include <algorithm>

#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_field_support.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"

namespace zoral {

void COR_HORN_MODE_MATCHING_GET_REFL_COEF(int instance, int frequency_object, int frequency_index, int /*reserved*/,
                                          const std::array<double, 2>& /*reserved_pair*/,
                                          std::complex<double>& coefficient, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_GET_REFL_COEF";
    const HornRecords rec = horn_records(instance, routine, status);
    if (!rec.run)
        return;
    // Another frequency object is refused even when it holds the same frequencies: the index
    // would be read against the wrong list.
    if (frequency_object != rec.source->frequency)
        return horn_field_fail(status, rec.number, routine, "Frequency mismatch.",
                               "Mode-matching was performed with a different frequency object");
    int st = 0;
    COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(instance, st);
    if (st != 0)
        return horn_field_fail(status, rec.number, routine, "Stored results of the horn could not be loaded");
    const COR_HORN_MM_RUN& run = *rec.run;
    const int stored = std::min(run.n_freq_results, static_cast<int>(run.refl_coef.size()));
    if (frequency_index < 1 || frequency_index > stored)
        return horn_field_fail(status, rec.number, routine, "Not able to return reflection coefficient.");
    coefficient = run.refl_coef[static_cast<std::size_t>(frequency_index) - 1];
}

}  // namespace zoral
