// HornModule.cpp — ends, markers, drags and limits shared by every horn module.
#include "HornModule.h"

#include "Horn.h"
#include "Marker.h"
#include "TError.h"

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// The bound is huge but finite, so jointRadiusRange can add it to a radius or subtract a radius
// from it, and the result is still an ordinary number that compares normally.
UnitQuad UnitQuad::unbounded()
{
    UnitQuad q;
    q.first = q.second = q.third = q.fourth = kavro::Unit("m", kUnboundedMetres);
    return q;
}

// Each field is decided on value() alone, and the chosen Unit is copied whole, so the result may
// mix fields from both arguments.
UnitQuad UnitQuad::minimum(const UnitQuad& a, const UnitQuad& b)
{
    auto smaller = [](const kavro::Unit& x, const kavro::Unit& y) { return y.value() < x.value() ? y : x; };
    UnitQuad q;
    q.first = smaller(a.first, b.first);
    q.second = smaller(a.second, b.second);
    q.third = smaller(a.third, b.third);
    q.fourth = smaller(a.fourth, b.fourth);
    return q;
}

// The start point and the flag play no part in the base behaviour. Because moveBy is virtual, a
// module that overrides it also changes what move does.
void HornModule::move(const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d, bool) { moveBy(d); }

void HornModule::moveBy(const kavro::UnnnnPoint& d)
{
    // Zeroing a copy of d.y() keeps its unit for the addition below. A module stays on the axis,
    // so the radial part of a drag never reaches its position.
    kavro::Unit radial = d.y();
    radial.setValue(0.0);
    setPosition(position() + kavro::UnnnnPoint(d.x(), radial));
    m_boundingRect.translate(d.x().value(), 0.0);
}

void HornModule::childMoved(Marker& marker, const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d)
{
    // The index is the order in which createMarkers added the markers: 0 input, 1 output, 2 and 3
    // their mirror images. Dragging marker 3 by (1, -2) therefore becomes an output move of (1,
    // 2).
    const int index = markerIndex(&marker);
    kavro::UnnnnPoint shift = d;
    if (index == 2 || index == 3)  // a mirrored marker moves the other way
        shift = kavro::UnnnnPoint(d.x(), -d.y());
    if (index == 0 || index == 2)
        moveInput(shift);
    else
        moveOutput(shift);
}

bool HornModule::markerChangesLength(const Marker& marker) const
{
    const int index = markerIndex(&marker);
    // nextModule() is also null for a module outside a horn, so horn() has to be tested separately
    // to single out the last module.
    return (index == 1 || index == 3) && horn() && !nextModule();
}

std::shared_ptr<Horn> HornModule::horn() const { return std::dynamic_pointer_cast<Horn>(parent()); }

std::shared_ptr<HornModule> HornModule::nextModule() const
{
    const std::shared_ptr<Horn> h = horn();
    if (!h)
        return nullptr;
    const int i = h->indexOf(this);
    // A negative index means the horn does not hold this module. With three modules, index 2 fails
    // the second test and gives null, as the last module has no successor.
    return i >= 0 && i < h->moduleCount() - 1 ? h->moduleAt(i + 1) : nullptr;
}

std::shared_ptr<HornModule> HornModule::previousModule() const
{
    const std::shared_ptr<Horn> h = horn();
    if (!h)
        return nullptr;
    const int i = h->indexOf(this);
    // Requiring at least 1 rules out both the first module and one the horn does not hold.
    return i >= 1 ? h->moduleAt(i - 1) : nullptr;
}

// The order of these calls is what childMoved, updateMarkers and the other index tests rely on.
// sharedFromThis() needs an owning shared pointer, so this cannot be called from a constructor.
void HornModule::createMarkers()
{
    const TObjectPtr self = sharedFromThis();
    addMarker(MarkerManager::createEndMarker(self));
    addMarker(MarkerManager::createEndMarker(self));
    addMarker(MarkerManager::createMirroredEndMarker(self));
    addMarker(MarkerManager::createMirroredEndMarker(self));
}

void HornModule::updateMarkers()
{
    // updateMarkers may run before createMarkers has, or on a module that has fewer markers; the
    // fixed indices below need all four.
    if (markers().size() < 4)
        return;
    const kavro::UnnnnPoint p = inputPoint(), q = outputPoint();
    markers()[0]->setPoint(p);
    markers()[1]->setPoint(q);
    markers()[2]->setPoint(mirroredPoint(p));
    markers()[3]->setPoint(mirroredPoint(q));
}

void HornModule::refresh()
{
    // The profile recomputes first, so that markers and parent read its new data. Without a parent
    // the markers are left as they are.
    if (m_profile)
        m_profile->updateData();
    if (TObjectPtr up = parent()) {
        updateMarkers();
        up->childChanged(sharedFromThis());
    }
}

// The module does not change itself here: the horn carries out the move, since a joint also
// belongs to the neighbour. Outside a horn the call does nothing.
void HornModule::moveInput(const kavro::UnnnnPoint& d)
{
    if (const std::shared_ptr<Horn> h = horn())
        h->moveModuleInput(std::static_pointer_cast<HornModule>(sharedFromThis()), d);
}

void HornModule::moveOutput(const kavro::UnnnnPoint& d)
{
    if (const std::shared_ptr<Horn> h = horn())
        h->moveModuleOutput(std::static_pointer_cast<HornModule>(sharedFromThis()), d);
}

void HornModule::setInputPoint(kavro::UnnnnPoint p)
{
    kavro::Unit z = p.x(), r = p.y();
    if (r.value() < 0)
        r.setValue(0.0);
    // The input may not pass the output: z stops at the output's z, which is read before the
    // profile's length changes.
    const double outZ = outputPoint().x().value();
    if (z.value() > outZ)
        z.setValue(outZ);
    if (m_profile) {
        m_profile->setInputRadius(r);
        kavro::Unit l = m_profile->profileLength();
        // The point is relative to the module, so z is how far the input advances: length 10 with
        // the input moved to z = 2 leaves 8. This counts on the old input lying at z = 0.
        l.setValue(l.value() - z.value());
        m_profile->setProfileLength(l);
    }
    // Shifting the module by the same z makes up for the shorter length, so the output end stays
    // where it was in the horn. The base moveBy ignores the radius in the shift.
    if (horn()) {
        const kavro::UnnnnPoint shift(z, r);
        move(shift, shift, false);
    }
}

void HornModule::setOutputPoint(kavro::UnnnnPoint q)
{
    kavro::Unit z = q.x(), r = q.y();
    const double inZ = inputPoint().x().value();
    if (z.value() < inZ)
        z.setValue(inZ);
    if (r.value() < 0)
        r.setValue(0.0);
    if (m_profile) {
        m_profile->setOutputRadius(r);
        kavro::Unit l = m_profile->profileLength();
        // The length is measured from the input, which stays put, so no move is needed as in
        // setInputPoint. A point short of the input was raised to inZ above and gives length 0.
        l.setValue(z.value() - inZ);
        m_profile->setProfileLength(l);
    }
}

void HornModule::boundToEnds(double atLeast)
{
    const kavro::UnnnnPoint p1 = inputPoint(), p2 = outputPoint();
    // End radii 3 and 5 with atLeast 4 give m = 5, so the rectangle runs from -5 with height 10. A
    // module that bulges beyond its ends passes its own largest radius as atLeast.
    const double m = std::max({p1.y().value(), p2.y().value(), atLeast});
    m_boundingRect = QRectF(p1.x().value(), -m, p2.x().value() - p1.x().value(), 2 * m);
}

kavro::Unit HornModule::maxDistanceTo(const kavro::UnnnnPoint& p) const
{
    // Squared distances are compared and the root is taken once at the end. An empty outline gives
    // 0.
    double best = 0;
    for (const QPointF& q : outlinePoints()) {
        const double dz = q.x() - p.x().value(), dr = q.y() - p.y().value();
        best = std::max(best, dz * dz + dr * dr);
    }
    return kavro::Unit("m", std::sqrt(best));
}

bool HornModule::isHornOutputMarker(const Marker& marker) const
{
    const int index = markerIndex(&marker);
    const std::shared_ptr<Horn> h = horn();
    if (markers().size() < 3 || index == 0 || index == 2 || !h)
        return false;
    return h->indexOf(this) + 1 == h->moduleCount();
}

bool HornModule::endsLinked(const zoral::link::ClassBasePtr& object, const QString& name, const AttributeReference& in,
                            const AttributeReference& out) const
{
    if (name.isEmpty())
        return false;
    // A matching attribute counts as linked only if there is a neighbour to share it. A first
    // module's input radius is therefore free, and the test goes on to the output side.
    if (object == in.object && name == in.attribute && previousModule())
        return true;
    return object == out.object && name == out.attribute && nextModule();
}

AttributeReference HornModule::endsLinkedAttribute(const zoral::link::ClassBasePtr& object, const QString& name,
                                                   const AttributeReference& in, const AttributeReference& out) const
{
    if (!name.isEmpty() && object == in.object && name == in.attribute)
        if (const HornModulePtr previous = previousModule())
            return previous->outputAttribute();
    if (!name.isEmpty() && object == out.object && name == out.attribute)
        if (const HornModulePtr next = nextModule())
            return next->inputAttribute();
    // Reached when the attribute is neither end or the neighbour is absent, the same cases in
    // which endsLinked answers false; ask that first.
    throw TError("No such object or path!");
}

QList<zoral::link::PropertyDescriptor> HornModule::propertyItems() const
{
    QList<zoral::link::PropertyDescriptor> list{headerRow()};
    for (const zoral::link::ClassBasePtr& o : rowObjects())
        if (o)
            list += o->propertyItems();
    return list;
}

zoral::link::ClassBasePtr HornModule::rowOwner(const zoral::link::PropertyDescriptor& row) const
{
    // The first object whose type matches the row's group wins, so two row objects of the same
    // type could not be told apart here.
    for (const zoral::link::ClassBasePtr& o : rowObjects())
        if (o && row.group == QString::fromStdString(o->type()))
            return o;
    return nullptr;
}

std::shared_ptr<zoral::link::PropertyObject> HornModule::ownerOf(const zoral::link::PropertyDescriptor& row) const
{
    return rowOwner(row);
}

namespace {

// Whether the row is the attribute of the module's input (output) radius.
bool isEndRow(const HornModule& module, const zoral::link::ClassBasePtr& o, const zoral::link::PropertyDescriptor& row,
              bool input)
{
    // A module may throw TError instead of naming an attribute for an end; such a module simply
    // has no end row on that side.
    try {
        const AttributeReference end = input ? module.inputAttribute() : module.outputAttribute();
        return end.object == o && !end.attribute.isEmpty() && end.attribute == row.name;
    } catch (const TError&) {
        return false;
    }
}

}  // namespace

std::pair<double, double> HornModule::jointRadiusRange(bool input) const
{
    const std::shared_ptr<Horn> h = horn();
    const HornModulePtr self = std::dynamic_pointer_cast<HornModule>(sharedFromThis());
    UnitQuad q = input ? inputLimits() : outputLimits();
    if (h && self) {
        const int k = h->indexOf(this);
        // Within a horn the limits of the joint replace the module's own, because the neighbour
        // must be able to follow. For the first and last module the index passed to moduleAt lies
        // outside the list, so moduleAt and moduleJointLimits have to cope with that.
        q = input ? Horn::moduleJointLimits(h->moduleAt(k - 1), self)
                  : Horn::moduleJointLimits(self, h->moduleAt(k + 1));
    }
    const double r = (input ? inputPoint() : outputPoint()).y().value();
    // The fourth limit is the permitted decrease and the third the increase: radius 5 with fourth
    // 2 and third 3 gives {3, 8}.
    return {r - q.fourth.value(), r + q.third.value()};
}

QVariant HornModule::withJointLimits(const QVariant& value, bool input, double factor) const
{
    auto [lowest, highest] = jointRadiusRange(input);
    if (value.userType() == qMetaTypeId<kavro::Unit>())
        return rows::narrowed(value, lowest, highest);
    // The range is in metres, the Real in multiples of factor: 0.002 to 0.005 with factor 0.001
    // becomes 2 to 5. The test on factor also prevents a division by zero.
    if (value.userType() == qMetaTypeId<kavro::Real>() && factor > 0)
        return rows::narrowed(value, lowest / factor, highest / factor);
    return value;
}

QVariant HornModule::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    const zoral::link::ClassBasePtr o = rowOwner(row);
    if (!o)
        return {};
    QVariant v = o->itemValue(row);
    // Outside a horn there is no joint to limit the radius, so the object's own limits stand. A
    // row that serves as both ends is narrowed by both ranges in turn.
    if (horn() && v.userType() == qMetaTypeId<kavro::Unit>()) {
        if (isEndRow(*this, o, row, true))
            v = withJointLimits(v, true);
        if (isEndRow(*this, o, row, false))
            v = withJointLimits(v, false);
    }
    return v;
}

QString HornModule::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    const zoral::link::ClassBasePtr o = rowOwner(row);
    return o ? o->itemValueText(row) : QString();
}

void HornModule::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const zoral::link::ClassBasePtr o = rowOwner(row);
    if (!o)
        return;
    const bool isInput = isEndRow(*this, o, row, true), isOutput = isEndRow(*this, o, row, false);
    if ((isInput || isOutput) && value.canConvert<kavro::Unit>()) {
        // The joint moves, so the neighbouring module's radius follows; outside a horn nothing does.
        const kavro::Unit typed = value.value<kavro::Unit>();
        // The horn takes displacements, not radii: typing 6 over a stored 4 asks for a move of +2.
        const double delta = typed.value() - o->itemValue(row).value<kavro::Unit>().value();
        kavro::Unit zero = typed, dr = typed;
        // Both copies carry the limits of the typed radius, which do not apply to a displacement,
        // since a delta may well be negative.
        zero.setUnlimited();
        dr.setUnlimited();
        zero.setValue(0.0);
        dr.setValue(delta);
        if (isInput)
            moveInput(kavro::UnnnnPoint(zero, dr));
        else
            moveOutput(kavro::UnnnnPoint(zero, dr));
        // The typed value is not written here; the radius changes only through the horn's move.
        return;
    }
    o->setItemValueAndNotify(row, value);
    refresh();
    shapeEdited();
}

void HornModule::shapeEdited()
{
    // Markers and extent are brought up to date before the horn lays out its modules, mismatches
    // are looked for in the new layout, and the parent is told last, when all of it is settled.
    updateMarkers();
    updateBoundingRect();
    if (const std::shared_ptr<Horn> h = horn()) {
        h->layoutModules();
        h->updateMismatches();
    }
    notifyParent();
}

double largestRadius(const Outline& points)
{
    // Starting from 0 means that no points, or only points below the axis, give 0.
    double m = 0;
    for (const QPointF& p : points)
        m = std::max(m, p.y());
    return m;
}

QRectF outlineExtent(const Outline& points)
{
    if (points.empty())
        return {};
    // The extremes start from the first point, not from 0, because an outline can lie wholly at
    // negative z: (-5, 1) and (-2, 3) give the rectangle (-5, -3, 3, 6), while a start at 0 would
    // stretch it to z = 0.
    double zmin = points.front().x(), zmax = zmin, rmax = points.front().y();
    for (const QPointF& p : points) {
        zmin = std::min(zmin, p.x());
        zmax = std::max(zmax, p.x());
        rmax = std::max(rmax, p.y());
    }
    return QRectF(zmin, -rmax, zmax - zmin, 2 * rmax);
}

}  // namespace zoral::geometry
