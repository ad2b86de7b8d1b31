// CompositeCurve.h — one curve of the optimisation summary plot with the values it draws: the plot
// appends each iteration's point in place and redraws only that point.
#pragma once
#include <vector>

class QwtPlotCurve;

namespace zoral::analysis {

struct CompositeCurve {
    CompositeCurve() = default;
    ~CompositeCurve();  // deletes the curve (which leaves its plot) and the values
    CompositeCurve(const CompositeCurve&) = delete;
    CompositeCurve& operator=(const CompositeCurve&) = delete;

    // Adds (x, y), hands both lists to the curve in place and draws the newest point only.
    void appendPoint(double x, double y);
    // Replaces the values (a read of a stored curve) and hands them to the curve.
    void setValues(std::vector<double> xs, std::vector<double> ys);

    QwtPlotCurve* curve = nullptr;  // owned; given by the summary plot
    std::vector<double> x, y;

private:
    void refresh();
};

}  // namespace zoral::analysis
