// root_finding.h — the bracketing zero finder: a scan for the first sign change, then a
// safeguarded refinement of the bracket (the cut-off wavenumbers of circular and coaxial guides).
#pragma once
#include <functional>

namespace zoral {

// Zero-finder statuses: 1 start beyond the end (or a negative order), 2 step not positive, 3 no
// sign change before the end, 4 no convergence within the step cap or a value that is not finite.
constexpr int kZeroStartBeyondEnd = 1, kZeroBadStep = 2, kZeroNoSignChange = 3, kZeroNoConvergence = 4;

// First zero of f at or after x0: scan with step h up to x_max, then refine the bracket by
// alternating false-position and bisection steps until it is within tol (relative) of the zero.
double ZERO_IN_INTERVAL(const std::function<double(double)>& f, double x0, double h, double x_max, double tol,
                        int& status);

}  // namespace zoral
