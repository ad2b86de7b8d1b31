// fmin_brent.h — Brent's one-dimensional minimiser without derivatives (golden section with
// successive parabolic steps): the refinement of an extremum of a sampled pattern between two
// neighbouring samples.
#pragma once
#include <functional>

namespace zoral {

// The abscissa in [ax, bx] (ax <= bx, not checked) where f is smallest as far as the search
// resolves it: to eps·|x| + tol/3 with eps = sqrt(2^-53). f is evaluated once at the start and once
// per step; ax == bx returns ax after one evaluation. No failure path.
double FMIN_BRENT(double ax, double bx, const std::function<double(double)>& f, double tol);

}  // namespace zoral
