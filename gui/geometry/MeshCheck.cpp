// MeshCheck.cpp — the horn's outline handed to the analysis program's own outline checks.
#include "MeshCheck.h"

#include "Horn.h"
#include "HornExteriorLinear.h"
#include "MirrorAccess.h"
#include "SimpleModules.h"
#include "Subreflectors.h"

#include "class/horn_section/exterior/exterior_geometry.h"
#include "class/horn_section/reflector/reflector_mesh.h"

#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

namespace zoral::geometry {

namespace {

// The analysis program takes 1e-5 of the shortest wavelength it runs as the distance below which
// two points of the wall are one; the GUI does not know the run's frequencies and takes that of
// 300 GHz, above any a horn here is analysed at.
constexpr double kShortestWavelength = 1e-3;

QString joined(const std::vector<std::string>& lines)
{
    QStringList parts;
    for (const std::string& line : lines)
        parts << QString::fromStdString(line).trimmed();
    return parts.join(' ');
}

}  // namespace

namespace {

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

}  // namespace

std::optional<QString> hornMeshFault(const Horn& horn)
{
    if (horn.moduleCount() == 0)
        return std::nullopt;
    if (const std::optional<QString> junction = junctionFault(horn))
        return junction;
    std::vector<WallPoint> inner;
    for (const QPointF& p : horn.outlinePoints())
        inner.push_back({p.x(), p.y()});
    ReflectorOutline outside;
    if (const std::shared_ptr<HornExteriorLinear> exterior = horn.exterior()) {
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
            const std::optional<ReflectorOutline> wall =
                exterior_wall_outline(nodes, {rim.x(), rim.y()}, kShortestWavelength, 1.0, snap, false, error);
            if (!wall)
                return joined(error);
            outside = *wall;
        }
    }
    if (const std::shared_ptr<Subreflector> reflector = horn.subreflector()) {
        if (outside.n_segments() == 0)
            return QString("When analysing a reflector, the horn exterior must also be defined.");
        // A piecewise linear reflector's outline is its nodes; the others are the analysis
        // program's to walk, and are checked when it runs.
        const link::ClassBasePtr object = reflector->object();
        if (object && object->type() == "piecewise_linear_reflector") {
            const double f = members::lengthFactor(members::itemText(object, "length_unit"));
            const double offset = members::unitOf(object, "z_offset").value();
            const bool zFirst = members::itemText(object, "coor_order") != "rho_z";
            std::vector<ArcPoint> nodes;
            for (const auto& row : members::rows2Of(object, "nodes"))
                nodes.push_back(
                    {(zFirst ? row[0] : row[1]).value() * f + offset, (zFirst ? row[1] : row[0]).value() * f});
            std::vector<std::string> error;
            const std::optional<ReflectorOutline> dish =
                polyline_reflector_outline(nodes, kShortestWavelength, 1.0, false, error);
            if (!dish)
                return joined(error);
            std::string reason;
            if (!append_reflector(outside, *dish, kShortestWavelength, 1.0, false, reason))
                return QString::fromStdString(reason);
        }
    }
    const std::vector<std::string> crossing = horn_mesh_crossing(inner, outside);
    if (crossing.empty())
        return std::nullopt;
    return joined(crossing);
}

}  // namespace zoral::geometry
