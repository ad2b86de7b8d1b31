// fortran_format.h — the fixed-width number fields of echo lines and reports: one routine per edit
// descriptor (Ew.d, Fw.d, Gw.d, Iw) and the free form used where a number is pasted into text.
// Every field is right-aligned in exactly w characters; a number that does not fit gives w
// asterisks, as a formatted write does.
#pragma once
#include <string>

namespace zoral::fmt {

// Ew.d: "0.ddddddE+nn" with the mantissa in [0.1, 1), e.g. E14.6 of 123.4567 is "  0.123457E+03".
// A three-digit exponent drops the letter ("0.123457-100"). Zero is "0.000000E+00".
std::string e_field(double v, int w, int d);
// Fw.d: fixed point with d decimals.
std::string f_field(double v, int w, int d);
// Gw.d: for 0.1 <= |v| < 10^d (after rounding to d significant digits) fixed point with d
// significant digits in w-4 characters followed by four blanks; otherwise Ew.d.
std::string g_field(double v, int w, int d);
// 1P,Gw.d: as Gw.d in the fixed-point range; otherwise the scaled exponent form with one digit
// before the point and d after it, "d.ddddddddE+nn" (1P,G17.8 of 1.5e9 is "  1.50000000E+09").
std::string gp_field(double v, int w, int d);
// Iw: an integer.
std::string i_field(long long v, int w);
// Free form: the shortest text that reads back as the same double ("10", "0.025", "1e-05").
std::string plain(double v);

}  // namespace zoral::fmt
