// fixed_format.h — fixed-width number fields of the core's progress and out-file lines.
#pragma once
#include <string>

namespace zoral::mm_format {

// Fixed point, w columns, d decimals, right-aligned; asterisks when the number does not fit.
std::string fixed(double v, int w, int d);
// Exponent form with the mantissa below 1, "0.123456E-01", right-aligned in w columns; a
// three-digit exponent drops the letter ("0.123456-100"); asterisks when it does not fit.
std::string exponent(double v, int w, int d);

}  // namespace zoral::mm_format
