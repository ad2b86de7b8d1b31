// ProfileModules.cpp — outlines, normals, ends and limits of the profile-based section modules.
#include "ProfileModules.h"

#include "GeometryFactory.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "SplineProfile.h"

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

using members::integerOf;
using members::itemText;
using members::realOf;
using members::unitOf;

namespace {
// Derives the ends, movement limits, property rows and drawn wall of a horn section from the
// profile it holds. The shared base reads length and radii from the profile, routes row edits to
// the profile, the joint or the section, and replaces the profile when its type changes. The
// smooth, single-depth, dual-depth and mode-converter sections then sample that profile for their
// walls. Outline points start at x0() in metres, and a non-empty outline has exactly one more
// point than there are normals, so the two methods of a section must be changed together.
kavro::Unit metres(double v) { return kavro::Unit("m", v); }
}  // namespace

void HornModuleProfiled::setProfile(const SectionProfilePtr& profile)
{
    // The parameter hides the method of the same name, hence this->. The old profile must be
    // fetched and removed before setProfileField replaces it.
    if (const SectionProfilePtr old = this->profile())
        removeChild(old);
    setProfileField(profile);
    if (profile && m_section)  // the section refers to its new profile from now on
        members::referenceOf(m_section, "profile") = profile->object();
    if (profile) {
        profile->setParent(sharedFromThis());
        appendChild(profile);
    }
    // Markers and bounding rectangle are worked out from the new profile, so they follow its
    // attachment, and the parent is told last, when both are up to date. A null profile takes this
    // path too, but leaves the section's reference unchanged.
    updateMarkers();
    updateBoundingRect();
    notifyParent();
}

kavro::Unit HornModuleProfiled::length() const { return profile() ? profile()->profileLength() : metres(0); }
kavro::Unit HornModuleProfiled::maxRadius() const { return profile() ? profile()->maxEndRadius() : metres(0); }

// Needs a profile, unlike length() and maxRadius(), which answer 0 m without one.
kavro::UnnnnPoint HornModuleProfiled::inputPoint() const
{
    const kavro::Unit l = length();
    // Copying the length keeps its display unit for the zero. Its limits are lifted first because
    // they need not include 0.
    kavro::Unit zero = l;
    zero.setUnlimited();
    zero.setValue(0.0);
    return kavro::UnnnnPoint(zero, profile()->inputRadius());
}

kavro::UnnnnPoint HornModuleProfiled::outputPoint() const
{
    return kavro::UnnnnPoint(length(), profile()->outputRadius());
}

// The quad holds room to move, not coordinates. An input of radius 10 mm on a section 50 mm long
// may go 50 mm towards the output and 10 mm down to the axis; the other two directions stay
// unbounded here.
UnitQuad HornModuleProfiled::inputLimits() const
{
    UnitQuad q = UnitQuad::unbounded();
    q.second = length();
    q.fourth = inputPoint().y();
    return q;
}

UnitQuad HornModuleProfiled::outputLimits() const
{
    // The mirror case of inputLimits: the output may go back by the length, so the bound sits in
    // first instead of second.
    UnitQuad q = UnitQuad::unbounded();
    q.first = length();
    q.fourth = outputPoint().y();
    return q;
}

void HornModuleProfiled::setInputPoint(kavro::UnnnnPoint p)
{
    // The base class makes the change; what follows brings the markers and the rectangle into line
    // before the listeners hear of it.
    HornModule::setInputPoint(p);
    updateMarkers();
    updateBoundingRect();
    notifyListeners(sharedFromThis());
}

void HornModuleProfiled::setOutputPoint(kavro::UnnnnPoint q)
{
    HornModule::setOutputPoint(q);
    updateBoundingRect();
    notifyListeners(sharedFromThis());
    updateMarkers();
}

AttributeReference HornModuleProfiled::inputAttribute() const
{
    // The end radii are attributes of the profile object, not of the section, so the reference has
    // to name the profile.
    return {profile()->object(), profile()->inputRadiusName()};
}
AttributeReference HornModuleProfiled::outputAttribute() const
{
    return {profile()->object(), profile()->outputRadiusName()};
}

zoral::link::PropertyDescriptor HornModuleProfiled::typeRow(const QString& group, int index) const
{
    return rows::row(group, index, "Profile Type", "Select the base profile for the section");
}

std::vector<zoral::link::ClassBasePtr> HornModuleProfiled::rowObjects() const
{
    // Without a profile the list still has two entries, the first of them null.
    const zoral::link::ClassBasePtr p = profile() ? profile()->object() : nullptr;
    if (p && p->type() == "spline_profile")
        return {m_section, p};  // the spline's points come after the section
    return {p, m_section};
}

QList<zoral::link::PropertyDescriptor> HornModuleProfiled::propertyItems() const
{
    QList<zoral::link::PropertyDescriptor> list = HornModule::propertyItems();
    // Position 1 puts the type row straight after the first row of the base list, which must
    // therefore not be empty.
    list.insert(1, profileTypeRow());
    if (const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(profile()))
        list += spline->pointRows();  // the mirror object lists no rows for its table of points
    return list;
}

std::shared_ptr<zoral::link::PropertyObject> HornModuleProfiled::ownerOf(
    const zoral::link::PropertyDescriptor& row) const
{
    // The point rows are listed by this module, but their values live in the profile object, so
    // that object is named as the owner.
    if (spline_profileImpl::isPointRow(row))
        return profile() ? profile()->object() : nullptr;
    return HornModule::ownerOf(row);
}

// Group and index path identify a row; its name and description play no part in the comparison.
static bool sameRow(const zoral::link::PropertyDescriptor& a, const zoral::link::PropertyDescriptor& b)
{
    return a.group == b.group && a.indexPath == b.indexPath;
}

QVariant HornModuleProfiled::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    // Point rows are tested first, then the type row, and the rest goes to the base class.
    // itemValueText and setItemValue use the same order, so a new kind of row needs its branch in
    // all three.
    if (spline_profileImpl::isPointRow(row)) {
        const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(profile());
        if (!spline)
            return {};
        const QVariant v = spline->pointValue(row);
        const int i = spline_profileImpl::pointIndex(row), n = spline->controlPointCount();
        // An end radius moves its joint: the move's limits hold, in the points' own unit.
        if (row.group == "spline_r" && horn() && (i == 0 || i == n - 1))
            return withJointLimits(v, i == 0, members::lengthFactor(spline->radiusUnit()));
        return v;
    }
    if (sameRow(row, profileTypeRow()) && profile()) {
        // The choices come from the factory's list of type names, and the current one is the type
        // name of the profile object itself.
        kavro::Item type;
        type.setItems(GeometryFactory::profileTypeNames());
        type.setCurrent(QString::fromStdString(profile()->object()->type()));
        return QVariant::fromValue(type);
    }
    return HornModule::itemValue(row);
}

QString HornModuleProfiled::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    if (spline_profileImpl::isPointRow(row)) {
        const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(profile());
        return spline ? spline->pointValueText(row) : QString("");
    }
    if (sameRow(row, profileTypeRow()))
        return profile() ? QString::fromStdString(profile()->object()->type()) : QString();
    return HornModule::itemValueText(row);
}

void HornModuleProfiled::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    if (spline_profileImpl::isPointRow(row)) {
        setSplinePointValue(row, value);
        return;
    }
    if (!sameRow(row, profileTypeRow())) {
        HornModule::setItemValue(row, value);
        return;
    }
    if (!profile() || !value.canConvert<kavro::Item>())
        return;
    const QString type = value.value<kavro::Item>().currentQString();
    // A null result or the object already in use changes nothing. Any other object gets a new
    // profile built around it, and setProfile points the section at it.
    const zoral::link::ClassBasePtr object = GeometryFactory::changeProfileType(profile()->object(), type, QString());
    if (object && object != profile()->object())
        setProfile(GeometryFactory::createProfile(object));
}

void HornModuleProfiled::setSplinePointValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(profile());
    const int i = spline_profileImpl::pointIndex(row);
    // Without a spline the count is 0, so the range test below rejects every index.
    const int n = spline ? spline->controlPointCount() : 0;
    if (i < 0 || i >= n || !value.canConvert<kavro::Real>())
        return;
    if (row.group == "spline_r" && (i == 0 || i == n - 1)) {
        // An end radius: the joint moves by the difference, each part in its own unit.
        const kavro::UnnnnPoint p = i == 0 ? inputPoint() : outputPoint();
        // The step starts as a copy of the joint's coordinates to take over their display units.
        // The limits belong to the coordinates and not to a difference, so they are lifted before
        // the numbers are set.
        kavro::Unit dz = p.x(), dr = p.y();
        dz.setUnlimited();
        dr.setUnlimited();
        dz.setValue(0.0);
        // Typing 15 over an end radius of 12 gives a step of 3; the axial part stays 0, so the
        // length is not touched by the step.
        dr.setValueInUnit(value.value<kavro::Real>().value() - p.y().valueInUnit());
        if (i == 0)
            moveInput(kavro::UnnnnPoint(dz, dr));
        else
            moveOutput(kavro::UnnnnPoint(dz, dr));
        notifyParent();
        return;
    }
    // Inner radii and z values involve no joint and are written straight into the spline;
    // shapeEdited then follows, as the spline has no other route to it here.
    spline->setPointValue(row, value);
    shapeEdited();
}

namespace {
// One function shared by all profiled modules, created on first use, so it can be installed at any
// point of start-up.
HornModuleProfiled::ProfileTypeEdit& profileTypeEdit()
{
    static HornModuleProfiled::ProfileTypeEdit edit;
    return edit;
}
}  // namespace

void HornModuleProfiled::setProfileTypeEdit(ProfileTypeEdit edit) { profileTypeEdit() = std::move(edit); }

// Only a change of profile type goes to the installed edit. While none is installed, or the row or
// value does not fit, the base class handles the row. An installed edit must make the change
// itself, since setItemValue is not called on that path.
bool HornModuleProfiled::setValueUndoable(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    if (!sameRow(row, profileTypeRow()) || !profileTypeEdit() || !profile() || !value.canConvert<kavro::Item>())
        return HornModule::setValueUndoable(row, value);
    const QString type = value.value<kavro::Item>().currentQString();
    if (type == QString::fromStdString(profile()->object()->type()))
        return true;  // the same type: nothing to change, and nothing for the history
    return profileTypeEdit()(std::dynamic_pointer_cast<HornModuleProfiled>(sharedFromThis()), type);
}

kavro::Real HornModuleProfiled::dielectricConstant() const
{
    // Without a section the value is 1.0, the relative constant of empty space.
    return m_section ? realOf(m_section, "dielectric_constant") : kavro::Real(1.0);
}

// ---- smooth wall ----------------------------------------------------------------------------------

kavro::UnnnnPoint HornModuleSmooth::inputPoint() const
{
    // Unlike the base version this one accepts a missing profile and puts both ends at the origin.
    if (!profile())
        return kavro::UnnnnPoint(metres(0), metres(0));
    return kavro::UnnnnPoint(metres(0), profile()->inputRadius());
}

kavro::UnnnnPoint HornModuleSmooth::outputPoint() const
{
    if (!profile())
        return kavro::UnnnnPoint(metres(0), metres(0));
    return kavro::UnnnnPoint(length(), profile()->outputRadius());
}

Outline HornModuleSmooth::outlinePoints() const
{
    Outline points;
    if (!profile())
        return points;
    const kavro::Unit L = length();
    points.reserve(400);
    for (int i = 0; i < 400; ++i) {
        // Dividing by 399 puts sample 0 at the input and sample 399, the last of the 400, at the
        // output. Only z is shifted by x0(); the radius is measured from the axis.
        const kavro::Unit z = (L / 399.0) * i;
        points.emplace_back(x0() + z.value(), profile()->radiusAt(z));
    }
    return points;
}

Outline HornModuleSmooth::outlineNormals() const
{
    Outline normals;
    if (!profile())
        return normals;
    const kavro::Unit L = length();
    normals.reserve(399);
    // One normal for each of the 399 stretches between samples, taken at the start of the stretch.
    for (int i = 0; i < 399; ++i) {
        const auto n = profile()->normalAt((L / 399.0) * i);
        normals.emplace_back(n.first, n.second);
    }
    return normals;
}

// ---- single depth -----------------------------------------------------------------------------------

namespace {

// One slot and the tooth after it: up the upstream wall, along the bottom, down to the next radius.
void appendSlot(Outline& out, double z, double r, double depth, double width, double rNext)
{
    // With z 0, r 10, depth 3, width 2 and rNext 10.5 the points are (0, 10), (0, 13), (2, 13) and
    // (2, 10.5). The tooth has no end point of its own: the next slot's first point supplies it,
    // and after the last slot the caller must add one.
    out.emplace_back(z, r);
    out.emplace_back(z, r + depth);
    out.emplace_back(z + width, r + depth);
    out.emplace_back(z + width, rNext);
}

void appendSlotNormals(Outline& out, int count)
{
    // The four normals follow the four stretches of appendSlot: upstream wall, bottom, downstream
    // wall, tooth. They point away from the slot into the metal. The tooth's is purely radial
    // because the tooth runs at the radius of the next slot. A count of 0 or less adds nothing.
    for (int i = 0; i < count; ++i) {
        out.emplace_back(-1, 0);
        out.emplace_back(0, 1);
        out.emplace_back(1, 0);
        out.emplace_back(0, 1);
    }
}

}  // namespace

Outline HornModuleSingleDepth::outlinePoints() const
{
    Outline out;
    const int N = integerOf(m_section, "number_of_slots").value();
    // Also keeps the division by N below from meeting a zero.
    if (N < 1)
        return out;
    const kavro::Unit L = profile()->profileLength();
    const kavro::Unit p = L / N;
    // A length of 100 mm with 50 slots has a pitch of 2 mm; a ratio of 0.8 then gives slots 1.6 mm
    // wide and teeth of 0.4 mm.
    const double w = realOf(m_section, "width_to_pitch_ratio").value() * p.value();
    const double ds = unitOf(m_section, "start_depth").value(), de = unitOf(m_section, "end_depth").value();
    // N slots have N - 1 steps between them, so the last slot gets exactly the end depth: from 4
    // to 2 mm in 5 slots the step is -0.5 mm. A single slot keeps the start depth, and the
    // division by zero is avoided.
    const double step = N == 1 ? 0.0 : (de - ds) / (N - 1);
    for (int i = 0; i < N; ++i) {
        const kavro::Unit z = p * i;
        appendSlot(out, x0() + z.value(), profile()->radiusAt(z), ds + i * step, w, profile()->radiusAt(z + p));
    }
    // Ends the last tooth at the output, which brings the count to 4N + 1 points for the 4N
    // normals.
    out.emplace_back(x0() + length().value(), outputPoint().y().value());
    return out;
}

Outline HornModuleSingleDepth::outlineNormals() const
{
    Outline out;
    appendSlotNormals(out, std::max(0, integerOf(m_section, "number_of_slots").value()));
    return out;
}

// ---- dual depth --------------------------------------------------------------------------------------

Outline HornModuleDualDepth::outlinePoints() const
{
    Outline out;
    const int N = integerOf(m_section, "number_of_slot_pairs").value();
    if (N < 1)
        return out;
    const kavro::Unit L = profile()->profileLength();
    // P is the pitch of a pair. With 100 mm and 25 pairs it is 4 mm, each slot has 2 mm to itself,
    // and the width ratio applies to those 2 mm, hence the factor 0.5 below.
    const kavro::Unit P = L / N, half = P / 2;
    const double w = realOf(m_section, "width_to_pitch_ratio").value() * P.value() * 0.5;
    const double Ds = unitOf(m_section, "deep_start_depth").value(), De = unitOf(m_section, "deep_end_depth").value();
    const double Ss = unitOf(m_section, "shallow_start_depth").value();
    const double Se = unitOf(m_section, "shallow_end_depth").value();
    double start1 = Ds, step1 = N == 1 ? 0.0 : (De - Ds) / (N - 1);
    double start2 = Ss, step2 = N == 1 ? 0.0 : (Se - Ss) / (N - 1);
    // Start and step have to change places together, or one series of slots would start at its own
    // depth and change at the other's rate. Any other text leaves the deep slot first.
    if (itemText(m_section, "slot_sequence") == "shallow_deep") {
        std::swap(start1, start2);
        std::swap(step1, step2);
    }
    for (int i = 0; i < N; ++i) {
        const kavro::Unit u = P * i, v = u + half;
        // Radii at the first slot, the second slot and the end of the pair; b serves both as the
        // end of the first tooth and the start of the second slot, so the wall has no gap.
        const double a = profile()->radiusAt(u), b = profile()->radiusAt(v), c = profile()->radiusAt(v + half);
        appendSlot(out, x0() + u.value(), a, start1 + i * step1, w, b);
        appendSlot(out, x0() + v.value(), b, start2 + i * step2, w, c);
    }
    out.emplace_back(x0() + length().value(), outputPoint().y().value());
    return out;
}

Outline HornModuleDualDepth::outlineNormals() const
{
    Outline out;
    // Two slots of four stretches for each pair, 8N normals for the 8N + 1 points above.
    appendSlotNormals(out, 2 * std::max(0, integerOf(m_section, "number_of_slot_pairs").value()));
    return out;
}

// ---- mode converter ---------------------------------------------------------------------------------

QString variableDepthSlotsName() { return "variable_depth_slots"; }
QString ringLoadedSlotsName() { return "ring_loaded_slots"; }
QString variableWidthToPitchSlotName() { return "variable_width_to_pitch_slot"; }

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSpeedOfLight = 299792458.0;
// The depth law's exponent as the analysis program holds it (single precision), so that the drawn
// slots and the analysed ones agree to the last digit.
constexpr double kDepthExponent = static_cast<double>(1.134f);
// A frequency of zero or below gives wavelength 0, which depthGrowth answers with 0, so the slots
// are drawn without depth instead of dividing by zero. 30 GHz gives about 10 mm.
double wavelength(double frequency) { return frequency > 0 ? kSpeedOfLight / frequency : 0.0; }
}  // namespace

double depthGrowth(double lambda, double radius)
{
    // Written as a negated comparison so that a NaN is caught as well as zero and negative input.
    if (!(lambda > 0) || !(radius > 0))
        return 0.0;
    return std::exp(std::pow(lambda / (kTwoPi * radius), kDepthExponent) / 2.114);
}

// A quarter wavelength, lengthened where the radius is small. For a wavelength and a radius of 10
// mm the growth is about 1.061 and the depth about 2.65 mm; at large radii the growth tends to 1.
double corrugationDepth(double lambda, double radius) { return lambda / 4 * depthGrowth(lambda, radius); }

kavro::UnnnnPoint HornModuleSingleDepthModeConverter::inputPoint() const
{
    // Both ends carry the same axial offset, so their distance remains length().
    return kavro::UnnnnPoint(m_axialOffset, profile()->inputRadius());
}

kavro::UnnnnPoint HornModuleSingleDepthModeConverter::outputPoint() const
{
    return kavro::UnnnnPoint(m_axialOffset + length(), profile()->outputRadius());
}

UnitQuad HornModuleSingleDepthModeConverter::inputLimits() const
{
    const double rin = inputPoint().y().value(), rout = outputPoint().y().value();
    UnitQuad q = UnitQuad::unbounded();
    q.second = length();
    // Keeps the input radius between a thousandth of the output radius and the output radius. With
    // 5 mm in and 20 mm out it may grow by 15 mm and shrink by 4.98 mm.
    q.third = metres(rout - rin);
    q.fourth = metres(std::max(0.0, rin - rout / 1000));
    return q;
}

UnitQuad HornModuleSingleDepthModeConverter::outputLimits() const
{
    const double rin = inputPoint().y().value(), rout = outputPoint().y().value();
    UnitQuad q = UnitQuad::unbounded();
    q.first = length();
    // The same rule seen from the output, which may be from 1 to 1000 times the input radius: with
    // 5 and 20 mm it may grow by 4980 mm and shrink by 15 mm. itemValue below repeats these bounds
    // for typed values, so the two must agree.
    q.third = metres(1000 * rin - rout);
    q.fourth = metres(std::max(0.0, rout - rin));
    return q;
}

namespace {

// A real number or a length clamped into the limits `limited` carries; the result holds no limits
// of its own, so that writing it is never refused.
template <typename Number>
QVariant clampedNumber(const QVariant& limited, const QVariant& value)
{
    const Number l = limited.value<Number>();
    Number n = value.value<Number>();
    // std::clamp requires ordered bounds. Should the maximum lie below the minimum, the inner max
    // makes them equal and the minimum wins.
    const double x = std::clamp(n.value(), l.minimum(), std::max(l.minimum(), l.maximum()));
    n.setUnlimited();
    n.setValue(x);
    return QVariant::fromValue(n);
}

// value clamped into the limits that `limited` carries, when both are numbers of the same kind;
// value as it is otherwise.
QVariant clampedInto(const QVariant& limited, const QVariant& value)
{
    if (limited.userType() == qMetaTypeId<kavro::Integer>() && value.canConvert<kavro::Integer>()) {
        const kavro::Integer l = limited.value<kavro::Integer>();
        kavro::Integer i = value.value<kavro::Integer>();
        // Integers keep limits, but widened to cover both ranges, so that the clamped number fits
        // whatever the value brought along. With 1 to 40 allowed, 60 becomes 40.
        i.setLimitsUnclamped(std::min(i.minimum(), l.minimum()), std::max(i.maximum(), l.maximum()));
        i.setValue(std::clamp(i.value(), l.minimum(), std::max(l.minimum(), l.maximum())));
        return QVariant::fromValue(i);
    }
    if (limited.userType() == qMetaTypeId<kavro::Unit>() && value.canConvert<kavro::Unit>())
        return clampedNumber<kavro::Unit>(limited, value);
    if (limited.userType() == qMetaTypeId<kavro::Real>() && value.canConvert<kavro::Real>())
        return clampedNumber<kavro::Real>(limited, value);
    // Choices and texts come through here untouched, as does a value whose row gave nothing to
    // limit it by.
    return value;
}

}  // namespace

QVariant HornModuleSingleDepthModeConverter::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    // The base class supplies the value, and the branches below only adjust its limits according
    // to the other end or the partner attribute.
    const QVariant v = HornModuleProfiled::itemValue(row);
    if (!profile() || !profile()->object() || !m_section || !v.isValid())
        return v;
    const double rin = inputPoint().y().value(), rout = outputPoint().y().value();  // metres
    const auto limitedReal = [&v](double minimum, double maximum) { return rows::narrowed(v, minimum, maximum); };
    const auto limitedUnit = limitedReal;
    if (row.group == QString::fromStdString(profile()->object()->type()) && v.canConvert<kavro::Unit>()) {
        // Each end is bounded by the other: an output radius of 20 mm allows inputs from 0.02 to
        // 20 mm.
        if (row.name == "input_radius")
            return limitedUnit(rout / 1000, rout);
        if (row.name == "output_radius")
            return limitedUnit(rin, 1000 * rin);
        return v;
    }
    if (row.group == "spline_r") {
        const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(profile());
        const int i = spline_profileImpl::pointIndex(row), n = spline ? spline->controlPointCount() : 0;
        // Spline radii are plain numbers in the table's unit, while rin and rout are metres.
        // Dividing by the factor converts the bounds: 0.02 m with a factor of 0.001 is 20.
        const double f = spline ? members::lengthFactor(spline->radiusUnit()) : 1.0;
        if (i == 0)
            return limitedReal(rout / f / 1000, rout / f);
        if (i == n - 1)
            return limitedReal(rin / f, 1000 * rin / f);
        return v;
    }
    if (row.group != QString::fromStdString(m_section->type()))
        return v;
    if (row.name == "number_of_slots" || row.name == "number_of_slots_mode_converter") {
        // The limit only: a count outside it is shown as it stands, so that the user sees it.
        kavro::Integer count = v.value<kavro::Integer>();
        // The two counts bound each other so that the converter never asks for more slots than the
        // section has: with 60 slots, 20 of them in the converter, the total may not go below 20
        // nor the converter's share above 60.
        if (row.name == "number_of_slots")
            count.setLimitsUnclamped(integerOf(m_section, "number_of_slots_mode_converter").value(), count.maximum());
        else
            count.setLimitsUnclamped(count.minimum(), integerOf(m_section, "number_of_slots").value());
        return QVariant::fromValue(count);
    }
    // The ratios bound each other too, and the attribute's own limits still hold where they are
    // tighter.
    if (row.name == "min_ratio") {
        const kavro::Real own = v.value<kavro::Real>();
        return limitedReal(own.minimum(), std::min(own.maximum(), realOf(m_section, "max_ratio").value()));
    }
    if (row.name == "max_ratio") {
        const kavro::Real own = v.value<kavro::Real>();
        return limitedReal(std::max(own.minimum(), realOf(m_section, "min_ratio").value()), own.maximum());
    }
    return v;
}

void HornModuleSingleDepthModeConverter::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    // itemValue is asked for its limits at the moment of writing, so they reflect the current
    // other end. An input radius typed as 25 mm against an output of 20 mm is written as 20 mm.
    // The rectangle follows because a section row can change the drawn depth.
    HornModuleProfiled::setItemValue(row, clampedInto(itemValue(row), value));
    updateBoundingRect();
}

Outline HornModuleSingleDepthModeConverter::outlinePoints() const
{
    Outline out;
    const int N = integerOf(m_section, "number_of_slots").value();
    // The upper bound is kept at 0 or more because this runs before the test of N, and std::clamp
    // needs ordered bounds.
    const int M = std::clamp(integerOf(m_section, "number_of_slots_mode_converter").value(), 0, std::max(N, 0));
    if (N < 1)
        return out;
    const double L = profile()->profileLength().value();
    const double p = L / N, w = realOf(m_section, "width_to_pitch_ratio").value() * p;
    // Slot i uses the radii at both its ends, R(i) and R(i + 1), so N slots need N + 1 values.
    std::vector<double> r(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i < N; ++i)
        r[static_cast<std::size_t>(i)] = profile()->radiusAt(metres(i * p));
    // Sampled at L itself, not at N * p, which rounding could put just past the end of the
    // profile.
    r[static_cast<std::size_t>(N)] = profile()->radiusAt(metres(L));
    auto R = [&r](int i) { return r[static_cast<std::size_t>(i)]; };
    const double ld = wavelength(unitOf(m_section, "design_frequency").value());
    const double lo = wavelength(unitOf(m_section, "output_frequency").value());
    const double q = realOf(m_section, "percentage_factor").value();
    // The drop in depth for each slot after the converter. Over the N - M - 1 steps it adds up to
    // the difference between the design and output frequency depths at the output radius. With one
    // slot or none after the converter there is no step, and the guard avoids a zero divisor.
    const double delta = N > M + 1 ? (corrugationDepth(ld, R(N)) - corrugationDepth(lo, R(N))) / (N - M - 1) : 0.0;
    const QString kind = itemText(m_section, "mode_converter_type");
    for (int i = 0; i < M; ++i) {
        const double z = x0() + i * p;
        if (kind == ringLoadedSlotsName()) {
            const double d = corrugationDepth(ld, R(i));
            // The width of the slot's mouth, growing from a tenth of the pitch towards the full
            // width w. With p = 2 mm, w = 1.6 mm and M = 4 it takes 0.2, 0.55, 0.9 and 1.25 mm.
            // The mouth lies at the downstream side and opens, above a third of the depth, into a
            // chamber of width w.
            const double s = 0.1 * p - (static_cast<double>(i) / M) * (0.1 * p - w);
            out.emplace_back(z, R(i));
            out.emplace_back(z + w - s, R(i));
            out.emplace_back(z + w - s, R(i) + d / 3);
            out.emplace_back(z, R(i) + d / 3);
            out.emplace_back(z, R(i) + d);
            out.emplace_back(z + w, R(i) + d);
            out.emplace_back(z + w, R(i + 1));
        } else if (kind == variableWidthToPitchSlotName()) {
            // The depth without its growth factor runs from b at the first slot to a quarter
            // wavelength at the last, where it equals corrugationDepth. The width goes from
            // min_ratio to max_ratio times w over the same t. A single converter slot has t = 0
            // and takes the starting values.
            const double b = q / 100 * ld / 1.15;
            const double t = M == 1 ? 0.0 : static_cast<double>(i) / (M - 1);
            const double d = depthGrowth(ld, R(i)) * (b - (b - ld / 4) * t);
            const double amin = realOf(m_section, "min_ratio").value(), amax = realOf(m_section, "max_ratio").value();
            appendSlot(out, z, R(i), d, w * (amin + t * (amax - amin)), R(i + 1));
        } else {
            // Taken for variable-depth slots and for any kind text not matched above. The depth
            // starts at D and moves towards corrugationDepth in M parts, arriving at slot M, the
            // first after the converter. With D = 5 mm, a regular depth of 2.6 mm and M = 4, slot
            // 2 is 3.8 mm deep.
            const double D = q / 100 * ld;
            appendSlot(out, z, R(i), D - (D - corrugationDepth(ld, R(i))) * i / M, w, R(i + 1));
        }
    }
    // The correction counts from the converter's end, so slot M has the plain design depth and
    // slot N - 1 the full drop.
    for (int j = M; j < N; ++j)
        appendSlot(out, x0() + j * p, R(j), corrugationDepth(ld, R(j)) - (j - M) * delta, w, R(j + 1));
    out.emplace_back(x0() + length().value(), R(N));
    return out;
}

Outline HornModuleSingleDepthModeConverter::outlineNormals() const
{
    Outline out;
    const int N = std::max(0, integerOf(m_section, "number_of_slots").value());
    const int M = std::clamp(integerOf(m_section, "number_of_slots_mode_converter").value(), 0, N);
    if (itemText(m_section, "mode_converter_type") == ringLoadedSlotsName()) {
        // A ring-loaded slot has seven stretches instead of four, and the normals must keep the
        // order of its points above. The (0, -1) belongs to the ledge at a third of the depth,
        // where the metal lies on the axis side.
        for (int i = 0; i < M; ++i)
            for (const QPointF& n : {QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1), QPointF(-1, 0), QPointF(0, 1),
                                     QPointF(1, 0), QPointF(0, 1)})
                out.push_back(n);
        // Past the converter the slots are plain: 60 slots with 20 ring-loaded ones give 140 + 160
        // = 300 normals for 301 points.
        appendSlotNormals(out, N - M);
    } else {
        appendSlotNormals(out, N);
    }
    return out;
}

}  // namespace zoral::geometry
