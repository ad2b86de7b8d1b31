// tolerance_study.cpp — HORN_TOLERANCE_STUDY: nominal and perturbed analyses reduced to sums.
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"

#include <algorithm>
#include <string>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/horn_section/tolerance_limits.h"

namespace zoral {

void HORN_TOLERANCE_STUDY(const HornToleranceRecord& record, const ToleranceLimits& limits, const HornSampler& mesh,
                          const HornAnalysis& analyse, const std::string& frequency_text, int& status)
{
    constexpr const char* routine = "HORN_TOLERANCE_STUDY";
    status = 0;
    if (record.samples < 1)
        return fail(status, routine, "The no. of samples must be positive.");
    if (!(record.longitudinal > 0) || !(record.radial > 0))
        return fail(status, routine, "The tolerance must be positive.");
    // The samples must stay horns: a tolerance the horn cannot take is refused before any analysis.
    if (const std::optional<std::string> refusal = tolerance_refusal(
            limits, {record.longitudinal, record.longitudinal_user, trim_right(record.longitudinal_unit)},
            {record.radial, record.radial_user, trim_right(record.radial_unit)}))
        return fail(status, routine, *refusal);
    InteriorMesh horn;
    if (mesh(nullptr, horn) != 0) {
        status = 1;
        return;
    }
    HornFigures nominal;
    if (analyse(horn, nominal) != 0) {
        status = 1;
        return;
    }
    const std::size_t nf = nominal.return_loss.size();
    if (nominal.cross_polar.size() != nf || nominal.directivity.size() != nf)
        return fail(status, routine, "Analysis returned incomplete results");

    ToleranceSums sums;
    const std::size_t n = 3 * nf;
    sums.nominal.resize(n);
    sums.sum.assign(n, 0.0);
    sums.sum_sq.assign(n, 0.0);
    sums.worst.resize(n);
    for (int k = 0; k < 3; ++k) {
        sums.first[k] = k * static_cast<int>(nf);
        sums.last[k] = (k + 1) * static_cast<int>(nf) - 1;
    }
    auto block = [](HornFigures& f, int k) -> std::vector<double>& {
        return k == 0 ? f.return_loss : k == 1 ? f.cross_polar : f.directivity;
    };
    for (int k = 0; k < 3; ++k)
        std::copy(block(nominal, k).begin(), block(nominal, k).end(), sums.nominal.begin() + k * static_cast<long>(nf));

    SECTION_TOLERANCE tolerance;
    tolerance.active = true;
    tolerance.random_state = record.random_seed;  // one sequence for all samples
    tolerance.longitudinal = record.longitudinal;
    tolerance.radial = record.radial;
    for (int s = 0; s < record.samples; ++s) {
        // A sample is what the mesh routine makes of the horn with the perturbation on: checked as
        // every horn is. One it refuses, or one the analysis cannot take, gives no figure: the
        // study stops there and names it, so that it can be looked at again from the same seed.
        const std::string which = "Sample " + std::to_string(s + 1) + " of " + std::to_string(record.samples) +
                                  " (random seed " + std::to_string(record.random_seed) + ")";
        // The sample is named after the cause that its mesh or its analysis reported: both are shown.
        if (mesh(&tolerance, horn) != 0) {
            lsi().fatal_state = false;
            return fail(status, routine, which + " is refused by the mesh checks: the study writes no statistics.");
        }
        HornFigures sample;
        if (analyse(horn, sample) != 0) {
            lsi().fatal_state = false;
            return fail(status, routine, which + " could not be analysed: the study writes no statistics.");
        }
        if (sample.return_loss.size() != nf || sample.cross_polar.size() != nf || sample.directivity.size() != nf)
            return fail(status, routine, "Analysis returned incomplete results");
        for (int k = 0; k < 3; ++k)
            for (std::size_t f = 0; f < nf; ++f) {
                const double x = block(sample, k)[f];
                const std::size_t m = static_cast<std::size_t>(k) * nf + f;
                sums.sum[m] += x;
                sums.sum_sq[m] += x * x;
                // Worst: least return loss, most cross-polar, least directivity.
                const bool worse = s == 0 || (k == 1 ? x > sums.worst[m] : x < sums.worst[m]);
                if (worse)
                    sums.worst[m] = x;
            }
    }
    HORN_TOLERANCE_STATISTICS(record, frequency_text, sums, status);
}

}  // namespace zoral
