// beam_parameters.h — BEAM_PARAMETERS: beam widths at seven levels, phase centres, the on-axis
// level and the peaks of both components of one phi cut; and the helpers it is made of.
#pragma once
#include <array>
#include <complex>
#include <vector>

namespace zoral {

using cplx = std::complex<double>;

// Thresholds below the peak P at which the beam widths are taken: -3.0103, -6.0206, -10,
// -12.0412, -15.0515, -18.0618 and -20 dB (nominally -3, -6, -10, -12, -15, -18, -20 dB).
constexpr int kBeamLevels = 7;

// The cut of M polar points (theta from near 0 to near pi in equal steps, M odd; cut is 3 x M
// column-major, rows 0 and 1 the two components) at free-space wavenumber k: beam widths
// (degrees) and phase centres (metres, along the axis) of the stronger component, the magnitude
// of component 1 on the axis (floored at 1e-50), and the refined peak level (dB) and direction
// (degrees; 0 when the sampled maximum is the first point) of each component. status 0, or 1
// after a FATAL report for a cut without points or when memory runs out.
void BEAM_PARAMETERS(int m, const double* theta, const double* sin_theta, const double* cos_theta, const cplx* cut,
                     double k, double beam_width[kBeamLevels], double phase_centre[kBeamLevels], double& on_axis,
                     double peak_level[2], double peak_direction[2], int& status);

struct MinMax {
    double max = 0, min = 0;
    int i_max = 1, i_min = 1;  // 1-based; ties give the last index
};
MinMax ARRAY_MIN_MAX(const double* values, int count);

// Angles (radians) and 1-based indices at which magnitude a falls below the seven levels of
// a(i_peak), scanning from i_peak towards nmid (1-based; the 90-degree point).
void BEAM_LEVEL_ANGLES(const double* a, const double* theta, int nmid, int i_peak,
                       std::array<double, kBeamLevels>& angles, std::array<int, kBeamLevels>& indices);

// Weighted least-squares slope of the unwrapped phase of c against cos(theta), over points
// 1..j+1 for every j: estimates e[j-1] of the phase-centre offset in wavelengths (count - 1 of
// them). method 1..4 choose the weights (1, cos, 1/sqrt((1+cos)/2), (1-cos)/sin) times |c|.
std::vector<double> PHASE_CENTRE_FIT(const cplx* c, int stride, const double* sin_theta, const double* cos_theta,
                                     int count, int method);

// The refined maximum of a(1..count) on equally spaced theta: FMIN_BRENT on the cubic
// interpolant in every interval. Returns {angle (radians), value}.
std::array<double, 2> PATTERN_PEAK_SEARCH(int count, const double* theta, const double* a);

}  // namespace zoral
