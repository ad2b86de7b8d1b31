// field_polarisation.cpp — (co, cross) of Ludwig's third definition into the polarisation kinds of
// stored fields, with time dependence exp(+j omega t): RHC = (co + j cross)/sqrt 2.
#include <cmath>
#include <complex>

#include "class/field_storage/field_numerics/field_numerics.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;
// Dividing by it in r and l keeps the power: |r|^2 + |l|^2 = |a|^2 + |b|^2.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTiny = 1e-20;
constexpr double kHuge = 1e20;  // stands for a ratio whose denominator vanishes

// The test looks at y alone, so 0/0 also gives 1e20 and not a NaN.
cplx ratio(cplx x, cplx y) { return std::abs(y) > kTiny ? x / y : cplx(kHuge, 0.0); }

void convert(cplx* v, int kind, double cp, double sp)
{
    // Copies come first because v is overwritten in place and the kinds mix both inputs.
    const cplx a = v[0], b = v[1], c = v[2];
    const cplx r = (a + cplx(0.0, 1.0) * b) / kSqrt2;
    const cplx l = (a - cplx(0.0, 1.0) * b) / kSqrt2;
    // Semi-axes of the polarisation ellipse spanned by a and b.
    const double major = (std::abs(r) + std::abs(l)) / kSqrt2;
    // For a = 1, b = 0 both circular magnitudes are 0.707, giving major 1 and minor 0 (linear);
    // for a = 1, b = -j they are 1.414 and 0, giving 1 and 1 (circular).
    const double minor = std::abs(std::abs(r) - std::abs(l)) / kSqrt2;
    // Turns (co, cross) by the azimuth: at 90 degrees cp = 0 and sp = 1, so theta is b and phi is
    // -a.
    const cplx t = cp * a + sp * b, p = -sp * a + cp * b;
    switch (kind) {
    case pol_theta_phi:
        v[0] = t, v[1] = p;
        break;
    case pol_circular:
        v[0] = r, v[1] = l;
        break;
    case pol_major_minor:
        v[0] = major, v[1] = minor;
        break;
    case pol_theta_phi_xpd:
        v[0] = ratio(t, p), v[1] = ratio(p, t);
        break;
    case pol_circular_xpd:
        v[0] = ratio(r, l), v[1] = ratio(l, r);
        break;
    case pol_linear_xpd:
        v[0] = ratio(a, b), v[1] = ratio(b, a);
        break;
    case pol_major_minor_xpd:
        v[0] = ratio(major, minor), v[1] = ratio(minor, major);
        break;
    case pol_power:
        // The radial part c counts here, and only here: magnitudes 3, 4 and 0 give 5.
        v[0] = std::sqrt(std::norm(a) + std::norm(b) + std::norm(c));
        // The principal complex root halves the phase difference between r and l.
        v[1] = std::abs(l) > kTiny ? std::sqrt(r / l) : cplx(kHuge, 0.0);
        break;
    default:
        break;
    }
}

}  // namespace

void FIELD_POLARISATION(FIELD_BLOCK& block, int kind, int phi_given, double phi, int first, int last)
{
    if (kind == pol_linear || kind < pol_theta_phi || kind > pol_power)
        return;
    // Only a negative last means the whole block; last = 0 leaves the loop empty.
    if (last < 0)
        last = block.n_points;
    const bool needs_phi = kind == pol_theta_phi || kind == pol_theta_phi_xpd;
    const double given_c = std::cos(phi), given_s = std::sin(phi);
    for (int i = first; i <= last; ++i) {
        // A point on the z axis keeps these values, which is azimuth 0.
        double cp = 1.0, sp = 0.0;
        if (needs_phi) {
            if (phi_given == 1) {
                cp = given_c, sp = given_s;
            } else {
                const double* p = block.point(i - 1);
                const double rho = std::hypot(p[0], p[1]);
                if (rho >= kTiny)
                    cp = p[0] / rho, sp = p[1] / rho;
            }
        }
        // e_h 2 skips E and e_h 1 skips H; any other value converts both tables.
        if (block.e_h != 2)
            convert(block.e_at(i - 1), kind, cp, sp);
        if (block.e_h != 1)
            convert(block.h.data() + 3 * static_cast<std::size_t>(i - 1), kind, cp, sp);
    }
}

}  // namespace zoral
