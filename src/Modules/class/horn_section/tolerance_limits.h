// tolerance_limits.h — the largest manufacturing tolerances a horn takes: the one rule the tolerance
// study refuses by and the GUI's tolerance dialog takes its limits from. Pure functions.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "class/horn_section/interior_mesh.h"

namespace zoral {

// A bound on one kind of tolerance: a tolerance takes the horn when it lies above 0 and below
// `value` (metres). `what` names what sets the bound and `because` what a tolerance at or past it
// could do to a sample, both for the refusal. An empty `what`: nothing bounds the tolerance.
// A length the draws of several pieces of the inside act on together (a clearance along the axis,
// which every piece in front of a place moves it by; the room beside a stub, which the pieces that
// cannot give up their draws pass theirs on to) is shared: `pieces` counts the pieces that take it
// (0: no piece's length; 1: one piece, not shared), `cut` says how the analysis cut the horn into
// them ("at segmentation_accuracy 10", empty where the designer drew them or no analysis cut the
// horn) and `advice` what takes more (a sentence, or empty).
struct ToleranceBound {
    double value = 0;
    std::string what, because;
    int pieces = 0;
    std::string cut, advice;
    bool bounded() const { return !what.empty(); }
    // Takes the bound v when it is the first or lies below the one held, shared by `sharing` pieces
    // (its cut and advice cleared); a bound not taken leaves the one held as it was, pieces and all.
    void narrow(double v, std::string what_sets_it, std::string consequence, int sharing = 0);
};

// The bounds of the radial and the longitudinal tolerance.
struct ToleranceLimits {
    ToleranceBound radial, longitudinal;
};

// The longest length of a sample a longitudinal tolerance may give (metres): far beyond any horn,
// and far below what the analysis's arithmetic (the outline's squares among it) still holds.
constexpr double kLongestSampleLength = 1e100;

// The draws of the longitudinal pass of MESH_PERTURB_LENGTHS on m, in their order: true for the
// draw of a piece of positive length (the length before the first junction, between two, or after
// the last), false for a stub's or a piece of none.
std::vector<bool> length_draws(const InteriorMesh& m);

// The first of `draws` draws of a pass that make `holds` true: `holds(zeroed)` says whether it
// holds when the first `zeroed` draws are made 0 (it holds for 0 and not for `draws`), and the
// draws that make it hold are those from the first that does to some later one, so that it holds
// for `zeroed` up to that first and not beyond.
int first_acting_draw(int draws, const std::function<bool(int zeroed)>& holds);

// The limits of a horn whose interior mesh before the tolerance step is `unperturbed`
// (MESH_ADD_TOLERANCES then perturbs it). Every draw of a perturbation lies strictly
// inside (-t, t), so below these limits every sample passes the module checks of the mesh and
// keeps every coaxial stub:
// - radial: every wall radius (input and output radii, and a coaxial stub's inner radius) stays
//   positive; a stub's inner radius, drawn apart from the radii beside it, stays between them (half
//   the room on either side, as both move); and two radii that meet at a junction, which move
//   together, stay within the mesh's match of 1e-5 of the smaller;
// - longitudinal: every coaxial stub keeps a positive length, and the junctions beside a stub's
//   stay apart from it by more than the floor of one plane (a room that the pieces behind it which
//   cannot give up their draws pass theirs on to share with it: its bound counts them). No other
//   piece bounds it: the
//   perturbation turns no shift negative (what one cannot give up moves on to the next), and
//   junctions that meet are one junction, joined before the analysis sees them. Nor does any
//   length but the sum of all its draws, which stays below kLongestSampleLength.
// `unperturbed` is the mesh the perturbation is drawn on (MESH_TOLERANCE_BASE): its junctions at one
// plane joined, its matched radii one.
ToleranceLimits tolerance_limits(const InteriorMesh& unperturbed);

// The wall of a horn as its outline gives it: points (z, rho) in metres, from the throat to the
// aperture, added in order. A step of the radius is a junction; the run along the axis between two
// of them is a piece. It holds no more of the horn than its outline shows (no coaxial stub, no
// division of a piece into the shifts of two modules), so a horn drawn as a staircase takes the
// limits of its mesh; a sloping wall bounds no length here either.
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

// The largest tolerance below `bound` (metres) that six significant digits in the user's unit
// write: typed back, it is taken. 0 when there is none.
double largest_taken(double bound, const ToleranceEntry& entry);

// The refusal of a tolerance at or past its bound, naming the attribute, its value in the user's
// unit, what bounds it (with the pieces that share it and how the analysis cut them) and why, and
// the largest tolerance taken (largest_taken) in that unit, then the bound's advice; nothing when
// it is taken. The longitudinal tolerance is looked at first.
std::optional<std::string> tolerance_refusal(const ToleranceLimits& limits, const ToleranceEntry& longitudinal,
                                             const ToleranceEntry& radial);

}  // namespace zoral
