// MirrorAccess.cpp — attribute lookup on mirror objects and length-unit factors.
#include "MirrorAccess.h"

#include <cassert>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace zoral::geometry {

namespace members {

zoral::mirrors::MemberValue& member(const zoral::link::ClassBasePtr& object, const char* name)
{
    auto* generated = dynamic_cast<zoral::mirrors::GeneratedObject*>(object.get());
    assert(generated);
    zoral::mirrors::MemberValue* m = generated->member(name);
    assert(m);
    return *m;
}

double lengthFactor(const QString& unit)
{
    try {
        const kavro::Unit one(unit, 1.0);
        return one.value();
    } catch (const kavro::BadUnitError&) {  // an unknown unit text leaves the numbers as they are
        return 1.0;
    }
}

kavro::Unit lengthIn(const QString& unit, double metres)
{
    kavro::Unit u("m", 0);
    try {
        u = kavro::Unit(unit, 0);
    } catch (const kavro::BadUnitError&) {  // stays in metres
    }
    u.setValue(metres);
    return u;
}

}  // namespace members

}  // namespace zoral::geometry
