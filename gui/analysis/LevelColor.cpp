// LevelColor.cpp — the dielectric fill colour.
#include "LevelColor.h"

#include <algorithm>
#include <cmath>

namespace zoral::analysis {

void setLevelColor(QColor& colour, double value)
{
    const double c = std::clamp(value, 1.0, 6.0);
    const int v = static_cast<int>(std::floor((6.0 - c) / 6.0 * 200.0 + 55.0));
    colour.setHsv(150, 250, v, 255);
}

QColor levelColor(kavro::Real value)
{
    QColor colour;
    setLevelColor(colour, value.value());
    return colour;
}

}  // namespace zoral::analysis
