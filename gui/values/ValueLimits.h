// ValueLimits.h — what a field takes and why an entry is not taken, in the words a person reads,
// and the one way such a refusal is told. A field's limits are those of the value it holds.
#pragma once
#include "KavroValues.h"

#include <QLocale>
#include <QString>

namespace zoral::values {

// "a number from 1.0 mm to 10.0 mm", "a number above 0.0 S/m", "a whole number from 1 to 6",
// "any number": a unit value's limits in its display unit. A limit beyond 1e300 (in the base unit)
// is no limit a person works to and is left out.
QString limitsText(const kavro::Unit& value);
QString limitsText(const kavro::Real& value);
QString limitsText(const kavro::Integer& value);

// The frequencies a horn is designed for, as the toolbar's design frequency, the horn wizard and the
// project file take them: above 0 Hz and not above this (1.0E+09 GHz, a free-space wavelength of
// 0.3 nm), in hertz. One limit, so that each place names the same bound.
inline constexpr double kDesignFrequencyMaximumHz = 1e18;

enum class EntryFault {
    Empty,            // nothing typed
    NotANumber,       // text that is no number in the program's locale
    NotWhole,         // a number where a whole number is wanted
    TooLarge,         // a number that no double holds in the base unit
    TooSmall,         // a number so near 0 that a double holds it only with lost digits (1e-320)
    TooManyDecimals,  // a number the field would round to another at the decimals it keeps
    OutsideLimits,    // a number outside the field's limits
    WithUnit,         // a number followed by a unit, in a field whose unit is chosen beside it
};

// The sentence that tells a refused entry: what was typed (with its unit), why, and what the
// field (by its name; none gives "This field") takes.
QString entryRefusal(EntryFault fault, const QString& typed, const QString& field, const QString& takes);

// The locale typed numbers are read in: the one the program started with, as they are shown.
const QLocale& entryLocale();

// The refusal of text typed into the field (by its name) that holds value, as the sentence above
// with the value's limits; empty when the value admits the number the text reads as. A unit value
// reads the number in its display unit; a number typed with a unit ("25 in", "0.1 GHz") is told
// that the unit is chosen in the box beside the field.
QString entryRefusal(const QString& text, const kavro::Unit& value, const QString& field);
QString entryRefusal(const QString& text, const kavro::Real& value, const QString& field);
QString entryRefusal(const QString& text, const kavro::Integer& value, const QString& field);

// Shows text in a warning box titled "ZORAL" once the event loop runs again: a refusal found
// while an editor commits its value (inside a change of focus) must not start a modal loop there.
void tellLater(const QString& text);

}  // namespace zoral::values
