// ValueLimits.h — what a field takes and why an entry is not taken, in the words a person reads,
// and the one way such a refusal is told.
#pragma once
#include "KavroValues.h"

#include <QString>

namespace zoral::values {

// "a number from 1.0 mm to 10.0 mm", "a number above 0.0 S/m", "a whole number from 1 to 6",
// "any number": a unit value's limits in its display unit. A limit beyond 1e300 (in the base unit)
// is no limit a person works to and is left out.
QString limitsText(const kavro::Unit& value);
QString limitsText(const kavro::Real& value);
QString limitsText(const kavro::Integer& value);

enum class EntryFault {
    Empty,          // nothing typed
    NotANumber,     // text that is no number in the program's locale
    NotWhole,       // a number where a whole number is wanted
    TooLarge,       // a number that no double holds in the base unit
    OutsideLimits,  // a number outside the field's limits
    Refused,        // a number the model refuses for a reason of its own (the reason replaces the limits)
};

// The sentence that tells a refused entry: what was typed (with its unit), why, and what the
// field (by its name; none gives "This field") takes.
QString entryRefusal(EntryFault fault, const QString& typed, const QString& field, const QString& takes);

// Shows text in a warning box titled "ZORAL" once the event loop runs again: a refusal found
// while an editor commits its value (inside a change of focus) must not start a modal loop there.
void tellLater(const QString& text);

}  // namespace zoral::values
