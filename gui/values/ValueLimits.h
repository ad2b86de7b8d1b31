// ValueLimits.h — what a field takes and why an entry is not taken, in the words a person reads,
// and the one way such a refusal is told. A field's limits are those of the value it holds.
#pragma once
#include "KavroValues.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace zoral::values {

// "a number from 1.0 mm to 10.0 mm", "a number above 0.0 S/m", "a whole number from 1 to 6",
// "any number": a unit value's limits in its display unit, each with the digits that give it back
// (-9999.99, not -10,000.0). A limit beyond 1e300 (in the base unit) is no limit a person works to
// and is left out.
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
    TooManyDigits,    // a number that needs more significant digits than the field keeps
    OutsideLimits,    // a number outside the field's limits
    WithUnit,         // a number followed by a unit, in a field whose unit is chosen beside it
};

// The sentence that tells a refused entry: what was typed (with its unit), why, and what the
// field (by its name; none gives "This field") takes; a number of more digits than the field
// keeps is told with the digits it keeps.
QString entryRefusal(EntryFault fault, const QString& typed, const QString& field, const QString& takes,
                     int keptDigits = kRealDigits);

// The locale typed numbers are read in: the one the program started with, as they are shown.
const QLocale& entryLocale();

// The significant digits a number field keeps are those the analysis program keeps of its value in
// object text (framework/attributes/real_digits.h): kRealDigits of a real attribute, the default,
// kTableRealDigits of a table cell (goals, variables); so that what is typed is what a run uses
// and what a saved project holds. Whether x written with that many digits is x: a number typed
// with more (16.123456789 where 10 are kept) would be saved as another.
bool keepsDigits(double x, int keptDigits = kRealDigits);
// "10 significant digits": how a refusal names the digits a field keeps.
QString keptDigitsText(int keptDigits = kRealDigits);

// The whole number typed text stands for, when it is one a 32-bit field can hold: "1000", and also
// "1e3" or "1000.0" written in the program's locale; nothing for a fraction, a number past 32 bits
// or no number. Every whole-number field reads its entries with this, and refuses the rest.
std::optional<int> typedWholeNumber(const QString& text);

// A number in a message the program writes of it, where no typed text is at hand: the shortest
// text that reads back as it, in the program's locale ("50", "0.1", "1e+300"), never a long fixed
// form whose digits past a double's are not the number's.
QString toldNumber(double x);

// The refusal of text typed into the field (by its name) that holds value, as the sentence above
// with the value's limits; empty when the value admits the number the text reads as. A unit value
// reads the number in its display unit; a number typed with a unit ("25 in", "0.1 GHz") is told
// that the unit is chosen in the box beside the field. A number of more significant digits than
// the field keeps (in the unit it is typed in, as the analysis program takes it) is refused.
// takes, when given, says what the field takes in place of the value's limits: a field whose
// limits depend on another value ("a number below the Upper Bound 30.0") checks those itself.
QString entryRefusal(const QString& text, const kavro::Unit& value, const QString& field, int keptDigits = kRealDigits,
                     const QString& takes = {});
QString entryRefusal(const QString& text, const kavro::Real& value, const QString& field, int keptDigits = kRealDigits,
                     const QString& takes = {});
QString entryRefusal(const QString& text, const kavro::Integer& value, const QString& field);

// Shows text in a warning box titled "ZORAL" once the event loop runs again: a refusal found
// while an editor commits its value (inside a change of focus) must not start a modal loop there.
void tellLater(const QString& text);

}  // namespace zoral::values
