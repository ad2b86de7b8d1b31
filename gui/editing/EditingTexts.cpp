// EditingTexts.cpp — keyword texts of the analysis objects' attributes.
#include "EditingTexts.h"

namespace zoral::editing {

QString fundamentalModeText() { return QStringLiteral("fundamental_mode"); }
QString onValueText() { return QStringLiteral("on"); }
QString offValueText() { return QStringLiteral("off"); }
QString legacyCutFormatText() { return QStringLiteral("KAVRO"); }

}  // namespace zoral::editing
