// SpectrogramData.cpp — nearest-index lookup on the value grid.
#include "SpectrogramData.h"

#include <cmath>

namespace zoral::plot {

namespace {
// Nearest whole number with halves going down.
int roundHalfDown(double t) { return static_cast<int>(std::ceil(t - 0.5)); }
}  // namespace

void SpectrogramAxis::set(double min, double max, int count)
{
    minimum = min;
    maximum = max;
    lastIndex = std::max(count - 1, 0);
    // One value spans no range; dividing by its last index would give NaN indices.
    step = lastIndex > 0 && max != min ? (max - min) / lastIndex : 1.0;
}

int SpectrogramAxis::index(double t) const
{
    if (lastIndex == 0 || t <= minimum)
        return 0;
    if (t >= maximum)
        return lastIndex;
    return std::min(roundHalfDown((t - minimum) / step), lastIndex);
}

double SpectrogramData::value(double xv, double yv) const
{
    const int i = x.index(xv + 0.25 * x.step);
    const int j = y.index(yv - 0.25 * y.step);
    if (i >= m_values.size() || j >= m_values[i].size())
        return 0.0;  // a grid smaller than its axes promise: nothing to show there
    return m_values[i][j];
}

QwtInterval SpectrogramData::range() const
{
    if (valueRange.minValue() != valueRange.maxValue())
        return valueRange;
    const double v = valueRange.minValue();
    if (v == 0.0)
        return QwtInterval(-1.0, 1.0);
    return QwtInterval(v - 0.1 * std::fabs(v), v + 0.1 * std::fabs(v));
}

QSize SpectrogramData::rasterHint(const QRectF& rect) const
{
    return QSize(2 * roundHalfDown(rect.width() / x.step), 2 * roundHalfDown(rect.height() / y.step));
}

QRectF SpectrogramData::pixelHint(const QRectF&) const { return QRectF(0, 0, x.step / 2, y.step / 2); }

}  // namespace zoral::plot
