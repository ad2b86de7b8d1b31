// GeometryFactory.cpp — the creators of modules and profiles by type name.
#include "GeometryFactory.h"

#include "Horn.h"
#include "HornModuleCorrugationList.h"
#include "HornModuleSubreflector.h"
#include "MirrorAccess.h"
#include "ProfileModules.h"
#include "SimpleModules.h"
#include "SplineProfile.h"
#include "Subreflectors.h"
#include "TError.h"
#include "ZoralProxy.h"

#include <algorithm>
#include <functional>
#include <utility>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

namespace GeometryFactory {
namespace {

// Every creator follows one order: construct, own, self link, markers, rectangle, listeners.
template <class M>
HornModulePtr finish(std::shared_ptr<M> m)
{
    // updateMarkers needs the markers that createMarkers makes, and listeners are told last, when
    // markers and rectangle are ready.
    m->createMarkers();
    m->updateMarkers();
    m->updateBoundingRect();
    m->notifyListeners(m);
    return m;
}

template <class M>
HornModulePtr profiled(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object)
{
    const zoral::link::ClassBasePtr profileObject = members::referenceOf(object, "profile");
    if (!profileObject)  // a section without its profile cannot be drawn
        return nullptr;
    auto m = makeNode<M>(parent, object);
    // The profile is set before finish, so the markers and the rectangle are worked out with it in
    // place. createProfile throws for a type it does not know, so that case leaves this function
    // as an exception, not as null.
    m->setProfile(createProfile(profileObject));
    return finish(m);
}

template <class M>
HornModulePtr plain(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object)
{
    return finish(makeNode<M>(parent, object));
}

// The command proxy once zoral-analysis has connected; null before (modules then fetch nothing).
std::shared_ptr<zoral::link::ZoralProxy> proxy()
{
    return zoral::link::ZoralProxy::exists() ? zoral::link::ZoralProxy::instance() : nullptr;
}

using Creator = std::function<HornModulePtr(const TObjectPtr&, const zoral::link::ClassBasePtr&)>;
// Maps type names to creators. The table is built once, on the first call. Entries made with
// profiled need a profile reference on the object, entries made with plain do not look for one,
// and the remaining ones delegate to the class's own create.
const std::vector<std::pair<QString, Creator>>& moduleTable()
{
    static const std::vector<std::pair<QString, Creator>> table = {
        {"smooth_walled_section", profiled<HornModuleSmooth>},
        {"single_depth_corrugated_section", profiled<HornModuleSingleDepth>},
        {"dual_depth_corrugated_section", profiled<HornModuleDualDepth>},
        {"single_depth_mode_converter", profiled<HornModuleSingleDepthModeConverter>},
        {"corrugation_list",
         [](const TObjectPtr& parent, const zoral::link::ClassBasePtr& o) -> HornModulePtr {
             return HornModuleCorrugationList::create(parent, o);
         }},
        {"section_step", plain<HornModuleStep>},
        {"circular_waveguide_section", plain<HornModuleWaveguide>},
        {"simple_axial_corrugated_section", plain<HornModuleAxialCorrugations>},
        {"tabulated_circ_sym_reflector",
         [](const TObjectPtr& parent, const zoral::link::ClassBasePtr& o) -> HornModulePtr {
             // proxy() runs when the module is created, not when the table is built, so a
             // connection made in between is picked up.
             return HornModuleSubreflector::create(parent, o, proxy());
         }},
        {"piecewise_linear_reflector",
         [](const TObjectPtr& parent, const zoral::link::ClassBasePtr& o) -> HornModulePtr {
             return SubreflectorLinear::create(parent, o);
         }},
        {"spline_circ_sym_reflector",
         [](const TObjectPtr& parent, const zoral::link::ClassBasePtr& o) -> HornModulePtr {
             return SubreflectorSpline::create(parent, o);
         }},
    };
    return table;
}

}  // namespace

// Walks the table until a name matches. Null can mean no object, a type without a module, or a
// section whose profile reference is empty, so callers have to test the result.
HornModulePtr createModuleForObject(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object)
{
    if (!object)
        return nullptr;
    const QString type = QString::fromStdString(object->type());
    for (const auto& [name, creator] : moduleTable())
        if (name == type)
            return creator(parent, object);
    return nullptr;
}

// The names are read from the table itself, so they cannot drift from what createModuleForObject
// accepts.
QStringList moduleTypeNames()
{
    QStringList names;
    for (const auto& entry : moduleTable())
        names << entry.first;
    return names;
}

// createProfileObject and converted check a type against this list, so a new profile type has to
// be added both here and in createProfile. With the name only here, converted would throw after
// the analysis object had been made.
QStringList profileTypeNames()
{
    return {"linear_profile",
            "sinusoidal_profile",
            "hyperbolic_profile",
            "exponential_profile",
            "asymmetric_sine_squared_profile",
            "tangential_profile",
            "simple_polynomial_profile",
            "polynomial_profile",
            "spline_profile"};
}

// Picks the wrapper class by the object's type name. Unlike createModuleForObject, a missing
// object or an unknown type throws here instead of giving null.
SectionProfilePtr createProfile(const zoral::link::ClassBasePtr& object)
{
    if (!object)  // a profile object that could not be made (a type zoral-analysis does not know)
        throw TError("Trying to update a void object!");
    const std::string type = object->type();
    if (type == "linear_profile")
        return makeNode<linear_profileImpl>(object);
    if (type == "sinusoidal_profile")
        return makeNode<sinusoidal_profileImpl>(object);
    if (type == "asymmetric_sine_squared_profile")
        return makeNode<asymmetric_sine_squared_profileImpl>(object);
    if (type == "tangential_profile")
        return makeNode<tangential_profileImpl>(object);
    if (type == "exponential_profile")
        return makeNode<exponential_profileImpl>(object);
    if (type == "hyperbolic_profile")
        return makeNode<hyperbolic_profileImpl>(object);
    if (type == "polynomial_profile")
        return makeNode<polynomial_profileImpl>(object);
    if (type == "simple_polynomial_profile")
        return makeNode<simple_polynomial_profileImpl>(object);
    if (type == "spline_profile")
        return spline_profileImpl::create(object);
    throw TUnknownTypeError(
        QString("Failed to create profile of unknown type \"%1.\"").arg(QString::fromStdString(type)));
}

zoral::link::ClassBasePtr createAnalysisObject(const QString& type, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    return zoral::link::ZoralProxy::createAnalysisObject(type.toStdString(), name.toStdString(), 0);
}

std::shared_ptr<HornModuleSubreflector> createTabulatedSubreflector(const QString& fileName,
                                                                    const std::shared_ptr<Horn>& horn)
{
    if (!horn || !horn->object())
        return nullptr;
    const zoral::link::ClassBasePtr object = createAnalysisObject(
        "tabulated_circ_sym_reflector", QString::fromStdString(horn->object()->name()) + "_reflector");
    if (!object)
        return nullptr;
    // The file name and units are written before create runs, because the module's outline is
    // fetched from what the object holds by then.
    members::unitOf(object, "thickness") = kavro::Unit("mm", 5.0);
    members::member(object, "file_name").text = zoral::values::String(fileName);
    members::member(object, "r_unit").item.setCurrent(QString("mm"));
    members::member(object, "z_unit").item.setCurrent(QString("mm"));
    return HornModuleSubreflector::create(horn, object, proxy());
}

// Fills the new object in one of two ways: a spline gets a table of points, the other types get
// radii, length and the parameters that apply to them. The type is checked before creation, so an
// unknown one throws without leaving an object behind.
zoral::link::ClassBasePtr createProfileObject(const QString& name, const QString& type,
                                              const ProfileParameters& parameters, const kavro::Unit& inputRadius,
                                              const kavro::Unit& outputRadius, const kavro::Unit& length)
{
    if (!profileTypeNames().contains(type))
        throw TUnknownTypeError(QString("Failed to create profile of unknown type \"%1.\"").arg(type));
    const zoral::link::ClassBasePtr object = createAnalysisObject(type, name);
    if (!object)
        return nullptr;
    if (type == "spline_profile") {
        members::member(object, "z_unit").item.setCurrent(QString("mm"));
        members::member(object, "rho_unit").item.setCurrent(QString("mm"));
        // The count is cut to an integer and raised to at least 2, so n - 1 below is never zero. A
        // stored 3.7 gives 3 points, a stored 1 gives 2, a missing key gives 4.
        const int n = std::max(2, static_cast<int>(parameters.value(4, 4)));
        const double L = length.value() * 1000, rin = inputRadius.value() * 1000, rout = outputRadius.value() * 1000;
        auto& rows = members::rows2Of(object, "data_points");
        rows.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The first row is the input end and the last row the output end. For a length of 0.1
            // m, radii of 0.01 m and 0.03 m and n = 5, L is 100, and row 1 gets z = 100 / 4 = 25
            // and radius 10 + 20 / 4 = 15.
            rows[static_cast<std::size_t>(i)][0].assign(i * L / (n - 1));
            rows[static_cast<std::size_t>(i)][1].assign(rin + i * (rout - rin) / (n - 1));
        }
        // A spline is complete here: its dimensions lie in its points, so the attributes written
        // below are left to the other types.
        return object;
    }
    members::unitOf(object, "input_radius") = inputRadius;
    members::unitOf(object, "output_radius") = outputRadius;
    members::unitOf(object, "length") = length;
    auto set = [&](const char* attribute, int key, double fallback) {
        kavro::Real& r = members::realOf(object, attribute);
        r.assign(parameters.value(key, fallback));
    };
    if (type == "asymmetric_sine_squared_profile")
        set("length_ratio", 0, 1.0);
    // Keys 1 and 2 both end in the attribute "exponent", but the types of the two tests do not
    // overlap, so one never overwrites the other. Linear, hyperbolic and exponential profiles
    // match none of these tests and get just their dimensions.
    if (type == "polynomial_profile" || type == "simple_polynomial_profile")
        set("exponent", 1, 2.0);
    if (type == "sinusoidal_profile" || type == "tangential_profile")
        set("exponent", 2, 2.0);
    if (type == "sinusoidal_profile" || type == "tangential_profile" || type == "simple_polynomial_profile")
        set("weight", 3, 1.0);
    return object;
}

namespace {

// The old profile sampled into a spline object: n points a step h apart, in the old units.
void sampleInto(const zoral::link::ClassBasePtr& spline, const SectionProfilePtr& old, int n, double h)
{
    const kavro::Unit L = old->profileLength(), rin = old->inputRadius();
    // The table's units are those of the old length and input radius, and the factors below
    // convert metres to the same units, so numbers and units agree.
    members::member(spline, "z_unit").item.setCurrent(L.unit());
    members::member(spline, "rho_unit").item.setCurrent(rin.unit());
    auto& rows = members::rows2Of(spline, "data_points");
    rows.resize(static_cast<std::size_t>(n));
    const double zf = members::lengthFactor(L.unit()), rf = members::lengthFactor(rin.unit());
    for (int i = 0; i < n; ++i) {
        const double z = i * h;
        // With L = 90 mm and n = 10, h is 0.01 m; row 3 lies at z = 0.03 m, and dividing by 0.001
        // stores 30.
        rows[static_cast<std::size_t>(i)][0].assign(z / zf);
        rows[static_cast<std::size_t>(i)][1].assign(old->radiusAt(kavro::Unit("m", z)) / rf);
    }
}

// Wraps the old profile to read its dimensions, makes an object of the wanted type, and writes the
// dimensions back through a second wrapper. Other parameters, such as an exponent, are not copied.
// n matters just for a spline and must be at least 2, which both callers ensure.
zoral::link::ClassBasePtr converted(const zoral::link::ClassBasePtr& profile, const QString& type, QString name, int n)
{
    if (name.isEmpty())
        name = QString::fromStdString(profile->name());
    const SectionProfilePtr old = createProfile(profile);
    const kavro::Unit rin = old->inputRadius(), rout = old->outputRadius(), L = old->profileLength();
    if (!profileTypeNames().contains(type))
        throw TUnknownTypeError(QString("Failed to create profile of unknown type \"%1.\"").arg(type));
    const zoral::link::ClassBasePtr object = createAnalysisObject(type, name);
    if (!object)
        return nullptr;
    if (type == "spline_profile")
        sampleInto(object, old, n, L.value() / (n - 1));
    // Sampling comes before this wrapper is built, so the wrapper starts from an object that
    // already has its points.
    const SectionProfilePtr fresh = createProfile(object);
    fresh->setInputRadius(rin);
    fresh->setOutputRadius(rout);
    fresh->setProfileLength(L);
    return object;
}

}  // namespace

zoral::link::ClassBasePtr changeProfileType(const zoral::link::ClassBasePtr& profile, const QString& type,
                                            const QString& name)
{
    // For an unchanged type the caller gets the very same object, not a copy, and name goes
    // unused.
    if (!profile || QString::fromStdString(profile->type()) == type)
        return profile;
    return converted(profile, type, name, 10);
}

zoral::link::ClassBasePtr convertToSpline(int n, const QString& name, const zoral::link::ClassBasePtr& profile)
{
    // Unlike in changeProfileType, a profile that is already a spline is not handed back but
    // sampled anew at n points. The check also protects the division by n - 1 in converted.
    if (!profile || n < 2)  // a spline needs two points at least
        return nullptr;
    return converted(profile, "spline_profile", name, n);
}

}  // namespace GeometryFactory

}  // namespace zoral::geometry
