// ZoralGUIViews.cpp — the main window's side of the horn views: the horn handed to the 2D and 3D
// views, the mouse modes, the 3D window, and the SVG and bitmap exports of the drawing.
#include "ExportFileName.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "PropertyEditor.h"
#include "UserDialogs.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"

#include <QActionGroup>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QSettings>

namespace zoral::app {

// Hands the project's horn to the widgets that show it and keeps the property editor in step with
// what is picked. showHorn passes the horn and undo stack on, or null without a project;
// connectEditingView ties the 2D view's signals and the menu actions to their handlers. A
// selection change ends either with the picked object in the editor or in selectionNone, which
// falls back to the horn. The other methods redraw after a geometry change, set mouse modes, open
// the 3D window and write the exports.
void ZoralGUI::showHorn()
{
    const TObjectPtr horn = m_project ? m_project->horn() : nullptr;
    if (m_hornView) {
        m_hornView->setUndoStack(m_project ? m_project->undoStack() : nullptr);
        m_hornView->setObject(horn);
    }
    if (m_view3D)
        m_view3D->setObject(horn);
    if (m_propertyEditor) {
        m_propertyEditor->setProject({m_project ? m_project->undoStack() : nullptr, horn});
        m_propertyEditor->setObject(m_project ? m_project->horn() : nullptr);
    }
    updateGroupActions();
}

// To be run once per view: these connections are not unique, so a second run would call the slots
// twice for one signal.
void ZoralGUI::connectEditingView()
{
    connect(m_hornView, &HornWidgetGL::selectionChanged, this, qOverload<TObjectList>(&ZoralGUI::selectionChanged));
    connect(m_form.action("actionSelectAll"), &QAction::triggered, m_hornView, &HornWidgetGL::selectAll);
    connect(m_form.action("actionSelect_none"), &QAction::triggered, m_hornView, &HornWidgetGL::selectNone);
    connect(m_form.action("actionZoom_selection"), &QAction::triggered, m_hornView, &HornWidgetGL::zoomSelection);
    connect(m_form.action("action_Create_Horn"), &QAction::triggered, this, &ZoralGUI::startWizard);
    connect(m_form.action("actionStep_Section"), &QAction::triggered, this, &ZoralGUI::createStepSection);
    connect(m_form.action("actionWave_Guide"), &QAction::triggered, this, &ZoralGUI::createWaveGuideSection);
    connect(m_hornView, &HornWidgetGL::leftInsertMode, this, &ZoralGUI::setTriggerSelectMode);
}

// Exactly one object goes on to the single-object overload; none or several, say two sections,
// count as nothing picked.
void ZoralGUI::selectionChanged(TObjectList selection)
{
    if (selection.size() == 1)
        selectionChanged(selection.front());
    else
        selectionNone();
}

void ZoralGUI::selectionChanged(TObjectPtr object)
{
    m_form.action("actionZoom_selection")->setEnabled(object != nullptr);
    // A null object and one without properties both give a null cast and end in selectionNone,
    // which turns the zoom action off again.
    const auto properties = std::dynamic_pointer_cast<zoral::PropertyObject>(object);
    if (properties && m_propertyEditor) {
        m_propertyEditor->setObject(properties);
        return;
    }
    if (m_propertyEditor)
        m_propertyEditor->setObject(nullptr);
    selectionNone();
}

void ZoralGUI::selectionNone()
{
    m_form.action("actionZoom_selection")->setEnabled(false);
    // Nothing picked: the editor shows the horn, the project's one top-level object.
    if (m_propertyEditor)
        m_propertyEditor->setObject(m_project ? m_project->horn() : nullptr);
}

// The widgets redraw the objects they already hold; unlike showHorn, nothing is handed over anew.
void ZoralGUI::geometryChanged()
{
    if (m_hornView)
        m_hornView->repaintAll();
    if (m_view3D)
        m_view3D->view()->refresh();
    if (m_propertyEditor)
        m_propertyEditor->update();
}

void ZoralGUI::zoomRegion()
{
    m_hornView->setMouseMode(MouseZoomMode);
    setStatusText({});
}

void ZoralGUI::pan()
{
    m_hornView->setMouseMode(MousePan);
    setStatusText({});
}

void ZoralGUI::selectHorn()
{
    m_hornView->setMouseMode(MouseSelect);
    setStatusText({});
}

void ZoralGUI::view3D()
{
    m_view3D->show();
    // show leaves a window that is already open where it stands, so raise brings it to the front
    // and activateWindow asks for the keyboard focus.
    m_view3D->raise();
    m_view3D->activateWindow();
    m_view3D->view()->zoomAll();
}

void ZoralGUI::exportSVG()
{
    QSettings s;
    const QString file = getExportFileName(s, {"svg"}, "svg", "FileFormats/svg_format",
                                           exportBaseName(m_project ? m_project->fileName() : QString()));
    // The result can be dropped because the overload below has already told the user of a failure.
    if (!file.isEmpty())
        exportSVG(file);
}

bool ZoralGUI::exportSVG(const QString& file)
{
    const QString error = m_hornView->renderer().exportSVG(file);
    if (error.isEmpty())
        return true;
    ask(m_mainWindow, {QMessageBox::Warning, "ZORAL", error, QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

bool ZoralGUI::exportBitmap()
{
    QSettings s;
    const QString file = getExportFileName(s, QImageWriter::supportedImageFormats(), "png", "FileFormats/bitmap_format",
                                           exportBaseName(m_project ? m_project->fileName() : QString()));
    // False stands for an empty file name as well as for a failed save, and no message is shown
    // here.
    return !file.isEmpty() && exportBitmap(file);
}

bool ZoralGUI::exportBitmap(const QString& file) { return m_designer->grabImage().save(file); }

}  // namespace zoral::app
