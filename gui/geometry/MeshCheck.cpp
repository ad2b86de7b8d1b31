// MeshCheck.cpp — the horn's outline handed to the analysis program's own outline checks, once for
// each way the project's runs mesh it.
#include "MeshCheck.h"

#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModuleSubreflector.h"
#include "MirrorAccess.h"
#include "Sequences.h"
#include "SimpleModules.h"
#include "Subreflectors.h"

#include "class/horn_section/exterior/exterior_geometry.h"
#include "class/horn_section/reflector/reflector_mesh.h"
#include "class/horn_section/reflector/spline_reflector_curve.h"
#include "class/wavelength/frequency_values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zoral::geometry {

namespace {

// The wavelength of 300 GHz, metres, and the exterior segmentation accuracy an analysis takes
// when none is given.
constexpr double kAssumedShortestWavelength = 1e-3;
constexpr double kDefaultExteriorAccuracy = 15.0;

RunMeshSource& runMeshSource()
{
    static RunMeshSource source;
    return source;
}

QString joined(const std::vector<std::string>& lines)
{
    QStringList parts;
    for (const std::string& line : lines)
        parts << QString::fromStdString(line).trimmed();
    return parts.join(' ');
}

// ---- the runs -------------------------------------------------------------------------------------

// The values of a list or range of the frequency object, in hertz or metres as its class holds them.
std::vector<double> spectrumValues(const link::ClassBasePtr& frequency, SpectrumKind kind)
{
    std::vector<double> values;
    if (!is_range_kind(kind)) {
        const auto& list = members::member(frequency, is_frequency_kind(kind) ? "frequency_list" : "wavelength_list");
        if (list.units)
            for (const kavro::Unit& u : *list.units)
                values.push_back(u.value());
        return values;
    }
    const QString range = is_frequency_kind(kind) ? "frequency_range:" : "wavelength_range:";
    const QString name = is_frequency_kind(kind) ? "frequencies" : "wavelengths";
    const QString quantity = is_frequency_kind(kind) ? "frequency" : "wavelength";
    const double start = qvariant_cast<kavro::Unit>(frequency->valueByPath(range + "start_" + quantity)).value();
    const double end = qvariant_cast<kavro::Unit>(frequency->valueByPath(range + "end_" + quantity)).value();
    const int n = qvariant_cast<kavro::Integer>(frequency->valueByPath(range + "number_of_" + name)).value();
    return range_values(start, end, n);
}

// The shortest wavelength of the frequency object as a run takes it, metres; nothing for an object
// the GUI cannot read or one that gives no positive wavelength.
std::optional<double> shortestWavelength(const link::ClassBasePtr& frequency)
{
    if (!frequency)
        return std::nullopt;
    const std::optional<SpectrumKind> kind = spectrum_kind(frequency->type());
    if (!kind)
        return std::nullopt;
    std::vector<double> values = spectrumValues(frequency, *kind);
    if (is_frequency_kind(*kind)) {
        if (std::any_of(values.begin(), values.end(), [](double f) { return !(f > 0); }))
            return std::nullopt;  // a run refuses the object; the wavelength is not known
        values = wavelengths_of(values);
    }
    double shortest = std::numeric_limits<double>::infinity();
    for (double w : values)
        shortest = std::min(shortest, w);
    if (!(shortest > 0) || !std::isfinite(shortest))
        return std::nullopt;
    return shortest;
}

// ---- the outline ----------------------------------------------------------------------------------

// The first junction whose radii differ more than the analysis program's mesh joins them: 1e-5
// of the output radius before it. A mismatch module between two sections only shows the step.
std::optional<QString> junctionFault(const Horn& horn)
{
    HornModulePtr before;
    for (int i = 0; i < horn.moduleCount(); ++i) {
        const HornModulePtr m = horn.moduleAt(i);
        if (dynamic_cast<const HornModuleMismatch*>(m.get()))
            continue;
        if (before) {
            const double x = before->outputPoint().y().value(), y = m->inputPoint().y().value();
            if (std::fabs(x - y) / x > 1e-5) {
                const auto name = [](const HornModulePtr& module) {
                    return module->object() ? QString::fromStdString(module->object()->name()) : QString();
                };
                return QString(
                           "The input radius of a horn section must match the output radius of the previous "
                           "section: %1 ends at %2, %3 starts at %4.")
                    .arg(name(before), kavro::Unit::fromMetres(x).toString(), name(m),
                         kavro::Unit::fromMetres(y).toString());
            }
        }
        before = m;
    }
    return std::nullopt;
}

// The dish a run walks along a curved subreflector from its rim to the axis, with chords of at most
// the run's wavelength over its accuracy, as zoral-analysis meshes it.
std::optional<ReflectorOutline> walkedDish(const SurfaceCurve& curve, double rimRho, double zOffset, double thickness,
                                           const RunMesh& run, std::string& error)
{
    const std::optional<std::vector<ArcPoint>> walk =
        reflector_arc_walk(curve, rimRho, zOffset, run.shortestWavelength / run.accuracy, error);
    if (!walk)
        return std::nullopt;
    return thick_reflector_outline(*walk, thickness);
}

// The subreflector's part of the run's outline; nothing with the reason in error when the run's
// routines refuse it. A subreflector that is not yet anything (no object) has no outline.
std::optional<ReflectorOutline> reflectorOutline(const Subreflector& reflector, const RunMesh& run, QString& error)
{
    const link::ClassBasePtr object = reflector.object();
    if (!object)
        return ReflectorOutline{};
    std::string reason;
    if (object->type() == "piecewise_linear_reflector") {
        // The outline of a polyline reflector is its nodes.
        const double f = members::lengthFactor(members::itemText(object, "length_unit"));
        const double offset = members::unitOf(object, "z_offset").value();
        const bool zFirst = members::itemText(object, "coor_order") != "rho_z";
        std::vector<ArcPoint> nodes;
        for (const auto& row : members::rows2Of(object, "nodes"))
            nodes.push_back({(zFirst ? row[0] : row[1]).value() * f + offset, (zFirst ? row[1] : row[0]).value() * f});
        std::vector<std::string> lines;
        std::optional<ReflectorOutline> dish =
            polyline_reflector_outline(nodes, run.shortestWavelength, run.accuracy, false, lines);
        if (!dish)
            error = joined(lines);
        return dish;
    }
    if (object->type() == "spline_circ_sym_reflector") {
        // The spline through the nodes in table units, as the program makes it, walked as it walks it.
        const bool zFirst = members::itemText(object, "coor_order") == "z_rho";
        std::vector<double> rho, z;
        for (const auto& row : members::rows2Of(object, "nodes")) {
            rho.push_back((zFirst ? row[1] : row[0]).value());
            z.push_back((zFirst ? row[0] : row[1]).value());
        }
        const std::optional<SplineReflectorCurve> curve =
            spline_reflector_curve(rho, z, members::lengthFactor(members::itemText(object, "length_unit")), reason);
        std::optional<ReflectorOutline> dish;
        if (curve) {
            const SplineReflectorCurve& c = *curve;
            const SurfaceCurve value = [&c](double r, double& slope) { return SPLINE_REFLECTOR_VALUE(c, r, slope); };
            dish = walkedDish(value, c.rim_rho, members::unitOf(object, "z_offset").value(),
                              members::unitOf(object, "thickness").value(), run, reason);
        }
        if (!dish)
            error = QString::fromStdString(reason).trimmed();
        return dish;
    }
    // A tabulated surface is the analysis program's to read: the GUI holds the dish zoral-analysis
    // drew of it with the program's own walk, rear surface out from the axis and front surface back,
    // its chords those of the drawing rather than those of the run.
    ReflectorOutline dish;
    for (const QPointF& p : reflector.outlinePoints()) {
        dish.z.push_back(p.x());
        dish.rho.push_back(p.y());
    }
    for (std::size_t i = 1; i < dish.z.size(); ++i) {
        dish.counts.push_back(1);
        dish.types.push_back(2);
    }
    return dish;
}

// The faults of the outside of the horn as one run meshes it.
std::optional<QString> outsideFault(const Horn& horn, const std::vector<WallPoint>& inner, const RunMesh& run)
{
    if (!run.wall)
        return std::nullopt;  // the run meshes the interior alone
    const std::shared_ptr<Subreflector> reflector = horn.subreflector();
    ReflectorOutline outside;
    const std::shared_ptr<HornExteriorLinear> exterior = horn.exterior();
    if (exterior) {
        // Pair 0 is the rim; the nodes follow, in the exterior's frame placed at its position.
        const QPointF offset = exterior->position().toPointF();
        std::vector<WallPoint> nodes;
        for (int k = 1; k < exterior->count(); ++k) {
            if (exterior->isPlaceholder(k))
                continue;
            const QPointF p = exterior->pointPosition(k).toPointF() + offset;
            nodes.push_back({p.x(), p.y()});
        }
        if (!nodes.empty()) {
            const QPointF rim = horn.outputPoint().toPointF();
            const bool snap = members::itemText(exterior->object(), "snap_to_aperture") != "off";
            std::vector<std::string> error;
            const std::optional<ReflectorOutline> wall = exterior_wall_outline(
                nodes, {rim.x(), rim.y()}, run.shortestWavelength, run.accuracy, snap, false, error);
            if (!wall)
                return joined(error);
            outside = *wall;
        }
    }
    if (reflector && reflector->object()) {
        if (outside.n_segments() == 0)
            return QString("When analysing a reflector, the horn exterior must also be defined.");
        if (run.reflector) {
            QString error;
            const std::optional<ReflectorOutline> dish = reflectorOutline(*reflector, run, error);
            if (!dish)
                return error;
            if (dish->n_segments() > 0) {
                std::string reason;
                if (!append_reflector(outside, *dish, run.shortestWavelength, run.accuracy, false, reason))
                    return QString::fromStdString(reason);
            }
        }
    }
    const std::vector<std::string> crossing = horn_mesh_crossing(inner, outside);
    if (crossing.empty())
        return std::nullopt;
    return joined(crossing);
}

}  // namespace

RunMesh assumedRunMesh() { return {kAssumedShortestWavelength, kDefaultExteriorAccuracy, true, true}; }

std::vector<RunMesh> runMeshes(const std::vector<link::ClassBasePtr>& analyses, const link::ClassBasePtr& hornObject)
{
    std::vector<RunMesh> runs;
    if (!hornObject)
        return runs;
    for (const link::ClassBasePtr& analysis : analyses) {
        if (!analysis || analysis->type() != "corrugated_horn_mode_matching" ||
            members::referenceOf(analysis, "horn") != hornObject)
            continue;
        RunMesh run = assumedRunMesh();
        if (const std::optional<double> shortest = shortestWavelength(members::referenceOf(analysis, "frequency")))
            run.shortestWavelength = *shortest;
        run.accuracy = members::realOf(analysis, "exterior_segmentation_accuracy").value();
        const QString exterior = members::itemText(analysis, "exterior_analysis");
        run.wall = exterior != "off";
        run.reflector = exterior == "on";
        if (std::find(runs.begin(), runs.end(), run) == runs.end())
            runs.push_back(run);
    }
    return runs;
}

std::optional<QString> hornMeshFault(const Horn& horn, const std::vector<RunMesh>& runs)
{
    if (horn.moduleCount() == 0)
        return std::nullopt;
    if (const std::optional<QString> junction = junctionFault(horn))
        return junction;
    std::vector<WallPoint> inner;
    for (const QPointF& p : horn.outlinePoints())
        inner.push_back({p.x(), p.y()});
    for (const RunMesh& run : runs.empty() ? std::vector<RunMesh>{assumedRunMesh()} : runs)
        if (std::optional<QString> fault = outsideFault(horn, inner, run))
            return fault;
    return std::nullopt;
}

std::optional<QString> hornMeshFault(const Horn& horn)
{
    const RunMeshSource& source = runMeshSource();
    return hornMeshFault(horn, source ? source(horn) : std::vector<RunMesh>{});
}

void setRunMeshSource(RunMeshSource source) { runMeshSource() = std::move(source); }

}  // namespace zoral::geometry
