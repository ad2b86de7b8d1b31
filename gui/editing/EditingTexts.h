// EditingTexts.h — keyword texts the GUI writes into, or compares with, attributes of its mirror
// objects. Each call returns a string of its own.
#pragma once
#include <QString>

namespace zoral::editing {

QString fundamentalModeText();  // the mode-matching excitation of a feed horn
QString onValueText();          // an on/off option switched on
QString offValueText();         // an on/off option switched off
QString legacyCutFormatText();  // the file format of the legacy cut files

}  // namespace zoral::editing
