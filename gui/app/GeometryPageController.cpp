// GeometryPageController.cpp — the Geometry page: the 2D view in its designer beside the property
// editor, the horn handed to the 2D and 3D views, the selection, the mouse modes and the grid, the
// 3D window, the groups opened and closed from the Edit menu, and the exports of the drawing (SVG,
// bitmap, and CAD files written by the analysis program).
#include "GeometryPageController.h"

#include "AppInfo.h"
#include "CadExport.h"
#include "ChannelCom.h"
#include "ExportFileName.h"
#include "GeometryEditController.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ImageFile.h"
#include "LogCategories.h"
#include "Picking.h"
#include "PropertyEditor.h"
#include "TError.h"
#include "UserDialogs.h"
#include "View3DDialog.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QImageWriter>
#include <QKeyEvent>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QtDebug>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

// Builds the page inside the splitter that the page widget already holds: the drawing goes in
// first, at index 0, and the property editor second, at index 1. The fixed indexes used here and
// in fitPropertyTable() rely on that order. The view and the editor are made before anything is
// connected to them, because the connections and updateGroupActions() use them.
GeometryPageController::GeometryPageController(ZoralGUI& shell, QWidget* page) : QObject(&shell), m_shell(shell)
{
    MainWindowForm& form = m_shell.form();
    // Precondition: the page has a QSplitter among its descendants, since the pointer is used at
    // once.
    auto* splitter = m_splitter = page->findChild<QSplitter*>();
    splitter->setOrientation(Qt::Horizontal);
    m_designer = new HornDesignerWidget(splitter);
    m_hornView = m_designer->view();
    m_designer->hornDesigner()->connectView();
    m_propertyEditor = new PropertyEditor(splitter);
    // Until fitPropertyTable() has run, extra width is shared three to one between the drawing and
    // the editor.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    m_hornView->setObjectName("hornWidgetGL");
    m_hornView->setGrid(m_grid);
    connect(m_hornView, &HornWidgetGL::cursorPositionChanged, &m_shell, &ZoralGUI::cursorPosition);
    // Selection, select all/none and zoom to the selection between the 2D view and the window.
    connect(m_hornView, &HornWidgetGL::selectionChanged, this,
            qOverload<TObjectList>(&GeometryPageController::selectionChanged));
    form.connectAction(ActionId::SelectAll, this, [this] { m_hornView->selectAll(); });
    form.connectAction(ActionId::Select_none, this, [this] { m_hornView->selectNone(); });
    form.connectAction(ActionId::Zoom_selection, this, [this] { m_hornView->zoomSelection(); });
    m_edit = new GeometryEditController(m_shell, *this);
    form.connectAction(ActionId::Select, this, &GeometryPageController::select);
    form.connectAction(ActionId::Open, this, &GeometryPageController::groupOpen);
    form.connectAction(ActionId::Close, this, &GeometryPageController::groupClose);
    // Second slot on the same signal. Qt calls slots in the order they were connected, so the
    // property editor has followed the selection before Open and Close are recomputed.
    connect(m_hornView, &HornWidgetGL::selectionChanged, this, &GeometryPageController::updateGroupActions);
    updateGroupActions();
    m_view3D = new View3DDialog(m_shell.mainWindow());

    // The buttons of the mouse modes exclude each other, so checking one unchecks the rest.
    // ActionId::Select is not a member, which is why select() has to check SelectHorn itself.
    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    for (ActionId id : {ActionId::SelectHorn, ActionId::Pan, ActionId::Create_Exterior, ActionId::Create_Subreflector,
                        ActionId::Zoom_region})
        m_modeGroup->addAction(form.action(id));
}

// Takes null as well, when no project is open: showHorn() then empties the views and the editor,
// and nothing is connected.
void GeometryPageController::setProject(const std::shared_ptr<HornProject>& project)
{
    // Drops all connections from the old project to this page while m_project still points at it.
    // Without this a project that lives on would keep redrawing the page, and setting the same
    // project twice would run each slot twice per signal.
    if (m_project)
        disconnect(m_project.get(), nullptr, this, nullptr);
    m_project = project;
    m_edit->setProject(project);
    m_shell.form().action(ActionId::Zoom_selection)->setEnabled(false);
    showHorn();
    if (!m_project)
        return;
    // The two signals differ in what they keep: updateAll hands the horn to the views afresh and
    // puts the editor back on the horn, while changed redraws in place and keeps the object shown
    // in the table where it can.
    connect(m_project.get(), &HornProject::updateAll, this, &GeometryPageController::showHorn);
    connect(m_project.get(), &HornProject::changed, this, &GeometryPageController::geometryChanged);
}

void GeometryPageController::connectActions()
{
    MainWindowForm& form = m_shell.form();
    form.connectAction(ActionId::Export_Cad, this, &GeometryPageController::exportCad);
    // exportSVG and exportBitmap each have an overload that takes a file name; the empty qOverload
    // picks the one that asks the user for it.
    form.connectAction(ActionId::Export_SVG, this, qOverload<>(&GeometryPageController::exportSVG));
    form.connectAction(ActionId::Export_Bitmap, this, qOverload<>(&GeometryPageController::exportBitmap));
    form.action(ActionId::Export_Bitmap)->setEnabled(true);
    form.connectAction(ActionId::Zoom_all, this, [this] { m_hornView->zoomExtendsAll(); });
    form.connectAction(ActionId::Zoom_in, this, [this] { m_hornView->zoomIn(); });
    form.connectAction(ActionId::Zoom_out, this, [this] { m_hornView->zoomOut(); });
    form.connectAction(ActionId::Zoom_region, this, &GeometryPageController::zoomRegion);
    form.connectAction(ActionId::Pan, this, &GeometryPageController::pan);
    form.connectAction(ActionId::SelectHorn, this, &GeometryPageController::selectHorn);
    form.connectAction(ActionId::View3D, this, &GeometryPageController::view3D);
    form.connectToggled(ActionId::Grid, this, &GeometryPageController::setGrid);
    m_edit->connectActions();
}

// Keeps three things in step: the stored flag, the view and the check mark of the menu action. It
// can be called from code as well as from the action.
void GeometryPageController::setGrid(bool on)
{
    m_grid = on;
    if (m_hornView) {
        m_hornView->setGrid(on);
        m_hornView->update();
    }
    QAction* grid = m_shell.form().action(ActionId::Grid);
    // Checking the action can call this method again through its toggled connection. The nested
    // call finds the action already equal to the flag and stops there.
    if (grid->isChecked() != on)
        grid->setChecked(on);
}

// Hands the current horn and its undo stack to both views and the property editor. Without a
// project each of them gets null, so nothing of the previous project stays on display.
void GeometryPageController::showHorn()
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

// Only a selection of exactly one object shows its own properties; none or several lead to the
// horn's.
void GeometryPageController::selectionChanged(TObjectList selection)
{
    if (selection.size() == 1)
        selectionChanged(selection.front());
    else
        selectionNone();
}

void GeometryPageController::selectionChanged(TObjectPtr object)
{
    m_shell.form().action(ActionId::Zoom_selection)->setEnabled(object != nullptr);
    // The cast gives null both for a null object and for one without properties. Either case ends
    // in selectionNone(), which shows the horn and switches Zoom_selection off again.
    const auto properties = std::dynamic_pointer_cast<zoral::link::PropertyObject>(object);
    if (properties && m_propertyEditor) {
        m_propertyEditor->setObject(properties);
        fitPropertyTable();
        return;
    }
    if (m_propertyEditor)
        m_propertyEditor->setObject(nullptr);
    selectionNone();
}

void GeometryPageController::selectionNone()
{
    m_shell.form().action(ActionId::Zoom_selection)->setEnabled(false);
    // Nothing picked: the editor shows the horn, the project's one top-level object.
    if (m_propertyEditor) {
        m_propertyEditor->setObject(m_project ? m_project->horn() : nullptr);
        fitPropertyTable();
    }
}

// Sets the widths once, at the first call that finds a visible table with rows; after that the
// flag leaves the columns and the splitter to the user. The early returns do not set the flag, so
// a hidden or empty table is tried again at the next selection or geometry change.
void GeometryPageController::fitPropertyTable()
{
    QTableView* table = m_propertyEditor->table();
    const auto* model = qobject_cast<const DataModel*>(table->model());
    if (m_propertyTableFitted || !model || model->rowCount() == 0 || !table->isVisible())
        return;
    // The titles of the parts stand in the name column too.
    int names = 0, values = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        names = qMax(names, table->sizeHintForIndex(model->index(r, 0)).width());
        values = qMax(values, table->sizeHintForIndex(model->index(r, 1)).width());
    }
    if (names == 0)
        return;
    m_propertyTableFitted = true;
    table->setColumnWidth(0, names);
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Beside the cells: the frame, the row header when shown, and the scroll bar, which most
    // objects' rows need.
    const int around =
        qMax(table->width() - table->viewport()->width(),
             2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table) +
                 (table->verticalHeader()->isVisible() ? table->verticalHeader()->width() : 0));
    const int wanted = names + values + around;
    // The editor gets at most two thirds of the splitter. With names 120, values 90 and around 30,
    // wanted is 240: a total of 900 allows 600, so the width is 240; a total of 300 allows 200, so
    // the width is 200 and the drawing keeps 100.
    const int width = qMin(wanted, total * 2 / 3);
    // The editor is only widened, never narrowed. Sizes of 700 and 200 with a width of 240 become
    // 660 and 240, which leaves the total unchanged.
    if (sizes.value(1) < width)
        m_splitter->setSizes({total - width, width});
    // The table shows its rows whole: room the window gains goes to the drawing.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
}

void GeometryPageController::geometryChanged()
{
    // One way from the model to the drawing for every edit, undo and redo: the views draw the tree
    // anew, the 2D view drops what left it, and the table keeps showing its object while that is
    // still part of the horn (the Variables page edits it there), or else shows what is selected now.
    if (m_hornView)
        m_hornView->followModel();
    if (m_view3D)
        m_view3D->view()->refresh();
    if (!m_propertyEditor)
        return;
    std::shared_ptr<PropertyObject> shown = m_propertyEditor->model()->object();
    const TObjectPtr shownNode = std::dynamic_pointer_cast<TObject>(shown);
    // An object that is not a TObject has no place in the tree and so never stays. The horn itself
    // is compared separately from the objects below it.
    const bool stays = shownNode && m_hornView &&
                       (shownNode == m_hornView->object() || views::liesInTree(m_hornView->object(), shownNode));
    if (!stays) {
        // Read after followModel(), which has already dropped objects that left the tree. If the
        // section shown was deleted and nothing else is selected, the table falls back to the
        // horn.
        const TObjectList& selection = m_hornView ? m_hornView->selection() : TObjectList{};
        shown = selection.size() == 1 ? std::dynamic_pointer_cast<PropertyObject>(selection.front()) : nullptr;
        if (!shown && m_project)
            shown = m_project->horn();
    }
    // The same object only has its values refreshed; setObject() is kept for a real change of
    // object.
    if (m_propertyEditor->model()->object() != shown)
        m_propertyEditor->setObject(shown);
    else
        m_propertyEditor->update();
    fitPropertyTable();
}

void GeometryPageController::zoomRegion()
{
    m_hornView->setMouseMode(MouseZoomMode);
    // Clears a hint left in the status bar, such as the one about space and escape that
    // createExterior() puts there.
    m_shell.setStatusText({});
}

void GeometryPageController::select()
{
    // The tool buttons show the mode: the select one is checked, the others (one group) not.
    m_shell.form().action(ActionId::SelectHorn)->setChecked(true);
    m_hornView->setMouseMode(MouseSelect);
    m_shell.setStatusText({});
}

void GeometryPageController::pan()
{
    qCDebug(logApp) << "starting pan... "
                    << " pan: " << m_shell.form().action(ActionId::Pan)->isEnabled()
                    << " select: " << m_shell.form().action(ActionId::SelectHorn)->isEnabled();
    m_hornView->setMouseMode(MousePan);
    m_shell.setStatusText({});
}

void GeometryPageController::selectHorn()
{
    // Select while an exterior or a subreflector is being drawn cancels the drawing as Escape
    // does: nothing of it is left, not even a step to redo.
    if (m_hornView->state() == MouseCreateExterior || m_hornView->state() == MouseCreateSubreflector) {
        // sendEvent() delivers the key before it returns, so the event can live on the stack, and
        // the drawing is cancelled before the mode changes below.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_hornView, &escape);
    }
    qCDebug(logApp) << "starting select... "
                    << " pan: " << m_shell.form().action(ActionId::Pan)->isEnabled()
                    << " select: " << m_shell.form().action(ActionId::SelectHorn)->isEnabled();
    m_hornView->setMouseMode(MouseSelect);
    m_shell.setStatusText({});
}

void GeometryPageController::view3D()
{
    // The dialog is made once in the constructor and reused. If it is already open behind the main
    // window, show() changes nothing, so it is also raised and activated.
    m_view3D->show();
    m_view3D->raise();
    m_view3D->activateWindow();
    m_view3D->view()->zoomAll();
}

void GeometryPageController::exportSVG()
{
    QSettings s;
    const QString project = m_project ? m_project->fileName() : QString();
    const QString file = getExportFileName(s, {"svg"}, "svg", "FileFormats/svg_format", exportBaseName(project),
                                           chooserFolder(s, key::exportPath, project));
    if (!file.isEmpty())
        exportSVG(file);
}

bool GeometryPageController::exportSVG(const QString& file)
{
    // The renderer reports by text: an empty string means the file was written.
    const QString error = m_hornView->renderer().exportSVG(file);
    if (error.isEmpty())
        return true;
    ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", error, QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

// False means either that no file was chosen or that writing failed; only the failure shows a
// message.
bool GeometryPageController::exportBitmap()
{
    QSettings s;
    const QString project = m_project ? m_project->fileName() : QString();
    const QString file = getExportFileName(s, QImageWriter::supportedImageFormats(), "png", "FileFormats/bitmap_format",
                                           exportBaseName(project), chooserFolder(s, key::exportPath, project));
    return !file.isEmpty() && exportBitmap(file);
}

bool GeometryPageController::exportBitmap(const QString& file)
{
    QString error;
    if (widgets::saveImageFile(m_designer->grabImage().toImage(), file, error))
        return true;
    ask(m_shell.mainWindow(),
        {QMessageBox::Warning, "ZORAL", tr("Could not write the bitmap to %1.").arg(file) + "\n" + error,
         QMessageBox::Ok, QMessageBox::Ok});
    return false;
}

void GeometryPageController::groupOpen()
{
    m_hornView->onOpen();
    m_hornView->update();
    // Opening a group can change what canOpen() and canClose() answer while the selection stays
    // the same, so the actions are recomputed here rather than left to the selection signal.
    updateGroupActions();
}

void GeometryPageController::groupClose()
{
    m_hornView->onClose();
    m_hornView->update();
    updateGroupActions();
}

// With no target both actions are disabled.
void GeometryPageController::updateGroupActions()
{
    const TObjectPtr target = m_hornView ? m_hornView->groupTarget() : nullptr;
    m_shell.form().action(ActionId::Open)->setEnabled(target && target->canOpen());
    m_shell.form().action(ActionId::Close)->setEnabled(target && target->canClose());
}

// Asks for format, tolerance and file, brings the analysis program up to date and sends it one
// export command. That program writes the file, so the command carries the horn's name and the
// path, not the geometry.
void GeometryPageController::exportCad()
{
    // The shared pointer keeps the proxy alive while the modal dialog runs; whether there is one
    // is tested only after the dialog.
    const std::shared_ptr<ZoralProxy> proxy = m_shell.proxy();
    TMainWindow* mainWindow = m_shell.mainWindow();
    const auto warn = [mainWindow](const QString& text) {
        ask(mainWindow, {QMessageBox::Warning, "ZORAL", text, QMessageBox::Ok, QMessageBox::Ok});
    };
    if (!m_project)
        return;
    kavro::Unit tolerance("mm", 0.1);
    // zoral-analysis exports to a tolerance above 0 only; a tolerance is a length on the drawing:
    // at most the larger of its width and height.
    double largest = kavro::kRealMax;
    if (const std::shared_ptr<Horn> horn = m_project->horn()) {
        const QRectF extent = horn->boundingRect();
        // An extent of 200 by 80 gives a limit of 200. An empty extent keeps the largest real
        // number, because a limit of 0 would leave no tolerance above 0 to choose.
        if (const double side = std::max(extent.width(), extent.height()); side > 0)
            largest = side;
    }
    tolerance.setLimits(0, largest, kavro::OpenEnds::Minimum);
    CadExport dialog(tolerance, mainWindow);
    const QString project = m_project->fileName();
    // Captures the project's file name by value and looks the format up at each call, so the
    // chooser follows the format picked in the dialog at that moment.
    dialog.setFileChooser([project](int chosen) {
        const CadFormat format = cadFormat(chosen);
        QSettings s;
        return getExportFileName(s, {format.suffix.toLatin1()}, format.suffix, {}, exportBaseName(project),
                                 chooserFolder(s, key::exportPath, project));
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CadFormat format = cadFormat(dialog.format());
    // An empty suffix marks a format number that cadFormat() has no entry for.
    if (format.suffix.isEmpty()) {
        warn(tr("Internal error in ZORAL. Please contact support!"));
        return;
    }
    const QString file = dialog.fileName();
    if (file.isEmpty() || !m_project->hasValidHorn() || !proxy)
        return;
    try {
        // Must come before the command: the export names the horn and would otherwise draw on the
        // geometry the analysis program last received.
        m_project->updateAnalysisModule(*proxy);
        const ClassBasePtr horn = m_project->hornObject();
        if (!horn || horn->type() != "combined_horn_section")
            return;
        // Nothing is returned to test here, so a path that is refused has to arrive as an
        // exception in the handler below, before the channel's buffer is touched.
        requireCommandPath(file.toUtf8().toStdString());
        // Text left in the buffer would be sent along with the export command, so it is emptied
        // first.
        proxy->channel()->clearBuffer();
        proxy->channel()->appendText(
            cadExportCommand(QString::fromStdString(horn->name()), format.command, file, dialog.tolerance()));
        proxy->channel()->sendBuffer();
    } catch (const TError& e) {
        warn(e.message);
    }
}

}  // namespace zoral::app
