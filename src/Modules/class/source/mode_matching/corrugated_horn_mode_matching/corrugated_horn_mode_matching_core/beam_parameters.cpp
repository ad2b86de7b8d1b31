// beam_parameters.cpp — BEAM_PARAMETERS and its helpers.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/beam_parameters.h"

#include <cmath>
#include <new>

#include "base/report/kav_lsi.h"
#include "util/constants.h"
#include "util/fmin_brent.h"

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "util/interpolation.h"

namespace zoral {
namespace {
// Degrees per radian, 180/pi.
constexpr double kDeg = 57.29577951308232;

}  // namespace

// Positions are 1-based and ties go to the later element: {1, 3, 3} gives i_max = 3. An index
// keeps its MinMax default unless an element after the first equals or passes the running extreme,
// and an empty array returns the defaults throughout.
MinMax ARRAY_MIN_MAX(const double* values, int count)
{
    MinMax r;
    if (count < 1)
        return r;
    r.max = r.min = values[0];
    if (count < 2)
        return r;
    for (int i = 1; i < count; ++i) {
        if (values[i] >= r.max) {
            r.max = values[i];
            r.i_max = i + 1;
        }
        if (values[i] <= r.min) {
            r.min = values[i];
            r.i_min = i + 1;
        }
    }
    return r;
}

// Walks outward from the peak once for the whole set of levels. For each level the index is the
// 1-based last point before the magnitude first drops below it, and the angle is interpolated from
// there.
void BEAM_LEVEL_ANGLES(const double* a, const double* theta, int nmid, int i_peak,
                       std::array<double, kBeamLevels>& angles, std::array<int, kBeamLevels>& indices)
{
    const double p = a[i_peak - 1];
    // In decibels below the peak: about 3, 6, 10, 12, 15, 18 and 20. They must stay in descending
    // order, because the scan below never moves back.
    const std::array<double, kBeamLevels> t = {
        p / std::sqrt(2.0), p / 2, p / std::sqrt(10.0), p / 4, p / (4 * std::sqrt(2.0)), p / 8, p / 10};
    // A peak at the midpoint leaves no falling flank to scan, so every level reports the midpoint
    // angle.
    if (i_peak >= nmid) {
        indices.fill(nmid);
        angles.fill(theta[nmid - 1]);
        return;
    }
    indices.fill(nmid - 1);
    int i = i_peak;
    for (int l = 0; l < kBeamLevels; ++l) {
        // A level crossed in the same interval as the one before takes over its index. With
        // magnitudes 1, 0.9, 0.3, 0.05 and the peak first, the levels 0.707, 0.5 and 0.316 all get
        // index 2, and 0.25 gets index 3.
        if (l > 0)
            indices[l] = indices[l - 1];
        while (i <= nmid - 1 && a[i - 1] >= t[l]) {
            indices[l] = i;
            // Index nmid - 1 doubles as the mark for a level not crossed before the midpoint; its
            // angle is then the midpoint's.
            if (i == nmid - 1)
                break;
            ++i;
        }
    }
    for (int l = 0; l < kBeamLevels; ++l) {
        const int o = indices[l];
        if (o < nmid - 1) {
            // Linear in magnitude between the last point above the level and the next one.
            angles[l] = theta[o - 1] + (a[o - 1] - t[l]) * (theta[o] - theta[o - 1]) / (a[o - 1] - a[o]);
        } else {
            angles[l] = theta[nmid - 1];
        }
    }
}

// Weighted straight-line fit of phase against cos(theta). A source displaced by d along the axis
// adds a phase k d cos(theta), so slope / 2 pi is d in wavelengths. Entry i - 1 of the result is
// the fit over points 0 to i, taken from running sums.
std::vector<double> PHASE_CENTRE_FIT(const cplx* c, int stride, const double* sin_theta, const double* cos_theta,
                                     int count, int method)
{
    std::vector<double> mag(static_cast<std::size_t>(count)), phase(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const cplx v = c[static_cast<std::size_t>(i) * stride];
        mag[i] = std::abs(v);
        phase[i] = PHASE_ANGLE(v);
    }
    // Unwraps the phase, assuming true steps between neighbours stay below pi. From 3.0 to -3.0
    // the step is -6, so the whole tail moves up by 2 pi and the second value becomes 3.28.
    for (int i = 1; i < count; ++i) {
        const double d = phase[i] - phase[i - 1];
        if (std::abs(d) >= pi) {
            const double shift = d >= 0 ? -two_pi : two_pi;
            for (int k = i; k < count; ++k)
                phase[k] += shift;
        }
    }
    std::vector<double> e(static_cast<std::size_t>(count > 1 ? count - 1 : 0), 0.0);
    double s0 = 0, su = 0, suu = 0, sp = 0, sup = 0;
    for (int i = 0; i < count; ++i) {
        double u, w;
        // The first point is taken as on axis (u = 1). The method 4 weight would vanish there and
        // its formula divides by sin(theta), so a tiny weight is used instead.
        if (i == 0) {
            u = 1.0;
            w = method == 4 ? 1e-6 * mag[0] : mag[0];
        } else {
            u = cos_theta[i];
            double t = 1.0;
            switch (method) {
            case 2:
                t = cos_theta[i];
                break;
            case 3:
                // This is 1/cos(theta/2), and method 4 is tan(theta/2): at 60 degrees 1.155 and
                // 0.577.
                t = 1.0 / std::sqrt((1.0 + cos_theta[i]) / 2.0);
                break;
            case 4:
                t = (1.0 - cos_theta[i]) / sin_theta[i];
                break;
            default:
                break;
            }
            w = t * mag[i];
        }
        s0 += w;
        su += w * u;
        suu += w * u * u;
        sp += w * phase[i];
        sup += w * u * phase[i];
        if (i >= 1) {
            // Zero when the points so far do not determine a slope, for instance when all weights
            // are zero.
            const double den = s0 * suu - su * su;
            e[i - 1] = den == 0.0 ? 0.0 : (s0 * sup - su * sp) / den / two_pi;
        }
    }
    return e;
}

// The samples must be equally spaced, as the interpolation works on the position (t - lo) / step.
std::array<double, 2> PATTERN_PEAK_SEARCH(int count, const double* theta, const double* a)
{
    double best = a[0], angle = theta[0];
    for (int i = 1; i < count; ++i)
        if (a[i] > best) {
            best = a[i];
            angle = theta[i];
        }
    if (count < 2)
        return {angle, best};
    const double lo = theta[0], hi = theta[count - 1];
    const double step = (hi - lo) / (count - 1);
    const Strided<const double> table(a);
    // Minus the interpolated magnitude; 0 outside the sampled range.
    const auto objective = [&](double t) {
        if (t < lo || t > hi)
            return 0.0;
        return -INTERPOLATE_EQUI_CUBIC(table, count, (t - lo) / step);
    };
    // Every interval is searched, not just those beside the largest sample, because the cubic can
    // rise above its samples anywhere. The last interval ends at hi itself so that rounding cannot
    // push it out of range.
    for (int i = 1; i <= count - 1; ++i) {
        const double left = lo + (i - 1) * step;
        const double right = i == count - 1 ? hi : lo + i * step;
        // The one minimiser every refinement of a sampled pattern uses, with their tolerance.
        const double x = FMIN_BRENT(left, right, objective, 1e-6);
        const double v = objective(x);
        if (v < -best) {
            best = -v;
            angle = x;
        }
    }
    return {angle, best};
}

namespace {

void beam_parameters(int m, const double* theta, const double* sin_theta, const double* cos_theta, const cplx* cut,
                     double k, double beam_width[kBeamLevels], double phase_centre[kBeamLevels], double& on_axis,
                     double peak_level[2], double peak_direction[2])
{
    const double lambda = two_pi / k;
    // Only the first half of the cut, midpoint included, is used for levels and peaks: 181 points
    // give 91.
    const int nmid = (m + 1) / 2;
    std::vector<double> a1(static_cast<std::size_t>(m)), a2(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        // The floor, -1000 dB, keeps the logarithms below finite when a component vanishes.
        a1[i] = std::max(std::abs(cut[3 * static_cast<std::size_t>(i)]), 1e-50);
        a2[i] = std::max(std::abs(cut[3 * static_cast<std::size_t>(i) + 1]), 1e-50);
    }
    on_axis = a1[0];
    const MinMax m1 = ARRAY_MIN_MAX(a1.data(), nmid), m2 = ARRAY_MIN_MAX(a2.data(), nmid);
    // Beam widths and phase centres come from the component with the higher peak; a tie goes to
    // the first.
    const bool first = 20 * std::log10(m1.max) >= 20 * std::log10(m2.max);
    const std::vector<double>& strong = first ? a1 : a2;
    std::array<double, kBeamLevels> angles{};
    std::array<int, kBeamLevels> indices{};
    BEAM_LEVEL_ANGLES(strong.data(), theta, nmid, first ? m1.i_max : m2.i_max, angles, indices);
    for (int l = 0; l < kBeamLevels; ++l)
        beam_width[l] = angles[l] * kDeg;

    // Phase centre over the beam down to each level: the mean of the four weightings.
    const int r = indices[kBeamLevels - 1];
    // The last level has the largest index, so fitting r + 2 points, or all m if fewer, covers
    // every level.
    const int count = std::min(r + 2, m);
    std::vector<double> sum(static_cast<std::size_t>(count > 1 ? count - 1 : 0), 0.0);
    for (int method = 1; method <= 4; ++method) {
        const std::vector<double> e = PHASE_CENTRE_FIT(cut + (first ? 0 : 1), 3, sin_theta, cos_theta, count, method);
        for (std::size_t i = 0; i < e.size(); ++i)
            sum[i] += e[i];
    }
    for (int l = 0; l < kBeamLevels; ++l) {
        const int idx = indices[l] - 1;  // e(j) with j = the level's 1-based index
        // A level with index 10 reads entry 9, the fit over eleven points, which ends at the first
        // point below the level. The factor 0.25 averages the four methods and lambda turns
        // wavelengths into length.
        phase_centre[l] = idx >= 0 && idx < static_cast<int>(sum.size()) ? lambda * 0.25 * sum[idx] : 0.0;
    }

    const std::array<double, 2> p1 = PATTERN_PEAK_SEARCH(nmid, theta, a1.data());
    const std::array<double, 2> p2 = PATTERN_PEAK_SEARCH(nmid, theta, a2.data());
    peak_level[0] = 20 * std::log10(p1[1]);
    peak_level[1] = 20 * std::log10(p2[1]);
    // When the largest sample is the first one the direction is reported as exactly 0, while the
    // level still comes from the refined search.
    peak_direction[0] = m1.i_max == 1 ? 0.0 : p1[0] * kDeg;
    peak_direction[1] = m2.i_max == 1 ? 0.0 : p2[0] * kDeg;
}

}  // namespace

// Checks the cut and turns an allocation failure into a status. Since the fits allocate after the
// beam widths are stored, the outputs may be partly filled when status reports a failure.
void BEAM_PARAMETERS(int m, const double* theta, const double* sin_theta, const double* cos_theta, const cplx* cut,
                     double k, double beam_width[kBeamLevels], double phase_centre[kBeamLevels], double& on_axis,
                     double peak_level[2], double peak_direction[2], int& status)
{
    status = 0;
    if (m < 1)
        return fail(status, "BEAM_PARAMETERS", "The cut has no points");
    try {
        beam_parameters(m, theta, sin_theta, cos_theta, cut, k, beam_width, phase_centre, on_axis, peak_level,
                        peak_direction);
    } catch (const std::bad_alloc&) {
        fail(status, "BEAM_PARAMETERS", "Insufficient memory");
    }
}

}  // namespace zoral
