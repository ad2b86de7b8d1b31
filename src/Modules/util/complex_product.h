// complex_product.h — the product of two complex numbers without the check for a NaN result.
// For finite operands std::complex's product is (ac - bd) + (ad + bc)i, formed in that order, and
// then tested for NaN on both parts so that an infinite operand may be recovered in a library
// call; the test keeps a loop of products from running as vector code. Where the operands are
// known to be finite this gives the same bits without it.
#pragma once
#include <complex>

namespace zoral {

[[gnu::always_inline]] inline std::complex<double> finite_product(std::complex<double> x, std::complex<double> y)
{
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

}  // namespace zoral
