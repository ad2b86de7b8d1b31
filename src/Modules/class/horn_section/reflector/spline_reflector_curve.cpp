// spline_reflector_curve.cpp — the spline reflector's curve and node checks.
#include "class/horn_section/reflector/spline_reflector_curve.h"

#include "util/splines.h"

namespace zoral {

// Builds the cubic through a node table as breaks and four coefficients per node, scaled from
// table units to metres, and evaluates it with its slope. The builder runs the node check before
// computing, so a returned curve comes from strictly increasing nodes. The evaluator relies on
// that and checks nothing itself.
std::optional<SplineReflectorCurve> spline_reflector_curve(const std::vector<double>& rho, const std::vector<double>& z,
                                                           double length_factor, std::string& error)
{
    const int n = static_cast<int>(rho.size());
    if (n < 2 || z.size() != rho.size()) {
        error = "At least two nodes must be defined in a spline reflector curve";
        return std::nullopt;
    }
    if (!spline_reflector_node_check(rho).empty() || rho.front() < 0.0) {
        error = "The nodes of the spline reflector curve must have increasing rho-values";
        return std::nullopt;
    }
    SplineReflectorCurve c;
    c.nodes = n;
    c.breaks.resize(n);
    c.coef.assign(4 * static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        c.breaks[i] = (rho[i] - rho[0]) * length_factor;
        // Only the value is set here; the spline routine completes each node's other three
        // coefficients in place.
        c.coef[4 * i] = z[i] * length_factor;
    }
    // Both ends not-a-knot: the straight line for two nodes, the parabola for three.
    SPLINE_COEFFICIENTS(Strided<const double>(c.breaks), c.coef.data(), n, 0, 0);
    c.rim_rho = length_factor * rho.back();
    return c;
}

double SPLINE_REFLECTOR_VALUE(const SplineReflectorCurve& c, double rho, double& slope)
{
    // The nodes bound nodes - 1 pieces of order 4; the last argument picks the derivative, 1 for
    // the slope and 0 for z.
    slope = PP_VALUE(Strided<const double>(c.breaks), c.coef.data(), c.nodes - 1, 4, rho, 1);
    return PP_VALUE(Strided<const double>(c.breaks), c.coef.data(), c.nodes - 1, 4, rho, 0);
}

std::string spline_reflector_node_check(const std::vector<double>& rho)
{
    if (rho.empty())
        return {};
    // The negated range makes NaN fail too; the 1e-5 is in table units.
    if (!(rho.front() >= 0.0 && rho.front() <= 1e-5))
        return " The first node must be on the horn axis (rho=0).";
    for (std::size_t i = 1; i < rho.size(); ++i)
        if (!(rho[i] > rho[i - 1]))
            return " The rho-value of node No. " + std::to_string(i + 1) +
                   " must be larger than the rho-value of the preceeding node.";
    return {};
}

}  // namespace zoral
