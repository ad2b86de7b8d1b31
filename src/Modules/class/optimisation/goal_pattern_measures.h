// goal_pattern_measures.h — the pure numerics of the beam goals: the polar-angle samples of a cone
// on a half-degree grid, and the searches between neighbouring samples of a sampled pattern
// (smallest co/cross ratio, largest amplitude). No tables, no reports.
#pragma once
#include <complex>
#include <vector>

namespace zoral {

// The polar angles (radians) of a cone of half-angle theta_max on the 0.5° grid: 0, every grid
// angle more than 0.001 rad below theta_max, and theta_max itself (N_THETA_SAMP of them).
std::vector<double> goal_theta_samples(double theta_max);

// The smallest co/cross amplitude ratio of n samples along a cut (co[i], cx[i]; equal steps),
// refined between samples on the cubic interpolant, the axis and the first two steps only as
// neighbours. |cx| <= 1e-50 counts as the ratio 1e6, a ratio <= 1e-50 as 1e-50. Fewer than 4
// samples give 0.
double XPD_MIN_SEARCH(const std::complex<double>* co, const std::complex<double>* cx, int n);

// The largest of n amplitudes a[0..n-1] (equal steps) refined between samples on the cubic
// interpolant; the first interval wins a tie. `position` (1-based, fractional) where it lies. With
// two samples the interpolant is the straight line, so the larger sample is the maximum.
double sampled_maximum(const std::vector<double>& a, double* position = nullptr);

// The lobe of n moduli a[0..n-1] (equal steps): the first largest sample, replaced by a point
// between samples only where the cubic interpolant is strictly larger. Returns the level;
// `position` (1-based, fractional) where it lies. Two samples keep the larger one.
double LOBE_MAX_SEARCH(const std::vector<double>& a, double& position);

// The smallest co/cross amplitude ratio of n samples (equal steps), refined between samples from
// the first sample whose ratio is at most 20·log10(r_min + 50). |cx| <= 1e-50 counts as 1e6.
double PATTERN_MIN_XPD(const std::complex<double>* co, const std::complex<double>* cx, int n);
// The spread in dB between the largest and the smallest of the amplitudes a (equal steps), both
// refined between samples on the cubic interpolant; levels below 1e-50 read -1000 dB.
double PATTERN_MAX_RIPPLE(const std::vector<double>& a);

// The phase centre (in the length unit of 2π/k) along the axis of one cut of n far-field samples
// e[0..n-1] of the co-polar component at polar angles theta[0..n-1] (theta[0] = 0): the slope of
// the unwrapped phase against cos θ, fitted by weighted least squares with four weightings and
// averaged, over the samples of the first half of the cut out to the first one below `taper_db`
// from the peak.
double PHASE_CENTRE_CUT(const std::complex<double>* e, const std::vector<double>& theta, double k, double taper_db);

}  // namespace zoral
