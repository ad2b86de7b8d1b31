// MirrorAccess.h — typed access to the attributes of a mirror object for the geometry model, which
// keeps no copies: every read and write goes to the mirror object's own member.
#pragma once
#include "GeneratedObject.h"

#include <QString>

#include <array>
#include <memory>

namespace zoral::geometry {

namespace members {

// The member of that name; asserts that the class table has it (a wrong name is our bug).
zoral::mirrors::MemberValue& member(const zoral::link::ClassBasePtr& object, const char* name);

inline zoral::kavro::Unit& unitOf(const zoral::link::ClassBasePtr& o, const char* name) { return member(o, name).unit; }
inline zoral::kavro::Real& realOf(const zoral::link::ClassBasePtr& o, const char* name) { return member(o, name).real; }
inline zoral::kavro::Integer& integerOf(const zoral::link::ClassBasePtr& o, const char* name)
{
    return member(o, name).integer;
}
inline QString itemText(const zoral::link::ClassBasePtr& o, const char* name)
{
    return member(o, name).item.currentQString();
}
inline zoral::values::RealRows<2>& rows2Of(const zoral::link::ClassBasePtr& o, const char* name)
{
    return member(o, name).rows2;
}
inline zoral::values::RealRows<9>& rows9Of(const zoral::link::ClassBasePtr& o, const char* name)
{
    return member(o, name).rows9;
}
inline zoral::link::ClassBasePtr& referenceOf(const zoral::link::ClassBasePtr& o, const char* name)
{
    return member(o, name).reference;
}

// Metres per unit of a length-unit text ("mm" -> 0.001); 1 for a text that names no length unit.
double lengthFactor(const QString& unit);

// A length in metres, shown in unit.
zoral::kavro::Unit lengthIn(const QString& unit, double metres);

}  // namespace members

}  // namespace zoral::geometry
