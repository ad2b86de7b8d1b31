// SimpleModules.cpp — steps, waveguides, mismatches and axial corrugations.
#include "SimpleModules.h"

#include "Marker.h"
#include "MirrorAccess.h"

#include <QtDebug>

#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

using members::integerOf;
using members::realOf;
using members::unitOf;

namespace {
// Turns a few numbers on a mirror object into the end points, drag limits and wall outlines of
// horn modules, and turns a dragged end back into those numbers. End points are local, with the
// input at z = 0 and the output at the module's length, while the outlines add the module's
// position. Dimensions are read anew on each call, so a setter has to work out its clamps and
// differences before it overwrites the values they come from. The mismatch differs: it stores its
// two end points itself and has no length.
kavro::Unit metres(double v) { return kavro::Unit("m", v); }
kavro::Unit zeroLike(const kavro::Unit& u)
{
    // Working on a copy leaves the attribute untouched. The limits are dropped before the value is
    // set, so that a lower limit above 0 has no say.
    kavro::Unit z = u;
    z.setUnlimited();
    z.setValue(0.0);
    return z;
}
// Limits of a module whose input end may travel at most its length forward and shrink to radius 0.
UnitQuad endLimits(bool input, const kavro::Unit& length, const kavro::Unit& radius)
{
    // The first two bounds are travel back and forward along z, the last two growth and shrinkage
    // of the radius. An output end gets the length as its backward bound, since it meets the input
    // end there. Growth stays unbounded.
    UnitQuad q = UnitQuad::unbounded();
    (input ? q.second : q.first) = length;
    q.fourth = radius;
    return q;
}
}  // namespace

kavro::Real HornModuleWithObject::dielectricConstant() const
{
    // Without a mirror object the constant is 1.0.
    return m_object ? realOf(m_object, "dielectric_constant") : kavro::Real(1.0);
}

// The attributes of the two end radii; an empty name where no one attribute holds that radius.
AttributeReference HornModuleWithObject::inputAttribute() const
{
    // A circular waveguide has one radius for both ends. It is reported as the output's attribute,
    // so the input end gives an empty name.
    const std::string& type = m_object->type();
    return {m_object, type == "circular_waveguide_section" ? QString() : QString("input_radius")};
}

AttributeReference HornModuleWithObject::outputAttribute() const
{
    const std::string& type = m_object->type();
    if (type == "circular_waveguide_section")
        return {m_object, "radius"};
    // For axial corrugations the output radius is a sum over ridges and slots, so there is no
    // attribute to name.
    return {m_object, type == "section_step" ? QString("output_radius") : QString()};
}

void HornModuleWithObject::inputMoved(double z, double r)
{
    // Callers have already changed the length by z, so the module has to travel by the same z. A
    // waveguide of length 10 at position 5, its input dragged by 2, becomes 8 long at position 7
    // and still ends at 15.
    if (horn()) {  // the output end stays where it was
        const kavro::UnnnnPoint shift(metres(z), metres(r));
        move(shift, shift, false);
    }
    updateBoundingRect();
    updateMarkers();
    notifyListeners(sharedFromThis());
}

// ---- step ------------------------------------------------------------------------------------------------

kavro::Unit HornModuleStep::length() const { return unitOf(m_object, "l1") + unitOf(m_object, "l2"); }
kavro::Unit HornModuleStep::maxRadius() const
{
    return kavro::max(unitOf(m_object, "input_radius"), unitOf(m_object, "output_radius"));
}
kavro::UnnnnPoint HornModuleStep::inputPoint() const
{
    return kavro::UnnnnPoint(zeroLike(unitOf(m_object, "l1")), unitOf(m_object, "input_radius"));
}
kavro::UnnnnPoint HornModuleStep::outputPoint() const
{
    return kavro::UnnnnPoint(length(), unitOf(m_object, "output_radius"));
}
UnitQuad HornModuleStep::inputLimits() const { return endLimits(true, length(), inputPoint().y()); }
UnitQuad HornModuleStep::outputLimits() const { return endLimits(false, length(), outputPoint().y()); }

Outline HornModuleStep::outlinePoints() const
{
    const double a = unitOf(m_object, "input_radius").value(), b = unitOf(m_object, "output_radius").value();
    const double l1 = unitOf(m_object, "l1").value(), l2 = unitOf(m_object, "l2").value();
    return {{x0(), a}, {x0() + l1, a}, {x0() + l1, b}, {x0() + l1 + l2, b}};
}

Outline HornModuleStep::outlineNormals() const
{
    // One normal for each of the three outline segments. The riser faces back towards the input
    // where the radius grows (1 to 2 gives -1) and forward where it shrinks.
    const double a = unitOf(m_object, "input_radius").value(), b = unitOf(m_object, "output_radius").value();
    return {{0, 1}, {b > a ? -1.0 : 1.0, 0}, {0, 1}};
}

void HornModuleStep::setInputPoint(kavro::UnnnnPoint p)
{
    double z = p.x().value(), r = std::max(0.0, p.y().value());
    // Stopping at the output end keeps l1 and l2 from going negative. The clamp reads l1 + l2 and
    // so comes before either changes.
    z = std::min(z, outputPoint().x().value());
    kavro::Unit& l1 = unitOf(m_object, "l1");
    kavro::Unit& l2 = unitOf(m_object, "l2");
    unitOf(m_object, "input_radius").setValue(r);
    // The total shrinks by z in both branches. With l1 = 3 and l2 = 5, z = 4 leaves 0 and 4, while
    // z = 2 leaves 1 and 5; a negative z lengthens l1. In the first branch l2 must be set first,
    // as it needs the old l1.
    if (z > l1.value()) {  // past the step: the input piece is gone, the output piece shortens
        l2.setValue(l2.value() - (z - l1.value()));
        l1.setValue(0.0);
    } else {
        l1.setValue(l1.value() - z);
    }
    inputMoved(z, r);
}

void HornModuleStep::setOutputPoint(kavro::UnnnnPoint q)
{
    const double z = std::max(q.x().value(), inputPoint().x().value()), r = std::max(0.0, q.y().value());
    kavro::Unit& l1 = unitOf(m_object, "l1");
    kavro::Unit& l2 = unitOf(m_object, "l2");
    // D is the change in total length, taken while l1 and l2 still hold their old values. The
    // module's position belongs to its input end, so no move is needed here.
    const double D = z - outputPoint().x().value();
    unitOf(m_object, "output_radius").setValue(r);
    // Pulled back past the step, the output piece vanishes and the input piece gives up the rest.
    // With l1 = 3 and l2 = 5, an output at z = 2 has D = -6 and leaves 2 and 0.
    if (-D > l2.value()) {
        l1.setValue(l1.value() + (D + l2.value()));
        l2.setValue(0.0);
    } else {
        l2.setValue(l2.value() + D);
    }
    updateBoundingRect();
    notifyListeners(sharedFromThis());
    updateMarkers();
}

// ---- waveguide -------------------------------------------------------------------------------------------

kavro::Unit HornModuleWaveguide::length() const { return unitOf(m_object, "length"); }
kavro::Unit HornModuleWaveguide::maxRadius() const { return unitOf(m_object, "radius"); }
kavro::UnnnnPoint HornModuleWaveguide::inputPoint() const
{
    return kavro::UnnnnPoint(zeroLike(length()), unitOf(m_object, "radius"));
}
kavro::UnnnnPoint HornModuleWaveguide::outputPoint() const
{
    return kavro::UnnnnPoint(length(), unitOf(m_object, "radius"));
}
UnitQuad HornModuleWaveguide::inputLimits() const { return endLimits(true, length(), inputPoint().y()); }
UnitQuad HornModuleWaveguide::outputLimits() const { return endLimits(false, length(), outputPoint().y()); }

Outline HornModuleWaveguide::outlinePoints() const
{
    const double r = unitOf(m_object, "radius").value();
    return {{x0(), r}, {x0() + length().value(), r}};
}

void HornModuleWaveguide::setInputPoint(kavro::UnnnnPoint p)
{
    const double z = std::min(p.x().value(), outputPoint().x().value()), r = std::max(0.0, p.y().value());
    // Both ends share this one attribute, so dragging either end changes the radius of the whole
    // waveguide.
    unitOf(m_object, "radius").setValue(r);
    kavro::Unit& l = unitOf(m_object, "length");
    // A positive z shortens the guide and a negative one lengthens it: length 10 becomes 8 for z =
    // 2 and 12 for z = -2. The clamp above keeps the result from falling below 0.
    l.setValue(l.value() - z);
    inputMoved(z, r);
}

void HornModuleWaveguide::setOutputPoint(kavro::UnnnnPoint q)
{
    const double z = std::max(q.x().value(), inputPoint().x().value()), r = std::max(0.0, q.y().value());
    unitOf(m_object, "radius").setValue(r);
    unitOf(m_object, "length").setValue(z - inputPoint().x().value());
    updateBoundingRect();
    notifyListeners(sharedFromThis());
    updateMarkers();
}

// ---- mismatch --------------------------------------------------------------------------------------------

HornModuleMismatch::HornModuleMismatch(const TObjectPtr& parent)
    : HornModule(parent),
      m_placeholder(std::make_shared<zoral::link::Dummy>()),
      m_input(kavro::Unit("mm", 0), kavro::Unit("mm", 0)),
      m_output(kavro::Unit("mm", 0), kavro::Unit("mm", 0))
{
}

std::shared_ptr<HornModuleMismatch> HornModuleMismatch::create(const TObjectPtr& parent)
{
    auto m = makeNode<HornModuleMismatch>(parent);
    // Markers are created here and not in the constructor because they are handed
    // sharedFromThis(), which needs an owning shared pointer to exist.
    m->createMarkers();
    m->updateBoundingRect();
    m->notifyListeners(m);
    return m;
}

kavro::Unit HornModuleMismatch::maxRadius() const { return kavro::max(m_input.y(), m_output.y()); }

UnitQuad HornModuleMismatch::inputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.first = q.second = metres(0);  // a junction beside a mismatch changes radius, never place
    return q;
}

void HornModuleMismatch::setInputPoint(kavro::UnnnnPoint p)
{
    // The z of p is dropped and replaced by 0, which keeps both ends on one plane and agrees with
    // the zero length.
    m_input = kavro::UnnnnPoint(kavro::Unit("mm", 0), p.y());
    updateBoundingRect();
}

void HornModuleMismatch::setOutputPoint(kavro::UnnnnPoint q)
{
    m_output = kavro::UnnnnPoint(kavro::Unit("mm", 0), q.y());
    updateBoundingRect();
}

void HornModuleMismatch::createMarkers()
{
    addMarker(MarkerManager::createMismatchMarker(sharedFromThis(), kavro::UnnnnPoint("mm", 0, 0)));
}

void HornModuleMismatch::updateBoundingRect()
{
    const double R = std::max(m_input.y().value(), m_output.y().value());
    // The rectangle has no width and spans both sides of the axis: radii 3 and 5 give a height of
    // 10 from -5 to 5.
    setBoundingRect(QRectF(0, -R, 0, 2 * R));
}

// ---- axial corrugations ---------------------------------------------------------------------------------

kavro::Unit HornModuleAxialCorrugations::length() const
{
    return unitOf(m_object, "axial_distance") * integerOf(m_object, "number_of_axial_slots").value();
}

kavro::Unit HornModuleAxialCorrugations::maxRadius() const
{
    const int N = integerOf(m_object, "number_of_axial_slots").value();
    return unitOf(m_object, "input_radius") +
           (unitOf(m_object, "ridge_thickness") + unitOf(m_object, "slot_width")) * N;
}

kavro::UnnnnPoint HornModuleAxialCorrugations::inputPoint() const
{
    return kavro::UnnnnPoint(metres(0), unitOf(m_object, "input_radius"));
}

kavro::UnnnnPoint HornModuleAxialCorrugations::outputPoint() const
{
    return kavro::UnnnnPoint(metres(0) + length(), maxRadius());
}

UnitQuad HornModuleAxialCorrugations::inputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.second = length();
    // Widening the input takes its room from the slots, so the radius can grow by N slot widths
    // before they close.
    q.third = unitOf(m_object, "slot_width") * integerOf(m_object, "number_of_axial_slots").value();
    q.fourth = unitOf(m_object, "input_radius");
    return q;
}

UnitQuad HornModuleAxialCorrugations::outputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.first = length();
    // Lowering the output also narrows the slots, and N slot widths bring them to 0.
    q.fourth = unitOf(m_object, "slot_width") * integerOf(m_object, "number_of_axial_slots").value();
    return q;
}

Outline HornModuleAxialCorrugations::outlinePoints() const
{
    const int N = integerOf(m_object, "number_of_axial_slots").value();
    const double a = unitOf(m_object, "axial_distance").value(), w = unitOf(m_object, "slot_width").value();
    const double d = unitOf(m_object, "slot_depth").value(), t = unitOf(m_object, "ridge_thickness").value();
    Outline out;
    double z = x0(), r = unitOf(m_object, "input_radius").value();
    // Each turn draws the ridge's end face, the way back into the slot, and the slot's bottom; the
    // next point closes the slot's outer wall. With N = 2, input radius 10, distance 2, depth 5,
    // ridge 1 and slot 3 it starts (0,10), (0,11), (-5,11), (-5,14), (2,14) and ends at (4,18).
    // Slots reach back by their depth, so z can lie before the module's own input plane.
    for (int k = 1; k <= N; ++k) {
        out.emplace_back(z, r);
        out.emplace_back(z, r + t);
        out.emplace_back(z - d, r + t);
        out.emplace_back(z - d, r + t + w);
        z += a;
        r += t + w;
    }
    out.emplace_back(x0() + a * N, maxRadius().value());
    return out;
}

Outline HornModuleAxialCorrugations::outlineNormals() const
{
    Outline out;
    for (int k = 0; k < integerOf(m_object, "number_of_axial_slots").value(); ++k)
        for (const QPointF& n : {QPointF(-1, 0), QPointF(0, 1), QPointF(-1, 0), QPointF(0, 1)})
            out.push_back(n);
    return out;
}

void HornModuleAxialCorrugations::setInputPoint(kavro::UnnnnPoint p)
{
    const int N = integerOf(m_object, "number_of_axial_slots").value();
    double pz = std::min(p.x().value(), outputPoint().x().value());
    const double pr = std::max(0.0, p.y().value());
    kavro::Unit& a = unitOf(m_object, "axial_distance");
    kavro::Unit& w = unitOf(m_object, "slot_width");
    kavro::Unit& R0 = unitOf(m_object, "input_radius");
    // The remaining length is shared evenly among the slots, so N must not be 0. outputPoint()
    // still sees the old distance here.
    a.setValue((outputPoint().x().value() - pz) / N);
    const double diff = R0.value() - pr;
    // What the input radius loses the slots gain, which holds the output radius. With N = 2, ridge
    // 1, slot 3 and radius 10, an input at 8 widens the slots to 4, and the output stays at 18.
    w.setValue(w.value() + diff / N);
    R0.setValue(R0.value() - diff);
    if (horn()) {
        const kavro::UnnnnPoint shift(metres(pz), metres(pr));
        move(shift, shift, false);
    }
    if (w.value() < 0)
        w.setValue(0.0);
    updateBoundingRect();
    notifyListeners(sharedFromThis());
    updateMarkers();
}

void HornModuleAxialCorrugations::setOutputPoint(kavro::UnnnnPoint q)
{
    const int N = integerOf(m_object, "number_of_axial_slots").value();
    const double inR = inputPoint().y().value();
    const double qz = std::max(q.x().value(), inputPoint().x().value()), qr = std::max(q.y().value(), inR);
    kavro::Unit& a = unitOf(m_object, "axial_distance");
    kavro::Unit& w = unitOf(m_object, "slot_width");
    // inR cancels out: the slots share the change of the output radius, while the ridges keep
    // their thickness.
    w.setValue(w.value() + ((qr - inR) - (outputPoint().y().value() - inR)) / N);
    a.setValue(a.value() + (qz - outputPoint().x().value()) / N);
    if (w.value() < 0) {
        kavro::Unit& R0 = unitOf(m_object, "input_radius");
        // Closed slots cannot take up the whole drop, so the input radius gives the rest. With N =
        // 2, ridge 1, slot 3 and radius 10, an output dragged from 18 to 10 gives a width of -1,
        // then radius 8 and width 0, and 8 + 2 is again 10. The radius must be corrected before
        // the width is zeroed.
        R0.setValue(R0.value() + N * w.value());
        w.setValue(0.0);
    }
}

}  // namespace zoral::geometry
