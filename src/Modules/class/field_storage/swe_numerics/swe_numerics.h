// swe_numerics.h — spherical-wave expansions: coefficient order and counts, the normalised Legendre
// and radial functions, the coefficients of a field sampled over a sphere and the field of a set of
// coefficients. No object table: reports name the object they are made for (0: none).
#pragma once
#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

using swe_cplx = std::complex<double>;

// Coefficients Q(s, m, n), s = 1, 2, |m| <= MMAX, n = 1..NMAX, in the order: the block of m = 0 (for
// n = 1..NMAX the pair Q(1,0,n), Q(2,0,n)), then for m = 1..MMAX the block of m (for n = m..NMAX
// the four values Q(1,-m,n), Q(2,-m,n), Q(1,+m,n), Q(2,+m,n)).
int SWE_NCOEF_UPTO(int n, int m);  // coefficients with |m| <= M; 0 when M < 0, N <= 0 or M > N
int SWE_NCOEF_OF_M(int n, int m);  // coefficients of the block of m; 0 likewise
// sqrt(n(n+1)/(2n+1) (n+m)!/(n-m)!): a normalised coefficient over its A/B form.
double SWE_AB_FACTOR(int n, int m);

// Fully normalised associated Legendre functions without the (-1)^m phase, at cos(theta): p[n],
// ps[n] = p[n]/sin(theta) (0 for m = 0; finite at the poles) and dp[n] = d/dtheta, n = 1..nmax
// (each vector nmax + 1 long, entry 0 unused; entries n < m are 0). Needs m >= 0 and
// max(1, m) <= nmax, else status 1 after a report.
void NASSLE(int object, int m, int nmax, double theta, std::vector<double>& p, std::vector<double>& ps,
            std::vector<double>& dp, int& status);

// Spherical Bessel and Neumann functions j_n(x), y_n(x) and (1/x) d(x z_n)/dx, n = 0..nmax, for
// x > 0 and nmax >= 1 (each array nmax + 1 long).
void SPHERICAL_BESSEL_JY(double x, int nmax, double* j, double* y, double* dj, double* dy);

// Radial functions R1_n and R2_n, n = 0..nmax: near field (kind != 0 and x > 0)
// R1 = -i x e^{ix} (j - i y), R2 = x e^{ix} (Dj - i Dy); otherwise the far-field values i^n.
// nmax < 1: status 1 after a report.
void ZNYN(int object, double x, int nmax, int kind, std::vector<swe_cplx>& r1, std::vector<swe_cplx>& r2, int& status);

// In-place discrete Fourier transform along the last of ndim dimensions (the first varies fastest):
// X'(k) = sum_j X(j) exp(sign 2 pi i j k / n), sign -1 for isign < 0, else +1; no normalisation.
void FFT_LAST_DIM(swe_cplx* data, const int* dims, int ndim, int isign);

// One expansion: what SWE_QCOEF leaves and SWE_COEF_FIELD reads.
struct SWE_COEFFICIENTS {
    int mmax = -1;               // in: cap (negative: none); out: the MMAX used
    int nmax = 0;                // in: cap (<= 0: none); out: the NMAX used
    int layout_nmax = 0;         // NMAX the blocks of q are laid out for
    int count = 0;               // SWE_NCOEF_UPTO(nmax, mmax)
    std::vector<char> excluded;  // per m = 0..mmax: left out of field evaluations
    std::vector<swe_cplx> q;
    int circle = 0;               // theta samples on a full circle, 2 (n_theta - 1)
    double total_power = 0;       // Power/(4 pi watt)
    std::vector<double> power_m;  // per m = 0..mmax, both signs together
    std::vector<int> nmax_m;      // per m: highest n; always nmax
};

// Bytes an expansion of a sphere sampled at n_phi x n_theta points holds over `frequencies`
// frequencies: the two sampled components, the coefficients and the transform's work of the same
// size, and for an EDI file the coefficients of every frequency with the file's text. Counts are
// multiplied in 64 bits.
double swe_memory_bytes(long long n_phi, long long n_theta, long long frequencies, bool edi);
// Nothing when that fits in the memory available; else the refusal naming sphere_sample, the
// estimate and the memory available.
std::optional<std::string> swe_memory_refusal(long long n_phi, long long n_theta, long long frequencies, bool edi);

// Coefficients of the field whose conjugated theta and phi components e1, e2 are sampled at
// theta_i = i pi/(ntheta-1) (both poles), phi_k = 2 pi k/nphi, sample (i, k) at i + ntheta k.
// ntheta >= 3, nphi even and >= 4. near_far "near": samples on a sphere of kr0 = k r. power_norm
// "on": coefficients scaled to unit power. e1 and e2 are used as work space. Writes the power
// listings to the out file; status 1 after a report.
void SWE_QCOEF(int object, std::vector<swe_cplx>& e1, std::vector<swe_cplx>& e2, int ntheta, int nphi,
               std::string_view near_far, double kr0, std::string_view power_norm, SWE_COEFFICIENTS& c, int& status);

// E and H (r, theta, phi) of the expansion at one point: kind 1 near field at kr (kr <= 0: far),
// kind 2 far field; which 1 E only, 2 H only, else both. nmax <= layout_nmax and mmax <= the
// record's mmax truncate the evaluation. status 1 after a report.
void SWE_COEF_FIELD(int object, const SWE_COEFFICIENTS& c, double kr, double theta, double phi, int kind, int which,
                    std::array<swe_cplx, 3>& e, std::array<swe_cplx, 3>& h, int& status,
                    std::optional<int> nmax = std::nullopt, std::optional<int> mmax = std::nullopt);

// The contribution of azimuthal index m (both signs) from the block q[0..ncoef). near 1: near field.
// status 0; 1 range error, 100 too few coefficients, 101 both (reported).
void FLDAZM(int object, double kr, double theta, double phi, int m, int nmax, const swe_cplx* q, int ncoef, int near,
            const std::vector<swe_cplx>& r1, const std::vector<swe_cplx>& r2, std::array<swe_cplx, 3>& em,
            std::array<swe_cplx, 3>& hm, int& status);

}  // namespace zoral
