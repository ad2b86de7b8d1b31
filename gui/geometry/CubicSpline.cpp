// CubicSpline.cpp — slopes from the tridiagonal system closed by not-a-knot conditions (de Boor,
// A Practical Guide to Splines, CUBSPL with both end conditions 0), and the hinted piece search.
#include "CubicSpline.h"

#include <cmath>

void CubicSpline::setPoints(const std::vector<std::pair<double, double>>& points)
{
    const int n = static_cast<int>(points.size());
    m_n = n;
    m_x.assign(static_cast<std::size_t>(n) + 1, 0.0);
    m_c.assign((static_cast<std::size_t>(n) + 1) * 5, 0.0);
    if (n < 2) {  // no room for the end conditions: an empty curve
        m_n = 0;
        return;
    }
    for (int i = 1; i <= n; ++i) {
        m_x[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i - 1)].first;
        c(1, i) = points[static_cast<std::size_t>(i - 1)].second;
    }
    for (int m = 2; m <= n; ++m) {
        c(3, m) = m_x[static_cast<std::size_t>(m)] - m_x[static_cast<std::size_t>(m - 1)];
        c(4, m) = (c(1, m) - c(1, m - 1)) / c(3, m);
    }
    double g = 0;
    if (n == 2) {
        c(4, 1) = 1;
        c(3, 1) = 1;
        c(2, 1) = 2 * c(4, 2);
        c(2, 2) = c(4, 2);
    } else {
        c(4, 1) = c(3, 3);
        c(3, 1) = c(3, 2) + c(3, 3);
        c(2, 1) = ((c(3, 2) + 2 * c(3, 1)) * c(4, 2) * c(3, 3) + c(3, 2) * c(3, 2) * c(4, 3)) / c(3, 1);
        for (int m = 2; m <= n - 1; ++m) {
            g = -c(3, m + 1) / c(4, m - 1);
            c(2, m) = g * c(2, m - 1) + 3 * (c(3, m) * c(4, m + 1) + c(3, m + 1) * c(4, m));
            c(4, m) = g * c(3, m - 1) + 2 * (c(3, m) + c(3, m + 1));
        }
        if (n == 3) {
            c(2, 3) = 2 * c(4, 3);
            c(4, 3) = 1;
            g = -1 / c(4, 2);
        } else {
            g = c(3, n - 1) + c(3, n);
            c(2, n) = ((c(3, n) + 2 * g) * c(4, n) * c(3, n - 1) +
                       c(3, n) * c(3, n) * (c(1, n - 1) - c(1, n - 2)) / c(3, n - 1)) /
                      g;
            g = -g / c(4, n - 1);
            c(4, n) = c(3, n - 1);
        }
        c(4, n) = g * c(3, n - 1) + c(4, n);
        c(2, n) = (g * c(2, n - 1) + c(2, n)) / c(4, n);
    }
    for (int j = n - 1; j >= 1; --j)
        c(2, j) = (c(2, j) - c(3, j) * c(2, j + 1)) / c(4, j);
    for (int i = 2; i <= n; ++i) {
        const double d = c(3, i);
        const double d1 = (c(1, i) - c(1, i - 1)) / d;
        const double d3 = c(2, i - 1) + c(2, i) - 2 * d1;
        c(3, i - 1) = 2 * (d1 - c(2, i - 1) - d3) / d;
        c(4, i - 1) = (d3 / d) * (6 / d);
    }
}

int CubicSpline::piece(double x)
{
    const int L = m_n - 1;
    auto X = [this](int i) { return m_x[static_cast<std::size_t>(i)]; };
    int h = m_hint, u = 0;
    auto done = [this](int i) {
        m_hint = i;
        return i;
    };
    if (h < 1)
        h = 1;
    if (h + 1 >= L) {
        if (x >= X(L))
            return done(L);
        if (L <= 1)
            return done(1);
        h = L - 1;
        u = L;
    } else {
        u = h + 1;
    }
    if (x >= X(u)) {
        for (int step = 1;; step *= 2) {
            h = u;
            u = h + step;
            if (u >= L) {
                if (x >= X(L))
                    return done(L);
                u = L;
                break;
            }
            if (x < X(u))
                break;
        }
    } else if (x >= X(h)) {
        return done(h);
    } else {
        for (int step = 1;; step *= 2) {
            u = h;
            h = u - step;
            if (h <= 1) {
                h = 1;
                if (x < X(1))
                    return done(1);
                break;
            }
            if (x >= X(h))
                break;
        }
    }
    for (;;) {
        const int mid = (h + u) / 2;
        if (mid == h)
            return done(h);
        if (x < X(mid))
            u = mid;
        else
            h = mid;
    }
}

double CubicSpline::value(double x)
{
    if (isEmpty())
        return 0.0;
    const int i = piece(x);
    const double t = x - m_x[static_cast<std::size_t>(i)];
    double r = 0;
    for (int k = 4; k >= 1; --k)
        r = (r / k) * t + c(k, i);
    return r;
}

std::pair<double, double> CubicSpline::normal(double x)
{
    if (isEmpty())
        return {0.0, 0.0};
    const double x2 = x + m_x[static_cast<std::size_t>(m_n)] / 50;
    const double dx = x2 - x, dy = value(x2) - value(x);
    if (dx == 0 && dy == 0)
        return {0.0, 0.0};
    const double len = std::sqrt(dx * dx + dy * dy);
    return {-dy / len, dx / len};
}
