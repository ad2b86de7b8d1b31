// circular_modes.h — waveguide-mode mathematics of circular and coaxial guides: Bessel
// derivatives, characteristic functions, the bracketing zero finder, circular eigenvalues with
// their power normalisation, the eigenvalue table, axial wavenumbers with wall loss and mode fields.
#pragma once
#include <complex>
#include <functional>
#include <vector>

#include "util/constants.h"
#include "util/root_finding.h"

namespace zoral {

using cplx = std::complex<double>;

// Bessel functions of integer order (the C library's j0/j1/jn, y0/y1/yn).
double bessel_j(int n, double x);
double bessel_y(int n, double x);
// J'n(x); for x <= 0 the value on the axis (0.5 for n = 1, 0 otherwise; -J1(x) for n = 0).
double BESSEL_J_DERIV(int n, double x);
// Y'n(x) for x > 0.
double BESSEL_Y_DERIV(int n, double x);

// Characteristic functions of order n: their positive zeros are the cut-off wavenumbers (circular
// guide of unit radius: Jn, J'n; coaxial region a < rho < b: the cross products below, in 1/m).
double CIRC_CHAR_TM(int n, double x);                      // Jn(x)
double CIRC_CHAR_TE(int n, double x);                      // J'n(x)
double COAX_CHAR_TM(int n, double a, double b, double x);  // Jn(ax)Yn(bx) - Jn(bx)Yn(ax)
double COAX_CHAR_TE(int n, double a, double b, double x);  // J'n(ax)Y'n(bx) - J'n(bx)Y'n(ax)

// The first count TM and TE eigenvalues of order n (zeros of Jn and of J'n; the zero of J'0 at
// the origin is not counted). status: 0, or the zero finder's status (1 for n < 0).
void CIRC_EIGENVALUE_SEARCH(int n, int count, std::vector<double>& tm_roots, std::vector<double>& te_roots,
                            int& status);
// Power-normalisation constants N'(m) (TE) and N(m) (TM) of the unit-radius guide. The arrays
// must hold count entries; nothing is written for n < 0.
void CIRC_MODE_NORMS(int n, int count, const std::vector<double>& tm_roots, const std::vector<double>& te_roots,
                     std::vector<double>& te_norm, std::vector<double>& tm_norm);

// Makes the process-wide eigenvalue table hold at least count entries of order n; a failure
// leaves the table empty (order -1) so that the next request computes again.
void CIRC_WAVEGUIDE_EIGENVALUES(int n, int count, int& status);

// Axial wavenumber of TM/TE mode m (1-based) of the table's order in a guide of radius a (m),
// filling wavenumber k (rad/m) and skin depth delta relative to the radius. Re >= 0, Im <= 0.
void AXIAL_WAVENUMBER_TM(cplx& beta, double a, double k, double delta, int m);
void AXIAL_WAVENUMBER_TE(cplx& beta, double a, double k, double delta, int m);
// The same for one mode given by its eigenvalue (chi, zero of Jn, or chi_p, zero of J'n, of order
// n), with k2 = k^2: what every caller that holds its own eigenvalues uses.
cplx lossy_beta_tm(double chi, double a, double k2, double delta);
cplx lossy_beta_te(int n, double chi_p, double a, double k2, double delta);

// The walls' loss enters every mode as the surface impedance of a good conductor, Zs = (1 + j)
// sqrt(omega mu0 / (2 sigma)), to first order in Zs / eta0. Both hold only where conduction far
// outweighs displacement current in the wall, sigma >> omega eps0 (Leontovich's condition |n| >> 1,
// n^2 = 1 - j sigma / (omega eps0)): the exact Zs = sqrt(j omega mu0 / (sigma + j omega eps0)) departs
// from it by about omega eps0 / (2 sigma), and the first-order perturbation by about |Zs| / eta0 =
// sqrt(omega eps0 / sigma). At kGoodConductorRatio omega eps0 |Zs| is a tenth of eta0 and the skin
// depth a fortieth of the wavelength; a wall of lower conductivity (1 S/m at 15 GHz is 1.2 omega
// eps0, a wall the field goes through) is no conductor the analysis describes. Metals (1e6 to 6e7
// S/m) and graphite (1e5 S/m) hold to beyond 100 GHz.
constexpr double kGoodConductorRatio = 100.0;
// The least wall conductivity (S/m) the loss model holds for at frequency f_hz.
inline double least_wall_conductivity(double f_hz) { return kGoodConductorRatio * two_pi * f_hz * eps0; }

// Electric field of TM and TE modes 1..count of the table's order at (rho, phi) of a guide of
// radius a: column m of e_tm / e_te (rows E_x, E_y and, with with_ez, E_z; column-major with
// `rows` rows) is the power-normalised mode times the square root of its wave impedance.
void WAVEGUIDE_MODE_FIELD(int count, double a, double k0, double eps_r, double mu_r, double sigma, double rho,
                          double phi, cplx* e_tm, cplx* e_te, bool with_ez = false, bool tm_no_azimuth = false);

// The table itself, for tests and for callers that read the values.
struct EigenTable {
    int order = -1;
    int count = 0;
    std::vector<double> te_roots, tm_roots, te_norm, tm_norm;
    int computations = 0;  // how often the roots were searched
};
const EigenTable& eigen_table();

}  // namespace zoral
