// GeometryEditExterior.cpp — the Geometry page's side of the exterior wall and the subreflector: the menu
// actions, the 2D view's modes that draw them point by point, and the context actions of outlines
// drawn through points and of profiled sections (insert and remove a point, convert to a spline).
#include "ExteriorCommands.h"
#include "GeometryEditController.h"
#include "GeometryPageController.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModuleSubreflector.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ImportSubreflector.h"
#include "MoveCommands.h"
#include "ProfileModules.h"
#include "SplineConversion.h"
#include "SplineProfile.h"
#include "SubreflectorCommands.h"
#include "Subreflectors.h"
#include "TError.h"
#include "UserDialogs.h"
#include "ZoralGUI.h"

#include <QAction>
#include <QActionGroup>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>

using namespace zoral::values;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

namespace {

// An action of the context menu that calls back with the picked object and the menu's point.
void addContextAction(QActionGroup* group, const QString& text, ActionCallback callback)
{
    auto* action = new QAction(text, group);
    action->setData(QVariant::fromValue(std::move(callback)));
    group->addAction(action);
}

// The point sequence a picked outline or marker belongs to, as the exterior or the subreflector.
template <class Module>
std::shared_ptr<Module> pickedModule(const TObjectPtr& object, bool& isMarker)
{
    isMarker = dynamic_cast<const Marker*>(object.get()) != nullptr;
    return std::dynamic_pointer_cast<Module>(isMarker ? object->parent() : object);
}

}  // namespace

void GeometryEditController::connectExteriorActions()
{
    m_shell.form().connectAction(ActionId::Add_exterior, this, &GeometryEditController::addExterior);
    m_shell.form().connectAction(ActionId::Create_Exterior, this, &GeometryEditController::createExterior);
    m_shell.form().connectAction(ActionId::Remove_exterior, this, &GeometryEditController::removeExterior);
    m_shell.form().connectAction(ActionId::Add_Subreflector, this, &GeometryEditController::addSubreflector);
    m_shell.form().connectAction(ActionId::Create_Subreflector, this, &GeometryEditController::createSubreflector);
    m_shell.form().connectAction(ActionId::Remove_Subreflector, this, &GeometryEditController::removeSubreflector);
    m_shell.form().connectAction(ActionId::Import_Subreflector, this, &GeometryEditController::importSubreflector);
    // A drawing's points are edits of the GUI's model only: the analysis program receives the
    // outline when the drawing ends.
    connect(m_page.hornView(), &HornWidgetGL::leftInsertMode, this, [this] {
        if (m_project && m_shell.proxy())
            m_project->updateAnalysisModule(*m_shell.proxy());
    });
    m_page.hornView()->setCreationCommands(
        [this]() -> QUndoCommand* {
            return m_project ? editing::CommandCreateRemoveExterior::createForProject(m_project) : nullptr;
        },
        [this]() -> QUndoCommand* {
            return m_project ? editing::CommandInsertRemoveSubreflector::createAddAtAperture(m_project) : nullptr;
        });
    // The profile type row of a section's properties becomes one undo step in both programs.
    QPointer<GeometryEditController> self(this);
    HornModuleProfiled::setProfileTypeEdit([self](const std::shared_ptr<HornModuleProfiled>& section,
                                                  const QString& type) {
        if (!self || !self->m_project || !section)
            return false;
        try {
            QUndoCommand* change =
                editing::CommandConvertToSpline::createForSection(self->m_project, section, section->profile(), type);
            self->m_project->pushCommand(change);
            // No command: the user kept the optimisation variables on the old profile, or there was
            // nothing to change. Either way no plain property write may follow and change the
            // profile behind the question's back.
            return true;
        } catch (const TError& e) {
            ask(self->m_shell.mainWindow(),
                {QMessageBox::Warning, "ZORAL", e.message, QMessageBox::Ok, QMessageBox::Ok});
            return true;  // reported; the section keeps its profile
        }
    });
    m_page.hornView()->addContextActionSource([this](const TObjectPtr& object, QActionGroup* group) {
        if (!object || !m_project)
            return;
        if (const auto horn = std::dynamic_pointer_cast<Horn>(object)) {
            addHornContextActions(horn, group);
            return;
        }
        bool marker = false;
        if (const auto exterior = pickedModule<HornExteriorLinear>(object, marker)) {
            if (!marker) {
                addContextAction(group, tr("Insert point"), [exterior](const TObjectPtr&, const kavro::UnnnnPoint& p) {
                    return exterior->insertPointCommand(p);
                });
            } else if (const int k = exterior->indexOfMarker(object.get()); k >= 0) {
                // Both markers of every pair offer it; the rim's point is the horn's and goes only
                // with the last node, when the whole wall goes.
                addContextAction(
                    group, tr("Remove point"), [this, exterior](const TObjectPtr& picked, const kavro::UnnnnPoint&) {
                        // The last node goes with the whole wall.
                        if (exterior->count() == 2)
                            return editing::CommandCreateRemoveExterior::createRemove(m_project, exterior->parent());
                        return exterior->removePointCommand(picked);
                    });
                group->actions().back()->setEnabled(k > 0 || exterior->count() == 2);
            }
            return;
        }
        if (const auto reflector = pickedModule<SubreflectorLinear>(object, marker)) {
            if (!marker)
                addContextAction(group, tr("Insert point"), [reflector](const TObjectPtr&, const kavro::UnnnnPoint& p) {
                    return reflector->insertPointCommand(p);
                });
            else if (!reflector->isPlaceholder(reflector->indexOfMarker(object.get())))
                addContextAction(group, tr("Remove point"),
                                 [reflector](const TObjectPtr& picked, const kavro::UnnnnPoint&) {
                                     return reflector->removePointCommand(picked);
                                 });
            return;
        }
        const auto section = std::dynamic_pointer_cast<HornModuleProfiled>(object);
        if (!section || !section->profile())
            return;
        const auto spline = std::dynamic_pointer_cast<spline_profileImpl>(section->profile());
        // The section's own entries stand apart after one separator, which the corrugation list's
        // entry brought along when the section has one.
        if (group->actions().isEmpty() || group->actions().back()->objectName() != "convertToCorrugationList") {
            auto* separator = new QAction(group);
            separator->setSeparator(true);
            group->addAction(separator);
        }
        addContextAction(group, spline ? tr("Change number of control points") : tr("Convert to spline profile"),
                         [this, section, spline](const TObjectPtr&, const kavro::UnnnnPoint&) -> QUndoCommand* {
                             editing::ConvertToSpline dialog(m_shell.mainWindow());
                             if (spline)
                                 dialog.spinBox()->setValue(std::clamp(spline->controlPointCount(), 4, 99));
                             if (dialog.exec() != QDialog::Accepted)
                                 return nullptr;
                             return editing::CommandConvertToSpline::create(dialog.pointCount(), m_project, section,
                                                                            section->profile());
                         });
    });
}

void GeometryEditController::addHornContextActions(const std::shared_ptr<Horn>& horn, QActionGroup* group)
{
    auto* separator = new QAction(group);
    separator->setSeparator(true);
    group->addAction(separator);
    // Each action pushes its own step and tells the project's listeners; the view gets no command.
    // A wall put on or taken off that leaves no run able to take the horn stays, and the user is told.
    const auto push = [this](QUndoCommand* command) -> QUndoCommand* {
        if (command && m_project) {
            m_project->pushGeometryCommand(command, OutlineFault::Told);
            m_project->notifyChanged();
            m_shell.hornChanged();
        }
        return nullptr;
    };
    // The horn's layout already keeps it in place, so the alignments enter the history and move
    // nothing: the input end stays where it is (origin to origin), the output end at the aperture.
    addContextAction(group, tr("Allign input to origo"), [push, horn](const TObjectPtr&, const kavro::UnnnnPoint&) {
        const kavro::UnnnnPoint origin("m", 0, 0);
        return push(new CommandMove(horn, origin, origin));
    });
    addContextAction(group, tr("Allign output to origo"), [push, horn](const TObjectPtr&, const kavro::UnnnnPoint&) {
        const kavro::UnnnnPoint origin("m", 0, 0);
        return push(new CommandMove(horn, origin, kavro::UnnnnPoint(-horn->length(), kavro::Unit("m", 0))));
    });
    // A horn has one outer wall: a second one would orphan the first, so creation is offered only
    // without one, and removal only with one.
    addContextAction(
        group, tr("Create horn exterior"), [this, push, horn](const TObjectPtr&, const kavro::UnnnnPoint&) {
            return horn->exterior() ? nullptr : push(editing::CommandCreateRemoveExterior::createAdd(m_project, horn));
        });
    QAction* create = group->actions().back();
    addContextAction(
        group, tr("Remove horn exterior"), [this, push, horn](const TObjectPtr&, const kavro::UnnnnPoint&) {
            return horn->exterior() ? push(editing::CommandCreateRemoveExterior::createRemove(m_project, horn))
                                    : nullptr;
        });
    QAction* remove = group->actions().back();
    create->setEnabled(!horn->exterior());
    remove->setEnabled(static_cast<bool>(horn->exterior()));
    group->setExclusive(false);
}

// The wall and the subreflector put on and taken off are kept, and a horn that no run could take
// then is told, for the user to mend.
void GeometryEditController::addExterior()
{
    if (m_project && m_project->horn())
        m_project->pushGeometryCommand(editing::CommandCreateRemoveExterior::createAdd(m_project, m_project->horn()),
                                       OutlineFault::Told);
    m_shell.hornChanged();
}

void GeometryEditController::createExterior()
{
    m_page.hornView()->setMouseMode(MouseCreateExterior);
    m_page.hornView()->setFocus();
    m_shell.setStatusText(tr("Press space to finish, press escape to cancel"));
    m_shell.hornChanged();
}

void GeometryEditController::removeExterior()
{
    if (m_project && m_project->horn() && m_project->horn()->exterior())
        m_project->pushGeometryCommand(editing::CommandCreateRemoveExterior::createRemove(m_project, m_project->horn()),
                                       OutlineFault::Told);
    m_shell.hornChanged();
}

void GeometryEditController::addSubreflector()
{
    if (m_project && m_project->horn())
        m_project->pushGeometryCommand(editing::CommandInsertRemoveSubreflector::createAdd(m_project),
                                       OutlineFault::Told);
    m_shell.hornChanged();
}

void GeometryEditController::createSubreflector()
{
    m_page.hornView()->setMouseMode(MouseCreateSubreflector);
    m_page.hornView()->setFocus();
    m_shell.setStatusText(tr("Press space to finish, press escape to cancel"));
    m_shell.hornChanged();
}

void GeometryEditController::removeSubreflector()
{
    if (m_project)
        m_project->pushGeometryCommand(editing::CommandInsertRemoveSubreflector::createRemove(m_project),
                                       OutlineFault::Told);
    m_shell.hornChanged();
}

void GeometryEditController::importSubreflector()
{
    if (!m_project || !m_project->horn())
        return;
    // Its chooser opens where the other imports do.
    editing::ImportSubreflector dialog(m_shell.mainWindow(),
                                       [this](QWidget*, const QString& caption, const QString&, const QString& filter) {
                                           return chooseFile(FileDialogKind::Open, caption, importFolder(), filter);
                                       });
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_project->updateAnalysisModule(*m_shell.proxy());
        if (const std::shared_ptr<HornModuleSubreflector> module = dialog.createSubreflector(m_project))
            m_project->pushGeometryCommand(editing::CommandInsertRemoveSubreflector::createImport(m_project, module),
                                           OutlineFault::Told);
    } catch (const TError& e) {
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", e.message, QMessageBox::Ok, QMessageBox::Ok});
    }
    m_shell.hornChanged();
}

}  // namespace zoral::app
