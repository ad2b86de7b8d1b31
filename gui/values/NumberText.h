// NumberText.h — numbers as the project files keep them: the shortest text that reads back to
// exactly the value held, so that saving a project never drifts its numbers ("15", not
// "15.000000000000002"). Every writer of a project file writes its numbers through these.
#pragma once
#include "KavroValues.h"

#include <QString>

namespace zoral::values {

namespace kavro {

// The shortest decimal text (always with ".") that QString::toDouble reads back to exactly x:
// 15 -> "15", 0.1 -> "0.1", 1.0 / 3 -> "0.3333333333333333", 1e-300 -> "1e-300", 1e21 -> "1e+21".
QString shortestNumberText(double x);

// u's value in its own unit, as the shortest text that, read back in that unit, gives exactly u's
// value in the base unit. 15 GHz -> "15", even when 15e9 Hz scaled to GHz is 15.000000000000002.
QString shortestValueText(const Unit& u);

}  // namespace kavro

}  // namespace zoral::values

namespace zoral {
namespace kavro = values::kavro;
}  // namespace zoral
