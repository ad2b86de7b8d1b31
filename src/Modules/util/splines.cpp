// splines.cpp — cubic spline coefficients, piecewise-polynomial values and interval search, after
// de Boor, A Practical Guide to Splines (CUBSPL, PPVALU, INTERV).
#include "util/splines.h"

#include <algorithm>

namespace zoral {
namespace {

// The lower index of the last interval found; per thread, so that splines sampled in parallel
// loops do not race on it. It only speeds up nearby searches: every answer is the same anyway.
thread_local int saved_interval = 1;

}  // namespace

void SPLINE_COEFFICIENTS(Strided<const double> tau, double* coef, int n, int begin_condition, int end_condition)
{
    if (n < 2)
        return;  // no piece to build
    auto c = [coef](int j, int i) -> double& { return coef[(i - 1) * 4 + (j - 1)]; };
    // Slopes s(i) end up in c(2, i); c(3, .) and c(4, .) first hold the tridiagonal system.
    for (int m = 2; m <= n; ++m) {
        c(3, m) = tau(m) - tau(m - 1);
        c(4, m) = (c(1, m) - c(1, m - 1)) / c(3, m);
    }
    if (begin_condition >= 2) {
        c(4, 1) = 2.0;
        c(3, 1) = 1.0;
        c(2, 1) = 3.0 * c(4, 2) - c(3, 2) / 2.0 * c(2, 1);
    } else if (begin_condition == 1) {
        c(4, 1) = 1.0;
        c(3, 1) = 0.0;
    } else if (n > 2) {  // not-a-knot: the first two pieces are one cubic
        c(4, 1) = c(3, 3);
        c(3, 1) = c(3, 2) + c(3, 3);
        c(2, 1) = ((c(3, 2) + 2.0 * c(3, 1)) * c(4, 2) * c(3, 3) + c(3, 2) * c(3, 2) * c(4, 3)) / c(3, 1);
    } else {
        c(4, 1) = 1.0;
        c(3, 1) = 1.0;
        c(2, 1) = 2.0 * c(4, 2);
    }
    double g = 0.0;
    bool last_equation = true;  // false: the slope at tau(n) is known, go to back substitution
    if (n > 2) {
        for (int m = 2; m <= n - 1; ++m) {  // forward elimination
            g = -c(3, m + 1) / c(4, m - 1);
            c(2, m) = g * c(2, m - 1) + 3.0 * (c(3, m) * c(4, m + 1) + c(3, m + 1) * c(4, m));
            c(4, m) = g * c(3, m - 1) + 2.0 * (c(3, m) + c(3, m + 1));
        }
        if (end_condition == 1) {
            last_equation = false;
        } else if (end_condition >= 2) {
            c(2, n) = 3.0 * c(4, n) + c(3, n) / 2.0 * c(2, n);
            c(4, n) = 2.0;
            g = -1.0 / c(4, n - 1);
        } else if (n == 3 && begin_condition == 0) {
            c(2, n) = 2.0 * c(4, n);
            c(4, n) = 1.0;
            g = -1.0 / c(4, n - 1);
        } else {  // not-a-knot at the end
            g = c(3, n - 1) + c(3, n);
            c(2, n) = ((c(3, n) + 2.0 * g) * c(4, n) * c(3, n - 1) +
                       c(3, n) * c(3, n) * (c(1, n - 1) - c(1, n - 2)) / c(3, n - 1)) /
                      g;
            g = -g / c(4, n - 1);
            c(4, n) = c(3, n - 1);
        }
    } else {  // n = 2
        if (end_condition == 1) {
            last_equation = false;
        } else if (end_condition >= 2) {
            c(2, n) = 3.0 * c(4, n) + c(3, n) / 2.0 * c(2, n);
            c(4, n) = 2.0;
            g = -1.0 / c(4, n - 1);
        } else if (begin_condition >= 1) {
            c(2, n) = 2.0 * c(4, n);
            c(4, n) = 1.0;
            g = -1.0 / c(4, n - 1);
        } else {  // both not-a-knot: the chord
            c(2, n) = c(4, n);
            last_equation = false;
        }
    }
    if (last_equation) {
        c(4, n) = g * c(3, n - 1) + c(4, n);
        c(2, n) = (g * c(2, n - 1) + c(2, n)) / c(4, n);
    }
    for (int j = n - 1; j >= 1; --j)  // back substitution
        c(2, j) = (c(2, j) - c(3, j) * c(2, j + 1)) / c(4, j);
    // Second and third derivatives of each piece from its end values and slopes.
    for (int i = 2; i <= n; ++i) {
        const double d = c(3, i);
        const double f1 = (c(1, i) - c(1, i - 1)) / d;
        const double f3 = c(2, i - 1) + c(2, i) - 2.0 * f1;
        c(3, i - 1) = 2.0 * (f1 - c(2, i - 1) - f3) / d;
        c(4, i - 1) = (f3 / d) * (6.0 / d);
    }
}

double PP_VALUE(Strided<const double> breaks, const double* coef, int l, int k, double x, int j)
{
    double value = 0.0;
    double d = k - j;
    if (d <= 0.0 || l < 1 || j < 0)
        return 0.0;  // derivatives of order k and above vanish; no piece, no value
    int i = 1, flag = 0;
    INTERVAL_SEARCH(breaks, l, x, i, flag);
    const double h = x - breaks(i);
    for (int m = k; m >= j + 1; --m) {
        value = (value / d) * h + coef[(i - 1) * k + (m - 1)];
        d -= 1.0;
    }
    return value;
}

void INTERVAL_SEARCH(Strided<const double> xt, int lxt, double x, int& left, int& flag)
{
    if (lxt < 1) {  // no breakpoint at all
        left = 1;
        flag = -1;
        return;
    }
    int lo = std::max(saved_interval, 1);
    int hi = lo + 1;
    auto answer = [&](int l, int f) {
        left = l;
        flag = f;
        saved_interval = lo;
    };
    if (hi >= lxt) {
        if (x >= xt(lxt))
            return answer(lxt, 1);
        if (lxt <= 1)
            return answer(1, -1);
        lo = lxt - 1;
        hi = lxt;
    }
    if (x >= xt(hi)) {  // hunt upwards in doubling steps
        int step = 1;
        while (true) {
            lo = hi;
            hi = lo + step;
            if (hi >= lxt)
                break;
            if (x < xt(hi))
                goto bisect;
            step *= 2;
        }
        if (x >= xt(lxt))
            return answer(lxt, 1);
        hi = lxt;
    } else {
        if (x >= xt(lo))
            return answer(lo, 0);
        int step = 1;  // hunt downwards
        while (true) {
            hi = lo;
            lo = hi - step;
            if (lo <= 1)
                break;
            if (x >= xt(lo))
                goto bisect;
            step *= 2;
        }
        lo = 1;
        if (x < xt(1))
            return answer(1, -1);
    }
bisect:
    while (true) {
        const int mid = (lo + hi) / 2;
        if (mid == lo)
            return answer(lo, 0);
        if (x < xt(mid))
            hi = mid;
        else
            lo = mid;
    }
}

}  // namespace zoral
