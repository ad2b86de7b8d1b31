// HornModuleCorrugationList.cpp — extent, ends, outline and cell edits of the corrugation list.
#include "HornModuleCorrugationList.h"

#include "Horn.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "TError.h"

#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

using members::itemText;
using members::rows9Of;

// Backs a horn section with a table of nine-column rows held in the list object, so geometry is
// derived from the cells on demand. Cells stay in the list's own length unit; drawing and
// measuring go through a conversion to metres, while edits write back in table units. Length and
// maximum radius are cached, which is why creation and each cell edit recompute the extent before
// the bounding rectangle that reads it. Creation also makes the markers first, because editing
// either outer radius later moves one of them. Neighbouring rows share a joint radius, stored in
// both rows and kept equal by the cell edit.
std::shared_ptr<HornModuleCorrugationList> HornModuleCorrugationList::create(const TObjectPtr& parent,
                                                                             const zoral::link::ClassBasePtr& list)
{
    auto m = makeNode<HornModuleCorrugationList>(parent, list);
    m->createMarkers();
    m->updateExtent();
    m->updateMarkers();
    m->updateBoundingRect();
    m->notifyListeners(m);
    return m;
}

QString HornModuleCorrugationList::lengthUnit() const { return itemText(m_list, "length_unit"); }
double HornModuleCorrugationList::unitFactor() const { return members::lengthFactor(lengthUnit()); }
int HornModuleCorrugationList::rowCount() const { return static_cast<int>(rows9Of(m_list, "corrugations").size()); }

// There is no range check, so the row must lie in 0..rowCount() - 1; callers loop over the rows or
// test for an empty table first.
std::array<double, 9> HornModuleCorrugationList::rowInMetres(int row) const
{
    const auto& cells = rows9Of(m_list, "corrugations")[static_cast<std::size_t>(row)];
    const double f = unitFactor();
    std::array<double, 9> v{};
    for (int c = 0; c < 9; ++c)
        v[static_cast<std::size_t>(c)] = cells[static_cast<std::size_t>(c)].value() * (c <= DEL2 ? f : 1.0);
    return v;
}

// The sums run in metres and are converted back at the end, so the cached values carry the list's
// unit. An empty table gives zero for both. The bounding rectangle and the output point read these
// caches and are stale until this has run.
void HornModuleCorrugationList::updateExtent()
{
    double length = 0, radius = 0;
    for (int k = 0; k < rowCount(); ++k) {
        const auto v = rowInMetres(k);
        radius = std::max({radius, v[A1], v[A2]});
        length += v[DEL1] + v[DEL2];
    }
    m_length = members::lengthIn(lengthUnit(), length);
    m_maxRadius = members::lengthIn(lengthUnit(), radius);
}

kavro::UnnnnPoint HornModuleCorrugationList::inputPoint() const
{
    if (rowCount() == 0)
        return kavro::UnnnnPoint("m", 0, 0);
    // The input end sits at z = 0, so this point is relative to the module's own start;
    // outlinePoints adds the axial position.
    return kavro::UnnnnPoint(kavro::Unit("m", 0), members::lengthIn(lengthUnit(), rowInMetres(0)[A1]));
}

kavro::UnnnnPoint HornModuleCorrugationList::outputPoint() const
{
    if (rowCount() == 0)
        return kavro::UnnnnPoint("m", 0, 0);
    return kavro::UnnnnPoint(m_length, members::lengthIn(lengthUnit(), rowInMetres(rowCount() - 1)[A2]));
}

void HornModuleCorrugationList::updateBoundingRect()
{
    // The rectangle spans both sides of the axis: with length 30 and maximum radius 8 it starts at
    // (0, -8), 30 wide and 16 high.
    const double zin = inputPoint().x().value(), zout = outputPoint().x().value(), R = m_maxRadius.value();
    setBoundingRect(QRectF(zin, -R, zout - zin, 2 * R));
}

UnitQuad HornModuleCorrugationList::inputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.first = q.second = kavro::Unit("m", 0);  // the ends of a list cannot travel along the axis
    q.fourth = inputPoint().y();
    return q;
}

UnitQuad HornModuleCorrugationList::outputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.first = q.second = kavro::Unit("m", 0);
    q.fourth = outputPoint().y();
    return q;
}

namespace {
// One end of an element moves to radius r: a stub between the two radii stays between them, so it
// follows the moving end where that end passes it.
void moveEndRadius(std::array<kavro::Real, 9>& row, int end, int other, double r)
{
    const double e = row[end].value(), s = row[HornModuleCorrugationList::A1S].value(), o = row[other].value();
    const bool stub = row[HornModuleCorrugationList::D].value() != 0;
    if (r < e && s >= o && e > o && s > r && stub)
        row[HornModuleCorrugationList::A1S].setValue(std::max(o, r));
    else if (r > e && s <= o && e < o && s < r && stub)
        row[HornModuleCorrugationList::A1S].setValue(std::min(o, r));
    row[end].setValue(r);
}
}  // namespace

void HornModuleCorrugationList::setInputPoint(kavro::UnnnnPoint p)
{
    // The radial part of the point counts and the axial part is ignored. The division turns metres
    // into table units, a negative radius becomes 0, and the guard is needed because front() on an
    // empty table is undefined.
    if (rowCount() > 0)
        moveEndRadius(rows9Of(m_list, "corrugations").front(), A1, A2, std::max(0.0, p.y().value() / unitFactor()));
}

void HornModuleCorrugationList::setOutputPoint(kavro::UnnnnPoint q)
{
    if (rowCount() > 0)
        moveEndRadius(rows9Of(m_list, "corrugations").back(), A2, A1, std::max(0.0, q.y().value() / unitFactor()));
}

// Takes z by reference so that a caller can chain rows: each call starts where the previous one
// ended. Stub points are left out when there is no stub, so the number of points varies, unlike in
// outlinePoints.
Outline HornModuleCorrugationList::rowOutline(int row, double& z) const
{
    const auto v = rowInMetres(row);
    const double z0 = z, z1 = z0 + v[DEL1], d = v[D];
    const bool stub = v[A1S] != 0 && d != 0;
    Outline out{{z0, v[A1]}};
    if (v[A1] < v[A2]) {  // step up: the stub reaches back from the step
        out.emplace_back(z1, v[A1]);
        if (stub) {
            out.emplace_back(z1, v[A1S]);
            out.emplace_back(z1 - d, v[A1S]);
        }
        // Example with a1 5, stub radius 6, a2 8, d 2, del1 10, del2 3 from z = 0: (0,5), (10,5),
        // (10,6), (8,6), (8,8), (13,8). The depth d lies inside del1 and does not lengthen the
        // row.
        out.emplace_back(z1 - d, v[A2]);
    } else {  // step down: it reaches forward
        const double s = v[A1S] > 0 ? v[A1S] : v[A2];
        out.emplace_back(z1 + d, v[A1]);
        if (stub) {
            out.emplace_back(z1 + d, s);
            out.emplace_back(z1, s);
        }
        out.emplace_back(z1, v[A2]);
    }
    out.emplace_back(z1 + v[DEL2], v[A2]);
    z = z0 + v[DEL1] + v[DEL2];
    return out;
}

Outline HornModuleCorrugationList::outlinePoints() const
{
    // Each row adds exactly six points, even without a stub, where some may coincide.
    // outlineNormals counts on this: it pairs one normal with each segment between consecutive
    // points.
    Outline out;
    double z = position().x().value();
    for (int k = 0; k < rowCount(); ++k) {
        const auto v = rowInMetres(k);
        const double z0 = z, z1 = z0 + v[DEL1], d = v[D];
        if (v[A1] < v[A2]) {
            // Without a stub t falls back to a1, so the third point repeats the second and the
            // count of six holds.
            const double t = v[A1S] != 0 && d != 0 ? v[A1S] : v[A1];
            out.insert(out.end(),
                       {{z0, v[A1]}, {z1, v[A1]}, {z1, t}, {z1 - d, t}, {z1 - d, v[A2]}, {z1 + v[DEL2], v[A2]}});
        } else {
            const double s = v[A1S] > 0 ? v[A1S] : v[A2];
            out.insert(out.end(),
                       {{z0, v[A1]}, {z1 + d, v[A1]}, {z1 + d, s}, {z1, s}, {z1, v[A2]}, {z1 + v[DEL2], v[A2]}});
        }
        z = z0 + v[DEL1] + v[DEL2];
    }
    return out;
}

std::vector<HornModuleCorrugationList::Filling> HornModuleCorrugationList::fillings() const
{
    std::vector<Filling> out;
    // Corners use the same starting position and the same advance per row as outlinePoints, so the
    // fillings line up with the drawn wall.
    double z0 = position().x().value();
    for (int k = 0; k < rowCount(); ++k) {
        const auto v = rowInMetres(k);
        const double z1 = z0 + v[DEL1], z2 = z1 + v[DEL2], d = v[D];
        if (v[DIEL1] > 1)
            out.push_back({{{{z0, 0}, {z0, v[A1]}, {z1, v[A1]}, {z1, 0}}}, v[DIEL1]});
        if (v[DIEL2] > 1)
            out.push_back({{{{z1, 0}, {z1, v[A2]}, {z2, v[A2]}, {z2, 0}}}, v[DIEL2]});
        if (v[A1S] != 0 && d != 0 && v[DIEL3] > 1) {
            // The stub between its radius and the wider end, behind the step when the element
            // widens and in front of it when it narrows.
            if (v[A2] >= v[A1])
                out.push_back({{{{z1 - d, v[A1S]}, {z1 - d, v[A2]}, {z1, v[A2]}, {z1, v[A1S]}}}, v[DIEL3]});
            else
                out.push_back({{{{z1, v[A1S]}, {z1, v[A1]}, {z1 + d, v[A1]}, {z1 + d, v[A1S]}}}, v[DIEL3]});
        }
        z0 = z2;
    }
    return out;
}

Outline HornModuleCorrugationList::outlineNormals() const
{
    Outline out;
    const int n = rowCount();
    for (int k = 0; k < n; ++k) {
        const auto v = rowInMetres(k);
        // The radial segments face towards -z where the element widens and towards +z otherwise;
        // this test must match the one in outlinePoints.
        const double side = v[A1] < v[A2] ? -1.0 : 1.0;
        out.insert(out.end(), {{0, 1}, {side, 0}, {0, -1}, {side, 0}, {0, 1}});
        // Five segments per row plus one joint between rows give 6n - 1, so three rows yield 17.
        // The joint has no length when the adjoining radii are equal, hence the zero vector.
        if (k + 1 < n)
            out.emplace_back(0, 0);  // the joint to the next element
    }
    return out;
}

bool HornModuleCorrugationList::isLinked(const zoral::link::ClassBasePtr& object, const QString& path) const
{
    // The exception is the negative answer here, so both queries share one set of rules.
    try {
        linkedAttribute(object, path);
        return true;
    } catch (const TError&) {
        return false;
    }
}

AttributeReference HornModuleCorrugationList::linkedAttribute(const zoral::link::ClassBasePtr& object,
                                                              const QString& path) const
{
    const int n = rowCount();
    zoral::link::AttributePath p;
    try {
        p = zoral::link::parseAttributePath(path);
    } catch (const TError&) {
        // An unreadable path is marked invalid rather than passed on, so it ends in the same error
        // as a path without a partner.
        p.valid = false;
    }
    if (object == m_list && p.valid && p.attribute == "corrugations" && p.hasFirstIndex && !p.firstIndexAll &&
        !p.secondIndexAll) {
        // Path indices count from 1, so column 1 is A1 and column 3 is A2. With four rows, (3,1)
        // maps to (2,3) and (2,3) to (3,1), while (1,1) and (4,3) go to the neighbouring modules.
        // An outer end without a neighbour falls through to the throw.
        const int i = p.firstIndex, j = p.secondIndex;
        if (j == 1 && i > 1 && i <= n)
            return {m_list, QString("corrugations(%1,3)").arg(i - 1)};
        if (j == 3 && i >= 1 && i < n)
            return {m_list, QString("corrugations(%1,1)").arg(i + 1)};
        if (j == 1 && i == 1)
            if (const HornModulePtr previous = previousModule())
                return previous->outputAttribute();
        if (j == 3 && i == n)
            if (const HornModulePtr next = nextModule())
                return next->inputAttribute();
    }
    throw TError("No such object or path!");
}

QList<zoral::link::PropertyDescriptor> HornModuleCorrugationList::propertyItems() const
{
    // The table itself is edited in its own editor, opened from the data row.
    return QList<zoral::link::PropertyDescriptor>{
               headerRow(),
               zoral::link::PropertyDescriptor("data", 0, "Data", "corrugations", "Click to edit corrugation data")} +
           m_list->propertyItems();
}

QString HornModuleCorrugationList::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    return row.group == "data" ? QString("...") : HornModule::itemValueText(row);
}

QVariant HornModuleCorrugationList::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    if (row.group != "data")
        return HornModule::itemValue(row);
    corrugationListTableDataType();
    // The value holds a shared pointer, so the module stays alive as long as an editor keeps it.
    return QVariant::fromValue(
        CorrugationListTableData{std::dynamic_pointer_cast<HornModuleCorrugationList>(sharedFromThis())});
}

int corrugationListTableDataType()
{
    // The static initialiser runs once, so later calls just return the stored id.
    static const int id = qRegisterMetaType<CorrugationListTableData>("CorrugationListTableData");
    return id;
}

QVariant HornModuleCorrugationList::tableValue(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column > 8)
        return {};
    // The cell is handed out in the list's own unit, not in metres, matching what setTableValue
    // takes.
    return QVariant::fromValue(
        rows9Of(m_list, "corrugations")[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
}

// Must run before the end's new radius is stored, as it compares against the old ones. A stub at
// or beyond either radius is reset to 0, which the outline treats as no stub. Example with a1 5,
// a2 10 and stub 7: moving a1 to 8 carries the stub to 8, moving it to 6 leaves it at 7.
void HornModuleCorrugationList::adjustStubRadius(int row, bool inputEnd, double v)
{
    auto& cells = rows9Of(m_list, "corrugations")[static_cast<std::size_t>(row)];
    const double a1 = cells[A1].value(), a2 = cells[A2].value(), s = cells[A1S].value();
    const double e = inputEnd ? a1 : a2;
    if (s >= std::max(a1, a2) || s <= std::min(a1, a2))
        cells[A1S].setValue(0.0);
    else if ((e < s && v > s) || (e > s && v < s))
        cells[A1S].setValue(v);
}

void HornModuleCorrugationList::setTableValue(int row, int column, const kavro::Real& value)
{
    const int n = rowCount();
    if (row < 0 || row >= n || column < 0 || column > 8)
        return;
    auto& rows = rows9Of(m_list, "corrugations");
    auto& cells = rows[static_cast<std::size_t>(row)];
    const double v = value.value();
    switch (column) {
    case A1:
        if (row == 0) {  // the module's input end: a joint drag, so the previous module follows
            const kavro::Unit dr = members::lengthIn(lengthUnit(), (v - cells[A1].value()) * unitFactor());
            // Needs the markers made in create. The move gets a difference, not the new radius:
            // from 10 to 12 in table units it is 2, passed through metres because lengthIn expects
            // them.
            markers()[0]->move(markers()[0]->point(), kavro::UnnnnPoint(members::lengthIn(lengthUnit(), 0), dr), false);
        } else {
            // Both rows at the joint adjust their stubs first, then both copies of the radius are
            // written; storing one copy alone would break the joint.
            adjustStubRadius(row, true, v);
            adjustStubRadius(row - 1, false, v);
            cells[A1].setValue(v);
            rows[static_cast<std::size_t>(row - 1)][A2].setValue(v);
        }
        break;
    case A1S:
        // Either radius may be the larger one, and the limits themselves are allowed. With radii 5
        // and 8, a value of 6 is stored and 9 is ignored.
        if (std::min(cells[A1].value(), cells[A2].value()) <= v && v <= std::max(cells[A1].value(), cells[A2].value()))
            cells[A1S].setValue(v);
        break;
    case A2:
        if (row == n - 1) {
            const kavro::Unit dr = members::lengthIn(lengthUnit(), (v - cells[A2].value()) * unitFactor());
            markers()[1]->move(markers()[1]->point(), kavro::UnnnnPoint(members::lengthIn(lengthUnit(), 0), dr), false);
        } else {
            adjustStubRadius(row, false, v);
            adjustStubRadius(row + 1, true, v);
            cells[A2].setValue(v);
            rows[static_cast<std::size_t>(row + 1)][A1].setValue(v);
        }
        break;
    case D:
        if (v >= 0)
            cells[D].setValue(v);
        break;
    case DEL1:
    case DEL2:
        cells[static_cast<std::size_t>(column)].setValue(v);
        break;
    default:  // the permittivities
        // The column guard above leaves just 6 to 8 here; a value below 1 leaves the cell as it
        // was.
        if (v >= 1)
            cells[static_cast<std::size_t>(column)].setValue(v);
        break;
    }
    // The extent comes first because the rectangle uses its results. This refresh and the
    // notification also run when the value was refused.
    updateExtent();
    updateMarkers();
    updateBoundingRect();
    // These two columns set the section's length, so the horn has to place its modules again; a
    // module without a horn skips this.
    if (column == DEL1 || column == DEL2)
        if (const std::shared_ptr<Horn> h = horn())
            h->layoutModules();
    notifyParent();
}

}  // namespace zoral::geometry
