// ViewMath.cpp — the 2D view's arithmetic.
#include "ViewMath.h"

#include <algorithm>
#include <cmath>

namespace zoral::views {

// Limits and fits the 2D view's scale, and derives grid spacing and wheel steps.
double clampScale(double scale) { return std::clamp(scale, kMinScale, kMaxScale); }

std::optional<double> fitScale(const ViewWindow& view, double w, double h)
{
    if (w == 0 || h == 0 || view.width <= 0 || view.height <= 0)
        return std::nullopt;
    QSizeF box(std::fabs(w), std::fabs(h));
    // For 4 by 1 metres in 800 by 600 pixels at scale 100, the box grows to 8 by 2, giving scale
    // 200.
    box.scale(QSizeF(view.width / view.scale, view.height / view.scale), Qt::KeepAspectRatio);
    return clampScale(view.scale * box.width() / std::fabs(w));
}

// Needs halfWidth above 0; 3 gives 0.1, 4 gives 1.
double gridSpacing(double halfWidth) { return std::pow(10.0, std::ceil(std::log10(halfWidth) - 0.5) - 1); }

double wheelSteps(int delta) { return (delta / 8) / 30.0; }

}  // namespace zoral::views
