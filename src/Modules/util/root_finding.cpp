// root_finding.cpp — ZERO_IN_INTERVAL: scan, then alternate false-position and bisection steps.
#include "util/root_finding.h"

#include <cmath>

namespace zoral {

double ZERO_IN_INTERVAL(const std::function<double(double)>& f, double x0, double h, double x_max, double tol,
                        int& status)
{
    // Refinement halves the bracket at least every second step, so 400 steps exceed any bracket
    // that a double can resolve; the cap only stops a function that returns NaN.
    constexpr int kMaxRefineSteps = 400;
    status = 0;
    if (x0 > x_max) {
        status = kZeroStartBeyondEnd;
        return 0.0;
    }
    if (h <= 0) {
        status = kZeroBadStep;
        return 0.0;
    }
    double x = x0;
    double fa = f(x);
    if (!std::isfinite(fa)) {
        status = kZeroNoConvergence;
        return x;
    }
    if (fa == 0.0)
        return x;
    double fb = 0.0;
    for (;;) {
        x += h;
        if (x > x_max) {
            status = kZeroNoSignChange;
            return x;
        }
        fb = f(x);
        if (!std::isfinite(fb)) {
            status = kZeroNoConvergence;
            return x;
        }
        if (fa * fb > 0) {
            fa = fb;
            continue;
        }
        if (fa * fb == 0)
            return x;
        break;
    }
    double a = x - h, b = x;
    bool false_position = true;
    for (int step = 0; step < kMaxRefineSteps; ++step) {
        x = false_position ? (fa * b - fb * a) / (fa - fb) : 0.5 * (a + b);
        false_position = !false_position;
        const double fx = f(x);
        if (!std::isfinite(fx)) {
            status = kZeroNoConvergence;
            return x;
        }
        if (fx * fa > 0) {
            a = x;
            fa = fx;
        } else if (fx * fa == 0) {
            return x;
        } else {
            b = x;
            fb = fx;
        }
        if (std::abs(b - a) <= std::abs(x) * tol)
            return x;
    }
    status = kZeroNoConvergence;
    return x;
}

}  // namespace zoral
