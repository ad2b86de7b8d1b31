// LevelColor.h — the fill colour of a horn section that holds a dielectric, as a value: one hue,
// darker for a higher relative dielectric constant (the geometry drawing's setLevelColor).
#pragma once
#include "KavroValues.h"

#include <QColor>

namespace zoral::analysis {

QColor levelColor(kavro::Real value);

}  // namespace zoral::analysis
