// Subreflectors.cpp — loading, drawing and editing of the subreflector modules.
#include "Subreflectors.h"

#include "GeometryFactory.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

// ---- piecewise linear ------------------------------------------------------------------------------

std::shared_ptr<SubreflectorLinear> SubreflectorLinear::create(const TObjectPtr& parent,
                                                               const zoral::ClassBasePtr& object)
{
    if (!object || object->type() != "piecewise_linear_reflector")
        return nullptr;
    auto s = makeNode<SubreflectorLinear>(parent, object);
    s->loadPoints();
    s->updateBoundingRect();
    return s;
}

std::shared_ptr<SubreflectorLinear> SubreflectorLinear::createDefault(const TObjectPtr& parent,
                                                                      zoral::ClassBasePtr object)
{
    if (!object && zoral::ZoralProxy::exists())
        object = GeometryFactory::createAnalysisObject(
            "piecewise_linear_reflector",
            zoral::ZoralProxy::instance()->uniqueName(QString("reflector"), QString("piecewise_linear_reflector")));
    if (!object)
        return nullptr;
    auto s = makeNode<SubreflectorLinear>(parent, object);
    if (const std::shared_ptr<Horn> horn = std::dynamic_pointer_cast<Horn>(parent)) {
        auto& nodes = geometry::rows2Of(object, "nodes");
        nodes.resize(10);
        const double R = horn->outputPoint().y().value(), u = R / 1.5;
        const double c = 4.5 * u, a = 3 * u, w = 3 * u, thickness = 0.1 * u, b2 = c * c - a * a;
        geometry::member(object, "coor_order").item.setCurrent(QString("z_rho"));
        geometry::member(object, "length_unit").item.setCurrent(QString("m"));
        geometry::unitOf(object, "z_offset").setValue(0.0);
        for (int k = 0; k < 5; ++k) {
            const double rho = w * k / 4, z = c + a * std::sqrt(1 + rho * rho / b2);
            nodes[static_cast<std::size_t>(k)][0].setValue(z);
            nodes[static_cast<std::size_t>(k)][1].setValue(rho);
            nodes[static_cast<std::size_t>(9 - k)][0].setValue(z + thickness);
            nodes[static_cast<std::size_t>(9 - k)][1].setValue(rho);
        }
    }
    s->loadPoints();
    s->updateBoundingRect();
    return s;
}

void SubreflectorLinear::loadPoints()
{
    const QString u = geometry::itemText(m_object, "length_unit");
    const double f = geometry::lengthFactor(u);
    m_points.clear();
    clearMarkers();
    for (const auto& row : geometry::rows2Of(m_object, "nodes")) {
        const kavro::UnnnnPoint p(geometry::lengthIn(u, row[0].value() * f), geometry::lengthIn(u, row[1].value() * f));
        const ControlPoint pair = MarkerManager::createControlPointMarker(sharedFromThis(), p);
        addMarker(pair.upper);
        addMarker(pair.lower);
        m_points.append(pair);
    }
}

void SubreflectorLinear::pointMoved(int index)
{
    auto& nodes = geometry::rows2Of(m_object, "nodes");
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return;
    const double f = geometry::lengthFactor(geometry::itemText(m_object, "length_unit"));
    const kavro::UnnnnPoint p = m_points[index].upper->point();
    nodes[static_cast<std::size_t>(index)][0].setValue(p.x().value() / f);
    nodes[static_cast<std::size_t>(index)][1].setValue(p.y().value() / f);
}

void SubreflectorLinear::storePoints()
{
    geometry::rows2Of(m_object, "nodes").resize(static_cast<std::size_t>(m_points.size()));
    for (int i = 0; i < m_points.size(); ++i) {
        pointMoved(i);
        m_points[i].upper->setParent(sharedFromThis());
        m_points[i].lower->setParent(sharedFromThis());
    }
}

void SubreflectorLinear::pointInserted(int index)
{
    addMarker(m_points[index].upper);
    addMarker(m_points[index].lower);
}

bool SubreflectorLinear::canRemovePoint(const Marker& marker) const
{
    const int index = indexOfMarker(&marker);
    if (index < 0 || count() < 2)
        return false;
    if (index == 0 || index == count() - 1 || count() == 3) {
        zoral::showUserMessage(
            zoral::MessageKind::Warning, "ZORAL",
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
        kavro::Unit dz = d.x(), dr = d.y();
        dz.setUnlimited();
        dr.setUnlimited();
        if (end)  // the end points stay on the axis
            dr.setValue(0.0);
        if (isLowerMarker(&marker))
            dr.setValue(-dr.value());
        const kavro::UnnnnPoint P = pointPosition(index);
        if (dr.value() < 0 && P.y().value() < -dr.value())
            dr.setValue(-P.y().value());
        if (end && P.x().value() + dz.value() < 0)
            dz.setValue(-P.x().value());
        movePoint(index, P + kavro::UnnnnPoint(dz, dr));
    }
    updateBoundingRect();
    notifyParent();
}

void SubreflectorLinear::updateBoundingRect()
{
    const Outline points = outline();
    if (points.empty()) {
        setBoundingRect(QRectF());
        return;
    }
    double zmin = points.front().x(), zmax = zmin, rmax = points.front().y();
    for (const QPointF& p : points) {
        zmin = std::min(zmin, p.x());
        zmax = std::max(zmax, p.x());
        rmax = std::max(rmax, p.y());
    }
    setBoundingRect(QRectF(zmin, -rmax, zmax - zmin, 2 * rmax));
}

// ---- spline ---------------------------------------------------------------------------------------------

std::shared_ptr<SubreflectorSpline> SubreflectorSpline::create(const TObjectPtr& parent,
                                                               const zoral::ClassBasePtr& object)
{
    if (!object || object->type() != "spline_circ_sym_reflector")
        return nullptr;
    auto s = makeNode<SubreflectorSpline>(parent, object);
    s->rebuild();
    s->createMarkers();
    s->setPosition(kavro::UnnnnPoint(geometry::unitOf(object, "z_offset"), kavro::Unit("m", 0)));
    return s;
}

std::pair<double, double> SubreflectorSpline::node(int i) const
{
    const double f = geometry::lengthFactor(geometry::itemText(m_object, "length_unit"));
    const auto& row = geometry::rows2Of(m_object, "nodes")[static_cast<std::size_t>(i)];
    const bool zFirst = geometry::itemText(m_object, "coor_order") == "z_rho";
    return zFirst ? std::pair{row[0].value() * f, row[1].value() * f}
                  : std::pair{row[1].value() * f, row[0].value() * f};
}

void SubreflectorSpline::rebuild()
{
    std::vector<std::pair<double, double>> points;  // (rho, z)
    const int n = static_cast<int>(geometry::rows2Of(m_object, "nodes").size());
    for (int i = 0; i < n; ++i) {
        const auto [z, rho] = node(i);
        points.emplace_back(rho, z);
    }
    m_largestRadius = points.empty() ? 0.0 : points.back().first;
    m_spline.setPoints(points);  // fewer than two nodes: an empty curve, drawn as nothing
}

void SubreflectorSpline::createMarkers()
{
    clearMarkers();
    const int n = static_cast<int>(geometry::rows2Of(m_object, "nodes").size());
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
    const double zpos = position().x().value(), T = geometry::unitOf(m_object, "thickness").value();
    for (int k = 0; k < 256; ++k) {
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
    for (int k = 0; k < 255; ++k) {
        const auto n = m_spline.normal(m_largestRadius / 255 * k);
        out.emplace_back(n.first, n.second);
    }
    return out;
}
