// goal_recompute.h — what the tests recompute goal values with, written from the textbook rules
// rather than taken from the goal code: the interpolant of equally spaced samples.
#pragma once
#include <vector>

namespace goal_test {

// The interpolant of y[0..n-1] (n >= 3) at the 1-based position u: parabolas through the three end
// samples on the first and last interval, Catmull-Rom cubics between.
inline double interpolate(const std::vector<double>& y, double u)
{
    const int n = static_cast<int>(y.size());
    const double t = u - 1.0;
    const int c = static_cast<int>(t);
    auto parabola = [&](int i0, double s) {
        return ((s * s - s) * y[i0] + (2 - 2 * s * s) * y[i0 + 1] + (s * s + s) * y[i0 + 2]) / 2;
    };
    if (c < 1)
        return parabola(0, t - 1);
    if (c >= n - 2)
        return parabola(n - 3, t - (n - 2));
    const double s = t - c;
    return ((-s * s * s + 2 * s * s - s) * y[c - 1] + (3 * s * s * s - 5 * s * s + 2) * y[c] +
            (-3 * s * s * s + 4 * s * s + s) * y[c + 1] + (s * s * s - s * s) * y[c + 2]) /
           2;
}

}  // namespace goal_test
