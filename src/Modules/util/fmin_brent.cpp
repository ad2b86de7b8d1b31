// fmin_brent.cpp — Brent's minimiser (R. P. Brent, Algorithms for Minimization without
// Derivatives, 1973, ch. 5; the FMIN of Forsythe, Malcolm and Moler, 1977).
#include "util/fmin_brent.h"

#include <cmath>

namespace zoral {
namespace {

// The square root of the first power of two e with 1 + e == 1, found by halving.
double sqrt_machine_epsilon()
{
    volatile double e = 1.0, one_plus = 2.0;
    do {
        e = e / 2.0;
        one_plus = 1.0 + e;
    } while (one_plus > 1.0);
    return std::sqrt(e);
}

}  // namespace

double FMIN_BRENT(double ax, double bx, const std::function<double(double)>& f, double tol)
{
    // The golden-section fraction as the single-precision literal widened, so that searches
    // land on the same abscissae as the program always has.
    const double c = static_cast<double>(0.381966f);
    static const double eps = sqrt_machine_epsilon();
    double a = ax, b = bx;
    double x = a + c * (b - a), w = x, v = x;
    double e = 0.0, d = 0.0;
    double fx = f(x), fw = fx, fv = fx;
    for (;;) {
        const double xm = 0.5 * (a + b);
        const double tol1 = eps * std::fabs(x) + tol / 3.0;
        const double t2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= t2 - 0.5 * (b - a))
            return x;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // A parabola through (x, fx), (w, fw), (v, fv).
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            q = std::fabs(q);
            r = e;
            e = d;
            if (std::fabs(p) < std::fabs(0.5 * q * r) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < t2 || b - u < t2)
                    d = xm - x >= 0.0 ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = c * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0.0 ? tol1 : -tol1);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
}

}  // namespace zoral
