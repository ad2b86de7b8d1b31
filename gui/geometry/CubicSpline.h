// CubicSpline.h — interpolating cubic spline with not-a-knot ends, kept in piecewise-polynomial form
// (value and three derivatives at the left end of each piece); value and unit normal anywhere.
#pragma once
#include <utility>
#include <vector>

class CubicSpline {
public:
    // Points (x, y) with strictly increasing x, at least two; fewer leave the spline empty.
    void setPoints(const std::vector<std::pair<double, double>>& points);
    bool isEmpty() const { return m_n < 2; }
    double value(double x);  // 0 for an empty spline
    // The forward-difference tangent over x_n / 50, turned a quarter counter-clockwise.
    std::pair<double, double> normal(double x);

private:
    int piece(double x);
    double& c(int k, int i) { return m_c[static_cast<std::size_t>(i) * 5 + static_cast<std::size_t>(k)]; }
    int m_hint = 1;  // the piece the last search ended at, from 1
    int m_n = 0;
    std::vector<double> m_x;  // x_1..x_n at 1..n
    std::vector<double> m_c;  // c(k, i): rows 1..n, columns 1..4
};
