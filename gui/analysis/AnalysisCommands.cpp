// AnalysisCommands.cpp — object commands of the recalculations and mirror read-outs.
#include "AnalysisCommands.h"

#include "ChannelCom.h"
#include "GeneratedObject.h"
#include "KavroValues.h"
#include "TError.h"

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::analysis {

// Passes single commands to the analysis program and reads typed values out of mirror objects.
// Each request waits for its reply, whose kind must be "ok"; any other kind becomes a TError. The
// readers look up the value by path and unwrap it according to its stored type, and commandNumber
// turns a double into command text.
void sendAnalysisCommand(ChannelCom& channel, const QString& command)
{
    const std::vector<char> reply = channel.request(command.toStdString());
    if (ChannelCom::kind(reply) != "ok")
        throw TError(ChannelCom::errorText(reply));
}

double mirrorNumber(const zoral::link::ClassBase& object, const QString& path)
{
    const QVariant v = object.valueByPath(path);
    if (v.userType() == qMetaTypeId<kavro::Real>())
        return v.value<kavro::Real>().value();
    if (v.userType() == qMetaTypeId<kavro::Integer>())
        return v.value<kavro::Integer>().value();
    if (v.userType() == qMetaTypeId<kavro::Unit>())
        return v.value<kavro::Unit>().value();
    return v.toDouble();
}

double clampedToMember(const zoral::link::ClassBase& object, const QString& path, double value)
{
    const QVariant v = object.valueByPath(path);
    if (v.userType() == qMetaTypeId<kavro::Real>()) {
        // The limits are applied to a local copy, so the mirror object keeps its value.
        kavro::Real r = v.value<kavro::Real>();
        r.assign(value);
        return r.value();
    }
    if (v.userType() == qMetaTypeId<kavro::Integer>()) {
        kavro::Integer i = v.value<kavro::Integer>();
        // The cast drops the fraction before the limits apply: 7.9 is set as 7.
        i.setValue(static_cast<int>(value));
        return i.value();
    }
    return value;
}

QString referencedName(const zoral::link::ClassBase& object, const std::string& member)
{
    const auto* generated = dynamic_cast<const zoral::mirrors::GeneratedObject*>(&object);
    const zoral::mirrors::MemberValue* m = generated ? generated->member(member) : nullptr;
    return m && m->reference ? QString::fromStdString(m->reference->name()) : QString();
}

// Seventeen significant digits let a double be read back exactly: 0.1 becomes 0.10000000000000001,
// while 0.5 stays 0.5.
QString commandNumber(double value) { return QString::number(value, 'g', 17); }

}  // namespace zoral::analysis
