// TableBuilders.h — the small constructors the member tables are written with: one call per
// member, naming its kind, tool-tip, initial value and limits.
#pragma once
#include "MirrorSpec.h"

#include <utility>

namespace zoral::mirrors {
namespace tables {

inline constexpr double kMax = kavro::kRealMax;

inline MemberSpec base(std::string name, MemberKind kind, std::string tip = {})
{
    MemberSpec m;
    m.name = std::move(name);
    m.kind = kind;
    m.toolTip = std::move(tip);
    return m;
}
inline MemberSpec unit(std::string name, std::string tip, double minimum = -kMax)
{
    MemberSpec m = base(std::move(name), MemberKind::Unit, std::move(tip));
    m.minimum = minimum;
    return m;
}
inline MemberSpec real(std::string name, std::string tip, double value, double minimum = -kMax, double maximum = kMax)
{
    MemberSpec m = base(std::move(name), MemberKind::Real, std::move(tip));
    m.value = value;
    m.minimum = minimum;
    m.maximum = maximum;
    return m;
}
inline MemberSpec integer(std::string name, std::string tip, double minimum = kavro::kIntegerMin)
{
    MemberSpec m = base(std::move(name), MemberKind::Integer, std::move(tip));
    m.minimum = minimum;
    m.maximum = kavro::kIntegerMax;
    return m;
}
inline MemberSpec item(std::string name, std::string tip, std::vector<std::string> choices, std::string current = {})
{
    MemberSpec m = base(std::move(name), MemberKind::Item, std::move(tip));
    m.choices = std::move(choices);
    m.current = std::move(current);
    return m;
}
inline MemberSpec lengthUnit(std::string name, std::string tip)
{
    return item(std::move(name), std::move(tip), {"m", "mm", "cm", "km", "in", "ft"}, "m");
}
// A number the analysis program takes only above its minimum (a length or a conductivity that
// must be positive): the minimum itself is refused at entry.
inline MemberSpec positive(MemberSpec m)
{
    m.minimumExcluded = true;
    return m;
}
// A number the analysis program takes only below its maximum: the maximum itself is refused at
// entry.
inline MemberSpec belowMaximum(MemberSpec m)
{
    m.maximumExcluded = true;
    return m;
}
inline MemberSpec of(std::string name, MemberKind kind) { return base(std::move(name), kind); }
inline MemberSpec structure(std::string name, const StructSpec& s)
{
    MemberSpec m = base(std::move(name), MemberKind::Struct);
    m.structure = &s;
    return m;
}
// A list of structures, one row per structure.
inline MemberSpec rows(std::string name, const StructSpec& row)
{
    MemberSpec m = base(std::move(name), MemberKind::Rows);
    m.structure = &row;
    return m;
}
// A text that the property editor lists, with its initial text.
inline MemberSpec shownText(std::string name, std::string tip, std::string initial = {})
{
    MemberSpec m = base(std::move(name), MemberKind::Text, std::move(tip));
    m.current = std::move(initial);
    m.textShown = true;
    return m;
}

}  // namespace tables
}  // namespace zoral::mirrors
