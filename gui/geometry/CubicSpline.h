// CubicSpline.h — interpolating cubic spline with not-a-knot ends through the analysis program's
// spline routines (util/splines.h), so that the GUI draws the curve the solver meshes; value and
// unit normal anywhere.
#pragma once
#include <utility>
#include <vector>

namespace zoral::geometry {

class CubicSpline {
public:
    // Points (x, y) with strictly increasing x, at least two; fewer leave the spline empty.
    void setPoints(const std::vector<std::pair<double, double>>& points);
    bool isEmpty() const { return m_n < 2; }
    double value(double x) const;  // 0 for an empty spline
    // The forward-difference tangent over x_n / 50, turned a quarter counter-clockwise.
    std::pair<double, double> normal(double x) const;

private:
    int m_n = 0;
    std::vector<double> m_x;     // breakpoints x_1..x_n
    std::vector<double> m_coef;  // SPLINE_COEFFICIENTS' table: four coefficients per point
};

}  // namespace zoral::geometry
