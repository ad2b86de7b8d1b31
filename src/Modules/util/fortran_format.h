// fortran_format.h — the fixed-width number fields of echo lines, reports, out files and the
// optimisers' listings: one routine per edit descriptor (Iw, Fw.d, Ew.d, 1PEw.d, Dw.d, Gw.d) and the
// free form used where a number is pasted into text. Every field is right-aligned in exactly w
// characters; a number that does not fit gives w asterisks, as a formatted write does.
#pragma once
#include <string>

namespace zoral::fmt {

// The points where the program's writers keep their own long-standing layout. The defaults are
// the layout of a formatted write; the out-file lines and the listings ask for theirs explicitly.
struct FieldStyle {
    // NaN and infinities fill the field with asterisks instead of "NaN", "Infinity", "-Infinity".
    bool stars_for_non_finite = false;
    // A negative number that rounds to zero keeps its sign ("-0.00"); off, it prints unsigned.
    bool signed_zero = true;
    // The decimal point stays when no decimals follow ("123."); off, "123".
    bool point_always = true;
    // A three-digit exponent keeps its letter ("0.1E+100") instead of dropping it ("0.1+100").
    bool letter_always = false;
    // Fw.d only: NaN and infinities as the C library writes them ("nan", "-nan", "inf", "-inf").
    bool c_words_for_non_finite = false;
    // A number below 1 that is one character too wide for its field drops the zero before its
    // point ("-.500" in F5.3) instead of filling the field with asterisks.
    bool optional_zero = true;
};

// Ew.d: "0.ddddddE+nn" with the mantissa in [0.1, 1), e.g. E14.6 of 123.4567 is "  0.123457E+03".
// A three-digit exponent drops the letter ("0.123457-100"). Zero is "0.000000E+00".
std::string e_field(double v, int w, int d, const FieldStyle& style = {});
// Dw.d: Ew.d with the letter D ("0.123457D+03").
std::string d_field(double v, int w, int d, const FieldStyle& style = {});
// 1PEw.d: one digit before the point and d after it, "1.234567E+02".
std::string pe_field(double v, int w, int d, const FieldStyle& style = {});
// Fw.d: fixed point with d decimals.
std::string f_field(double v, int w, int d, const FieldStyle& style = {});
// Gw.d: for 0.1 <= |v| < 10^d (after rounding to d significant digits) fixed point with d
// significant digits in w-4 characters followed by four blanks; otherwise Ew.d.
std::string g_field(double v, int w, int d, const FieldStyle& style = {});
// 1P,Gw.d: as Gw.d in the fixed-point range; otherwise 1PEw.d, one digit before the point and d
// after it (1P,G17.8 of 1.5e9 is "  1.50000000E+09").
std::string gp_field(double v, int w, int d, const FieldStyle& style = {});
// Iw: an integer.
std::string i_field(long long v, int w);
// Free form: the shortest text that reads back as the same double ("10", "0.025", "1e-05").
std::string plain(double v);
// A bound as a refusal offers it, in six significant digits ("83.4469", "1.79769e+299"): the
// nearest such number at or above the finite bound v (up) or at or below it (down), so that the
// value typed back lies on the bound's side a value must be on to be taken.
std::string six_digits_toward(double v, bool up);

// The out-file and progress lines of the mode-matching core: non-finite values as asterisks, a
// negative number that rounds to zero unsigned, no point without decimals.
inline constexpr FieldStyle kOutLineStyle{true, false, false, false, false};
// The optimisers' listings: no point without decimals, three-digit exponents keep their letter,
// non-finite fixed-point values as the C library writes them, and asterisks where a number does
// not fit, its zero before the point kept.
inline constexpr FieldStyle kListingStyle{false, true, false, true, true, false};

}  // namespace zoral::fmt
