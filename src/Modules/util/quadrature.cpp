// quadrature.cpp — the Gauss-Legendre nodes by Newton's iteration on the Legendre recurrence.
#include "util/quadrature.h"

#include <cmath>

#include "util/constants.h"

namespace zoral {

void GAUSS_LEGENDRE(int n, double* nodes, double* weights)
{
    if (n < 1)
        return;
    // Newton's iteration on P_n from the Tricomi estimate of each root; the rule is symmetric,
    // so only the upper half is searched and mirrored.
    for (int i = 0; i < (n + 1) / 2; ++i) {
        double x = std::cos(pi * (i + 0.75) / (n + 0.5));
        double dp = 1.0;
        for (int iter = 0; iter < 100; ++iter) {
            double p0 = 1.0, p1 = x;
            for (int l = 2; l <= n; ++l) {
                const double p2 = ((2.0 * l - 1.0) * x * p1 - (l - 1.0) * p0) / l;
                p0 = p1;
                p1 = p2;
            }
            if (n == 1)
                p0 = 1.0;
            dp = n * (x * p1 - p0) / (x * x - 1.0);
            const double dx = p1 / dp;
            x -= dx;
            if (std::abs(dx) < 1e-16)
                break;
        }
        if (n == 1) {
            nodes[0] = 0.0;
            weights[0] = 2.0;
            return;
        }
        // Recompute the derivative at the converged root for the weight.
        double p0 = 1.0, p1 = x;
        for (int l = 2; l <= n; ++l) {
            const double p2 = ((2.0 * l - 1.0) * x * p1 - (l - 1.0) * p0) / l;
            p0 = p1;
            p1 = p2;
        }
        dp = n * (x * p1 - p0) / (x * x - 1.0);
        const double w = 2.0 / ((1.0 - x * x) * dp * dp);
        nodes[n - 1 - i] = x;
        nodes[i] = -x;
        weights[i] = weights[n - 1 - i] = w;
    }
    if (n % 2 == 1)
        nodes[n / 2] = 0.0;
    // The outer weights take the rounding, so that a constant integrates exactly.
    double inner = 0.0;
    for (int i = 1; i < n - 1; ++i)
        inner += weights[i];
    weights[0] = weights[n - 1] = (2.0 - inner) / 2.0;
}

}  // namespace zoral
