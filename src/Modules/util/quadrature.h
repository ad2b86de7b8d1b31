// quadrature.h — Gauss-Legendre quadrature, for the radiated-power integral over the far-field
// sphere and the kernel integrals of the method of moments outside the horn.
#pragma once

namespace zoral {

// n-point Gauss-Legendre rule on [-1, 1]: nodes ascending and symmetric, the outer weights
// adjusted so the weights sum to exactly 2. The rule integrates polynomials up to degree 2n-1
// exactly. n < 1 leaves both arrays untouched.
void GAUSS_LEGENDRE(int n, double* nodes, double* weights);

}  // namespace zoral
