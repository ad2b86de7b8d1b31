// real_digits.h — the significant digits a real keeps in object text, which the object writer
// writes and the GUI's number fields keep: a number typed with more is refused there, naming them,
// rather than rounded when the project is saved.
#pragma once

namespace zoral {

// A real attribute, a member of a struct or an element of a sequence: G18.10.
inline constexpr int kRealDigits = 10;
// A real cell of a table: ES18.10, one digit before the point and ten after it.
inline constexpr int kTableRealDigits = 11;

}  // namespace zoral
