// HornExteriorLinear.cpp — control points of the exterior wall and their storage in "nodes".
#include "HornExteriorLinear.h"

#include "ControlPointCommands.h"
#include "Horn.h"
#include "MirrorAccess.h"

#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// Holds the outer wall as pairs of control markers, one above the axis and one mirrored below, and
// keeps them matched with the "nodes" table of its object. With a horn as parent, pair 0 is the
// horn's aperture and pair k belongs to row k - 1. rebuildControlPoints and backObjectChanged
// carry the table into the markers, while storePoints and writeRow carry the markers back. Marker
// drags and coordinate edits go through movePoint, and points are added or removed by undo
// commands.
std::shared_ptr<HornExteriorLinear> HornExteriorLinear::create(const TObjectPtr& parent,
                                                               const zoral::link::ClassBasePtr& object)
{
    auto e = makeNode<HornExteriorLinear>(parent, object);
    e->rebuildControlPoints();
    e->updateBoundingRect();
    return e;
}

// The position comes from the horn but is expressed in the wall's own length unit. Without a horn
// the origin serves instead.
kavro::UnnnnPoint HornExteriorLinear::aperturePoint() const
{
    const QString u = members::itemText(m_object, "length_unit");
    const std::shared_ptr<Horn> h = horn();
    const kavro::UnnnnPoint p = h ? h->outputPoint() : kavro::UnnnnPoint("m", 0, 0);
    return kavro::UnnnnPoint(members::lengthIn(u, p.x().value()), members::lengthIn(u, p.y().value()));
}

QList<zoral::link::PropertyDescriptor> HornExteriorLinear::propertyItems() const
{
    QList<zoral::link::PropertyDescriptor> list{headerRow()};
    if (m_object)
        list += pointRows(1);  // the aperture point is the horn's, not a node
    return list;
}

QVariant HornExteriorLinear::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    QVariant v = pointValue(row);
    // The radius row gets a lower bound of 0, because the wall must not cross the axis.
    if (row.group == "pnt_y" && v.isValid()) {
        kavro::Real r = v.value<kavro::Real>();
        r.setMinimum(0);
        v = QVariant::fromValue(r);
    }
    return v;
}

// Discards all pairs and creates them anew, so marker pointers held elsewhere no longer belong to
// the wall afterwards.
void HornExteriorLinear::rebuildControlPoints()
{
    const QString u = members::itemText(m_object, "length_unit");
    const double f = members::lengthFactor(u);
    m_points.clear();
    clearMarkers();
    const std::shared_ptr<Horn> h = horn();
    // A horn without modules has no aperture to start from, so the wall stays without points.
    if (h && h->moduleCount() == 0)
        return;
    auto add = [this](const kavro::UnnnnPoint& p) {
        const ControlPoint pair = MarkerManager::createControlPointMarker(sharedFromThis(), p);
        addMarker(pair.upper);
        addMarker(pair.lower);
        m_points.append(pair);
    };
    if (h)
        add(aperturePoint());
    // Table values are multiplied by the unit factor, and writeRow divides by it again. With a
    // factor of 0.001, a stored 50 becomes 0.05 and is written back as 50.
    for (const auto& row : members::rows2Of(m_object, "nodes"))
        add(kavro::UnnnnPoint(members::lengthIn(u, row[0].value() * f), members::lengthIn(u, row[1].value() * f)));
}

// Moves the existing pairs to the table's values without creating or dropping any, so the markers
// themselves survive. A change in the number of rows needs rebuildControlPoints.
void HornExteriorLinear::backObjectChanged()
{
    const QString u = members::itemText(m_object, "length_unit");
    const double f = members::lengthFactor(u);
    const auto& rows = members::rows2Of(m_object, "nodes");
    for (int k = 0; k < m_points.size(); ++k) {
        kavro::UnnnnPoint p = aperturePoint();
        // Pair 0, and a pair that has no row, keep the aperture point set above.
        if (k >= 1 && k - 1 < static_cast<int>(rows.size()))
            p = kavro::UnnnnPoint(members::lengthIn(u, rows[static_cast<std::size_t>(k - 1)][0].value() * f),
                                  members::lengthIn(u, rows[static_cast<std::size_t>(k - 1)][1].value() * f));
        m_points[k].upper->setPoint(p);
        m_points[k].lower->setPoint(mirroredPoint(p));
    }
    pointsChanged();
}

// Writes pair k into row k - 1, so pair 1 fills row 0. Only the upper marker is read, since the
// lower one is its mirror image.
void HornExteriorLinear::writeRow(int k)
{
    auto& rows = members::rows2Of(m_object, "nodes");
    if (k < 1 || k > static_cast<int>(rows.size()))
        return;  // the aperture pair is no node
    const double f = members::lengthFactor(members::itemText(m_object, "length_unit"));
    const kavro::UnnnnPoint q = m_points[k].upper->point();
    rows[static_cast<std::size_t>(k - 1)][0].setValue(q.x().value() / f);
    rows[static_cast<std::size_t>(k - 1)][1].setValue(q.y().value() / f);
    m_points[k].upper->setParent(sharedFromThis());
    m_points[k].lower->setParent(sharedFromThis());
}

void HornExteriorLinear::storePoints()
{
    const int n = m_points.size();
    if (n < 1)  // no aperture pair: nothing to write, and never a table of -1 rows
        return;
    // The table is resized first, because writeRow ignores rows beyond its end. Four pairs give
    // three rows, as the aperture is not stored.
    members::rows2Of(m_object, "nodes").resize(static_cast<std::size_t>(n - 1));
    for (int k = 1; k < n; ++k)
        writeRow(k);
}

// Expects the new pair to be in m_points at this index already, and makes its markers children of
// the wall again.
void HornExteriorLinear::pointInserted(int index)
{
    m_points[index].upper->setParent(sharedFromThis());
    m_points[index].lower->setParent(sharedFromThis());
    addMarker(m_points[index].upper);
    addMarker(m_points[index].lower);
}

// Has to run while the pair is still in m_points, since its markers are looked up by index.
void HornExteriorLinear::pointRemoving(int index)
{
    // A removed pair is no longer drawn or picked; the command that took it out keeps it.
    removeMarker(m_points[index].upper.get());
    removeMarker(m_points[index].lower.get());
}

void HornExteriorLinear::pointsChanged()
{
    updateBoundingRect();
    notifyParent();
}

void HornExteriorLinear::childMoved(Marker& marker, const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d)
{
    const int k = indexOfMarker(&marker);
    if (k >= 0 && m_object) {
        kavro::Unit dz = d.x(), dr = d.y();
        dr.setUnlimited();
        // The lower marker mirrors the upper one, so its radial movement is reversed: dragging it
        // down by 0.01 enlarges the radius by 0.01.
        if (isLowerMarker(&marker))
            dr.setValue(-dr.value());
        if (k == 0)  // the aperture point belongs to the horn
            return;
        const kavro::UnnnnPoint c = pointPosition(k);
        // With a radius of 0.02 and a movement of -0.05, dr becomes -0.02 and the point ends at
        // radius 0.
        if (dr.value() < 0 && c.y().value() < -dr.value())  // stop on the axis, never cross it
            dr.setValue(-c.y().value());
        movePoint(k, c + kavro::UnnnnPoint(dz, dr));
    }
    updateBoundingRect();
    notifyParent();
}

// Within a horn, the first pair is set back on the aperture before the base class handles the
// move. With an empty horn there is nothing to attach to and the move is dropped.
void HornExteriorLinear::moveBy(const kavro::UnnnnPoint& d)
{
    const std::shared_ptr<Horn> h = horn();
    if (!h) {
        HornModule::moveBy(d);
        return;
    }
    if (h->moduleCount() == 0)
        return;
    if (!m_points.isEmpty()) {
        m_points[0].upper->setPoint(aperturePoint());
        m_points[0].lower->setPoint(mirroredPoint(aperturePoint()));
    }
    HornModule::moveBy(d);
}

void HornExteriorLinear::updateBoundingRect()
{
    // The rectangle is in the frame of the outline (relative to the module's position), as every
    // module's is: it starts at the smallest axial coordinate, which for a wall running back from
    // the aperture lies below 0. Without points there is no extent at all.
    setBoundingRect(outlineExtent(outline()));
}

void HornExteriorLinear::setNodeCoordinate(int node, bool axial, double valueInUnit)
{
    // Node numbers are pair indices here, so 1 is the first table row and 0, the aperture, is
    // refused.
    if (node < 1 || node >= m_points.size())
        return;
    const kavro::UnnnnPoint p = pointPosition(node);
    kavro::Unit z = p.x(), r = p.y();
    (axial ? z : r).setValueInUnit(valueInUnit);
    movePoint(node, kavro::UnnnnPoint(z, r));
}

// Lets the horn pass on a changed aperture radius. The axial coordinate stays, and writeRow stores
// nothing for pair 0.
void HornExteriorLinear::setFirstPointRadius(const kavro::Unit& r)
{
    if (m_points.isEmpty())
        return;
    kavro::Unit radius = pointPosition(0).y();
    radius.setValue(r.value());
    radius.setUnit(r.unit());
    movePoint(0, kavro::UnnnnPoint(pointPosition(0).x(), radius));
}

QUndoCommand* HornExteriorLinear::insertPointCommand(kavro::UnnnnPoint p)
{
    return insertOnNearestSegment(std::dynamic_pointer_cast<HornExteriorLinear>(sharedFromThis()), p);
}

QUndoCommand* HornExteriorLinear::removePointCommand(const TObjectPtr& picked)
{
    // At least the aperture point and one node must remain, otherwise there would be no wall
    // segment left.
    if (count() <= 2)
        return nullptr;
    const int k = indexOfMarker(picked.get());
    if (k <= 0)  // not ours, or the aperture point, which is the horn's
        return nullptr;
    return CommandInsertRemoveControlPoint::createRemove(
        k, std::dynamic_pointer_cast<HornExteriorLinear>(sharedFromThis()));
}

// Inserting at index count() places the point behind the last one, at the far end from the
// aperture.
QUndoCommand* HornExteriorLinear::appendPointCommand(const kavro::UnnnnPoint& p)
{
    return CommandInsertRemoveControlPoint::createInsert(
        count(), std::dynamic_pointer_cast<HornExteriorLinear>(sharedFromThis()), p);
}

// The closing point is switched on or off here, and setCursorPoint ignores positions while it is
// off.
void HornExteriorLinear::setCursorVisible(bool visible)
{
    m_closingEnabled = visible;
    pointsChanged();
}

void HornExteriorLinear::setCursorPoint(const kavro::UnnnnPoint& p)
{
    if (m_closingEnabled)
        setClosingPoint(p);
}

}  // namespace zoral::geometry
