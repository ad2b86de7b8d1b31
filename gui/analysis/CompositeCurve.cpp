// CompositeCurve.cpp — the summary curve record.
#include "CompositeCurve.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_directpainter.h>

namespace zoral::analysis {

CompositeCurve::~CompositeCurve() { delete curve; }

void CompositeCurve::refresh()
{
    if (curve)
        // The curve reads the lists in place: no copy per point.
        curve->setRawSamples(x.data(), y.data(), static_cast<int>(x.size()));
}

void CompositeCurve::appendPoint(double px, double py)
{
    x.push_back(px);
    y.push_back(py);
    refresh();
    if (curve && curve->plot()) {
        const int last = static_cast<int>(x.size()) - 1;
        QwtPlotDirectPainter painter;
        painter.drawSeries(curve, last, last);
    }
}

void CompositeCurve::setValues(std::vector<double> xs, std::vector<double> ys)
{
    x = std::move(xs);
    y = std::move(ys);
    y.resize(x.size());
    refresh();
}

}  // namespace zoral::analysis
