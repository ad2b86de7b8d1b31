// swe_field.cpp — the field of a spherical-wave expansion at one point, far or near, from the
// coefficients SWE_QCOEF leaves: the inverse of the sampling, up to the conjugation the swe object
// applies to its samples.
#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Sums a spherical-wave expansion into E and H at one point, components in r, theta, phi order.
// SWE_COEF_FIELD drives the work: ZNYN fills the radial tables once, then each azimuthal order
// that is not excluded has its block located in q, evaluated by FLDAZM and added to the totals.
// FLDAZM takes the angular functions from NASSLE and sums over n for both signs of m together. The
// radial tables must exist before FLDAZM runs, since it indexes them by n up to nmax.
void FLDAZM(int object, double kr, double theta, double phi, int m, int nmax, const swe_cplx* q, int ncoef, int near,
            const std::vector<swe_cplx>& r1, const std::vector<swe_cplx>& r2, std::array<swe_cplx, 3>& em,
            std::array<swe_cplx, 3>& hm, int& status)
{
    constexpr swe_cplx I{0.0, 1.0};
    const int n_first = std::max(1, m);
    status = 0;
    if (m < 0 || nmax < n_first)
        status = 1;
    else if (ncoef < SWE_NCOEF_OF_M(nmax, m))
        status += 100;
    // Cleared before the status test, so a rejected call still hands back zero fields.
    em = {};
    hm = {};
    if (status != 0) {
        if (status % 100 == 1) {
            OM_MESSAGE_LINE("Order M and/or degree NMAX Out-of-Range");
            OM_MESSAGE_LINE("      Actual value were :");
            OM_MESSAGE_LINE("      M = " + std::to_string(m) + ", NMAX = " + std::to_string(nmax));
            OM_MESSAGE_LINE("      M must be non-negative and Max(1,M) <= NMAX");
        }
        if (status >= 100) {
            OM_MESSAGE_LINE("The number of Spherical Wave Coefficients for the");
            OM_MESSAGE_LINE("      present Azimuthal mode M =" + std::to_string(m) +
                            " with NMAX =" + std::to_string(nmax));
            OM_MESSAGE_LINE("      Polar coefficients amounts to NQSMN = " + std::to_string(SWE_NCOEF_OF_M(nmax, m)));
            OM_MESSAGE_LINE("      However, only NCOEF = " + std::to_string(ncoef) + " coefficients were supplied");
            OM_MESSAGE_LINE("      !!!!!  No field will be calculated  !!!!!");
        }
        OM_OBJECT_MESSAGE(object, "FLDAZM", "FATAL", "-----");
        return;
    }
    std::vector<double> p, ps, dp;
    int st = 0;
    NASSLE(object, m, nmax, theta, p, ps, dp, st);
    if (st != 0) {
        status = 1;
        return;
    }
    // eps is (-1)^m, the relative sign between the +m and -m terms; u and its conjugate carry
    // their opposite phi dependence.
    const double eps = m % 2 == 0 ? 1.0 : -1.0;
    const swe_cplx u = std::polar(1.0, m * phi), ubar = std::conj(u);
    std::array<swe_cplx, 3> ha{};
    for (int n = n_first; n <= nmax; ++n) {
        const auto b = static_cast<std::size_t>(n - n_first);
        const auto un = static_cast<std::size_t>(n);
        // d1 and d2 stay zero for m = 0, where the factor g multiplying them is zero as well.
        swe_cplx s1, s2, d1, d2;
        if (m == 0) {
            s1 = q[2 * b], s2 = q[2 * b + 1];
        } else {
            // Four values per n, the -m pair before the +m pair. With m = 2, the degree n = 3 has
            // b = 1 and starts at q[4].
            const swe_cplx* x = q + 4 * b;
            s1 = x[0] * u + eps * x[2] * ubar;
            s2 = x[1] * u + eps * x[3] * ubar;
            d1 = x[0] * u - eps * x[2] * ubar;
            d2 = x[1] * u - eps * x[3] * ubar;
        }
        const double qn = std::sqrt(n * (n + 1.0));
        const double f = dp[un] / qn, g = m * ps[un] / qn;
        // Only the near field has a radial component. The break also drops the transverse terms of
        // every higher n: at kr = 5.5 the sum ends after n = 5.
        if (near != 0) {
            if (kr < n)  // the expansion is not used inside its own radius of convergence
                break;
            const double c = p[un] * qn / kr;
            em[0] += I * r1[un] * c * s2;
            ha[0] += I * r1[un] * c * s1;
        }
        em[1] += r2[un] * f * s2 - r1[un] * g * d1;
        em[2] += -I * r1[un] * f * s1 + I * r2[un] * g * d2;
        // H repeats the E sums with the s = 1 and s = 2 coefficients exchanged; the common factor
        // i is applied after the loop.
        ha[1] += r2[un] * f * s1 - r1[un] * g * d2;
        ha[2] += -I * r1[un] * f * s2 + I * r2[un] * g * d1;
    }
    for (std::size_t i = 0; i < 3; ++i)
        hm[i] = I * ha[i];
}

void SWE_COEF_FIELD(int object, const SWE_COEFFICIENTS& c, double kr, double theta, double phi, int kind, int which,
                    std::array<swe_cplx, 3>& e, std::array<swe_cplx, 3>& h, int& status, std::optional<int> nmax_in,
                    std::optional<int> mmax_in)
{
    constexpr std::string_view routine = "SWE_COEF_FIELD";
    status = 0;
    e = {};
    h = {};
    const int nmax = nmax_in.value_or(c.nmax), mmax = mmax_in.value_or(c.mmax);
    // A near-field request with kr <= 0 becomes a far-field one, which keeps FLDAZM from dividing
    // by kr = 0.
    const int near = kind == 1 && kr > 0 ? 1 : 0;
    std::vector<swe_cplx> r1, r2;
    try {
        // The clamp keeps a negative nmax from turning into a huge unsigned size; ZNYN then
        // rejects any nmax below 1.
        r1.reserve(static_cast<std::size_t>(std::max(nmax, 0)) + 1);
    } catch (const std::bad_alloc&) {
        return fail_object(status, object, routine, "Not able to allocate array for spherical Bessel functions");
    }
    int st = 0;
    ZNYN(object, kr, nmax, near, r1, r2, st);
    if (st != 0)
        return fail_object(status, object, routine, "Not able to generate radial functions");
    for (int m = 0; m <= mmax; ++m) {
        if (static_cast<std::size_t>(m) < c.excluded.size() && c.excluded[static_cast<std::size_t>(m)])
            continue;
        // Offsets follow the NMAX that q was laid out for, not the possibly smaller one evaluated.
        // With layout_nmax = 3 the block of m = 1 starts at 6 and that of m = 2 at 18. As n
        // ascends inside a block, a truncated nmax just reads its front part.
        const int start = SWE_NCOEF_UPTO(c.layout_nmax, m - 1);
        const int ncoef = SWE_NCOEF_OF_M(c.layout_nmax, m);
        if (start + ncoef > static_cast<int>(c.q.size()))
            return fail_object(status, object, routine, "Not able to generate field");
        std::array<swe_cplx, 3> em, hm;
        FLDAZM(object, kr, theta, phi, m, nmax, c.q.data() + start, ncoef, near, r1, r2, em, hm, st);
        // Leaving here keeps the unscaled sum of the lower orders in e and h, so they are
        // meaningful only when status is 0.
        if (st != 0)
            return fail_object(status, object, routine, "Not able to generate field");
        for (std::size_t i = 0; i < 3; ++i) {
            if (which != 2)
                e[i] += em[i];
            if (which != 1)
                h[i] += hm[i];
        }
    }
    // The common factor sqrt(2) is applied once to the finished sums, so FLDAZM's own results do
    // not include it.
    for (std::size_t i = 0; i < 3; ++i) {
        e[i] *= std::numbers::sqrt2;
        h[i] *= std::numbers::sqrt2;
    }
}

}  // namespace zoral
