// app_form_test.cpp — the main window's form as a person meets it: every menu, sub-menu and toolbar
// entry with its object name, text, keys, tool tip, flags and icon, in order, and the window's
// actions in creation order, compared whole with the listing the window must show; the table the
// form is built from; and the action walk shown finding what it must on a small window.
#include "ActionTable.h"
#include "AppInfo.h"
#include "MainWindowForm.h"
#include "ZoralGUI.h"
#include "action_walk.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <iostream>

using namespace zoral::app;

namespace {

// Gives the state words in a fixed order, joined by blanks, so that equal states always read the
// same. A checkable action that is off and disabled and has a picture gives "checkable disabled
// icon", as actionCreate_Exterior does in the listing.
QString flags(const QAction* a)
{
    QStringList f;
    // "checked" replaces "checkable" rather than joining it, since only a checkable action can be
    // checked. The two words therefore tell three cases apart, the third being no word at all.
    if (a->isCheckable())
        f << (a->isChecked() ? "checked" : "checkable");
    if (!a->isEnabled())
        f << "disabled";
    // Hidden entries are named too, not skipped, so the listing holds places such as the five
    // empty recent-project entries, which read "disabled hidden" at the start.
    if (!a->isVisible())
        f << "hidden";
    // Only the presence of an icon is told, not which picture it is; swapping one picture for
    // another leaves the listing as it was.
    if (!a->icon().isNull())
        f << "icon";
    // An enabled, visible action that is not checkable and has no icon gives an empty string,
    // which line() takes as the sign to leave the brackets off.
    return f.join(' ');
}

// Writes an action as name, quoted text, [keys], tip and (flags), leaving out each of the last
// three where there is nothing to tell. The Grid action, checkable and on, with one key and the
// tool tip Qt derives from its text, becomes: actionGrid "&Grid" [Ctrl+G] (checked).
QString line(const QAction* a)
{
    // A separator has no text, keys or tip worth comparing, so it ends here as four dashes. Its
    // object name follows only if it has one, which tells "---- actionMySeparator" from the plain
    // "----".
    if (a->isSeparator())
        return "----" + (a->objectName().isEmpty() ? QString() : " " + a->objectName());
    QStringList keys;
    // All shortcuts are taken, in the action's own order, because the standard undo and redo keys
    // bring several. PortableText keeps the names the same whatever the language of the desktop;
    // NativeText would make the listing depend on the machine.
    for (const QKeySequence& k : a->shortcuts())
        keys << k.toString(QKeySequence::PortableText);
    QString s = a->objectName() + " \"" + a->text() + "\"";
    if (!keys.isEmpty())
        s += " [" + keys.join(", ") + "]";
    // An action without a tool tip of its own answers with its text, from which Qt drops both the
    // & and a trailing "...". Only the & is removed here, so "&Grid" shows no tip while
    // "&Properties..." is compared as "Properties..." with "Properties" and does show one. Such a
    // tip in the listing need not have been set by anyone.
    if (a->toolTip() != QString(a->text()).remove('&'))
        s += " tip \"" + a->toolTip() + "\"";
    const QString f = flags(a);
    return f.isEmpty() ? s : s + " (" + f + ")";
}

// Walks a menu depth first in the order its entries are shown, two more blanks of indent for each
// level. From the File menu at no indent, Import's own line gets two blanks and its entry
// actionImport_geometry gets four.
void listMenu(const QMenu* menu, const QString& indent, QStringList& out)
{
    // The menu's own line is written before its entries are looked at, so an empty menu such as
    // Window still has its place in the listing.
    out << indent + "menu " + menu->objectName() + " \"" + menu->title() + "\"";
    for (const QAction* a : menu->actions()) {
        // An action that opens a sub-menu is replaced by the sub-menu's listing and does not pass
        // through line(). Its name and title are therefore compared, but not the flags of the
        // entry that opens it.
        if (a->menu())
            listMenu(a->menu(), indent + "  ", out);
        else
            out << indent + "  " + line(a);
    }
}

// The menu bar, the toolbars and the window's own actions, one line each.
QStringList listing(QMainWindow* window)
{
    QStringList out;
    // Every entry of the menu bar must carry a menu, because listMenu reads the menu's name at
    // once. An action put directly on the bar would need a branch of its own here.
    for (const QAction* a : window->menuBar()->actions())
        listMenu(a->menu(), "", out);
    // Only toolbars whose parent is the window itself are taken, so one inside a page or a dialog
    // of the window stays out of the listing.
    for (const QToolBar* bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        out << "toolbar " + bar->objectName() + " \"" + bar->windowTitle() + "\"";
        // A widget placed in a toolbar has no useful text or keys, so only its object name follows
        // the word "widget". An unnamed one leaves a blank at the end of the line, and the
        // expected listing must have that blank too.
        for (const QAction* a : bar->actions())
            out << "  " + (qobject_cast<const QWidgetAction*>(a) ? "widget " + a->objectName() : line(a));
    }
    // This part also catches actions that no menu or toolbar shows, such as actionSelect. Actions
    // whose parent is a menu, like most separators and the recent projects, are not direct
    // children of the window and do not appear here.
    out << "actions of the window, in creation order";
    for (const QAction* a : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        out << "  " + line(a);
    // The objects of the window, of its menu bar and of each menu, in creation order.
    const auto children = [&out](const QObject* parent, const QString& title) {
        out << title;
        // The class name comes from the meta-object, so a class without Q_OBJECT appears under its
        // nearest base that has one. Both values go into one arg() call, which fills the two
        // places in a single pass, so a percent sign in a name is not taken for a place.
        for (const QObject* o : parent->children())
            out << QString("  %1 %2").arg(o->metaObject()->className(), o->objectName());
    };
    children(window, "children of the window");
    children(window->menuBar(), "children of the menu bar");
    // This search goes down through all levels, unlike the two direct searches above, so Toolbars
    // and Recent Projects get a block of their own. A menu with neither name nor title gets one as
    // well, headed by an empty name and empty quotes.
    for (const QMenu* m : window->menuBar()->findChildren<QMenu*>())
        children(m, "children of " + m->objectName() + " \"" + m->title() + "\"");
    return out;
}

// The window after start: the form's menus and toolbars with what the main window adds (Undo and
// Redo, the Toolbars sub-menu, the recent projects, the results tree's entries, the frequency
// field), and the objects of the window, the menu bar and the menus in creation order.
const char* const kListing = R"listing(menu menuFile "&File"
  actionNew "&New" [Ctrl+N] (icon)
  actionLoad "&Open Project" [Ctrl+O]
  menu menuRecent_Projects "&Recent Projects"
     "" (disabled hidden)
     "" (disabled hidden)
     "" (disabled hidden)
     "" (disabled hidden)
     "" (disabled hidden)
  ----
  actionClose_Project "Close Project"
  ----
  actionSave "&Save Project" [Ctrl+S] (icon)
  actionSaveAs "Save Project &As"
  ----
  menu menuImport "&Import"
    actionImport_geometry "Horn &Geometry"
    actionImportZORAL "&Legacy ZORAL Geometry" tip "Import a ZORAL file (.inp)"
  menu menuExport "&Export"
    actionExport_Cad "Export &CAD"
    actionExport_Bitmap "Export &Bitmap"
    actionExport_SVG "Export &SVG"
    actionExport_SWE "Export SWE" (disabled)
  ----
  actionQuit "E&xit" [Alt+F4] tip "Quits the application"
menu menuEdit "&Edit"
  editUndo "Undo" [Ctrl+Z, Alt+Backspace] (disabled icon)
  editRedo "Redo" [Ctrl+Y, Alt+Shift+Backspace, Ctrl+Shift+Z] (disabled icon)
  ---- actionMySeparator
  actionCopy "&Copy" [Ctrl+C] (icon)
  actionPaste "&Paste" [Ctrl+V] (icon)
  actionDelete "&Delete" [Del]
  ----
  actionSelectAll "Select &All" [Ctrl+A] (disabled)
  actionSelect_none "Select Non&e"
  ----
menu menuView "&View"
  actionZoom_all "Zoom &All" (icon)
  actionZoom_in "Zoom &In" [+]
  actionZoom_out "Zoom &Out" [-]
  actionZoom_selection "Zoom &Selection"
  actionGrid "&Grid" [Ctrl+G] (checked)
  actionSegmented "Seg&mented" (checkable disabled)
  action3D "&3D" (icon)
  menu  "Toolbars"
     "Project" (checked)
     "Tools" (checked)
     "Analysis" (checked)
menu menuProject "&Project"
  actionProperties "&Properties..." tip "Properties" (icon)
menu menuTools "&Tools"
  action_Create_Horn "Horn &Wizard..." tip "Horn Wizard"
  ----
  actionSmooth_section "&Smooth Section..." tip "Smooth Section"
  actionSingle_depth_section "S&ingle Depth Section..." tip "Single Depth Section"
  actionDual_depth_section "D&ual Depth Section..." tip "Dual Depth Section"
  actionStep_Section "Section S&tep"
  actionWave_Guide "Wave &Guide"
  actionAxial_Corrugations "Axia&l Corrugations"
  ----
  actionMode_converter "Section with &Mode Converter..." tip "Section with Mode Converter"
  ----
  actionAdd_exterior "&Add Exterior" (disabled)
  actionCreate_Exterior "Create E&xterior" (checkable disabled icon)
  actionRemove_exterior "&Remove Exterior" (disabled)
  ----
  actionImport_Subreflector "Import Su&breflector..." tip "Import Subreflector" (disabled)
  actionAdd_Subreflector "Add Subre&flector" (disabled)
  actionCreate_Subreflector "&Create Subreflector" (checkable disabled)
  actionRemove_Subreflector "R&emove Subreflector" (disabled)
  ----
  actionSelectHorn "Select &Horn" (checked icon)
  actionZoom_region "&Zoom Region" (checkable icon)
  actionPan "&Pan" (checkable icon)
  ----
menu menuAnalysis "&Analysis"
  actionAnalyse_horn "&Analyse Horn..." tip "Analyse Horn" (disabled icon)
  actionAnalyse_Tolerances "Analyse &Tolerances" (disabled)
  actionOptimise "Optimise..." tip "Optimise" (disabled icon)
  ----
   "Plot &Return Loss From File..." tip "Plot Return Loss From File" (disabled)
   "Plot &Pattern Cut From File..." tip "Plot Pattern Cut From File" (disabled)
menu menuWindow "&Window"
menu menu_Help "&Help"
  actionHelp "&User Guide"
  actionCheck_for_Updates "Check for &Updates" (icon)
  actionAbout "&About ZORAL"
toolbar toolBar_Project ""
  actionNew "&New" [Ctrl+N] (icon)
  actionSave "&Save Project" [Ctrl+S] (icon)
  editUndo "Undo" [Ctrl+Z, Alt+Backspace] (disabled icon)
  editRedo "Redo" [Ctrl+Y, Alt+Shift+Backspace, Ctrl+Shift+Z] (disabled icon)
  actionCopy "&Copy" [Ctrl+C] (icon)
  actionPaste "&Paste" [Ctrl+V] (icon)
toolbar toolBar_Tools ""
  actionSelectHorn "Select &Horn" (checked icon)
  actionPan "&Pan" (checkable icon)
  actionZoom_region "&Zoom Region" (checkable icon)
  actionCreate_Exterior "Create E&xterior" (checkable disabled icon)
  widget 
toolbar toolBar_Analysis ""
  actionAnalyse_horn "&Analyse Horn..." tip "Analyse Horn" (disabled icon)
  action3D "&3D" (icon)
actions of the window, in creation order
  actionQuit "E&xit" [Alt+F4] tip "Quits the application"
  actionNew "&New" [Ctrl+N] (icon)
  actionLoad "&Open Project" [Ctrl+O]
  actionClose_Project "Close Project"
  actionSave "&Save Project" [Ctrl+S] (icon)
  actionSaveAs "Save Project &As"
  actionImport_geometry "Horn &Geometry"
  actionImportZORAL "&Legacy ZORAL Geometry" tip "Import a ZORAL file (.inp)"
  actionExportZORAL "exportZORAL" tip "Export a ZORAL file (.inp)"
  actionExport_Cad "Export &CAD"
  actionExport_Bitmap "Export &Bitmap"
  actionExport_SVG "Export &SVG"
  ---- actionMySeparator
  actionUndo "&Undo" (icon)
  actionRedo "&Redo" (icon)
  actionCopy "&Copy" [Ctrl+C] (icon)
  actionPaste "&Paste" [Ctrl+V] (icon)
  actionDelete "&Delete" [Del]
  actionSelectAll "Select &All" [Ctrl+A] (disabled)
  actionSelect_none "Select Non&e"
  actionZoom_all "Zoom &All" (icon)
  actionZoom_in "Zoom &In" [+]
  actionZoom_out "Zoom &Out" [-]
  actionZoom_selection "Zoom &Selection"
  actionGrid "&Grid" [Ctrl+G] (checked)
  actionSegmented "Seg&mented" (checkable disabled)
  action3D "&3D" (icon)
  actionProperties "&Properties..." tip "Properties" (icon)
  action_Create_Horn "Horn &Wizard..." tip "Horn Wizard"
  actionSmooth_section "&Smooth Section..." tip "Smooth Section"
  actionSingle_depth_section "S&ingle Depth Section..." tip "Single Depth Section"
  actionDual_depth_section "D&ual Depth Section..." tip "Dual Depth Section"
  actionStep_Section "Section S&tep"
  actionWave_Guide "Wave &Guide"
  actionAxial_Corrugations "Axia&l Corrugations"
  actionMode_converter "Section with &Mode Converter..." tip "Section with Mode Converter"
  actionAdd_exterior "&Add Exterior" (disabled)
  actionCreate_Exterior "Create E&xterior" (checkable disabled icon)
  actionRemove_exterior "&Remove Exterior" (disabled)
  actionImport_Subreflector "Import Su&breflector..." tip "Import Subreflector" (disabled)
  actionAdd_Subreflector "Add Subre&flector" (disabled)
  actionCreate_Subreflector "&Create Subreflector" (checkable disabled)
  actionRemove_Subreflector "R&emove Subreflector" (disabled)
  actionSelectHorn "Select &Horn" (checked icon)
  actionZoom_region "&Zoom Region" (checkable icon)
  actionPan "&Pan" (checkable icon)
  actionSelect "Se&lect" (checkable)
  actionSetFocusMain "SetFocusMain" [Esc]
  actionInsertModules "InsertModules" (disabled)
  actionOpen "open" (disabled icon)
  actionClose "close" (disabled)
  actionRecent_Projects "Recent Projects"
  actionSerializeSettings "serilalize settings"
  actionTools "Tools"
  actionProject "Project"
  actionInsertSection "InsertSection"
  actionAnalyse_horn "&Analyse Horn..." tip "Analyse Horn" (disabled icon)
  actionAnalyse_Tolerances "Analyse &Tolerances" (disabled)
  actionOptimise "Optimise..." tip "Optimise" (disabled icon)
  actionHelp "&User Guide"
  actionCheck_for_Updates "Check for &Updates" (icon)
  actionAbout "&About ZORAL"
  actionExport_SWE "Export SWE" (disabled)
  editUndo "Undo" [Ctrl+Z, Alt+Backspace] (disabled icon)
  editRedo "Redo" [Ctrl+Y, Alt+Shift+Backspace, Ctrl+Shift+Z] (disabled icon)
children of the window
  QMainWindowLayout _layout
  QAction actionQuit
  QAction actionNew
  QAction actionLoad
  QAction actionClose_Project
  QAction actionSave
  QAction actionSaveAs
  QAction actionImport_geometry
  QAction actionImportZORAL
  QAction actionExportZORAL
  QAction actionExport_Cad
  QAction actionExport_Bitmap
  QAction actionExport_SVG
  QAction actionMySeparator
  QAction actionUndo
  QAction actionRedo
  QAction actionCopy
  QAction actionPaste
  QAction actionDelete
  QAction actionSelectAll
  QAction actionSelect_none
  QAction actionZoom_all
  QAction actionZoom_in
  QAction actionZoom_out
  QAction actionZoom_selection
  QAction actionGrid
  QAction actionSegmented
  QAction action3D
  QAction actionProperties
  QAction action_Create_Horn
  QAction actionSmooth_section
  QAction actionSingle_depth_section
  QAction actionDual_depth_section
  QAction actionStep_Section
  QAction actionWave_Guide
  QAction actionAxial_Corrugations
  QAction actionMode_converter
  QAction actionAdd_exterior
  QAction actionCreate_Exterior
  QAction actionRemove_exterior
  QAction actionImport_Subreflector
  QAction actionAdd_Subreflector
  QAction actionCreate_Subreflector
  QAction actionRemove_Subreflector
  QAction actionSelectHorn
  QAction actionZoom_region
  QAction actionPan
  QAction actionSelect
  QAction actionSetFocusMain
  QAction actionInsertModules
  QAction actionOpen
  QAction actionClose
  QAction actionRecent_Projects
  QAction actionSerializeSettings
  QAction actionTools
  QAction actionProject
  QAction actionInsertSection
  QAction actionAnalyse_horn
  QAction actionAnalyse_Tolerances
  QAction actionOptimise
  QAction actionHelp
  QAction actionCheck_for_Updates
  QAction actionAbout
  QAction actionExport_SWE
  QWidget centralwidget
  QMenuBar menubar
  QToolBar toolBar_Project
  QToolBar toolBar_Tools
  QToolBar toolBar_Analysis
  zoral::app::FancyTabWidget 
  zoral::app::View3DDialog HornView3D
  zoral::plot::PlotHandler 
  zoral::plot::EDIIndexStatus EDIIndexStatusClass
  QErrorMessage 
  QUndoAction editUndo
  QUndoAction editRedo
children of the menu bar
  QToolButton qt_menubar_ext_button
  QMenu menu_Help
  QMenu menuAnalysis
  QMenu menuProject
  QMenu menuView
  QMenu menuEdit
  QMenu menuWindow
  QMenu menuTools
  QMenu menuFile
  QMenu 
children of menu_Help "&Help"
  QAction 
children of menuAnalysis "&Analysis"
  QAction 
  QAction 
children of menuProject "&Project"
  QAction 
children of menuView "&View"
  QAction 
  QMenu 
children of  "Toolbars"
  QAction 
children of menuEdit "&Edit"
  QAction 
  QAction 
  QAction 
children of menuWindow "&Window"
  QAction 
children of menuTools "&Tools"
  QAction 
  QAction 
  QAction 
  QAction 
  QAction 
  QAction 
  QAction 
children of menuFile "&File"
  QAction 
  QMenu menuRecent_Projects
  QMenu menuExport
  QMenu menuImport
  QAction 
  QAction 
  QAction 
  QAction 
children of menuRecent_Projects "&Recent Projects"
  QAction 
children of menuExport "&Export"
  QAction 
children of menuImport "&Import"
  QAction 
children of  ""
  QAction )listing";

// The controller of the main window that an owner column names.
const QObject* ownerObject(ZoralGUI& gui, ActionOwner owner)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when an owner is added. The result is only used to compare addresses with the receivers
    // the form reports.
    switch (owner) {
    case ActionOwner::MainWindow:
        return &gui;
    case ActionOwner::GeometryPage:
        return &gui.geometry();
    // The page and its editing part are separate receivers. A row that names one while the other
    // makes the connection fails the comparison in EachIdFindsTheActionOfItsRow.
    case ActionOwner::GeometryEdit:
        return &gui.geometry().edit();
    case ActionOwner::AnalysisSetup:
        return &gui.analysisSetup();
    case ActionOwner::Optimisation:
        return &gui.optimisationPages();
    case ActionOwner::Results:
        return &gui.results();
    case ActionOwner::None:
        break;
    }
    // Reached for None, which has no controller. A receiver found on such a row is then compared
    // with null and fails, besides failing the check that there is none.
    return nullptr;
}

// googletest builds a new fixture for each test, so both tests start from the same settings. The
// members are destroyed after the test body has ended, so the fake analysis and the scripted user
// outlive the window, which is a local of the body.
struct Form : ::testing::Test {
    Form()
    {
        // Clearing must come before the write below, or it would wipe the value just stored. Both
        // happen before a test builds its window, so nothing left by an earlier run can reach the
        // window while it is built.
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
    }
    gui_test::FakeAnalysis fake;
    app_test::ScriptedUser user;
};

}  // namespace

// Compares everything as one text, so one change often means several edits of the expected
// listing. A new action placed in a menu and a toolbar appears in both, again among the window's
// actions and once more among its children.
TEST_F(Form, MenusToolbarsAndActionsAreTheListedOnes)
{
    // The listing is taken straight after construction, with no project opened by the test and the
    // window not shown by it. The flags expected are those of that moment.
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    const QString got = listing(gui.mainWindow()).join("\n");
    // Being set is enough, even to an empty value. The text is printed before the comparison, so
    // it can be copied whether the test passes or fails.
    if (qEnvironmentVariableIsSet("ZORAL_FORM_LISTING"))  // to see the listing whole
        std::cout << got.toStdString() << "\n";
    // A std::string compared with a C string compares characters, not addresses. The match is
    // exact, including the blank that an unnamed object leaves at the end of its line and the lack
    // of a line break after the last one; an editor that trims trailing blanks would break this
    // test.
    EXPECT_EQ(got.toStdString(), kListing);
}

// The form's objects are the table's: each id finds the action of its row's object name, text
// and flags, in creation order; a row with an owner is connected, one without is not; and the
// unplaced rows are held by no widget at all.
TEST_F(Form, EachIdFindsTheActionOfItsRow)
{
    ZoralGUI gui(FAKE_ANALYSIS_DIR);
    const MainWindowForm& form = gui.form();
    // Asserted rather than expected, because the loop indexes the form's list with the table's
    // positions and must not run past a shorter list.
    ASSERT_EQ(static_cast<std::size_t>(form.actions().size()), kActionCount);
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const ActionRow& row = kActionRows[i];
        // The checks below are the same for every row; the trace adds the row's name to each
        // failure so that one can tell which row it was.
        SCOPED_TRACE(row.name);
        QAction* a = form.action(row.id);
        // Position i in the table must be position i in the form's list, so a row inserted in the
        // middle also moves the creation order that the listing test compares.
        EXPECT_EQ(a, form.actions()[static_cast<int>(i)]);
        EXPECT_EQ(a->objectName(), row.name);
        // findChild returns the first match, so this also fails when an earlier direct child of
        // the window carries the same object name.
        EXPECT_EQ(a, gui.mainWindow()->findChild<QAction*>(row.name, Qt::FindDirectChildrenOnly));
        EXPECT_EQ(a->isSeparator(), (row.flags & kSeparatorRow) != 0);
        // A separator's row is checked by its flag and name only; its text is not compared.
        if (!a->isSeparator())
            EXPECT_EQ(a->text(), row.text);
        EXPECT_EQ(a->isCheckable(), (row.flags & kCheckable) != 0);
        // The owner column says whether a controller connects the action, and which one does.
        EXPECT_EQ(app_test::isConnected(a), row.owner != ActionOwner::None);
        // isConnected tells only that something listens. This list tells who, and it has to agree
        // with the owner column in both directions: empty without an owner, not empty with one.
        const QList<const QObject*> by = form.connectedBy(row.id);
        EXPECT_EQ(by.isEmpty(), row.owner == ActionOwner::None);
        // Several connections are fine as long as each one comes from the owner of the row; a
        // second controller listening to the same action fails here.
        for (const QObject* receiver : by)
            EXPECT_EQ(receiver, ownerObject(gui, row.owner))
                << (receiver ? receiver->metaObject()->className() : "nothing") << " connects it";
        // Having the window as parent does not make a widget show the action; only adding it to a
        // widget does. An unplaced row may thus be a child of the window and still have no
        // associated widget.
        if (menuOf(row.id) == MenuId::None && toolBarOf(row.id) == ToolBarId::None)
            EXPECT_TRUE(a->associatedWidgets().isEmpty());
    }
}

// A small window with one entry shown but never enabled and one connected action placed nowhere:
// the walk reports exactly those two, while an entry enabled on one page only, a hidden entry, a
// sub-menu's entry, a connected toolbar action and an action with nothing behind it pass.
TEST(ActionWalk, ReportsTheNeverEnabledEntryAndTheConnectedActionPlacedNowhere)
{
    // The window is built by hand rather than taken from ZoralGUI, so the expected reports depend
    // on nothing but the entries below.
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    QAction* never = file->addAction("&Never");
    // Disabled here and touched by none of the visits, so this is the entry the first walk must
    // report.
    never->setEnabled(false);
    QAction* later = file->addAction("&Later");
    later->setEnabled(false);
    QAction* hidden = file->addAction("Hidden");
    hidden->setEnabled(false);
    // Disabled like Never, but hidden as well: what the user cannot see must not be reported as an
    // entry that never works.
    hidden->setVisible(false);
    file->addSeparator();
    file->addMenu("&More")->addAction("Inner");
    QToolBar* bar = window.addToolBar("Bar");
    // The reports name a toolbar by its object name and a menu by its title without the &, as
    // "toolbar bar" and "menu File" below show. The name differs from the title "Bar" in its first
    // letter, so the two cannot be confused.
    bar->setObjectName("bar");
    // The same action now stands in two places, which the second walk must report separately.
    bar->addAction(later);
    auto* tool = new QAction("Tool", &window);
    // The empty slot gives the action a receiver, as the orphan below has one. The toolbar
    // placement alone is what keeps this one out of the report.
    QObject::connect(tool, &QAction::triggered, &window, [] {});
    bar->addAction(tool);
    // The window is only the parent here; no menu or toolbar is given the action. The object name
    // matters because the report uses it where there is no place to name.
    auto* orphan = new QAction("&Orphan", &window);
    orphan->setObjectName("actionOrphan");
    QObject::connect(orphan, &QAction::triggered, &window, [] {});
    auto* idle = new QAction("Idle", &window);  // nothing behind it: nobody misses it
    idle->setObjectName("actionIdle");

    // Later is disabled, enabled, then disabled again over the three visits. Its absence from the
    // report shows that being enabled once on the way counts, not the state at the end. The last
    // visit also leaves it disabled for the second walk.
    const std::vector<app_test::WalkVisit> visits = {{"first page", [] {}},
                                                     {"second page", [later] { later->setEnabled(true); }},
                                                     {"third page", [later] { later->setEnabled(false); }}};
    const QStringList problems = app_test::walkActions(&window, visits);
    // The whole text is compared, so the order counts as well: the entry never enabled comes
    // first, then the action placed nowhere. Any further line would fail the test, which is how
    // the other entries are shown to pass.
    EXPECT_EQ(problems.join("\n").toStdString(),
              "menu File > Never is shown but enabled on none of the pages visited\n"
              "actionOrphan \"&Orphan\" has a receiver but is placed in no menu, toolbar or context menu");
    // Placed in the menu the orphan is one no longer, and Never is enabled now; looked at as it is,
    // the window still shows Later disabled, in both of its places.
    file->addAction(orphan);
    // Without this, Never would be reported again by the second walk and the expected text would
    // need a third line.
    never->setEnabled(true);
    // Later is one action but gives two lines, one for each place, the menu before the toolbar.
    // The orphan gives none, being enabled from its creation and now placed in the File menu.
    EXPECT_EQ(app_test::walkActions(&window, {}).join("\n").toStdString(),
              "menu File > Later is shown but enabled on none of the pages visited\n"
              "toolbar bar > Later is shown but enabled on none of the pages visited");
}
