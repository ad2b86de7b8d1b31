// ExteriorCommands.cpp — the exterior attached and taken away, with its default and drawn shapes.
#include "ExteriorCommands.h"

#include "EditingTexts.h"
#include "GeometryFactory.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "MirrorAccess.h"
#include "VariableGuard.h"

#include <QSettings>

#include <QUndoStack>
#include <algorithm>
#include <memory>

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {
QString defaultLengthUnit() { return QSettings().value("Model/defaultlengthunit", "mm").toString(); }
}  // namespace

ClassBasePtr createExteriorObject(const QString& name)
{
    const ClassBasePtr object = GeometryFactory::createAnalysisObject("piecewise_linear_exterior", name);
    if (object)
        geometry::members::member(object, "snap_to_aperture").item.setCurrent(onValueText());
    return object;
}

CommandCreateRemoveExterior::CommandCreateRemoveExterior(TObjectPtr horn, const EditingProjectPtr& project, bool create,
                                                         QUndoCommand* parent)
    : QUndoCommand(parent), m_horn(std::move(horn)), m_project(project), m_create(create)
{
}

QUndoCommand* CommandCreateRemoveExterior::createRemove(const EditingProjectPtr& project, const TObjectPtr& horn)
{
    // The step the user sees: the variables on the exterior go first, inside the same step, so
    // that one undo brings the wall and its variables back together.
    std::unique_ptr<QUndoCommand> step(newCompositeCommand(QObject::tr("Delete horn exterior")));
    const auto h = std::dynamic_pointer_cast<Horn>(horn);
    if (h && h->exterior() && !guardObject(project.get(), step.get(), h->exterior()->object()))
        return nullptr;
    auto* remove = new CommandCreateRemoveExterior(horn, project, false, step.get());
    remove->setText("Remove exterior");
    return step.release();
}

CommandCreateRemoveExterior* CommandCreateRemoveExterior::createAdd(const EditingProjectPtr& project,
                                                                    const TObjectPtr& horn)
{
    auto* add = new CommandCreateRemoveExterior(horn, project, true);
    add->setText("Create exterior");
    add->buildDefaultExterior();
    return add;
}

CommandCreateRemoveExterior* CommandCreateRemoveExterior::createForProject(const EditingProjectPtr& project)
{
    auto* add = new CommandCreateRemoveExterior(project ? project->horn() : nullptr, project, true);
    add->setText("Create exterior");
    add->buildDrawnExterior();
    return add;
}

CommandCreateRemoveExterior* CommandCreateRemoveExterior::createForObject(
    const std::shared_ptr<HornExteriorLinear>& exterior, const EditingProjectPtr& project, const TObjectPtr& horn)
{
    auto* add = new CommandCreateRemoveExterior(horn, project, true);
    add->m_exterior = exterior;
    return add;
}

ClassBasePtr CommandCreateRemoveExterior::newExteriorObject() const
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_horn);
    if (!horn || !horn->object() || m_project.expired())
        return nullptr;
    const ClassBasePtr object = createExteriorObject(QString::fromStdString(horn->object()->name()) + "_exterior");
    if (object)
        geometry::members::member(object, "length_unit").item.setCurrent(defaultLengthUnit());
    return object;
}

void CommandCreateRemoveExterior::buildDefaultExterior()
{
    const ClassBasePtr object = newExteriorObject();
    if (!object)
        return;
    const auto horn = std::dynamic_pointer_cast<Horn>(m_horn);
    // The interior's extent: its length W along the axis and its largest radius H / 2, each module
    // counted by the larger of its two end radii.
    double halfH = 0;
    for (int i = 0; i < horn->moduleCount(); ++i) {
        const HornModulePtr m = horn->moduleAt(i);
        halfH = std::max({halfH, m->inputPoint().y().value(), m->outputPoint().y().value()});
    }
    const double W = horn->length().value();
    const double k = 1 / geometry::members::lengthFactor(geometry::members::itemText(object, "length_unit"));
    geometry::members::member(object, "coor_order").item.setCurrent(QString("z_rho"));
    // A straight wall at one and a half times the largest interior radius, from the aperture plane
    // back over the interior's whole length.
    auto& nodes = geometry::members::rows2Of(object, "nodes");
    nodes.resize(2);
    nodes[0][0].assign(0.0);
    nodes[0][1].assign(halfH * 1.5 * k);
    nodes[1][0].assign(-W * k);
    nodes[1][1].assign(halfH * 1.5 * k);
    m_exterior = HornExteriorLinear::create(m_horn, object);
}

void CommandCreateRemoveExterior::buildDrawnExterior()
{
    const ClassBasePtr object = newExteriorObject();
    if (!object)
        return;
    m_exterior = HornExteriorLinear::create(m_horn, object);
    m_exterior->setFirstPointRadius(std::dynamic_pointer_cast<Horn>(m_horn)->outputPoint().y());
}

void CommandCreateRemoveExterior::redo() { m_create ? attach() : detach(); }

void CommandCreateRemoveExterior::undo()
{
    // Undo puts back what each analysis had, not a setting derived from the wall: a switch the
    // user had set by hand survives an edit that was taken back.
    m_create ? detach() : attach();
}

void CommandCreateRemoveExterior::restoreExteriorAnalysis()
{
    for (const auto& [analysis, setting] : m_savedAnalysis)
        geometry::members::member(analysis, "exterior_analysis").item.setCurrent(setting);
    m_savedAnalysis.clear();
}

void CommandCreateRemoveExterior::switchExteriorAnalysis(bool attached)
{
    // The forward step of the command records; its reverse restores.
    if (attached != m_create) {
        restoreExteriorAnalysis();
        return;
    }
    const EditingProjectPtr project = m_project.lock();
    if (!project)
        return;
    const auto horn = std::dynamic_pointer_cast<Horn>(m_horn);
    for (const ClassBasePtr& analysis : project->analysisObjects()) {
        // Only the analyses of this horn see its exterior.
        if (!analysis || analysis->type() != "corrugated_horn_mode_matching" ||
            geometry::members::referenceOf(analysis, "horn") != horn->object())
            continue;
        m_savedAnalysis.emplace_back(analysis, geometry::members::itemText(analysis, "exterior_analysis"));
        if (!attached)
            geometry::members::member(analysis, "exterior_analysis").item.setCurrent(offValueText());
        else if (const QString excitation = geometry::members::itemText(analysis, "excitation");
                 excitation.isEmpty() || excitation == fundamentalModeText())  // none given: the default
            geometry::members::member(analysis, "exterior_analysis").item.setCurrent(onValueText());
    }
}

void CommandCreateRemoveExterior::refresh() const
{
    if (m_exterior)
        m_exterior->backObjectChanged();
    if (const EditingProjectPtr project = m_project.lock()) {
        // A wall still to be drawn has no node, which the analysis program refuses: it receives the
        // wall when the drawing ends.
        if (!m_exterior || !geometry::members::rows2Of(m_exterior->object(), "nodes").empty())
            sendProjectToAnalysis(*project);
        project->notifyChanged();
    }
}

void CommandCreateRemoveExterior::attach()
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_horn);
    if (!horn || !m_exterior)
        return;
    bringBackTwins(m_exterior->object());
    horn->setExterior(m_exterior);
    switchExteriorAnalysis(true);
    refresh();
}

void CommandCreateRemoveExterior::detach()
{
    const auto horn = std::dynamic_pointer_cast<Horn>(m_horn);
    if (!horn)
        return;
    if (horn->exterior())  // a removal takes the exterior the horn has at its first redo
        m_exterior = horn->exterior();
    horn->detachExterior();
    switchExteriorAnalysis(false);
    if (const EditingProjectPtr project = m_project.lock()) {
        sendProjectToAnalysis(*project);
        project->notifyChanged();
    }
    // Only once the horn no longer refers to it may the wall's twin go.
    if (m_exterior)
        dropTwins(m_exterior->object());
}

}  // namespace zoral::editing
