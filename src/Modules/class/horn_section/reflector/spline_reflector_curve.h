// spline_reflector_curve.h — the front surface of a spline reflector: the not-a-knot cubic spline
// z(rho) through its nodes, and the checks its node table must pass. Pure: no object table.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zoral {

// The spline in metres: breaks (rho_i - rho_1) * factor, coefficients in piecewise-polynomial form.
struct SplineReflectorCurve {
    std::vector<double> breaks;  // node count values
    std::vector<double> coef;    // 4 per node
    int nodes = 0;
    double rim_rho = 0.0;  // factor * rho of the last node, metres: where the mesh walk starts
};

// The spline through nodes (rho_i, z_i) in table units times length_factor. Needs at least two
// nodes with rho increasing (a table that was never set has none: nothing to evaluate).
std::optional<SplineReflectorCurve> spline_reflector_curve(const std::vector<double>& rho, const std::vector<double>& z,
                                                           double length_factor, std::string& error);

// z and dz/drho at rho (metres, z_offset not included); the end pieces continue beyond the nodes.
double SPLINE_REFLECTOR_VALUE(const SplineReflectorCurve& curve, double rho, double& slope);

// The checks of a complete node table (rho values in table units): empty when they pass.
std::string spline_reflector_node_check(const std::vector<double>& rho);

}  // namespace zoral
