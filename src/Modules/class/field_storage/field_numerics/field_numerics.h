// field_numerics.h — what every field evaluation does to a block of field points once a source has
// filled it: rigid changes of coordinate system, the components along a direction or a cylinder, and
// the polarisation components. Pure functions on caller-owned blocks: no table, no reports.
#pragma once
#include <array>

#include "class/source/field_block.h"

namespace zoral {

using FieldVec3 = std::array<double, 3>;

// Points, directions and (scope 2) the field vectors of points 1..n_points moved between a base and
// a coordinate system given in it by its origin and unit axes (orthonormal, used as given).
// sense 1: from the base into the system; any other value: from the system back to the base.
// A far-field block (near_far 2) is only rotated; unless phase_mode is 2 its field then takes the
// phase of the moved reference point, exp(-jk r.o) into the system and exp(+jk r.o) back.
void FIELD_CHANGE_COOR_SYS(FIELD_BLOCK& block, const FieldVec3& origin, const FieldVec3& x_axis,
                           const FieldVec3& y_axis, const FieldVec3& z_axis, int scope, int sense, int phase_mode = 1);

// Cartesian field vectors -> (co, cross, radial): Ludwig's third definition along each point's
// direction (the point itself; a near-field point is normalised, the origin counts as +z).
void FIELD_ROTATE_TO_DIRECTION(FIELD_BLOCK& block);

// Cartesian field vectors -> (phi, z, rho) about the z axis through each point.
void FIELD_RHO_PHI_COMPONENTS(FIELD_BLOCK& block);

// Polarisation kinds of stored fields.
enum PolarisationKind : int {
    pol_theta_phi = 1,
    pol_circular = 2,
    pol_linear = 3,
    pol_major_minor = 4,
    pol_theta_phi_xpd = 5,
    pol_circular_xpd = 6,
    pol_linear_xpd = 7,
    pol_major_minor_xpd = 8,
    pol_power = 9
};

// Components 1 and 2 of points first..last (1-based; defaults 1 and n_points) turned from (co, cross)
// into the components of `kind`; component 3 is left alone. phi_given 1: every point takes the
// azimuth `phi` (radians); otherwise each point's azimuth comes from its x and y. Kinds outside 1..9
// and kind 3 change nothing. Ratios with a vanishing denominator (|d| <= 1e-20) are stored as 1e20.
void FIELD_POLARISATION(FIELD_BLOCK& block, int kind, int phi_given, double phi, int first = 1, int last = -1);

}  // namespace zoral
