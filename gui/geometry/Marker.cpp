// Marker.cpp — markers and their creation by kind.
#include "Marker.h"

#include "ControlPointSequence.h"
#include "Subreflectors.h"

#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// Markers keep a point relative to their owner and leave the moving to it: a drag, moveTo and a
// typed coordinate all end in move, which hands the difference to the owner's childMoved and never
// writes m_point itself. The property rows read the same point back, with the sign of a lower
// marker's radius turned so that both halves of a pair read alike. The end points of a
// subreflector get extra rules for their rows. Creation by kind comes last, with paired markers
// placed at a point and its mirror image.
MarkerPtr Marker::create(int kind, const TObjectPtr& parent) { return makeNode<Marker>(kind, parent); }

kavro::UnnnnPoint Marker::absolutePoint() const
{
    const TObjectPtr owner = parent();
    if (!owner)
        return kavro::UnnnnPoint(kavro::Unit("mm", 0), kavro::Unit("mm", 0));
    return owner->absolutePosition() + m_point;
}

void Marker::move(const kavro::UnnnnPoint& from, const kavro::UnnnnPoint& d, bool)
{
    // m_point stays as it is until someone calls setPoint, so code after a move must not assume
    // that the marker has reached its target.
    if (const TObjectPtr owner = parent())
        owner->childMoved(*this, from, d);
}

void Marker::moveTo(const kavro::UnnnnPoint& target)
{
    if (!parent())
        return;
    // Both points are absolute, so the owner's position cancels out: with the owner at z = 100 mm
    // and the point at 5 mm, a target of 120 mm gives a step of 15 mm.
    const kavro::UnnnnPoint a = absolutePoint();
    move(a, target - a, false);
}

bool Marker::changesParentLength() const
{
    const TObjectPtr owner = parent();
    return owner && owner->markerChangesLength(*this);
}

QList<zoral::link::PropertyDescriptor> Marker::propertyItems() const
{
    if (m_kind != kControlPointMarker)
        return {};
    // Built on every call: the point's number follows insertions and removals before it.
    QString suffix;
    const TObjectPtr owner = parent();
    if (const auto* sequence = dynamic_cast<const ControlPointSequence*>(owner.get())) {
        // A marker that the sequence does not know gives -1 and keeps the plain names "z" and "r".
        const int i = sequence->indexOfMarker(this);
        if (i != -1)
            suffix = QString("(%1)").arg(dynamic_cast<const SubreflectorLinear*>(owner.get()) ? i + 1 : i);
    }
    return {zoral::link::PropertyDescriptor("Marker", 0, "z" + suffix, QString(), QString()),
            zoral::link::PropertyDescriptor("Marker", 1, "r" + suffix, QString(), QString())};
}

// False as well when the owner is no control-point sequence; the radius then keeps its stored
// sign.
bool Marker::isLowerOfPair() const
{
    const TObjectPtr owner = parent();
    const auto* sequence = dynamic_cast<const ControlPointSequence*>(owner.get());
    return sequence && sequence->isLowerMarker(this);
}

std::optional<kavro::Unit> Marker::rowCoordinate(const zoral::link::PropertyDescriptor& row) const
{
    const int k = row.indexPath.empty() ? -1 : row.indexPath.back();
    if (k == 0)
        return m_point.x();
    if (k != 1)
        return std::nullopt;
    kavro::Unit r = m_point.y();
    if (isLowerOfPair()) {
        // The limits go first: a lower marker at -5 mm within [-20, 0] has to show 5 mm, which
        // lies outside them.
        r.setUnlimited();
        r.setValue(-r.value());
    }
    return r;
}

namespace {
// Whether the marker belongs to the first or the last point of a subreflector, which stay on the
// axis at z > 0.
bool isSubreflectorEnd(const Marker& marker)
{
    const TObjectPtr owner = marker.parent();
    const auto* reflector = dynamic_cast<const SubreflectorLinear*>(owner.get());
    return reflector && reflector->isEndPoint(reflector->indexOfMarker(&marker));
}
}  // namespace

QVariant Marker::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    const std::optional<kavro::Unit> c = rowCoordinate(row);
    if (!c)
        return {};
    kavro::Real v(c->valueInUnit());
    if (isSubreflectorEnd(*this)) {
        // rowCoordinate has already turned away an empty index path, so back() has an element
        // here. The end's radius has no editable value, though itemValueText still gives its text.
        if (row.indexPath.back() == 1)
            return {};
        v.setMinimum(0);
        v.setMinimumExcluded(true);  // in front of the aperture, not in it
    }
    return QVariant::fromValue(v);
}

QString Marker::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    const std::optional<kavro::Unit> c = rowCoordinate(row);
    return c ? c->toString() : QString();
}

void Marker::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const int k = row.indexPath.empty() ? -1 : row.indexPath.back();
    if ((k != 0 && k != 1) || !value.canConvert<kavro::Real>())
        return;
    // The number is in the display unit, as itemValue gave it out, hence setValueInUnit below.
    double v = value.value<kavro::Real>().value();
    if (isSubreflectorEnd(*this)) {
        if (k == 1)
            return;
        v = std::max(0.0, v);
    }
    kavro::Unit z = m_point.x(), r = m_point.y();
    if (k == 0) {
        z.setUnlimited();
        z.setValueInUnit(v);
    } else {
        // Undoes the mirroring of rowCoordinate: 5 typed for a lower marker means a target radius
        // of -5. Lifting the limits leaves the decision on the new place to the owner.
        r.setUnlimited();
        r.setValueInUnit(isLowerOfPair() ? -v : v);
    }
    move(m_point, kavro::UnnnnPoint(z, r) - m_point, false);
}

namespace MarkerManager {

MarkerPtr createEndMarker(const TObjectPtr& parent) { return Marker::create(kEndMarker, parent); }
MarkerPtr createMirroredEndMarker(const TObjectPtr& parent) { return Marker::create(kMirroredEndMarker, parent); }

MarkerPtr createMismatchMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    MarkerPtr m = Marker::create(kMismatchMarker, parent);
    m->setPoint(p);
    return m;
}

namespace {
// Both markers get the same kind, so the kind cannot tell upper from lower; isLowerOfPair asks the
// owning sequence instead.
MarkerPair pairOf(int kind, const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    MarkerPair pair{Marker::create(kind, parent), Marker::create(kind, parent)};
    pair.upper->setPoint(p);
    pair.lower->setPoint(mirroredPoint(p));
    return pair;
}
}  // namespace

MarkerPair createControlPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kControlPointMarker, parent, p);
}
MarkerPair createSplinePointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kSplinePointMarker, parent, p);
}
MarkerPair createHiddenPointMarker(const TObjectPtr& parent, const kavro::UnnnnPoint& p)
{
    return pairOf(kHiddenPointMarker, parent, p);
}

}  // namespace MarkerManager

}  // namespace zoral::geometry
