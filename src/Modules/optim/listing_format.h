// listing_format.h — fixed-width number fields of the optimisers' listings (general, exponent,
// fixed-point and integer fields, asterisks when a number does not fit).
#pragma once
#include <string>

namespace zoral::optim_format {

// General field of width w with d significant digits: fixed point with four trailing blanks when
// 0.1 <= |v| < 10^d, else the exponent form " 0.dddE+ee".
std::string general(double v, int w, int d);
// Exponent field of width w with d digits after the point, leading digit before it: "1.0000000E+00".
std::string exponent(double v, int w, int d);
// Fixed-point field of width w with d decimals.
std::string fixed(double v, int w, int d);
// Integer right-aligned in w columns.
std::string integer(long long v, int w);

}  // namespace zoral::optim_format
