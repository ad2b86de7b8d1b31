// GeometryPageController.h — the Geometry page of the main window: the 2D horn view in its designer
// beside the property editor, the 3D window, the view's selection, mouse modes, grid and groups,
// and the drawing's exports (SVG, bitmap, CAD through the analysis program). The page's edits
// (sections, wizard, exterior and subreflector, clipboard, import) are its GeometryEditController.
#pragma once
#include "GeometryNode.h"

#include <QObject>

#include <memory>

class QActionGroup;
class QSplitter;
class QWidget;

namespace zoral::views {
class HornDesignerWidget;
class HornWidgetGL;
class PropertyEditor;
}  // namespace zoral::views

namespace zoral::app {

class GeometryEditController;
class HornProject;
class View3DDialog;
class ZoralGUI;

class GeometryPageController : public QObject {
    Q_OBJECT
public:
    // Builds the view and the property editor into page (a page with a splitter) and the 3D
    // window, and connects the selection, group, section and import actions.
    GeometryPageController(ZoralGUI& shell, QWidget* page);

    views::HornWidgetGL* hornView() const { return m_hornView; }
    views::HornDesignerWidget* designer() const { return m_designer; }
    views::PropertyEditor* propertyEditor() const { return m_propertyEditor; }
    View3DDialog* view3DDialog() const { return m_view3D; }
    GeometryEditController& edit() const { return *m_edit; }
    bool grid() const { return m_grid; }

    // The project the page shows and edits (none: an empty page).
    void setProject(const std::shared_ptr<HornProject>& project);
    // The view, mode, grid, 3D and export actions and the edit controller's late ones, connected
    // once the analysis program is there.
    void connectActions();

public slots:
    void setGrid(bool on);
    // Hands the project's horn to the views after the project or its horn was replaced.
    void showHorn();
    // The project's geometry changed (an edit, an undo): the views draw it again.
    void geometryChanged();
    // The 2D view's selection: one object goes to the property editor, anything else is none.
    void selectionChanged(geometry::TObjectList selection);
    void selectionChanged(geometry::TObjectPtr object);
    void selectionNone();
    void zoomRegion();
    void pan();
    void select();  // the select mouse mode
    void selectHorn();
    void view3D();
    void exportCad();
    void exportSVG();
    // Writes the 2D drawing of the horn as SVG; false, with a warning, when the file was not written.
    bool exportSVG(const QString& file);
    bool exportBitmap();
    // A picture of the geometry page at its current size; false when the file was not written.
    bool exportBitmap(const QString& file);
    // The Edit actions "open" and "close" act on the group of the object worked on, and are
    // enabled only when it can be opened or closed.
    void groupOpen();
    void groupClose();
    void updateGroupActions();

private:
    // Once, when the property table first shows rows on the screen: its name column as wide as the
    // longest name or title, and the table as wide as names and values need, taken from the drawing
    // beside it (which keeps a third of the page at least).
    void fitPropertyTable();

    ZoralGUI& m_shell;
    std::shared_ptr<HornProject> m_project;
    QSplitter* m_splitter = nullptr;  // the drawing and the property table
    bool m_propertyTableFitted = false;
    views::HornDesignerWidget* m_designer = nullptr;
    views::HornWidgetGL* m_hornView = nullptr;
    views::PropertyEditor* m_propertyEditor = nullptr;
    View3DDialog* m_view3D = nullptr;
    GeometryEditController* m_edit = nullptr;
    QActionGroup* m_modeGroup = nullptr;  // the view's exclusive mouse modes
    bool m_grid = true;                   // the 2D view's grid flag
};

}  // namespace zoral::app
