// cor_horn_get_modes_cutoff.cpp — CHECK_CUT_OFF: the warning for a feed in which the exciting mode
// does not propagate at the lowest analysed frequency; and the frequency texts of the run.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {

std::string get_modes_frequency_text(double f_hz, const std::string& suffix)
{
    double value = 0.001 * f_hz;
    std::string unit = " KHz";
    if (1e-9 * f_hz > 1.0) {
        value = 1e-9 * f_hz;
        unit = " GHz";
    } else if (1e-6 * f_hz > 1.0) {
        value = 1e-6 * f_hz;
        unit = " MHz";
    }
    return std::string(trimmed(fmt::g_field(value, 10, 5))) + unit + suffix;
}

void CHECK_CUT_OFF(const GetModesRequest& request, const COR_HORN_MM_RUN& run, double r_feed, double eps, int& status)
{
    constexpr std::string_view routine = "CHECK_CUT_OFF";
    status = 0;
    const auto refuse = [&] {
        fail_object(status, request.object, routine, "Not able to retrieve frequency information.");
    };
    int st = 0;
    const double lambda_max = WAVELEN_MAX_VAL(request.frequency, st);
    if (st != 0)
        return refuse();
    double f_low = lambda_max > 0.0 ? c0 / lambda_max : lambda_max;
    const int n_freq = FREQ_N(request.frequency, st);
    if (st != 0)
        return refuse();
    if (request.freq_sub_set_active && n_freq >= 1) {
        double longest = 0.0;
        for (int i = 1; i <= n_freq; ++i) {
            if (!request.active(i))
                continue;
            const double lambda = WAVELEN_VAL(request.frequency, i, st);
            if (st != 0)
                return refuse();
            longest = std::max(longest, lambda);
        }
        if (longest > 0.0)
            f_low = c0 / longest;
    }
    // The exciting mode's own root: the n-th of J'_m for TE, of J_m for TM. The first root alone
    // would give TE12 the cut-off of TE11 (a third of its own) and miss a feed that cannot carry it.
    const std::vector<double>& roots = run.mode_type == 1 ? run.mode_tm_roots : run.mode_te_roots;
    const std::size_t root = run.mode_n >= 1 ? static_cast<std::size_t>(run.mode_n) - 1 : 0;
    if (roots.size() <= root || r_feed <= 0.0 || eps <= 0.0)
        return;
    const double f_c = c0 * roots[root] / (two_pi * r_feed * std::sqrt(eps));
    if (f_c <= f_low)
        return;
    if (request.cut_off_told) {
        if (*request.cut_off_told)
            return;
        *request.cut_off_told = true;
    }
    OM_MESSAGE_LINE("for the specified mode to propagate.");
    OM_MESSAGE_LINE("Results may be questionable.");
    OM_MESSAGE_LINE("Especially the RETURN LOSS will be in error.");
    OM_MESSAGE_LINE("The cut-off frequency for the specified mode is " + get_modes_frequency_text(f_c, "."));
    OM_MESSAGE_LINE("The lowest frequency in the analysis is " + get_modes_frequency_text(f_low, "."));
    OM_OBJECT_MESSAGE(request.object, routine, "WARNING", "The feeding waveguide is BELOW cut-off");
}

}  // namespace zoral
