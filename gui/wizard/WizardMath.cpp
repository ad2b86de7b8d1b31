// WizardMath.cpp — polynomial approximations of J0 and J1, Brent's method, the band table.
#include "WizardMath.h"

#include <cmath>

namespace zoral::wizard {

// Evaluates both Bessel orders through one shared routine that changes formula at x = 4. The root
// finder narrows a bracket around a sign change, passing the caller's parameters pointer unchanged
// to each call of f. Band names and limits are parallel lists matched by index. No state is kept
// between calls.
double Service_Math::besselJ0(double x) { return besselJ(0, x); }
double Service_Math::besselJ1(double x) { return besselJ(1, x); }

double Service_Math::besselJ(int n, double x)
{
    if (x <= 4) {  // the series branch also serves every negative argument
        // Scaling by 4 keeps t within 0 to 1 for x from 0 to 4.
        const double y = x * 0.25, t = y * y;
        if (n == 0)
            return 1 +
                   t * (-3.9999998721 +
                        t * (3.9999973021 +
                             t * (-1.7777560599 +
                                  t * (0.4443584263 + t * (-0.0709253492 + t * (0.0076771853 - 0.0005014415 * t))))));
        return y * (1.9999999998 +
                    t * (-3.999999971 +
                         t * (2.6666660544 +
                              t * (-0.8888839649 +
                                   t * (0.1777582922 + t * (-0.0236616773 + t * (0.0022069155 - 0.0001289769 * t)))))));
    }
    const double d = 4 / x, e = std::sqrt(d);
    const double f = d * d;
    // The phase lag is pi/4 for order 0 and 3*pi/4 for order 1.
    const double chi = x - (2 * n + 1) * 0.7853981633974483;
    double p, q;
    if (n == 0) {
        p = 0.3989422793 +
            f * (-0.001753062 + f * (0.00017343 + f * (-4.87613e-05 + f * (1.73565e-05 - 3.7043e-06 * f))));
        q = -0.0124669441 +
            f * (0.0004564324 + f * (-8.69791e-05 + f * (3.42468e-05 + f * (-1.42078e-05 + 3.2312e-06 * f))));
    } else {
        p = 0.3989422819 +
            f * (0.0029218256 + f * (-0.000223203 + f * (5.80759e-05 + f * (-2.0092e-05 + 4.2414e-06 * f))));
        q = 0.0374008364 +
            f * (-0.00063904 + f * (0.0001064741 + f * (-3.98708e-05 + f * (1.622e-05 - 3.6594e-06 * f))));
    }
    return (p * std::cos(chi) - q * d * std::sin(chi)) * e;
}

double Service_Math::findRoot(Function f, double a, double b, double tolerance, void* parameters)
{
    double fa = f(a, parameters), fb = f(b, parameters);
    if (fa * fb >= 0)
        return a;
    // From here on b holds the better estimate, the end with the smaller residual.
    if (std::fabs(fa) < std::fabs(fb)) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    // c is the previous b and d the one before; with fc equal to fa, the first step is a secant.
    double c = a, fc = fa, d = c;
    bool bisected = true;
    for (int guard = 0; guard < 1000; ++guard) {
        double s;
        // Inverse quadratic interpolation divides by these differences, so all three values must
        // differ.
        if (fa != fc && fb != fc && fa != fb)
            s = a * fb * fc / ((fa - fb) * (fa - fc)) + b * fa * fc / ((fb - fa) * (fb - fc)) +
                c * fa * fb / ((fc - fa) * (fc - fb));
        else
            s = b - fb * (b - a) / (fb - fa);
        const double lo = std::min((3 * a + b) / 4, b), hi = std::max((3 * a + b) / 4, b);
        // Bisect unless s lies in the three quarters of the bracket next to b and the step is
        // under half an earlier one: with a = 0, b = 4, s = 0.5 gives way to 2. The negated test
        // also catches NaN.
        if (!(s > lo && s < hi) || (bisected && std::fabs(s - b) >= std::fabs(b - c) / 2) ||
            (!bisected && std::fabs(s - b) >= std::fabs(c - d) / 2)) {
            s = (a + b) / 2;
            bisected = true;
        } else {
            bisected = false;
        }
        const double fs = f(s, parameters);
        d = c;
        c = b;
        fc = fb;
        // The sign change stays bracketed. An exact zero at s goes to a, and the swap below moves
        // it to b.
        if (fa * fs < 0) {
            b = s;
            fb = fs;
        } else {
            a = s;
            fa = fs;
        }
        if (std::fabs(fa) < std::fabs(fb)) {
            std::swap(a, b);
            std::swap(fa, fb);
        }
        if (fb == 0 || std::fabs(b - a) <= tolerance)
            break;
    }
    return b;
}

QStringList Service_Units::frequencyBandNames()
{
    return {"L", "S", "C", "X", "Ku", "K", "Ka", "V", "W", "mm", "Not Specified"};
}

std::vector<std::pair<double, double>> Service_Units::frequencyBandLimits()
{
    // Bands overlap: 4.5 GHz fits both S and C, while 11 GHz fits only the last, catch-all entry.
    return {{390e6, 1.55e9}, {1.55e9, 5.2e9}, {4e9, 8e9},    {5.2e9, 10.9e9}, {12e9, 18e9}, {18e9, 26.5e9},
            {26.5e9, 40e9},  {40e9, 75e9},    {75e9, 110e9}, {110e9, 300e9},  {0, 1000e9}};
}

}  // namespace zoral::wizard
