// LevelColor.cpp — the dielectric fill colour.
#include "LevelColor.h"

#include "LoadedGeometry.h"

using namespace zoral::values;

namespace zoral::analysis {

QColor levelColor(kavro::Real value)
{
    QColor colour;
    views::setLevelColor(colour, value);
    return colour;
}

}  // namespace zoral::analysis
