// Subreflectors.cpp — loading, drawing and editing of the subreflector modules.
#include "Subreflectors.h"

#include "ControlPointCommands.h"
#include "GeometryFactory.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QSettings>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// ---- piecewise linear ------------------------------------------------------------------------------

std::shared_ptr<SubreflectorLinear> SubreflectorLinear::create(const TObjectPtr& parent,
                                                               const zoral::link::ClassBasePtr& object)
{
    // An object of another type, or none, gives null and no node is made.
    if (!object || object->type() != "piecewise_linear_reflector")
        return nullptr;
    // The points are loaded only after makeNode has returned, because loadPoints hands
    // sharedFromThis() to each marker, which needs a shared pointer that already owns the module.
    // The same call inside the constructor would fail.
    auto s = makeNode<SubreflectorLinear>(parent, object);
    s->loadPoints();
    s->updateBoundingRect();
    return s;
}

namespace {

// A new reflector object with its twin, named "reflector" or with a counter after it; null before
// zoral-analysis has connected.
zoral::link::ClassBasePtr newReflectorObject()
{
    if (!zoral::link::ZoralProxy::exists())
        return nullptr;
    return GeometryFactory::createAnalysisObject(
        "piecewise_linear_reflector",
        zoral::link::ZoralProxy::instance()->uniqueName(QString("reflector"), QString("piecewise_linear_reflector")));
}

// Read from the settings at each call, with mm when nothing is stored.
QString defaultLengthUnit() { return QSettings().value("Model/defaultlengthunit", "mm").toString(); }

// The module on the object (a new one with its twin when none is given). Under a horn the object
// gets `rows` node rows (z, rho), length unit `unit` and no axial offset, and fill writes the rows
// from the horn. Null without object.
std::shared_ptr<SubreflectorLinear> newSubreflector(
    const TObjectPtr& parent, zoral::link::ClassBasePtr object, std::size_t rows, const QString& unit,
    const std::function<void(const Horn&, zoral::values::RealRows<2>&)>& fill)
{
    if (!object)
        object = newReflectorObject();
    if (!object)
        return nullptr;
    auto s = makeNode<SubreflectorLinear>(parent, object);
    // Only a horn as parent causes the rows to be written, and then the rows of an object passed
    // in are replaced too. Under any other parent the object keeps what it holds.
    if (const std::shared_ptr<Horn> horn = std::dynamic_pointer_cast<Horn>(parent)) {
        auto& nodes = members::rows2Of(object, "nodes");
        nodes.resize(rows);
        // Both fill functions put z in column 0 and rho in column 1, so the stored order has to
        // say the same.
        members::member(object, "coor_order").item.setCurrent(QString("z_rho"));
        members::member(object, "length_unit").item.setCurrent(unit);
        // The z values that fill writes are already measured in the horn's coordinates; an axial
        // offset left in the object would shift them a second time.
        members::unitOf(object, "z_offset") = members::lengthIn(unit, 0.0);
        // Runs after the resize, since fill indexes the rows directly and adds none.
        fill(*horn, nodes);
    }
    return s;
}

}  // namespace

std::shared_ptr<SubreflectorLinear> SubreflectorLinear::createDefault(const TObjectPtr& parent,
                                                                      zoral::link::ClassBasePtr object)
{
    // The front surface is z = c + a * sqrt(1 + rho^2 / b2), with every size proportional to R.
    // For R = 0.15 m: u = 0.1, c = 0.45, a = 0.3, w = 0.3, b2 = 0.2025 - 0.09 = 0.1125. On the
    // axis z = 0.75, and at the rim, rho = 0.3, z = 0.45 + 0.3 * sqrt(1.8), about 0.852. The rear
    // surface lies 0.01 further out.
    const auto s = newSubreflector(parent, std::move(object), 10, "m", [](const Horn& horn, auto& nodes) {
        const double R = horn.outputPoint().y().value(), u = R / 1.5;
        const double c = 4.5 * u, a = 3 * u, w = 3 * u, thickness = 0.1 * u, b2 = c * c - a * a;
        for (int k = 0; k < 5; ++k) {
            const double rho = w * k / 4, z = c + a * std::sqrt(1 + rho * rho / b2);
            nodes[static_cast<std::size_t>(k)][0].setValue(z);
            nodes[static_cast<std::size_t>(k)][1].setValue(rho);
            // The rear surface is filled from the end backwards, so the ten nodes form one
            // continuous outline: 0 to 4 run from the axis to the rim in front, 5 to 9 return
            // behind. Nodes 0 and 9 are therefore the two on the axis, as the end point rules
            // require.
            nodes[static_cast<std::size_t>(9 - k)][0].setValue(z + thickness);
            nodes[static_cast<std::size_t>(9 - k)][1].setValue(rho);
        }
    });
    if (!s)
        return nullptr;
    s->loadPoints();
    s->updateBoundingRect();
    return s;
}

void SubreflectorLinear::loadPoints()
{
    const QString u = members::itemText(m_object, "length_unit");
    // f turns a stored number into metres, which is what lengthIn takes beside the unit to show. A
    // node of 25 with the unit mm gives 25 * 0.001 = 0.025 m, shown in mm.
    const double f = members::lengthFactor(u);
    m_points.clear();
    // Points and markers are dropped together before the rows are read; otherwise a second load
    // would leave the old markers beside the new ones.
    clearMarkers();
    for (const auto& row : members::rows2Of(m_object, "nodes")) {
        const kavro::UnnnnPoint p(members::lengthIn(u, row[0].value() * f), members::lengthIn(u, row[1].value() * f));
        const ControlPoint pair = MarkerManager::createControlPointMarker(sharedFromThis(), p);
        addMarker(pair.upper);
        addMarker(pair.lower);
        m_points.append(pair);
    }
}

// The way back from a marker to its node row, the inverse of loadPoints: metres are divided by the
// unit's factor, so 0.025 m is stored as 25 under mm. The upper marker supplies the position, so
// it must already stand at the new place.
void SubreflectorLinear::pointMoved(int index)
{
    auto& nodes = members::rows2Of(m_object, "nodes");
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return;
    const double f = members::lengthFactor(members::itemText(m_object, "length_unit"));
    const kavro::UnnnnPoint p = m_points[index].upper->point();
    nodes[static_cast<std::size_t>(index)][0].setValue(p.x().value() / f);
    nodes[static_cast<std::size_t>(index)][1].setValue(p.y().value() / f);
}

void SubreflectorLinear::storePoints()
{
    // The resize comes first because pointMoved skips an index that has no row. After it each
    // point has exactly one row, in the order of m_points, and all rows are in the object's length
    // unit.
    members::rows2Of(m_object, "nodes").resize(static_cast<std::size_t>(m_points.size()));
    for (int i = 0; i < m_points.size(); ++i) {
        pointMoved(i);
        m_points[i].upper->setParent(sharedFromThis());
        m_points[i].lower->setParent(sharedFromThis());
    }
}

void SubreflectorLinear::pointInserted(int index)
{
    // The point is already in m_points when this hook runs; only its two markers still have to be
    // added to the module.
    addMarker(m_points[index].upper);
    addMarker(m_points[index].lower);
}

void SubreflectorLinear::pointRemoving(int index)
{
    // This hook needs the point still in m_points, since it finds the markers through the index.
    // Taking the point out of the list first would remove the markers of its neighbour.
    removeMarker(m_points[index].upper.get());
    removeMarker(m_points[index].lower.get());
}

void SubreflectorLinear::pointsChanged()
{
    updateBoundingRect();
    notifyParent();
}

QVariant SubreflectorLinear::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    const QVariant v = pointValue(row);
    const int index = row.indexPath.empty() ? -1 : row.indexPath.front();
    // Rows that name no point, such as the heading, leave here before the end point rules are
    // applied.
    if (!v.isValid())
        return v;
    if (!isEndPoint(index)) {
        if (row.group != "pnt_y")
            return v;
        // Between its ends on the axis the reflector stays off it: zoral-analysis refuses a node
        // there.
        kavro::Real r = v.value<kavro::Real>();
        // The limits are set on the local copy that goes to the caller; the node in the object
        // keeps its own.
        r.setMinimum(0);
        r.setMinimumExcluded(true);
        return QVariant::fromValue(r);
    }
    if (row.group != "pnt_x")
        return {};
    // The ends lie in front of the aperture, not in it: no run takes a reflector touching it.
    kavro::Real z = v.value<kavro::Real>();
    z.setMinimum(0);
    z.setMinimumExcluded(true);
    return QVariant::fromValue(z);
}

void SubreflectorLinear::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const int index = row.indexPath.empty() ? -1 : row.indexPath.front();
    // Interior points, and values that are not a Real, go on unchanged; only the z of an end point
    // needs the clamp below.
    if (!isEndPoint(index) || !value.canConvert<kavro::Real>()) {
        setPointValue(row, value);
        return;
    }
    if (row.group != "pnt_x")
        return;  // an end point's r is not offered: the outline keeps its ends on the axis
    kavro::Real z = value.value<kavro::Real>();
    // A value can come back with the limits that itemValue gave it. They are lifted first so that
    // only the clamp decides: an entered z of -5 becomes 0.
    z.setUnlimited();
    z.setValue(std::max(0.0, z.value()));
    setPointValue(row, QVariant::fromValue(z));
}

// Besides answering, this shows the warning, so it suits a user's removal request and not a silent
// test. A marker that belongs to no point is refused without a message.
bool SubreflectorLinear::canRemovePoint(const Marker& marker) const
{
    const int index = indexOfMarker(&marker);
    if (index < 0 || count() < 2)
        return false;
    if (index == 0 || index == count() - 1 || count() == 3) {
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Warning, "ZORAL",
            "The sub-reflector must consist of at least three points, with the first and last on the horn axis!");
        return false;
    }
    return true;
}

void SubreflectorLinear::childMoved(Marker& marker, const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d)
{
    const int index = indexOfMarker(&marker);
    if (index >= 0 && m_object) {
        const bool end = index == 0 || index == count() - 1;
        // The drag is copied and freed of limits, because both components must be able to turn
        // negative.
        kavro::Unit dz = d.x(), dr = d.y();
        dz.setUnlimited();
        dr.setUnlimited();
        if (end)  // the end points stay on the axis
            dr.setValue(0.0);
        // The lower marker is the mirror image, so dragging it down means a larger radius: -2 mm
        // on the lower marker becomes +2 mm for the point.
        if (isLowerMarker(&marker))
            dr.setValue(-dr.value());
        const kavro::UnnnnPoint P = pointPosition(index);
        // The step is shortened so that the point stops at the axis. With r = 3 mm and dr = -5 mm,
        // dr becomes -3 mm and r ends at 0. This has to follow the sign change above, or a lower
        // marker would be tested in the wrong direction.
        if (dr.value() < 0 && P.y().value() < -dr.value())
            dr.setValue(-P.y().value());
        // The same shortening along z, for the ends alone: from z = 10 mm a drag of -15 mm is cut
        // to -10 mm. Interior points may go to a negative z.
        if (end && P.x().value() + dz.value() < 0)
            dz.setValue(-P.x().value());
        movePoint(index, P + kavro::UnnnnPoint(dz, dr));
    }
    updateBoundingRect();
    notifyParent();
}

std::shared_ptr<SubreflectorLinear> SubreflectorLinear::createForDrawing(const TObjectPtr& parent,
                                                                         zoral::link::ClassBasePtr object)
{
    const auto s =
        newSubreflector(parent, std::move(object), 3, defaultLengthUnit(), [](const Horn& horn, auto& nodes) {
            // In metres, until the first store rewrites them from the markers in the length unit.
            const double z0 = horn.length().value();
            const double rows[3][2] = {{z0, 0}, {z0 + 0.025, 0.025}, {z0 + 0.05, 0}};
            for (std::size_t k = 0; k < 3; ++k) {
                nodes[k][0].assign(rows[k][0]);
                nodes[k][1].assign(rows[k][1]);
            }
        });
    if (!s)
        return nullptr;
    // loadPoints would be wrong here, as it multiplies by the unit's factor while these rows are
    // still in metres: under mm, 0.225 would turn into 0.000225 m.
    s->loadPlaceholderPoints();
    s->updateBoundingRect();
    return s;
}

void SubreflectorLinear::loadPlaceholderPoints()
{
    m_points.clear();
    clearMarkers();
    const auto& nodes = members::rows2Of(m_object, "nodes");
    if (nodes.size() != 3)  // only a drawing just begun has its three rows
        return;
    const QString U = defaultLengthUnit();
    for (const auto& row : nodes) {
        // The rows hold metres until the first store; the first cursor movement places all three.
        const kavro::UnnnnPoint p(members::lengthIn(U, row[0].value()), members::lengthIn(U, row[1].value()));
        const ControlPoint pair = MarkerManager::createHiddenPointMarker(sharedFromThis(), p);
        addMarker(pair.upper);
        addMarker(pair.lower);
        m_points.append(pair);
    }
}

void SubreflectorLinear::placeControlPoint(const ControlPoint& point, const kavro::UnnnnPoint& p)
{
    point.upper->setPoint(p);
    point.lower->setPoint(mirroredPoint(p));
}

namespace {
// The point on the axis below p, never before z = 0.
kavro::UnnnnPoint onAxisBelow(const kavro::UnnnnPoint& p)
{
    // Copying both coordinates of p keeps their units; only the numbers change. A cursor at z =
    // -0.01, r = 0.03 gives (0, 0).
    kavro::Unit z = p.x(), r = p.y();
    if (z.value() < 0)
        z.setValue(0.0);
    r.setValue(0.0);
    return kavro::UnnnnPoint(z, r);
}
}  // namespace

void SubreflectorLinear::cursorMoved(const kavro::UnnnnPoint& cursor)
{
    const QString U = defaultLengthUnit();
    // The cursor's metres are wrapped again in the default length unit, so the placed markers show
    // that unit whatever unit the view delivers.
    const kavro::UnnnnPoint c(members::lengthIn(U, cursor.x().value()), members::lengthIn(U, cursor.y().value()));
    const kavro::UnnnnPoint a = onAxisBelow(c);
    const int n = count();
    // Two states of a drawing are told apart. While point 0 is a placeholder nothing is fixed, and
    // all three follow the cursor. Later only the last two do: with three fixed points, n = 5,
    // index 3 follows the cursor and index 4 closes on the axis.
    if (n == 3 && isPlaceholder(0)) {
        placeControlPoint(m_points[0], a);
        placeControlPoint(m_points[1], c);
        placeControlPoint(m_points[2], a);
    } else if (n >= 2 && isPlaceholder(n - 1) && isPlaceholder(n - 2)) {
        placeControlPoint(m_points[n - 2], c);
        placeControlPoint(m_points[n - 1], a);
    }
    // Runs even when no point was placed, so the extent and the parent are refreshed at every
    // cursor movement.
    pointsChanged();
}

int SubreflectorLinear::drawPointIndex(const kavro::UnnnnPoint& clicked)
{
    const int n = count();
    // The placeholders move to the click before the insertion, so the first point, once fixed,
    // lies on the axis below the click. The count does not change here: the first click has n = 3
    // and returns 1, the second n = 4 and returns 2.
    cursorMoved(clicked);
    return n - 2;
}

void SubreflectorLinear::finishDrawing(bool closeOnAxis)
{
    const int n = count();
    // Not drawing, or nothing fixed yet (the first point is still a placeholder): an outline of
    // placeholders alone is no subreflector, so there is nothing to finish.
    if (n < 3 || isPlaceholder(0) || !isPlaceholder(n - 1) || !isPlaceholder(n - 2))
        return;
    if (closeOnAxis) {
        // The closing point is computed from the follower, so it has to be made before the
        // follower is removed.
        const ControlPoint closing =
            MarkerManager::createControlPointMarker(sharedFromThis(), onAxisBelow(pointPosition(n - 2)));
        // The closer is replaced before the follower goes, while n - 1 still names it. With three
        // fixed points, n = 5, index 4 becomes the regular point on the axis, index 3 is dropped,
        // and four points remain.
        replacePoint(n - 1, closing);
        removePoint(n - 2);
    } else {
        // The higher index goes first, so that n - 2 still names the follower. Five points become
        // three.
        removePoint(n - 1);
        removePoint(n - 2);
    }
}

QUndoCommand* SubreflectorLinear::drawPointCommand(const std::shared_ptr<SubreflectorLinear>& module,
                                                   const kavro::UnnnnPoint& clicked)
{
    if (!module)
        return nullptr;
    // drawPointIndex runs while the command is being built, so the placeholders have moved to the
    // click even before the command is executed.
    return CommandInsertRemoveControlPoint::createInsert(module->drawPointIndex(clicked), module, clicked);
}

QUndoCommand* SubreflectorLinear::insertPointCommand(kavro::UnnnnPoint p)
{
    return insertOnNearestSegment(std::dynamic_pointer_cast<SubreflectorLinear>(sharedFromThis()), p);
}

QUndoCommand* SubreflectorLinear::removePointCommand(const TObjectPtr& picked)
{
    const auto* marker = dynamic_cast<const Marker*>(picked.get());
    // canRemovePoint stands last because it may show the warning; a pick that is no marker of this
    // module ends quietly before it.
    if (!marker || count() < 2 || indexOfMarker(marker) < 0 || !canRemovePoint(*marker))
        return nullptr;
    return CommandInsertRemoveControlPoint::createRemove(
        indexOfMarker(marker), std::dynamic_pointer_cast<SubreflectorLinear>(sharedFromThis()));
}

bool SubreflectorLinear::hasFixedPointAboveAxis() const
{
    // Placeholders are skipped because the follower usually hovers above the axis with the cursor
    // and would satisfy the test before any such point is fixed.
    for (int i = 0; i < count(); ++i)
        if (!isPlaceholder(i) && pointPosition(i).y().value() > 0)
            return true;
    return false;
}

void SubreflectorLinear::updateBoundingRect() { setBoundingRect(outlineExtent(outline())); }

// ---- spline ---------------------------------------------------------------------------------------------

std::shared_ptr<SubreflectorSpline> SubreflectorSpline::create(const TObjectPtr& parent,
                                                               const zoral::link::ClassBasePtr& object)
{
    if (!object || object->type() != "spline_circ_sym_reflector")
        return nullptr;
    auto s = makeNode<SubreflectorSpline>(parent, object);
    // The curve and the markers are both derived from the nodes and do not follow them by
    // themselves: after a change of the nodes each has to be made again.
    s->rebuild();
    s->createMarkers();
    // The axial offset is kept in the module's position and not in the spline, whose z values stay
    // as the nodes give them. outlinePoints adds it when it samples the curve.
    s->setPosition(kavro::UnnnnPoint(members::unitOf(object, "z_offset"), kavro::Unit("m", 0)));
    return s;
}

std::pair<double, double> SubreflectorSpline::node(int i) const
{
    const double f = members::lengthFactor(members::itemText(m_object, "length_unit"));
    // The index is not checked here, unlike in nodeCell, so callers must stay within the node
    // rows.
    const auto& row = members::rows2Of(m_object, "nodes")[static_cast<std::size_t>(i)];
    const bool zFirst = members::itemText(m_object, "coor_order") == "z_rho";
    // Under mm, a row (50, 200) stored with rho first comes back as z = 0.2, rho = 0.05.
    return zFirst ? std::pair{row[0].value() * f, row[1].value() * f}
                  : std::pair{row[1].value() * f, row[0].value() * f};
}

void SubreflectorSpline::rebuild()
{
    std::vector<std::pair<double, double>> points;  // (rho, z)
    const int n = static_cast<int>(members::rows2Of(m_object, "nodes").size());
    for (int i = 0; i < n; ++i) {
        const auto [z, rho] = node(i);
        // The pair is swapped because the spline runs over the radius: rho is the argument, z the
        // value.
        points.emplace_back(rho, z);
    }
    // The last node is taken as the rim, so this is the largest radius when the nodes run outwards
    // from the axis. Both outline functions sample from 0 up to it.
    m_largestRadius = points.empty() ? 0.0 : points.back().first;
    m_spline.setPoints(points);  // fewer than two nodes: an empty curve, drawn as nothing
}

void SubreflectorSpline::createMarkers()
{
    clearMarkers();
    const int n = static_cast<int>(members::rows2Of(m_object, "nodes").size());
    // The markers stand on the nodes themselves and take nothing from the spline, so they can be
    // made even where the curve is empty.
    for (int i = 0; i < n; ++i) {
        const auto [z, rho] = node(i);
        const MarkerPair pair =
            MarkerManager::createSplinePointMarker(sharedFromThis(), kavro::UnnnnPoint("m", z, rho));
        addMarker(pair.upper);
        addMarker(pair.lower);
    }
}

Outline SubreflectorSpline::outlinePoints() const
{
    if (m_spline.isEmpty())
        return {};
    Outline out(512);
    // The thickness is added along z and not along the surface normal, so the rear surface is the
    // front one shifted.
    const double zpos = position().x().value(), T = members::unitOf(m_object, "thickness").value();
    for (int k = 0; k < 256; ++k) {
        // 256 samples make 255 steps, so k = 255 lands on the rim. With a largest radius of 0.255
        // m the step is 1 mm: k = 100 gives rho = 0.1, its front point at index 100 and its rear
        // point at 411. Indices 0 and 511 lie on the axis, 255 and 256 at the rim.
        const double rho = m_largestRadius / 255 * k, s = m_spline.value(rho);
        out[static_cast<std::size_t>(k)] = QPointF(s + zpos, rho);
        out[static_cast<std::size_t>(511 - k)] = QPointF(s + zpos + T, rho);
    }
    return out;
}

Outline SubreflectorSpline::outlineNormals() const
{
    Outline out;
    if (m_spline.isEmpty())
        return out;
    // One normal for each of the 255 segments between the front samples, taken at the segment's
    // inner end. The rear surface gets none.
    for (int k = 0; k < 255; ++k) {
        const auto n = m_spline.normal(m_largestRadius / 255 * k);
        out.emplace_back(n.first, n.second);
    }
    return out;
}

const kavro::Real* SubreflectorSpline::nodeCell(int i, bool z) const
{
    const auto& rows = members::rows2Of(m_object, "nodes");
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return nullptr;
    const bool zFirst = members::itemText(m_object, "coor_order") == "z_rho";
    // Comparing the two flags picks the column: with z stored first, z is in 0 and rho in 1; with
    // rho first, both flags are false for rho, which gives 0. The pointer leads into the object's
    // own row, so it is for reading at once and not for keeping.
    return &rows[static_cast<std::size_t>(i)][zFirst == z ? 0 : 1];
}

QList<zoral::link::PropertyDescriptor> SubreflectorSpline::propertyItems() const
{
    // The heading is always in the list, so an empty list means it was not built yet. The rows
    // keep the node count and column order of the first call, while the values are read from the
    // object each time.
    if (!m_rows.isEmpty())
        return m_rows;
    const QString rho = QString(QChar(0x03c1));
    const bool zFirst = members::itemText(m_object, "coor_order") == "z_rho";
    const auto shown = [](zoral::link::PropertyDescriptor d) {
        d.secondLock = true;
        return d;
    };
    m_rows.append(headerRow());
    const int n = static_cast<int>(members::rows2Of(m_object, "nodes").size());
    for (int k = 1; k <= n; ++k) {
        // For node 2 with z stored first, this row has index 1 and the label nodes(2,2), and the z
        // row below it nodes(2,1). With rho first the two labels change places.
        m_rows.append(shown(zoral::link::PropertyDescriptor(
            "spline_r", k - 1, QString("%1 (%2)").arg(rho).arg(k), QString("nodes(%1,%2)").arg(k).arg(zFirst ? 2 : 1),
            zoral::link::PropertyObject::tr("%1 coordinate for control point").arg(rho))));
        m_rows.append(shown(zoral::link::PropertyDescriptor(
            "spline_z", k - 1, QString("z (%1)").arg(k), QString("nodes(%1,%2)").arg(k).arg(zFirst ? 1 : 2),
            zoral::link::PropertyObject::tr("Z coordinate for control point"))));
    }
    m_rows.append(shown(zoral::link::PropertyDescriptor(
        "spline_sub", 0, "thickness", "thickness", zoral::link::PropertyObject::tr("Thickness of the subreflector"))));
    m_rows.append(shown(zoral::link::PropertyDescriptor(
        "spline_sub", 1, "offset", "z_offset", zoral::link::PropertyObject::tr("Z position of the subreflector"))));
    return m_rows;
}

QVariant SubreflectorSpline::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    const int i = row.indexPath.empty() ? -1 : row.indexPath.front();
    if (row.group == "spline_z" || row.group == "spline_r") {
        const kavro::Real* cell = nodeCell(i, row.group == "spline_z");
        // The number is passed on as stored, in the object's length unit and without conversion; a
        // node that no longer exists gives an invalid value.
        return cell ? QVariant::fromValue(*cell) : QVariant();
    }
    if (row.group == "spline_sub" && (i == 0 || i == 1))
        return QVariant::fromValue(members::unitOf(m_object, i == 0 ? "thickness" : "z_offset"));
    return {};
}

QString SubreflectorSpline::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    const int i = row.indexPath.empty() ? -1 : row.indexPath.front();
    if (row.group == "spline_z" || row.group == "spline_r") {
        const kavro::Real* cell = nodeCell(i, row.group == "spline_z");
        if (!cell)
            return QString("");
        const QString unit = members::itemText(m_object, "length_unit");
        // The stored number goes to metres and is then shown in its own unit, so 25 under mm
        // passes through 0.025 m and reads as a length in mm.
        return members::lengthIn(unit, cell->value() * members::lengthFactor(unit)).toString();
    }
    if (row.group == "spline_sub" && (i == 0 || i == 1))
        return members::unitOf(m_object, i == 0 ? "thickness" : "z_offset").toString();
    return QString("");
}

}  // namespace zoral::geometry
