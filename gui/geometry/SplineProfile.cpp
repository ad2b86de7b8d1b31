// SplineProfile.cpp — the spline profile's rebuild, dimensions, edits and marker drags.
#include "SplineProfile.h"

#include "HornModule.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "PropertyRows.h"

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

using members::itemText;
using members::rows2Of;

namespace {
// Describes a horn wall by a spline through control points that live on the mirror object, each
// row holding z and then radius in the object's own units. Edits write to those rows and then call
// rebuild, which refreshes the unit factors, the spline in metres and the marker positions; radii
// and normals along the wall come from that spline. Inner points carry a pair of draggable
// markers, one on each side of the axis, while the two end points have none and change through the
// dimension setters or the property rows.
constexpr double kNoBound = 1.7976931348623157e308;
}

std::shared_ptr<spline_profileImpl> spline_profileImpl::create(const zoral::link::ClassBasePtr& object)
{
    auto profile = makeNode<spline_profileImpl>(object);
    // The order matters: createMarkers scales its points with the factors that rebuild sets.
    profile->rebuild();
    profile->createMarkers();
    return profile;
}

int spline_profileImpl::controlPointCount() const { return static_cast<int>(rows2Of(m_object, "data_points").size()); }
QString spline_profileImpl::radiusUnit() const { return itemText(m_object, "rho_unit"); }

void spline_profileImpl::rebuild()
{
    // The factors come first, as the points below and the setters' conversions back to stored
    // units depend on them.
    m_zFactor = members::lengthFactor(itemText(m_object, "z_unit"));
    m_rFactor = members::lengthFactor(radiusUnit());
    std::vector<std::pair<double, double>> points;
    for (const auto& row : rows2Of(m_object, "data_points"))
        points.emplace_back(row[0].value() * m_zFactor, row[1].value() * m_rFactor);
    m_spline.setPoints(points);  // fewer than two points leave it empty: radius 0 everywhere
    const int n = controlPointCount();
    // Markers are repositioned only while their number fits the points: 5 points need 6 markers.
    // After a point is added or removed the counts differ, and the markers stay as they are until
    // createMarkers runs.
    if (n >= 2 && static_cast<int>(markers().size()) == 2 * (n - 2)) {
        const auto& rows = rows2Of(m_object, "data_points");
        for (int k = 1; k < n - 1; ++k) {
            const kavro::UnnnnPoint p("m", rows[k][0].value() * m_zFactor, rows[k][1].value() * m_rFactor);
            markers()[static_cast<std::size_t>(2 * (k - 1))]->setPoint(p);
            markers()[static_cast<std::size_t>(2 * (k - 1) + 1)]->setPoint(mirroredPoint(p));
        }
    }
}

void spline_profileImpl::createMarkers()
{
    // Clearing first lets this run again without doubling the markers. The order upper, then
    // lower, point by point, is what rebuild and childMoved use to find a point from a marker's
    // index.
    clearMarkers();
    const auto& rows = rows2Of(m_object, "data_points");
    for (int k = 1; k + 1 < static_cast<int>(rows.size()); ++k) {
        const kavro::UnnnnPoint p("m", rows[k][0].value() * m_zFactor, rows[k][1].value() * m_rFactor);
        const MarkerPair pair = MarkerManager::createSplinePointMarker(sharedFromThis(), p);
        addMarker(pair.upper);
        addMarker(pair.lower);
    }
}

kavro::Unit spline_profileImpl::inputRadius() const
{
    const auto& rows = rows2Of(m_object, "data_points");
    return members::lengthIn(radiusUnit(), rows.empty() ? 0.0 : rows.front()[1].value() * m_rFactor);
}

kavro::Unit spline_profileImpl::outputRadius() const
{
    const auto& rows = rows2Of(m_object, "data_points");
    return members::lengthIn(radiusUnit(), rows.empty() ? 0.0 : rows.back()[1].value() * m_rFactor);
}

void spline_profileImpl::setEndRadius(int index, const kavro::Unit& r)
{
    auto& rows = rows2Of(m_object, "data_points");
    // r is divided by the factor to reach the stored unit: with a factor of 0.001, 0.02 is stored
    // as 20. An index outside the rows changes nothing.
    if (index >= 0 && index < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(index)][1].setValue(r.value() / m_rFactor);
    rebuild();
}

kavro::Unit spline_profileImpl::profileLength() const
{
    const auto& rows = rows2Of(m_object, "data_points");
    // The length is the z of the last point itself; the z of the first point is not subtracted.
    return members::lengthIn(itemText(m_object, "z_unit"), rows.empty() ? 0.0 : rows.back()[0].value() * m_zFactor);
}

void spline_profileImpl::setProfileLength(kavro::Unit l)
{
    const double length = l.value() / m_zFactor;
    auto& rows = rows2Of(m_object, "data_points");
    const int n = static_cast<int>(rows.size());
    // A zero length would also put all points on one z.
    if (length == 0 || n < 2)  // one point cannot be spread: nothing to interpolate
        return;
    const double last = rows.back()[0].value();
    for (int k = 0; k < n; ++k) {
        // Existing z values are scaled in proportion: 0, 2, 5 stretched to 10 become 0, 4, 10. If
        // the last z is 0 there is no ratio to scale by, so the points are spread evenly: three
        // points over 10 become 0, 5, 10.
        if (last == 0)
            rows[static_cast<std::size_t>(k)][0].assign(k * length / (n - 1));
        else
            rows[static_cast<std::size_t>(k)][0] =
                kavro::Real(rows[static_cast<std::size_t>(k)][0].value() * length / last);
    }
    rebuild();
}

// The spline was built in metres, so z goes in without a unit factor.
double spline_profileImpl::radiusAt(const kavro::Unit& z) const { return m_spline.value(z.value()); }

std::pair<double, double> spline_profileImpl::normalAt(const kavro::Unit& z) const
{
    const double L = profileLength().value();
    const double z1 = z.value(), z2 = z1 + L / 50;
    const double dx = z2 - z1, dy = m_spline.value(z2) - m_spline.value(z1);
    // With a zero length both differences vanish, and the division by len has to be avoided.
    if (dx == 0 && dy == 0)
        return {0.0, 0.0};
    const double len = std::sqrt(dx * dx + dy * dy);
    return {-dy / len, dx / len};
}

kavro::Unit spline_profileImpl::maxEndRadius() const
{
    const kavro::Unit in = inputRadius(), out = outputRadius();
    return in.value() > out.value() ? in : out;
}

void spline_profileImpl::setPointR(int i, double rInUnit)
{
    auto& rows = rows2Of(m_object, "data_points");
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return;
    // The value is already in the stored unit, unlike the Unit that setEndRadius converts.
    rows[static_cast<std::size_t>(i)][1].setValue(rInUnit);
    rebuild();
}

void spline_profileImpl::setPointZ(int i, double zInUnit)
{
    auto& rows = rows2Of(m_object, "data_points");
    const int n = static_cast<int>(rows.size());
    // The first point marks the start of the section and keeps its z. The last may move, with no
    // bound above it.
    if (i <= 0 || i >= n)
        return;
    const double below = rows[static_cast<std::size_t>(i - 1)][0].value();
    const double above = i + 1 < n ? rows[static_cast<std::size_t>(i + 1)][0].value() : kNoBound;
    // Values equal to a neighbour are refused: between 2 and 5, 4.9 is taken and 5 is not. Written
    // as a negation, the test refuses NaN as well.
    if (!(below < zInUnit && zInUnit < above))  // equal abscissae cannot be interpolated
        return;
    rows[static_cast<std::size_t>(i)][0].setValue(zInUnit);
    rebuild();
    if (i == n - 1)  // the section's length changed: the module recomputes itself from the profile
        if (auto module = std::dynamic_pointer_cast<HornModule>(parent()))
            module->setInputPoint(module->inputPoint());
}

QList<zoral::link::PropertyDescriptor> spline_profileImpl::pointRows() const
{
    QList<zoral::link::PropertyDescriptor> list;
    for (int k = 1; k <= controlPointCount(); ++k) {
        // Labels and attribute paths count from 1, while the index given to the descriptor counts
        // from 0, as pointIndex expects. Each point yields its z row and then its r row.
        list.append(zoral::link::PropertyDescriptor("spline_z", k - 1, QString("z(%1)").arg(k),
                                                    QString("data_points(%1,1)").arg(k), QString()));
        list.append(zoral::link::PropertyDescriptor("spline_r", k - 1, QString("r(%1)").arg(k),
                                                    QString("data_points(%1,2)").arg(k), QString()));
    }
    return list;
}

bool spline_profileImpl::isPointRow(const zoral::link::PropertyDescriptor& row)
{
    return row.group == "spline_z" || row.group == "spline_r";
}

int spline_profileImpl::pointIndex(const zoral::link::PropertyDescriptor& row)
{
    // -1 stands for a row that is no point, and the callers test for a negative index.
    return isPointRow(row) && !row.indexPath.empty() ? row.indexPath.front() : -1;
}

QVariant spline_profileImpl::pointValue(const zoral::link::PropertyDescriptor& row) const
{
    const auto& rows = rows2Of(m_object, "data_points");
    const int i = pointIndex(row), n = static_cast<int>(rows.size());
    if (i < 0 || i >= n)
        return {};
    const auto cell = [&rows](int k, int c) { return rows[static_cast<std::size_t>(k)][c].value(); };
    const QVariant stored = QVariant::fromValue(rows[static_cast<std::size_t>(i)][row.group == "spline_z" ? 0 : 1]);
    if (row.group == "spline_z") {
        // The first point is where the section starts; every other z lies strictly between its
        // neighbours, as two points on one z cannot be interpolated.
        if (i == 0)
            return rows::narrowed(stored, cell(0, 0), cell(0, 0));
        kavro::Real z(
            rows::narrowed(stored, cell(i - 1, 0), i + 1 < n ? cell(i + 1, 0) : kNoBound).value<kavro::Real>());
        // A limit is marked as excluded only where it is the neighbour's z. Where the attribute's
        // own limit is tighter, that limit can still be reached.
        z.setMinimumExcluded(z.minimum() == cell(i - 1, 0));
        z.setMaximumExcluded(i + 1 < n && z.maximum() == cell(i + 1, 0));
        return QVariant::fromValue(z);
    }
    // For this type the stored radius keeps its own limits, without the bound at the axis set
    // below.
    if (itemText(m_object, "profile_type") == "distortion_profile")
        return stored;
    // The wall of a horn stays off the axis: zoral-analysis refuses a spline that touches it.
    kavro::Real r(rows::narrowed(stored, 0, kNoBound).value<kavro::Real>());
    if (r.minimum() == 0)
        r.setMinimumExcluded(true);
    return QVariant::fromValue(r);
}

QString spline_profileImpl::pointValueText(const zoral::link::PropertyDescriptor& row) const
{
    const auto& rows = rows2Of(m_object, "data_points");
    const int i = pointIndex(row);
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return QString("");
    const bool z = row.group == "spline_z";
    // The stored number goes to metres first, because lengthIn takes metres and gives back a
    // length in the named unit.
    const double v = rows[static_cast<std::size_t>(i)][z ? 0 : 1].value() * (z ? m_zFactor : m_rFactor);
    return members::lengthIn(z ? itemText(m_object, "z_unit") : radiusUnit(), v).toString();
}

bool spline_profileImpl::setPointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const int i = pointIndex(row);
    // A row of another kind or a value that is no number is turned down before anything is
    // written.
    if (i < 0 || !value.canConvert<kavro::Real>())
        return false;
    const double v = value.value<kavro::Real>().value();
    if (row.group == "spline_z")
        setPointZ(i, v);
    else
        setPointR(i, v);
    // True means that the row and the value were understood; setPointZ may still have left the
    // point where it was.
    return true;
}

void spline_profileImpl::childMoved(Marker& marker, const kavro::UnnnnPoint&, const kavro::UnnnnPoint& d)
{
    const int p = markerIndex(&marker);
    auto& rows = rows2Of(m_object, "data_points");
    const int n = static_cast<int>(rows.size());
    // Markers 0 and 1 belong to point 1, markers 2 and 3 to point 2. The check below rejects an
    // unknown marker and keeps both neighbours within the rows.
    const int i = p / 2 + 1;
    if (p < 0 || i >= n - 1)
        return;
    auto& point = rows[static_cast<std::size_t>(i)];
    // Odd indices are the lower markers, where moving down means a larger radius. With a factor of
    // 0.001, a lower marker dragged by -0.002 adds 2 to the stored radius.
    const double dr = (p % 2 == 1 ? -1.0 : 1.0) * d.y().value() / m_rFactor;
    point[1].setValue(point[1].value() + dr);
    if (point[1].value() < 0)
        point[1].setValue(0.0);
    // A drag stops strictly inside its neighbours: two equal abscissae cannot be interpolated.
    const double below = rows[static_cast<std::size_t>(i - 1)][0].value();
    const double above = rows[static_cast<std::size_t>(i + 1)][0].value();
    // The margin grows with the gap between the neighbours but never drops below 1e-9: neighbours
    // at 0 and 10 give 1e-8.
    const double margin = 1e-9 * std::max(1.0, std::fabs(above - below));
    const double z = std::clamp(point[0].value() + d.x().value() / m_zFactor, below + margin, above - margin);
    point[0].setValue(z);
    rebuild();
    // The news goes out after the rebuild, so that whoever reads the profile in response finds the
    // new spline.
    if (TObjectPtr module = parent())
        module->notifyParent();
}

}  // namespace zoral::geometry
