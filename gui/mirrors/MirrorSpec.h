// MirrorSpec.h — the static description of one mirror class: its members in the analysis class's
// attribute order, with value kind, defaults, limits, choices and tool-tips. One table per class;
// GeneratedObject does the rest generically.
#pragma once
#include "KavroValues.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zoral::mirrors {

enum class MemberKind {
    Unit,          // kavro::Unit, shown with a descriptor
    Real,          // kavro::Real, shown
    Integer,       // kavro::Integer, shown
    Item,          // kavro::Item, shown
    Text,          // zoral::values::String, not shown
    Reference,     // a mirror object, not shown
    RefSequence,   // a list of mirror objects, not shown
    UnitSequence,  // a list of unit values, reached by path only
    Struct,        // a nested structure; its value members are shown as "<name>_.<member>"
    Table2,        // rows of 2 reals, reached by path only
    Table9,        // rows of 9 reals, reached by path only
    Rows,          // a list of structures (a table whose columns are the structure's members); its
                   // cells are reached by "<name>(<row>):<member>"
};

struct StructSpec;

struct MemberSpec {
    std::string name;
    MemberKind kind = MemberKind::Real;
    std::string toolTip;  // for shown members; may be empty
    double value = 0;     // initial value (a Unit's in metres-or-base; an Integer's as a number)
    double minimum = -kavro::kRealMax, maximum = kavro::kRealMax;
    bool minimumExcluded = false;  // a Unit's or Real's minimum is itself refused ("positive")
    bool maximumExcluded = false;  // and its maximum (an angle short of the back axis)
    // The limits are what zoral-analysis takes of a Real (a goal's angle or level): the fields that
    // edit it take them, while the value itself is held as given, never clamped, so that what is
    // outside them reaches zoral-analysis and is refused there with its own message.
    bool limitsOnEntry = false;
    std::vector<std::string> choices;  // for an Item, in order; the first is current unless `current`
    std::string current;               // an Item's current choice; a Text's initial text
    const StructSpec* structure = nullptr;
    bool textShown = false;  // a text that the property editor lists (texts are not, as a rule)

    bool shown() const
    {
        return kind == MemberKind::Unit || kind == MemberKind::Real || kind == MemberKind::Integer ||
               kind == MemberKind::Item || (kind == MemberKind::Text && textShown);
    }
};

struct StructSpec {
    std::string attribute;  // e.g. "origin"; the structure object is named "origin_"
    std::string title;      // of the structure (of one row, for a list of structures)
    std::vector<MemberSpec> members;
};

struct ClassSpec {
    std::string type;  // the analysis class name
    std::string title;
    std::vector<MemberSpec> members;  // in the property editor's order
    // The analysis class's attribute order (member index, transfer order) where it differs from
    // the editor's: inherited attributes such as the conductivity come first there.
    std::vector<std::string> solverOrder = {};
};

// Every class that has a mirror, in the factory's order.
const std::vector<const ClassSpec*>& mirrorClasses();
// The optimisation manager, its variables, the tolerance study, the pattern template and every
// goal class (part of mirrorClasses()).
const std::vector<const ClassSpec*>& optimisationMirrorClasses();
const ClassSpec* findClassSpec(const std::string& type);

}  // namespace zoral::mirrors
