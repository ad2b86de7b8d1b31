// GeometryEditController.cpp — the Geometry page's new sections: the five section dialogs, the step
// and the waveguide sized from the design frequency, and the horn wizard's horn. Sections go into a new
// horn when the project has none with sections; otherwise the 2D view's insert mode lets the user
// click the joint where they go. The 2D view's context actions of sections and mismatches.
#include "GeometryEditController.h"
#include "AdjustRadiusCommand.h"
#include "AnalysisListModel.h"
#include "AnalysisSetupCommands.h"
#include "CorrugationListTables.h"
#include "CreateHornCommand.h"
#include "GeometryPageController.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "MirrorAccess.h"
#include "ObjectFactory.h"
#include "SectionCommands.h"
#include "SectionDialogs.h"
#include "SimpleModules.h"
#include "Wizard.h"
#include "ZoralGUI.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>
#include <optional>
#include <utility>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::wizard;
using namespace zoral::editing;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

namespace {

// Sets a length or conductivity in metres (or S/m), shown in `unit`.
void setShown(const ClassBasePtr& object, const char* name, double baseValue, const QString& unit)
{
    kavro::Unit& u = geometry::members::unitOf(object, name);
    u.setValue(baseValue);
    u.setUnit(unit);
}

constexpr double kConductivity = 3.3e7;  // S/m, the walls of a new section

}  // namespace

ClassBasePtr newSectionStep(const QString& name)
{
    const ClassBasePtr step = createAnalysisObjectAs("section_step", name);
    if (step)
        setShown(step, "conductivity", kConductivity, "S/m");
    return step;
}

ClassBasePtr newCircularWaveguideSection(const QString& name)
{
    const ClassBasePtr guide = createAnalysisObjectAs("circular_waveguide_section", name);
    if (guide)
        setShown(guide, "conductivity", kConductivity, "S/m");
    return guide;
}

StepSizes stepSizes(const kavro::Unit& designFrequency)
{
    const double lambda = 299792458.0 / designFrequency.value();
    const double b = 3 * lambda / (2 * M_PI);
    return {lambda, b, 2 * lambda * std::tan(0.17453292519943295) + b};
}

void GeometryEditController::createSizedSection(bool step)
{
    if (!m_project)
        return;
    const QString unit = QSettings().value("Model/defaultlengthunit", "mm").toString();
    const StepSizes s = stepSizes(m_project->designFrequency());
    const ClassBasePtr section =
        step ? newSectionStep("step_horn_section") : newCircularWaveguideSection("circular_waveguide_section");
    const ClassBasePtr sections =
        createAnalysisObjectAs("combined_horn_section", step ? "step_horn_sections" : "circular_waveguide_sections");
    if (!section || !sections)
        return;
    if (step) {
        setShown(section, "input_radius", s.b, unit);
        setShown(section, "output_radius", s.c, unit);
        setShown(section, "l1", s.a, unit);
        setShown(section, "l2", s.a, unit);
    } else {
        setShown(section, "radius", s.c, unit);
        setShown(section, "length", s.a, unit);
    }
    geometry::members::member(sections, "horn_sections").references->push_back(section);
    insertGeometry(sections, true);
}

void GeometryEditController::insertGeometry(ClassBasePtr sections, bool insertFlag)
{
    if (!m_project || !sections)
        return;
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (horn && horn->moduleCount() > 0) {
        // Only the placement holds the sections: when insert mode ends without it, they go, and
        // their twins in zoral-analysis with them, so no object without its values stays behind.
        startPlacement([this, sections, insertFlag](const HornPtr& target, int index) -> QUndoCommand* {
            if (!m_project || m_project->horn() != target)
                return nullptr;
            return editing::CommandInsertRemoveSection::createInsert(index, insertFlag, m_project, sections);
        });
        return;
    }
    // A first horn: the one the project's first analysis works on, or a new one; the sections go
    // into it in the same undo step, as they are (no neighbour to match their radii to).
    ClassBasePtr hornObject = m_project->hornObject();
    if (const ClassBasePtr analysis = m_project->firstAnalysis())
        if (const ClassBasePtr analysed = geometry::members::referenceOf(analysis, "horn"))
            hornObject = analysed;
    if (!hornObject)
        hornObject = createAnalysisObjectAs("combined_horn_section", "horn");
    if (!hornObject)
        return;
    {
        // The new horn is kept when zoral-analysis takes it; one no run could take is told.
        GeometryStep step(*m_project, OutlineFault::Told);
        // Named as an insertion into a horn is named: the Edit menu reads "Undo insert section(s)".
        step.open(tr("insert section(s)"));
        m_project->pushCommand(editing::CommandCreateHorn::createCreate(m_project, hornObject));
        if (QUndoCommand* insert = editing::CommandInsertRemoveSection::createInsert(0, false, m_project, sections))
            m_project->pushCommand(insert);
    }
    m_page.hornView()->zoomExtendsAll();
    m_page.selectionChanged(TObjectPtr(m_project->horn()));
    m_shell.hornChanged();
}

void GeometryEditController::startPlacement(InsertPlacement placement)
{
    m_placedExterior.reset();
    m_placedNote.clear();
    m_page.hornView()->startInsertMode(std::move(placement));
    m_page.hornView()->setFocus();
    m_insertSection->setChecked(true);
    m_shell.setStatusText(tr("Click the joint where the sections go, press escape to cancel"));
}

namespace {

// Runs a section dialog; its combined section when the user created one.
template <class Dialog>
ClassBasePtr runSectionDialog(QWidget* parent, const std::shared_ptr<HornProject>& project)
{
    Dialog dialog(parent, Qt::WindowFlags(), project);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.section();
}

}  // namespace

GeometryEditController::GeometryEditController(ZoralGUI& shell, GeometryPageController& page)
    : QObject(&shell), m_shell(shell), m_page(page)
{
    MainWindowForm& form = m_shell.form();
    form.connectAction(ActionId::Create_Horn, this, &GeometryEditController::startWizard);
    form.connectAction(ActionId::Step_Section, this, [this] { createSizedSection(true); });
    form.connectAction(ActionId::Wave_Guide, this, [this] { createSizedSection(false); });
    connect(m_page.hornView(), &HornWidgetGL::leftInsertMode, this, &GeometryEditController::setTriggerSelectMode);
    form.connectAction(ActionId::Import_geometry, this, &GeometryEditController::importGeometry);
    m_page.hornView()->addContextActionSource(
        [this](const TObjectPtr& node, QActionGroup* group) { addCorrugationListActions(node, group); });
    registerCorrugationListEditors();
    connectSectionActions();
}

void GeometryEditController::setProject(const std::shared_ptr<HornProject>& project) { m_project = project; }

void GeometryEditController::connectActions()
{
    m_insertSection = new QAction(tr("Insert section(s)"), this);
    m_insertSection->setCheckable(true);
    connectExteriorActions();
    connectClipboardActions();
    m_shell.form().connectAction(ActionId::ImportZORAL, this, &GeometryEditController::importZoral);
}

void GeometryEditController::connectSectionActions()
{
    // Each section dialog's sections; the mode converter keeps its own radii.
    const auto dialogAction = [this](ActionId id, auto run, bool matchRadii) {
        m_shell.form().connectAction(id, this, [this, run, matchRadii] {
            if (m_project)
                insertGeometry(run(m_shell.mainWindow(), m_project), matchRadii);
        });
    };
    dialogAction(ActionId::Smooth_section, runSectionDialog<editing::CreateSmoothSection>, true);
    dialogAction(ActionId::Single_depth_section, runSectionDialog<editing::CreateSingleDepthSection>, true);
    dialogAction(ActionId::Dual_depth_section, runSectionDialog<editing::CreateDualDepthSection>, true);
    dialogAction(ActionId::Mode_converter, runSectionDialog<editing::CreateSingleDepthModeConverter>, false);
    dialogAction(ActionId::Axial_Corrugations, runSectionDialog<editing::CreateAxialCorrugations>, true);
    m_page.hornView()->setContextActionSource(
        [this](const TObjectPtr& picked, QActionGroup* group) { addSectionContextActions(picked, group); });
}

void GeometryEditController::addSectionContextActions(const TObjectPtr& picked, QActionGroup* group)
{
    // A marker stands for the module it belongs to.
    TObjectPtr object = picked;
    if (std::dynamic_pointer_cast<Marker>(picked))
        object = picked->parent();
    const HornModulePtr module = std::dynamic_pointer_cast<HornModule>(object);
    const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr;
    if (!module || !horn || horn->indexOf(module) < 0)
        return;
    const std::weak_ptr<HornModule> weak = module;
    const auto add = [group](const QString& text, ActionCallback callback) {
        auto* action = new QAction(text, group);
        action->setData(QVariant::fromValue(callback));
    };
    if (std::dynamic_pointer_cast<HornModuleMismatch>(module)) {
        const bool onMarker = object != picked;
        const auto adjust = [this, weak](int direction) -> QUndoCommand* {
            const HornModulePtr m = weak.lock();
            return m && m_project ? editing::CommandAdjustRadius::create(m_project, m, direction) : nullptr;
        };
        add(tr("Adjust Left Section"), [adjust](const TObjectPtr&, const kavro::UnnnnPoint&) { return adjust(2); });
        add(tr("Adjust Right Section"), [adjust](const TObjectPtr&, const kavro::UnnnnPoint&) { return adjust(1); });
        // The step is offered on the marker, where the user sees the junction it would fill.
        if (!onMarker)
            return;
        add(tr("Insert Step"), [this, weak](const TObjectPtr&, const kavro::UnnnnPoint&) -> QUndoCommand* {
            const HornModulePtr m = weak.lock();
            const std::shared_ptr<Horn> h = m_project ? m_project->horn() : nullptr;
            if (!m || !h || h->indexOf(m) < 0)
                return nullptr;
            // A step of zero length in the mismatch's place, fitted to the radii on both sides.
            const ClassBasePtr step = newSectionStep("step_horn_section");
            const ClassBasePtr sections = createAnalysisObjectAs("combined_horn_section", "step_horn_sections");
            if (!step || !sections)
                return nullptr;
            for (const char* length : {"l1", "l2"})
                geometry::members::unitOf(step, length) = kavro::Unit("mm", 0);
            geometry::members::unitOf(step, "input_radius") = kavro::Unit("mm", 50);
            geometry::members::unitOf(step, "output_radius") = kavro::Unit("mm", 60);
            geometry::members::member(sections, "horn_sections").references->push_back(step);
            return editing::CommandInsertRemoveSection::createInsert(h->indexOf(m), true, m_project, sections);
        });
        return;
    }
    const auto insertAt = [this, weak](int offset) -> QUndoCommand* {
        const HornModulePtr m = weak.lock();
        const std::shared_ptr<Horn> h = m_project ? m_project->horn() : nullptr;
        if (!m || !h || h->indexOf(m) < 0)
            return nullptr;
        const ClassBasePtr sections = runSectionDialog<editing::CreateSmoothSection>(m_shell.mainWindow(), m_project);
        // The dialog ran modally: the module may have gone meanwhile.
        if (!sections || h->indexOf(m) < 0)
            return nullptr;
        return editing::CommandInsertRemoveSection::createInsert(h->indexOf(m) + offset, true, m_project, sections);
    };
    add(tr("Insert Smooth Section Before..."),
        [insertAt](const TObjectPtr&, const kavro::UnnnnPoint&) { return insertAt(0); });
    add(tr("Insert Smooth Section After..."),
        [insertAt](const TObjectPtr&, const kavro::UnnnnPoint&) { return insertAt(1); });
    add(tr("Delete Section"), [this, weak](const TObjectPtr&, const kavro::UnnnnPoint&) -> QUndoCommand* {
        const HornModulePtr m = weak.lock();
        return m && m_project ? editing::CommandInsertRemoveSection::createRemove(m_project, m) : nullptr;
    });
}

void GeometryEditController::setTriggerSelectMode()
{
    if (std::exchange(m_placedExterior, nullptr) && m_project) {
        if (m_shell.proxy())
            m_project->updateAnalysisModule(*m_shell.proxy());
        m_page.geometryChanged();
    }
    m_insertSection->setChecked(false);
    m_shell.form().action(ActionId::SelectHorn)->trigger();
    m_shell.hornChanged();
    m_shell.setStatusText({});
    showPlacedNote(std::exchange(m_placedNote, QString()));
}

void GeometryEditController::startWizard()
{
    if (!m_project)
        return;
    Wizard wizard(m_shell.mainWindow(), Qt::WindowFlags());
    // The design frequency the horn is built for becomes the project's at Finish, as an edit.
    std::optional<kavro::Unit> designFrequency;
    wizard.setDesignFrequencyTarget([&designFrequency](const kavro::Unit& f) { designFrequency = f; });
    const bool finished = wizard.exec() == QDialog::Accepted && wizard.hornSections();
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (!finished || (horn && horn->moduleCount() > 0)) {
        // A step of its own: sections added to a horn are placed later, by a click.
        if (designFrequency)
            m_project->editDesignFrequency(*designFrequency);
        if (finished)
            insertGeometry(wizard.hornSections(), false);
        return;
    }
    // A first horn comes with a first analysis over the wizard's band and the design frequency,
    // undone together with it, and checked with it: a horn zoral-analysis refuses goes with both.
    GeometryStep step(*m_project, OutlineFault::Told);
    step.open(tr("create horn"));
    if (designFrequency)
        m_project->editDesignFrequency(*designFrequency);
    insertGeometry(wizard.hornSections(), false);
    if (m_project->analysisCount() == 0 && m_project->hasValidHorn())
        m_project->pushCommand(new analysis::CommandAddRemoveAnalysis(tr("Tx"), analysis::trFundamentalMode(), nullptr,
                                                                      m_project, wizard.lowerFrequency(),
                                                                      wizard.upperFrequency()));
}

}  // namespace zoral::app
