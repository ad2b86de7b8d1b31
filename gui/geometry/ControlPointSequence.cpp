// ControlPointSequence.cpp — the list operations and the geometric queries of control points.
#include "ControlPointSequence.h"

#include <cmath>
#include <optional>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// Edits an ordered list of points, each a pair of upper and lower markers, and answers geometric
// queries about the polyline through the upper ones. Each edit changes m_points, calls the owner's
// hooks and ends with pointsChanged, which therefore finds the list in its new state. Insertion
// and removal also call storePoints, while a replacement or a move does not call it from here. The
// property rows work on the same list: a row carries a list index, and writing its value goes
// through movePoint.
ControlPoint ControlPointSequence::insertPoint(int index, const ControlPoint& point)
{
    m_points.insert(index, point);
    pointInserted(index);
    storePoints();
    pointsChanged();
    return point;
}

ControlPoint ControlPointSequence::removePoint(int index)
{
    // The copy is taken first because the entry is gone after removeAt. pointRemoving runs while
    // the index still names the old point, so the owner can look it up.
    const ControlPoint removed = m_points.at(index);
    pointRemoving(index);
    m_points.removeAt(index);
    storePoints();
    pointsChanged();
    return removed;
}

ControlPoint ControlPointSequence::replacePoint(int index, const ControlPoint& point)
{
    // The owner sees a removal and an insertion at the same index: pointRemoving runs before the
    // old point leaves, pointInserted after the new one is in.
    pointRemoving(index);
    m_points.removeAt(index);
    m_points.insert(index, point);
    pointInserted(index);
    pointsChanged();
    return point;
}

void ControlPointSequence::movePoint(int index, const kavro::UnnnnPoint& position)
{
    const ControlPoint& p = m_points.at(index);
    p.upper->setPoint(position);
    // The lower marker is derived from the same position, which keeps the pair symmetric about the
    // axis: a move to (10, 4) puts it at (10, -4).
    p.lower->setPoint(mirroredPoint(position));
    pointMoved(index);
    pointsChanged();
}

int ControlPointSequence::indexOfMarker(const TObject* marker) const
{
    for (int i = 0; i < m_points.size(); ++i)
        if (m_points[i].upper.get() == marker || m_points[i].lower.get() == marker)
            return i;
    return -1;
}

bool ControlPointSequence::isPlaceholder(int index) const
{
    // The range check comes first, so -1 or an index past the end simply gives false.
    return index >= 0 && index < m_points.size() && m_points[index].upper &&
           m_points[index].upper->kind() == kHiddenPointMarker;
}

bool ControlPointSequence::isLowerMarker(const TObject* marker) const
{
    // The walk stops at the first match, so false means either an upper marker or a marker that
    // belongs to no point.
    for (const ControlPoint& p : m_points) {
        if (p.upper.get() == marker)
            return false;
        if (p.lower.get() == marker)
            return true;
    }
    return false;
}

Outline ControlPointSequence::outline() const
{
    Outline out;
    for (const ControlPoint& p : m_points)
        if (p.upper)
            out.push_back(p.upper->point().toPointF());
    // With closing enabled and three upper markers this returns four points, while outlineNormals
    // returns two normals, for the segments between the markers.
    if (m_closingEnabled)
        out.push_back(m_closingPoint.toPointF());
    return out;
}

Outline ControlPointSequence::outlineNormals() const
{
    Outline points;
    for (const ControlPoint& p : m_points)
        if (p.upper)
            points.push_back(p.upper->point().toPointF());
    return segmentNormals(points);
}

int ControlPointSequence::nearestSegment(const kavro::UnnnnPoint& point) const
{
    const QPointF q = point.toPointF();
    double best = 1.7976931348623157e308;
    int result = -1;
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const QPointF a = m_points[i].upper->point().toPointF(), b = m_points[i + 1].upper->point().toPointF();
        const QPointF d = b - a;
        const double L2 = d.x() * d.x() + d.y() * d.y();
        if (!(L2 > 0))  // a segment of no length has no inside to project onto
            continue;
        // t is where the foot of q falls along the segment, as a fraction of its length. For a =
        // (0, 0), b = (10, 0) and q = (4, 3), L2 is 100, t is 40 / 100 = 0.4 and dist is 30 / 100
        // * 10 = 3.
        const double t = ((q.x() - a.x()) * d.x() + (q.y() - a.y()) * d.y()) / L2;
        const double dist = std::fabs(d.x() * (a.y() - q.y()) - d.y() * (a.x() - q.x())) / L2 * std::sqrt(L2);
        // A foot exactly on an end point counts for neither adjoining segment, and an equal
        // distance leaves the earlier segment chosen.
        if (t > 0 && t < 1 && dist < best) {
            best = dist;
            result = i;
        }
    }
    return result;
}

QList<zoral::link::PropertyDescriptor> ControlPointSequence::pointRows(int first) const
{
    QList<zoral::link::PropertyDescriptor> list;
    for (int i = first; i < m_points.size(); ++i) {
        if (isPlaceholder(i))  // a point still being drawn is not the user's yet
            continue;
        // The label counts from first, whereas the row keeps the list index: with first = 2, the
        // point at index 3 is labelled z(2) and its row carries 3.
        const int n = i - first + 1;
        list.append(
            zoral::link::PropertyDescriptor("pnt_x", i, QString("z(%1)").arg(n), QString("nodes(%1,1)").arg(n), {}));
        list.append(
            zoral::link::PropertyDescriptor("pnt_y", i, QString("r(%1)").arg(n), QString("nodes(%1,2)").arg(n), {}));
    }
    return list;
}

namespace {
// The coordinate a row names, in its display unit, or nothing for a row that names no point.
std::optional<kavro::Unit> coordinateOf(const QList<ControlPoint>& points, const zoral::link::PropertyDescriptor& row)
{
    // An empty path becomes -1, which the range test below rejects together with indexes past the
    // end.
    const int i = row.indexPath.empty() ? -1 : row.indexPath.front();
    if ((row.group != "pnt_x" && row.group != "pnt_y") || i < 0 || i >= points.size() || !points[i].upper)
        return std::nullopt;
    const kavro::UnnnnPoint p = points[i].upper->point();
    return row.group == "pnt_x" ? p.x() : p.y();
}
}  // namespace

QVariant ControlPointSequence::pointValue(const zoral::link::PropertyDescriptor& row) const
{
    const std::optional<kavro::Unit> c = coordinateOf(m_points, row);
    return c ? QVariant::fromValue(kavro::Real(c->valueInUnit())) : QVariant();
}

QString ControlPointSequence::pointValueText(const zoral::link::PropertyDescriptor& row) const
{
    const std::optional<kavro::Unit> c = coordinateOf(m_points, row);
    return c ? c->toString() : QString();
}

bool ControlPointSequence::setPointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    // coordinateOf serves as the row check, so past this point the index is in range and the point
    // has an upper marker.
    if (!coordinateOf(m_points, row) || !value.canConvert<kavro::Real>())
        return false;
    const int i = row.indexPath.front();
    const kavro::UnnnnPoint p = pointPosition(i);
    // Both coordinates are copied and just the named one is changed, with the number taken in its
    // display unit. movePoint then updates both markers and reports the change.
    kavro::Unit z = p.x(), r = p.y();
    (row.group == "pnt_x" ? z : r).setValueInUnit(value.value<kavro::Real>().value());
    movePoint(i, kavro::UnnnnPoint(z, r));
    return true;
}

void ControlPointSequence::setClosingPoint(const kavro::UnnnnPoint& p)
{
    m_closingPoint = p;
    pointsChanged();
}

}  // namespace zoral::geometry
