// LevelColor.h — the fill colour of a horn section that holds a dielectric: one hue, darker for a
// higher relative dielectric constant.
#pragma once
#include "KavroValues.h"

#include <QColor>

namespace zoral::analysis {

// HSV (150, 250, v, 255) with v = floor((6 - c) / 6 * 200 + 55), c the value limited to [1, 6].
void setLevelColor(QColor& colour, double value);
QColor levelColor(kavro::Real value);

}  // namespace zoral::analysis
