// ZoralGUISections.cpp — new sections from the main window: the step and the waveguide sized from the
// design frequency, and the horn wizard's horn. Sections become the project's horn when it has none;
// otherwise the 2D view's insert mode lets the user click the joint where they go.
#include "AnalysisSetupCommands.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MirrorAccess.h"
#include "ObjectFactory.h"
#include "Wizard.h"
#include "ZoralGUI.h"

#include <QAction>
#include <QSettings>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>

namespace zoral::app {

namespace {

// A combined horn section becomes the project's horn; undo leaves the project as it was.
class CommandCreateHorn : public QUndoCommand {
public:
    CommandCreateHorn(HornProject& project, ClassBasePtr horn)
        : m_project(project), m_horn(std::move(horn)), m_before(project.hornObject())
    {
        setText("Create horn");
    }
    void redo() override { m_project.setHornObject(m_horn); }
    void undo() override { m_project.setHornObject(m_before); }

private:
    HornProject& m_project;
    ClassBasePtr m_horn, m_before;
};

// Sets a length or conductivity in metres (or S/m), shown in `unit`.
void setShown(const ClassBasePtr& object, const char* name, double baseValue, const QString& unit)
{
    kavro::Unit& u = geometry::unitOf(object, name);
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

void ZoralGUI::createStepSection() { createSizedSection(true); }

void ZoralGUI::createWaveGuideSection() { createSizedSection(false); }

void ZoralGUI::createSizedSection(bool step)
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
    geometry::member(sections, "horn_sections").references->push_back(section);
    insertGeometry(sections, true);
}

void ZoralGUI::insertGeometry(ClassBasePtr sections, bool insertFlag)
{
    if (!m_project || !sections)
        return;
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (horn && horn->moduleCount() > 0) {
        m_hornView->startInsertMode(insertFlag, sections);
        m_hornView->setFocus();
        m_insertSection->setChecked(true);
        setStatusText(tr("Click the joint where the sections go, press escape to cancel"));
        return;
    }
    m_project->pushCommand(new CommandCreateHorn(*m_project, sections));
    m_hornView->zoomExtendsAll();
    selectionChanged(TObjectPtr(m_project->horn()));
    hornChanged();
}

void ZoralGUI::setTriggerSelectMode()
{
    m_insertSection->setChecked(false);
    m_form.action("actionSelectHorn")->trigger();
    hornChanged();
    setStatusText({});
}

void ZoralGUI::startWizard()
{
    if (!m_project)
        return;
    Wizard wizard(m_mainWindow, Qt::WindowFlags());
    if (wizard.exec() != QDialog::Accepted || !wizard.hornSections())
        return;
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (horn && horn->moduleCount() > 0) {
        insertGeometry(wizard.hornSections(), false);
        return;
    }
    // A first horn comes with a first analysis over the wizard's band, undone together with it.
    QUndoStack* stack = m_project->undoStack();
    stack->beginMacro(tr("create horn"));
    insertGeometry(wizard.hornSections(), false);
    if (m_project->analysisCount() == 0 && m_project->hasValidHorn())
        m_project->pushCommand(new analysis::CommandAddRemoveAnalysis(
            tr("Tx"), tr("Fundamental Mode"), nullptr, m_project, wizard.lowerFrequency(), wizard.upperFrequency()));
    stack->endMacro();
}

}  // namespace zoral::app
