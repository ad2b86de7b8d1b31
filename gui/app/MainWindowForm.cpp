// MainWindowForm.cpp — the form built in code from one table of actions.
#include "MainWindowForm.h"

#include "ResourceIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace zoral::app {
namespace {

struct ActionRow {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* icon;  // "" none, "-" an empty icon
    bool checkable;
    const char* toolTip;
};

// Every action of the form, in declaration order.
constexpr ActionRow kActions[] = {
    {"actionQuit", "E&xit", "Ctrl+Q", "", false, "Quits the application"},
    {"actionNew", "&New", "", ":/icons/Resources/document-new.png", false, ""},
    {"actionLoad", "&Open Project", "Ctrl+O", "", false, ""},
    {"actionClose_Project", "Close Project", "", "", false, ""},
    {"actionSave", "&Save Project", "Ctrl+S", ":/icons/Resources/filesave.png", false, ""},
    {"actionSaveAs", "Save Project &As", "", "-", false, ""},
    {"actionImport_geometry", "Horn &Geometry", "", "", false, ""},
    {"actionImportZORAL", "&Legacy ZORAL Geometry", "", "", false, "Import a ZORAL file (.inp)"},
    {"actionExportZORAL", "exportZORAL", "", "", false, "Export a ZORAL file (.inp)"},
    {"actionExport_Cad", "Export &CAD", "", "", false, ""},
    {"actionExport_Bitmap", "Export &Bitmap", "", "", false, ""},
    {"actionExport_SVG", "Export &SVG", "", "", false, ""},
    {"actionMySeparator", "MySeparator_UndoRedoBeforeThis", "", "", false, ""},
    {"actionUndo", "&Undo", "", ":/icons/Resources/edit-undo.png", false, ""},
    {"actionRedo", "&Redo", "", ":/icons/Resources/edit-redo.png", false, ""},
    {"actionCopy", "&Copy", "Ctrl+C", ":/icons/Resources/edit-copy.png", false, ""},
    {"actionPaste", "&Paste", "Ctrl+V", ":/icons/Resources/editpaste.png", false, ""},
    {"actionDelete", "&Delete", "Del", "", false, ""},
    {"actionSelectAll", "Select &All", "Ctrl+A", "", false, ""},
    {"actionSelect_none", "Select Non&e", "", "", false, ""},
    {"actionZoom_all", "Zoom &All", "", ":/icons/Resources/zoom_extends.png", false, ""},
    {"actionZoom_in", "Zoom &In", "+", "", false, ""},
    {"actionZoom_out", "Zoom &Out", "-", "", false, ""},
    {"actionZoom_selection", "Zoom &Selection", "", "", false, ""},
    {"actionGrid", "&Grid", "Ctrl+G", "", true, ""},
    {"actionSegmented", "Seg&mented", "", "", true, ""},
    {"action3D", "&3D", "", ":/icons/Resources/3d_icon.png", false, ""},
    {"actionProperties", "&Properties...", "", ":/icons/Resources/properties.png", false, ""},
    {"action_Create_Horn", "Horn &Wizard...", "", "", false, ""},
    {"actionSmooth_section", "&Smooth Section...", "", "", false, ""},
    {"actionSingle_depth_section", "S&ingle Depth Section...", "", "", false, ""},
    {"actionDual_depth_section", "D&ual Depth Section...", "", "", false, ""},
    {"actionStep_Section", "Section S&tep", "", "", false, ""},
    {"actionWave_Guide", "Wave &Guide", "", "", false, ""},
    {"actionAxial_Corrugations", "Axia&l Corrugations", "", "", false, ""},
    {"actionMode_converter", "Section with &Mode Converter...", "", "", false, ""},
    {"actionAdd_exterior", "&Add Exterior", "", "", false, ""},
    {"actionCreate_Exterior", "Create E&xterior", "", ":/icons/Resources/Pen_24_n_p.png", true, ""},
    {"actionRemove_exterior", "&Remove Exterior", "", "", false, ""},
    {"actionImport_Subreflector", "Import Su&breflector...", "", "", false, ""},
    {"actionAdd_Subreflector", "Add Subre&flector", "", "", false, ""},
    {"actionCreate_Subreflector", "&Create Subreflector", "", "", true, ""},
    {"actionRemove_Subreflector", "R&emove Subreflector", "", "", false, ""},
    {"actionSelectHorn", "Select &Horn", "", ":/icons/Resources/select.png", true, ""},
    {"actionZoom_region", "&Zoom Region", "", ":/icons/Resources/zoom-selection.png", true, ""},
    {"actionPan", "&Pan", "", ":/icons/Resources/move2.png", true, ""},
    {"actionSelect", "Se&lect", "", "-", true, ""},
    {"actionSetFocusMain", "SetFocusMain", "Esc", "", false, ""},
    {"actionInsertModules", "InsertModules", "", "", false, ""},
    {"actionOpen", "open", "", ":/icons/Resources/start-selectproject.png", false, ""},
    {"actionClose", "close", "", "", false, ""},
    {"actionRecent_Projects", "Recent Projects", "", "", false, ""},
    {"actionSerializeSettings", "serilalize settings", "", "", false, ""},
    {"actionTools", "Tools", "", "", false, ""},
    {"actionProject", "Project", "", "", false, ""},
    {"actionInsertSection", "InsertSection", "", "", false, ""},
    {"actionAnalyse_horn", "&Analyse Horn...", "", ":/fancyactionbar/images/Forward_or_Next_24_n_p.png", false, ""},
    {"actionAnalyse_Tolerances", "Analyse &Tolerances", "", "", false, ""},
    {"actionOptimise", "Optimise...", "", ":/fancyactionbar/images/Fast_Forward_24_n_p.png", false, ""},
    {"actionHelp", "&User Guide", "", "", false, ""},
    {"actionCheck_for_Updates", "Check for &Updates", "", ":/icons/Resources/update-check.png", false, ""},
    {"actionAbout", "&About ZORAL", "", "", false, ""},
    {"actionExport_SWE", "Export SWE", "", "", false, ""},
};

QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();  // the controller decides, after asking about unsaved changes
    emit quit();
}

void MainWindowForm::setupUi(QMainWindow* window)
{
    window->setObjectName("MainWindow");
    window->resize(806, 692);
    for (const ActionRow& row : kActions) {
        auto* a = new QAction(window);
        a->setObjectName(row.name);
        a->setCheckable(row.checkable);
        if (std::string_view(row.icon) == "-")
            a->setIcon(QIcon());
        else if (*row.icon)
            a->setIcon(resourceIcon(row.icon, row.text));
        m_actions.append(a);
        m_byName.insert(row.name, a);
    }
    action("actionInsertModules")->setEnabled(false);
    action("actionSelectHorn")->setChecked(true);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    auto* hbox = new QHBoxLayout(centralwidget);
    hbox->setObjectName("hboxLayout");
    hbox->setSpacing(6);
    hbox->setContentsMargins(9, 9, 9, 9);
    window->setCentralWidget(centralwidget);

    auto* menubar = new QMenuBar(window);
    menubar->setObjectName("menubar");
    menubar->setGeometry(0, 0, 806, 21);
    auto menu = [&](QWidget* parent, const char* name, const char* title) {
        auto* m = new QMenu(parent);
        m->setObjectName(name);
        m_texts.insert(m, title);
        return m;
    };
    menu_Help = menu(menubar, "menu_Help", "&Help");
    menuAnalysis = menu(menubar, "menuAnalysis", "&Analysis");
    menuProject = menu(menubar, "menuProject", "&Project");
    menuView = menu(menubar, "menuView", "&View");
    menuEdit = menu(menubar, "menuEdit", "&Edit");
    menuWindow = menu(menubar, "menuWindow", "&Window");
    menuTools = menu(menubar, "menuTools", "&Tools");
    menuFile = menu(menubar, "menuFile", "&File");
    menuRecent_Projects = menu(menuFile, "menuRecent_Projects", "&Recent Projects");
    menuExport = menu(menuFile, "menuExport", "&Export");
    menuImport = menu(menuFile, "menuImport", "&Import");
    window->setMenuBar(menubar);

    auto toolbar = [&](const char* name) {
        auto* t = new QToolBar(window);
        t->setObjectName(name);
        t->setOrientation(Qt::Horizontal);
        window->addToolBar(Qt::TopToolBarArea, t);
        return t;
    };
    toolBar_Project = toolbar("toolBar_Project");
    toolBar_Tools = toolbar("toolBar_Tools");
    toolBar_Analysis = toolbar("toolBar_Analysis");

    for (QMenu* m : {menuFile, menuEdit, menuView, menuProject, menuTools, menuAnalysis, menuWindow, menu_Help})
        menubar->addAction(m->menuAction());
    menuFile->addAction(action("actionNew"));
    menuFile->addAction(action("actionLoad"));
    menuFile->addAction(menuRecent_Projects->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(action("actionClose_Project"));
    menuFile->addSeparator();
    menuFile->addAction(action("actionSave"));
    menuFile->addAction(action("actionSaveAs"));
    menuFile->addSeparator();
    menuFile->addAction(menuImport->menuAction());
    menuFile->addAction(menuExport->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(action("actionQuit"));
    menuImport->addAction(action("actionImport_geometry"));
    menuImport->addAction(action("actionImportZORAL"));
    for (const char* n : {"actionExport_Cad", "actionExport_Bitmap", "actionExport_SVG", "actionExport_SWE"})
        menuExport->addAction(action(n));
    for (const char* n : {"actionMySeparator", "actionCopy", "actionPaste", "actionDelete"})
        menuEdit->addAction(action(n));
    menuEdit->addSeparator();
    menuEdit->addAction(action("actionSelectAll"));
    menuEdit->addAction(action("actionSelect_none"));
    menuEdit->addSeparator();
    for (const char* n : {"actionZoom_all", "actionZoom_in", "actionZoom_out", "actionZoom_selection", "actionGrid",
                          "actionSegmented", "action3D"})
        menuView->addAction(action(n));
    menuProject->addAction(action("actionProperties"));
    const std::initializer_list<const char*> tools = {"action_Create_Horn",
                                                      "|",
                                                      "actionSmooth_section",
                                                      "actionSingle_depth_section",
                                                      "actionDual_depth_section",
                                                      "actionStep_Section",
                                                      "actionWave_Guide",
                                                      "actionAxial_Corrugations",
                                                      "|",
                                                      "actionMode_converter",
                                                      "|",
                                                      "actionAdd_exterior",
                                                      "actionCreate_Exterior",
                                                      "actionRemove_exterior",
                                                      "|",
                                                      "actionImport_Subreflector",
                                                      "actionAdd_Subreflector",
                                                      "actionCreate_Subreflector",
                                                      "actionRemove_Subreflector",
                                                      "|",
                                                      "actionSelectHorn",
                                                      "actionZoom_region",
                                                      "actionPan",
                                                      "|"};
    for (const char* n : tools) {
        if (std::string_view(n) == "|")
            menuTools->addSeparator();
        else
            menuTools->addAction(action(n));
    }
    for (const char* n : {"actionAnalyse_horn", "actionAnalyse_Tolerances", "actionOptimise"})
        menuAnalysis->addAction(action(n));
    for (const char* n : {"actionHelp", "actionCheck_for_Updates", "actionAbout"})
        menu_Help->addAction(action(n));
    for (const char* n : {"actionNew", "actionSave", "actionCopy", "actionPaste"})
        toolBar_Project->addAction(action(n));
    for (const char* n : {"actionSelectHorn", "actionPan", "actionZoom_region", "actionCreate_Exterior"})
        toolBar_Tools->addAction(action(n));
    toolBar_Analysis->addAction(action("actionAnalyse_horn"));
    toolBar_Analysis->addAction(action("action3D"));
    retranslate();
}

void MainWindowForm::retranslate()
{
    for (const ActionRow& row : kActions) {
        QAction* a = action(row.name);
        a->setText(tr(row.text));
        if (*row.shortcut)
            a->setShortcut(QKeySequence(tr(row.shortcut)));
        if (*row.toolTip)
            a->setToolTip(tr(row.toolTip));
    }
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        static_cast<QMenu*>(it.key())->setTitle(tr(it.value()));
}

QAction* MainWindowForm::action(const QString& objectName) const
{
    QAction* a = m_byName.value(objectName);
    if (!a)
        qFatal("MainWindowForm: no action %s", qPrintable(objectName));
    return a;
}

void setActionsEnabled(const QList<QAction*>& actions, bool enabled)
{
    for (QAction* a : actions)
        a->setEnabled(enabled);
}

}  // namespace zoral::app
