// CubicSpline.cpp — the points handed to SPLINE_COEFFICIENTS with both ends not-a-knot, values by
// PP_VALUE.
#include "CubicSpline.h"

#include <cmath>

#include "util/splines.h"

namespace zoral::geometry {

// Fits a cubic spline through given points and evaluates it and its unit normal. setPoints has to
// run first: it fills the breakpoints and the coefficient table that value reads, and normal is
// built from two calls of value. An empty curve gives zeros.
void CubicSpline::setPoints(const std::vector<std::pair<double, double>>& points)
{
    const int n = static_cast<int>(points.size());
    m_n = n < 2 ? 0 : n;  // no room for the end conditions: an empty curve
    m_x.clear();
    m_coef.assign(static_cast<std::size_t>(m_n) * zoral::SPLINE_ORDER, 0.0);
    if (m_n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        const auto& [x, y] = points[static_cast<std::size_t>(i)];
        m_x.push_back(x);
        // The first slot of each row takes y; the routine below receives this same table to work
        // on.
        m_coef[static_cast<std::size_t>(i) * zoral::SPLINE_ORDER] = y;
    }
    zoral::SPLINE_COEFFICIENTS(m_x, m_coef.data(), n, 0, 0);
}

double CubicSpline::value(double x) const
{
    if (isEmpty())
        return 0.0;
    // n points bound n - 1 cubic pieces.
    return zoral::PP_VALUE(m_x, m_coef.data(), m_n - 1, zoral::SPLINE_ORDER, x, 0);
}

std::pair<double, double> CubicSpline::normal(double x) const
{
    if (isEmpty())
        return {0.0, 0.0};
    // A last breakpoint of 100 gives a step of 2. A last breakpoint of 0 gives no step, and the
    // test below returns (0, 0) instead of dividing by zero.
    const double x2 = x + m_x.back() / 50;
    const double dx = x2 - x, dy = value(x2) - value(x);
    if (dx == 0 && dy == 0)
        return {0.0, 0.0};
    const double len = std::sqrt(dx * dx + dy * dy);
    return {-dy / len, dx / len};
}

}  // namespace zoral::geometry
