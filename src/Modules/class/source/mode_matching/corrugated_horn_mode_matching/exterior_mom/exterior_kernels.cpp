// exterior_kernels.cpp — the aperture modes projected onto the aperture rooftops, and the
// 1/rho-weighted tridiagonal Gram matrix of the rooftops with its factorisation and solves.
// Formulation: the body-of-revolution method of moments of J. R. Mautz and R. F. Harrington,
// "Radiation and scattering from bodies of revolution", Appl. Sci. Res. 20 (1969) 405-435.
#include <cmath>

#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "util/constants.h"

namespace zoral {

void EXTERIOR_APERTURE_COUPLING(double one, double ka, int n_ap, int g, cplx* coupling)
{
    EXTERIOR_STATE& s = exterior_state();
    const int ld = 2 * g;
    const double* x = s.EXT_KRHO.data();
    const double* mid = s.EXT_KRHO_MID.data();
    const double* P = s.EXT_BASIS_INT.data();
    for (int i = 0; i < 2 * g; ++i) {
        const bool te = i % 2 == 0;
        const double q = s.EXT_APERTURE_EIG[static_cast<std::size_t>(i)] / ka;
        const double beta2 = one - q * q;
        cplx beta;
        if (beta2 > 0)
            beta = std::sqrt(beta2);
        else if (beta2 < 0)
            beta = cplx(0.0, -std::sqrt(-beta2));  // evanescent: e^{-|beta| z}
        else
            beta = 9.999999974752427e-07;  // exactly at cut-off: finite admittances of both kinds
        const cplx y = te ? beta : one / beta;
        cplx v = std::sqrt(y);
        if (!te && beta2 < 0)
            v = -v;
        s.EXT_APERTURE_VEC[static_cast<std::size_t>(i)] = v;
        const double c = s.EXT_APERTURE_NORM[static_cast<std::size_t>(i)] * pi;
        // J0 at the element end nodes, each evaluated once: rooftop n + 1 starts at the centre of
        // rooftop n. The axis node gives J0(0) = 1, so nothing divides by rho.
        double j0_left = j0(q * x[0]);
        double j0_mid = n_ap > 0 ? j0(q * x[2]) : 0.0;
        for (int n = 0; n < n_ap; ++n) {
            const double x1 = x[2 * n], x3 = x[2 * n + 2], x5 = x[2 * n + 4];
            const double j0_right = j0(q * x5);
            const double d = c / q * ((j0_mid - j0_left) / (x3 - x1) + (j0_mid - j0_right) / (x5 - x3));
            double sum = 0.0;
            for (int p = 0; p < 4; ++p) {
                const double r = mid[2 * n + p];
                sum += j1(q * r) * P[4 * n + p] / r;
            }
            const double sv = c * sum;
            cplx& col_t = coupling[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * ld];
            cplx& col_p = coupling[static_cast<std::size_t>(i) + static_cast<std::size_t>(n_ap + n) * ld];
            if (te) {
                col_t = d * v;
                col_p = sv * v;
            } else {
                col_t = -sv * v;
                col_p = -d * v;
            }
            j0_left = j0_mid;
            j0_mid = j0_right;
        }
    }
}

void EXTERIOR_GRAM_TRIDIAG(int n, double* off, double* mult, double* diag, const cplx* b, cplx* x, int mode)
{
    const EXTERIOR_STATE& s = exterior_state();
    const double* P = s.EXT_BASIS_INT.data();
    const double* mid = s.EXT_KRHO_MID.data();
    const double* dl = s.EXT_KDL.data();
    for (int i = 0; i < n; ++i) {
        double d = 0.0;
        for (int p = 0; p < 4; ++p) {
            const int h = 2 * i + p;
            d += P[4 * i + p] * P[4 * i + p] / (mid[h] * dl[h]);
        }
        diag[i] = d;
        if (i + 1 < n) {
            const int h = 2 * i + 2;
            off[i] = mult[i] = P[4 * i + 2] * P[4 * (i + 1)] / (mid[h] * dl[h]) +
                               P[4 * i + 3] * P[4 * (i + 1) + 1] / (mid[h + 1] * dl[h + 1]);
        }
    }
    if (mode <= 1)
        return;
    for (int i = 0; i + 1 < n; ++i) {
        mult[i] = off[i] / diag[i];
        diag[i + 1] -= off[i] * off[i] / diag[i];
    }
    EXTERIOR_TRIDIAG_SOLVE(n, off, mult, diag, b, x);
}

void EXTERIOR_TRIDIAG_SOLVE(int n, const double* off, const double* mult, const double* diag, const cplx* b, cplx* x)
{
    if (n < 1)
        return;
    x[0] = b[0];
    for (int i = 1; i < n; ++i)
        x[i] = b[i] - mult[i - 1] * x[i - 1];
    x[n - 1] /= diag[n - 1];
    for (int i = n - 2; i >= 0; --i)
        x[i] = (x[i] - off[i] * x[i + 1]) / diag[i];
}

}  // namespace zoral
