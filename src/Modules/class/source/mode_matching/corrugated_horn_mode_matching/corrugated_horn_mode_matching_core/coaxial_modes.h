// coaxial_modes.h — cut-off wavenumbers of the coaxial modes of a corrugation slot (stub).
#pragma once
#include <vector>

namespace zoral {

// The first nc TE and TM cut-off wavenumbers (1/m, ascending) of order n of the coaxial region
// c < rho < b, written to te_roots / tm_roots (resized to at least nc). te_chi / tm_chi are the
// unit-radius circular eigenvalues of order n (at least nc of each); orders 0 to 2 bracket each
// root from them, higher orders scan for successive sign changes. status: 0, or the zero
// finder's status of the first root that failed (the roots before it are kept). The roots do not
// depend on frequency, so they are kept per (n, c, b) and reused.
void coax_stub_roots(int n, double c, double b, int nc, const std::vector<double>& te_chi,
                     const std::vector<double>& tm_chi, std::vector<double>& te_roots, std::vector<double>& tm_roots,
                     int& status);

// Forgets the kept roots (tests; a new eigenvalue table for another order needs no flush).
void coax_root_cache_clear();
int coax_root_cache_size();

}  // namespace zoral
