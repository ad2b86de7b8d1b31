// tolerance_limits.h — the largest manufacturing tolerances a horn takes: the one rule the tolerance
// study refuses by and the GUI's tolerance dialog takes its limits from. Pure functions.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/interior_mesh.h"

namespace zoral {

// A bound on one kind of tolerance: a tolerance takes the horn when it lies above 0 and below
// `value` (metres). `what` names what sets the bound and `because` what a tolerance at or past it
// could do to a sample, both for the refusal. An empty `what`: nothing bounds the tolerance.
struct ToleranceBound {
    double value = 0;
    std::string what, because;
    bool bounded() const { return !what.empty(); }
    // Takes the bound v when it is the first or lies below the one held.
    void narrow(double v, std::string what_sets_it, std::string consequence);
};

// The bounds of the radial and the longitudinal tolerance.
struct ToleranceLimits {
    ToleranceBound radial, longitudinal;
};

// The limits of a horn whose interior mesh, as its sections make it before the tolerance step, is
// `unperturbed` (MESH_ADD_TOLERANCES then perturbs it). Every draw of a perturbation lies strictly
// inside (-t, t), so below these limits every sample passes the module checks of the mesh and
// keeps every piece of its inside:
// - radial: every wall radius (input and output radii, and a coaxial stub's inner radius) stays
//   positive; a stub's inner radius, drawn apart from the radii beside it, stays between them (half
//   the room on either side, as both move); and two radii that meet at a junction, which move
//   together, stay within the mesh's match of 1e-5 of the smaller;
// - longitudinal: every uniform piece of the inside and every coaxial stub keeps a positive length.
//   A piece is what lies between two junctions: the output shift of a module with the input shift of
//   the next (the first input shift and the last output shift alone). A perturbation moves each
//   piece by one draw (a shortfall of an output shift is carried into the next input shift), so a
//   tolerance as long as the piece could take it away: a slot or a tooth gone, or a negative shift.
ToleranceLimits tolerance_limits(const InteriorMesh& unperturbed);

// The wall of a horn as its outline gives it: points (z, rho) in metres, from the throat to the
// aperture, added in order. A step of the radius is a junction; the run along the axis between two
// of them is a piece. It holds no more of the horn than its outline shows (no coaxial stub, no
// division of a piece into the shifts of two modules), so a horn drawn as a staircase takes the
// limits of its mesh; a sloping wall bounds no length here, its pieces being made by the analysis.
class HornExtent {
public:
    // Takes the next point (z, rho) of the wall, metres.
    void add(double z, double rho);
    // The interior mesh the outline describes: one module per step, the pieces between them.
    InteriorMesh mesh() const;

private:
    struct Point {
        double z, rho;
    };
    std::vector<Point> m_points;
};
ToleranceLimits tolerance_limits(const HornExtent& horn);

// A tolerance as the user gave it: metres, and the value in its unit.
struct ToleranceEntry {
    double metres = 0;
    double user = 0;
    std::string unit;
};

// The refusal of a tolerance at or past its bound, naming the attribute, its value in the user's
// unit, what bounds it with the bound in that unit, and why; nothing when it is taken. The
// longitudinal tolerance is looked at first.
std::optional<std::string> tolerance_refusal(const ToleranceLimits& limits, const ToleranceEntry& longitudinal,
                                             const ToleranceEntry& radial);

}  // namespace zoral
