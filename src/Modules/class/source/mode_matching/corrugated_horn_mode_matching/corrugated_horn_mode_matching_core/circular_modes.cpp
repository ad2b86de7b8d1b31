// circular_modes.cpp — Bessel derivatives, characteristic functions, circular eigenvalues and
// norms, the eigenvalue table, axial wavenumbers and mode fields.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"

#include <cmath>
#include <new>

#include "util/constants.h"

namespace zoral {
namespace {

// The setter CIRC_WAVEGUIDE_EIGENVALUES is the one writer of this table. The axial wavenumber and
// mode field functions below read the order and roots from it, so a request for another order
// changes what they return.
EigenTable g_table;

}  // namespace

// Gives the live table and not a snapshot: a later refill overwrites the values, and may move the
// vectors' storage, under a reference kept by the caller.
const EigenTable& eigen_table() { return g_table; }

double bessel_j(int n, double x)
{
    if (n == 0)
        return ::j0(x);
    if (n == 1)
        return ::j1(x);
    return ::jn(n, x);
}

double bessel_y(int n, double x)
{
    if (n == 0)
        return ::y0(x);
    if (n == 1)
        return ::y1(x);
    return ::yn(n, x);
}

// J'n = J(n-1) - (n/x) Jn (A&S 9.1.27); orders 0 to 2 in closed form with J0 and J1 so the
// general integer-order routine is needed only above.
double BESSEL_J_DERIV(int n, double x)
{
    // J'0 = -J1 holds at x = 0 too, so this case needs no test of x.
    if (n == 0)
        return -::j1(x);
    // J1(x)/x tends to 1/2 at the origin, so the derivative there is 1 - 1/2 = 0.5; the test also
    // keeps the division away from x = 0.
    if (n == 1)
        return x <= 0 ? 0.5 : ::j0(x) - ::j1(x) / x;
    // Must come before the divisions by x below; for n >= 2 the derivative vanishes on the axis.
    if (x <= 0)
        return 0.0;
    if (n == 2) {
        // J2 = t J1 - J0 put into J'2 = J1 - t J2. At x = 2, t = 1 and the J1 term drops out,
        // leaving J'2(2) = J0(2) = 0.2239.
        const double t = 2.0 / x;
        return (1.0 - t * t) * ::j1(x) + t * ::j0(x);
    }
    return ::jn(n - 1, x) - (n / x) * ::jn(n, x);
}

// The same recurrences as for J'n, but with no value for the axis, since Yn diverges at the
// origin: x must be above 0.
double BESSEL_Y_DERIV(int n, double x)
{
    if (n == 0)
        return -::y1(x);
    if (n == 1)
        return ::y0(x) - ::y1(x) / x;
    if (n == 2) {
        const double t = 2.0 / x;
        return (1.0 - t * t) * ::y1(x) + t * ::y0(x);
    }
    return ::yn(n - 1, x) - (n / x) * ::yn(n, x);
}

double CIRC_CHAR_TM(int n, double x) { return bessel_j(n, x); }
double CIRC_CHAR_TE(int n, double x) { return BESSEL_J_DERIV(n, x); }

// Zero when one combination of Jn and Yn vanishes on both conductors. Exchanging a and b changes
// only the sign, so the roots stay the same.
double COAX_CHAR_TM(int n, double a, double b, double x)
{
    return bessel_j(n, a * x) * bessel_y(n, b * x) - bessel_j(n, b * x) * bessel_y(n, a * x);
}

double COAX_CHAR_TE(int n, double a, double b, double x)
{
    return BESSEL_J_DERIV(n, a * x) * BESSEL_Y_DERIV(n, b * x) - BESSEL_J_DERIV(n, b * x) * BESSEL_Y_DERIV(n, a * x);
}

void CIRC_EIGENVALUE_SEARCH(int n, int count, std::vector<double>& tm_roots, std::vector<double>& te_roots, int& status)
{
    status = 0;
    if (n < 0) {
        status = kZeroStartBeyondEnd;
        return;
    }
    if (count < 1)
        return;
    if (static_cast<int>(tm_roots.size()) < count)
        tm_roots.resize(count);
    if (static_cast<int>(te_roots.size()) < count)
        te_roots.resize(count);
    // The scan step h is well below the spacing of about pi between zeros of one family, so a step
    // cannot jump over two sign changes.
    constexpr double h = 1.0, x_max = 1.0e4, tol = 1e-11;
    const auto te = [n](double x) { return CIRC_CHAR_TE(n, x); };
    const auto tm = [n](double x) { return CIRC_CHAR_TM(n, x); };
    // Start values sit between consecutive zeros (which lie about pi apart), so each scan finds
    // the next zero of its family.
    if (n == 1) {
        // For n = 1 the two families alternate, so each root starts the search for the other: 1.8
        // finds 1.841, 1.841 + 1.047 = 2.888 finds 3.832, and 3.832 + 1.047 = 4.879 finds 5.331.
        constexpr double third_pi = 1.0471975511965976;
        double start = 1.8;
        for (int m = 0; m < count; ++m) {
            te_roots[m] = ZERO_IN_INTERVAL(te, start, h, x_max, tol, status);
            if (status != 0)
                return;
            tm_roots[m] = ZERO_IN_INTERVAL(tm, te_roots[m] + third_pi, h, x_max, tol, status);
            if (status != 0)
                return;
            start = tm_roots[m] + third_pi;
        }
        return;
    }
    // For n = 0 the start at 2.5 passes over the zero of J'0 at the origin and finds 3.832. For n
    // >= 2 the first zero of J'n lies above n, so starting at n or 2.5 misses none.
    double start = n == 0 ? 2.5 : std::max(static_cast<double>(n), 2.5);
    for (int m = 0; m < count; ++m) {
        te_roots[m] = ZERO_IN_INTERVAL(te, start, h, x_max, tol, status);
        if (status != 0)
            return;
        // Adding 3.0 clears the root just found yet stays short of the next, because neighbouring
        // zeros are more than 3 apart.
        start = te_roots[m] + 3.0;
    }
    // The first zero of Jn lies above that of J'n, so the TE loop has to run first. For n = 0 the
    // start at 2.0 is below the first zero, 2.405.
    start = n == 0 ? 2.0 : te_roots[0];
    for (int m = 0; m < count; ++m) {
        tm_roots[m] = ZERO_IN_INTERVAL(tm, start, h, x_max, tol, status);
        if (status != 0)
            return;
        start = tm_roots[m] + 3.0;
    }
}

// N'(m) = sqrt((eps_n/pi)/(chi'^2 - n^2))/|Jn(chi')| and N(m) = sqrt(eps_n/pi)/(chi |J'n(chi)|),
// eps_0 = 1, eps_n = 2: unit integral of the squared transverse mode function over the guide.
void CIRC_MODE_NORMS(int n, int count, const std::vector<double>& tm_roots, const std::vector<double>& te_roots,
                     std::vector<double>& te_norm, std::vector<double>& tm_norm)
{
    if (n < 0)
        return;
    for (int m = 0; m < count; ++m) {
        const double chi_p = te_roots[m], chi = tm_roots[m];
        if (n == 0) {
            te_norm[m] = std::sqrt(0.3183098861837907 / (chi_p * chi_p)) / std::abs(::j0(chi_p));
            tm_norm[m] = 0.5641895835477563 / (std::abs(BESSEL_J_DERIV(0, chi)) * chi);
        } else {
            // chi'^2 - n^2 is positive because the zeros of J'n exceed n. For n = 1, chi' = 1.8412
            // gives sqrt(0.6366 / 2.390) / 0.5819 = 0.887.
            te_norm[m] = std::sqrt(0.6366197723675814 / (chi_p * chi_p - double(n) * n)) / std::abs(bessel_j(n, chi_p));
            tm_norm[m] = 0.7978845608028654 / (std::abs(BESSEL_J_DERIV(n, chi)) * chi);
        }
    }
}

void CIRC_WAVEGUIDE_EIGENVALUES(int n, int count, int& status)
{
    status = 0;
    // A shorter list of the same order is served from the longer one; a change of order or a
    // larger count searches all roots again.
    if (n == g_table.order && count <= g_table.count)
        return;
    const std::size_t need = static_cast<std::size_t>(count > 0 ? count : 0);
    try {
        if (g_table.te_roots.size() < need) {
            g_table.te_roots.assign(need, 0.0);
            g_table.tm_roots.assign(need, 0.0);
            g_table.te_norm.assign(need, 0.0);
            g_table.tm_norm.assign(need, 0.0);
        }
    } catch (const std::bad_alloc&) {
        g_table.order = -1;
        g_table.count = 0;
        status = kZeroNoConvergence;
        return;
    }
    // Counts searches, not requests, and includes a search that then fails.
    ++g_table.computations;
    CIRC_EIGENVALUE_SEARCH(n, count, g_table.tm_roots, g_table.te_roots, status);
    if (status != 0) {
        g_table.order = -1;
        g_table.count = 0;
        return;
    }
    CIRC_MODE_NORMS(n, count, g_table.tm_roots, g_table.te_roots, g_table.te_norm, g_table.tm_norm);
    // Order and count are set only after roots and norms are complete. The vectors may be longer
    // than count, and entries past it can belong to an earlier order.
    g_table.order = n;
    g_table.count = count > 0 ? count : 0;
}

// Surface-impedance perturbation of the lossless mode: w = k^2 - kc^2 + (1 + j) L, beta = conj
// of the principal root, so a lossy or evanescent mode decays as exp(-j beta z).
cplx lossy_beta_tm(double chi, double a, double k2, double delta)
{
    const double kc = chi / a;
    const double loss = k2 * delta;
    // With loss >= 0 the principal root has both parts >= 0, and the conjugate turns the imaginary
    // part negative. Without loss, k2 - kc^2 = -4 gives 2j and so beta = -2j, a decaying mode.
    return std::conj(std::sqrt(cplx(k2 - kc * kc + loss, loss)));
}

cplx lossy_beta_te(int n, double chi_p, double a, double k2, double delta)
{
    const double kc = chi_p / a;
    const double n2 = static_cast<double>(n) * n;
    // The second term is the loss from the azimuthal variation and is absent for n = 0. For n = 1
    // and chi' = 1.8412 it is k2 / 2.390 = 0.418 k2.
    const double loss = delta * (kc * kc + (n == 0 ? 0.0 : k2 * n2 / (chi_p * chi_p - n2)));
    return std::conj(std::sqrt(cplx(k2 - kc * kc + loss, loss)));
}

// The table must already hold at least m entries of the wanted order; m is not checked.
void AXIAL_WAVENUMBER_TM(cplx& beta, double a, double k, double delta, int m)
{
    beta = lossy_beta_tm(g_table.tm_roots[m - 1], a, k * k, delta);
}

void AXIAL_WAVENUMBER_TE(cplx& beta, double a, double k, double delta, int m)
{
    beta = lossy_beta_te(g_table.order, g_table.te_roots[m - 1], a, k * k, delta);
}

void WAVEGUIDE_MODE_FIELD(int count, double a, double k0, double eps_r, double mu_r, double sigma, double rho,
                          double phi, cplx* e_tm, cplx* e_te, bool with_ez, bool tm_no_azimuth)
{
    const int rows = with_ez ? 3 : 2;
    const double omega = c0 * k0;
    const double omega_eps = omega * eps0 * eps_r;
    const double omega_mu = omega * mu0 * mu_r;
    const double k = k0 * std::sqrt(eps_r);
    // Skin depth divided by the radius, as the wavenumber functions expect; it tends to 0, the
    // lossless wall, as sigma grows.
    const double delta = std::sqrt(2.0 / (sigma * omega_mu)) / a;
    const int n = g_table.order;
    const double sin_n = std::sin(n * phi), cos_n = std::cos(n * phi);
    const double sin_p = std::sin(phi), cos_p = std::cos(phi);
    const bool on_axis = rho <= 1e-11;
    // n Jn(kc rho)/rho, with its value on the axis (kc/2 for n = 1, 0 otherwise).
    const auto azimuthal = [&](double kc) {
        if (on_axis)
            return n == 1 ? 0.5 * kc : 0.0;
        return n * bessel_j(n, kc * rho) / rho;
    };
    for (int m = 1; m <= count; ++m) {
        cplx* out = e_te + static_cast<std::size_t>(m - 1) * rows;
        const double kc = g_table.te_roots[m - 1] / a;
        const double e_rho = azimuthal(kc) * sin_n;
        const double e_phi = kc * BESSEL_J_DERIV(n, kc * rho) * cos_n;
        cplx beta;
        AXIAL_WAVENUMBER_TE(beta, a, k, delta, m);
        // Square root of the TE wave impedance omega mu / beta; the lossy beta makes it complex.
        const cplx s = std::sqrt(omega_mu / beta);
        const cplx scale = g_table.te_norm[m - 1] * s;
        // Turns the polar components into x and y. On the axis with n = 1 both are kc/2 times
        // sin(phi) and cos(phi), so E_x cancels and E_y = kc/2 for every phi, before scaling.
        out[0] = scale * (e_rho * cos_p - e_phi * sin_p);
        out[1] = scale * (e_rho * sin_p + e_phi * cos_p);
        if (with_ez)
            out[2] = 0.0;
    }
    for (int m = 1; m <= count; ++m) {
        cplx* out = e_tm + static_cast<std::size_t>(m - 1) * rows;
        const double kc = g_table.tm_roots[m - 1] / a;
        cplx beta;
        AXIAL_WAVENUMBER_TM(beta, a, k, delta, m);
        cplx s = std::sqrt(beta / omega_eps);
        // Below cut-off the other square root is taken. The impedance s^2 is unchanged, while the
        // transverse field and E_z, which is divided by s, both change sign.
        if (k < kc)
            s = -s;
        const double jn = bessel_j(n, kc * rho);
        const double djn = BESSEL_J_DERIV(n, kc * rho);
        double e_rho, e_phi;
        cplx e_z;
        // Drops the sin(n phi) factor and the azimuthal component. For n = 0 that factor is 0, so
        // the general branch would give a TM field of zero.
        if (tm_no_azimuth) {
            e_rho = -kc * djn;
            e_phi = 0.0;
            e_z = cplx(0, -kc * kc * jn) / (omega_eps * s);
        } else {
            e_rho = -kc * djn * sin_n;
            e_phi = -azimuthal(kc) * cos_n;
            // Since s^2 = beta / omega_eps, dividing by omega_eps s equals multiplying by s /
            // beta, which keeps E_z in proportion to the transverse field scaled by s.
            e_z = cplx(0, -kc * kc * jn * sin_n) / (omega_eps * s);
        }
        const double norm = g_table.tm_norm[m - 1];
        out[0] = norm * s * (e_rho * cos_p - e_phi * sin_p);
        out[1] = norm * s * (e_rho * sin_p + e_phi * cos_p);
        if (with_ez)
            out[2] = norm * e_z;
    }
}

}  // namespace zoral
