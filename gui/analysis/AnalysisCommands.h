// AnalysisCommands.h — the few object commands the result recalculations send to zoral-analysis in
// their own words (settings of temporary field objects), and the read-out of a mirror's values.
#pragma once
#include "MirrorBase.h"

#include <QString>

#include <memory>

namespace zoral::link {
class ChannelCom;
}  // namespace zoral::link

namespace zoral::analysis {

// Sends one command; an error reply throws TError with the program's text.
void sendAnalysisCommand(link::ChannelCom& channel, const QString& command);

// A real or integer value of a mirror by attribute path ("theta_range:np"), 0 when it has none.
double mirrorNumber(const zoral::link::ClassBase& object, const QString& path);
// The value stored clamped into the member's own limits, as the dialog would store it.
double clampedToMember(const zoral::link::ClassBase& object, const QString& path, double value);
// The name of the object a reference member refers to, empty when none.
QString referencedName(const zoral::link::ClassBase& object, const std::string& member);
// A number as a command text takes it ("." whatever the locale, all digits kept).
QString commandNumber(double value);

}  // namespace zoral::analysis
