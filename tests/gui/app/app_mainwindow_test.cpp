// app_mainwindow_test.cpp — the assembled main window against the real zoral-analysis with copies of
// the example project, on a real X server (Xvfb with Mesa): every action a person can reach from the
// menu bar, the toolbars and the 2D view's context menus has something behind it and can be
// triggered; a table of keys pressed in every page, mode and window leaves the program running; the
// Edit menu's Undo and Redo (menu, toolbar, keys) take back and bring back each kind of edit, checked
// on the object file zoral-analysis writes; a plot window keeps its own keys.
#include "ActionTable.h"
#include "AnalysisManager.h"
#include "AppInfo.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornExteriorLinear.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "Marker.h"
#include "OptimPropertyModel.h"
#include "PageOptimGoals.h"
#include "PlotCurve.h"
#include "PlotWidget.h"
#include "PropertyEditor.h"
#include "SectionDialogs.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "View3D.h"
#include "View3DDialog.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "action_walk.h"
#include "app_test_support.h"
#include "edi_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace zoral::values;

using namespace zoral::app;
using namespace zoral::widgets;
using namespace zoral::plot;
using namespace zoral::wizard;
using namespace zoral::views;
using namespace zoral::analysis;
using namespace zoral::geometry;

namespace {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// ---- what is behind an action ------------------------------------------------------------------

using app_test::isConnected;

// ---- reachable actions ---------------------------------------------------------------------------

struct Reachable {
    QString where;  // "menu File > Import > Horn Geometry", "toolbar toolBar_Project > Undo", ...
    QPointer<QAction> action;
};

QString plain(QString text) { return text.remove('&'); }

void collectMenu(QMenu* menu, const QString& path, std::vector<Reachable>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QString where = path + " > " + plain(a->text());
        // A recent project is known by its number: the folder shown after a name that two entries
        // share is each fresh copy's own.
        if (path.endsWith("> Recent Projects"))
            where = where.section(" (", 0, 0);
        if (a->menu())
            collectMenu(a->menu(), where, out);
        else
            out.push_back({where, a});
    }
}

// A model point on the wall of a module, halfway along it.
QPointF wallMiddle(const HornModulePtr& m)
{
    const Outline line = m->outlinePoints();
    return (line.front() + line.back()) / 2;
}

void mouse(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

QPoint pixelOf(HornWidgetGL* view, QPointF model) { return view->window().toPixel(model.x(), model.y()).toPoint(); }

// The 2D view's context menu at a model point, as a right click opens it (the menu closed again).
QList<QAction*> contextMenuAt(HornWidgetGL* view, QPointF model)
{
    const QPoint p = pixelOf(view, model);
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::RightButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::RightButton);
    QList<QAction*> actions;
    for (QAction* a : view->contextMenu()->actions())
        if (!a->isSeparator() && a->isVisible())
            actions << a;
    view->contextMenu()->hide();
    return actions;
}

// The places on the example horn a person right-clicks: each module's wall and its end points.
std::vector<std::pair<QString, QPointF>> contextPlaces(const Horn& horn)
{
    std::vector<std::pair<QString, QPointF>> places;
    for (int i = 0; i < horn.moduleCount(); ++i) {
        const HornModulePtr m = horn.moduleAt(i);
        const QString name = m->object() ? QString::fromStdString(m->object()->name()) : QString("module %1").arg(i);
        places.push_back({"wall of " + name, wallMiddle(m)});
        if (m->markers().size() > 1)
            places.push_back({"end of " + name, m->markers()[1]->absolutePoint().toPointF()});
    }
    if (const auto exterior = horn.exterior()) {
        const Outline line = exterior->outlinePoints();
        if (line.size() > 1) {
            places.push_back({"exterior wall", (line[0] + line[1]) / 2});
            places.push_back({"exterior corner", line[1]});
        }
    }
    return places;
}

// Rejects every modal dialog that comes up, except those whose titles are kept. The rejection runs
// from the event loop, not from the timer's slot, so that a question the dialog asks on its way out
// is met by the timer in its turn. A dialog that stays (the status window of a file being read goes
// only with the reader's answer) is tried again at the next tick and is not counted as closed.
class DialogCloser {
public:
    explicit DialogCloser(QStringList keep = {}) : m_keep(std::move(keep))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || m_keep.contains(d->windowTitle()) || m_pending.contains(d))
                return;
            m_pending.insert(d);
            const int at = m_titles.size();
            m_titles << d->windowTitle();
            if (auto* text = d->findChild<QTextEdit*>())  // a message box of the analysis program
                m_titles.last() += ": " + text->toPlainText().simplified().left(200);
            QTimer::singleShot(0, d, [this, dialog = QPointer<QDialog>(d), at] {
                m_pending.remove(dialog);
                dialog->reject();
                if (dialog && dialog->isVisible())
                    m_titles[at].clear();
            });
        });
        m_timer.start(20);
    }
    // The titles of the dialogs closed, in the order they came up.
    QString closed() const
    {
        QStringList titles = m_titles;
        titles.removeAll(QString());
        return titles.join(", ");
    }

private:
    QStringList m_keep, m_titles;
    QSet<QDialog*> m_pending;
    QTimer m_timer;
};

// ---- the fixture ---------------------------------------------------------------------------------

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        QSettings().setValue("MainWindow/CurrentPath", dir.path());
        gui_test::userMessages().clear();
        // A person who closes the horn wizard means to quit it.
        m_wizardQuestion = Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    }
    ~MainWindowTest() override { Wizard::setQuestionHandler(m_wizardQuestion); }

    // A fresh copy of the example project (a folder of its own each time) open in the shown
    // window, the whole horn in the 2D view, the Geometry page in front and the window active.
    void openFresh(ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        if (gui.project())
            gui.project()->undoStack()->setClean();  // the old copy is not asked about
        const QString folder = dir.filePath(QString("copy%1").arg(++m_copies));
        QDir().mkpath(folder);
        gui.openProject(app_test::copyExampleProject(folder));
        ASSERT_TRUE(gui.project() && gui.project()->horn()) << user.texts().join("\n").toStdString();
        for (QToolBar* bar : gui.mainWindow()->findChildren<QToolBar*>())
            bar->show();
        gui.mainWindow()->resize(1100, 800);
        gui.mainWindow()->show();
        QApplication::setActiveWindow(gui.mainWindow());
        settle();
        gui.geometry().hornView()->zoomExtendsAll();
        settle();
    }

    // What zoral-analysis holds, the project's objects sent first as a save sends them.
    QByteArray objectFile(ZoralGUI& gui)
    {
        gui.project()->updateAnalysisModule(*gui.proxy());
        const QString path = dir.filePath(QString("state%1.kob").arg(++m_files));
        gui.proxy()->writeAllFiles(path.toStdString());
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every action a person reaches from the menu bar, the toolbars and the 2D view's context menus.
    std::vector<Reachable> reachableActions(ZoralGUI& gui, bool withContextMenus = true)
    {
        std::vector<Reachable> out;
        for (QAction* a : gui.mainWindow()->menuBar()->actions())
            if (a->menu())
                collectMenu(a->menu(), "menu " + plain(a->text()), out);
        for (QToolBar* bar : gui.mainWindow()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a))
                    out.push_back({"toolbar " + bar->objectName() + " > " + plain(a->text()), a});
        if (!withContextMenus)
            return out;
        for (const auto& [place, at] : contextPlaces(*gui.project()->horn()))
            for (QAction* a : contextMenuAt(gui.geometry().hornView(), at))
                out.push_back({"context " + place + " > " + plain(a->text()), a});
        return out;
    }

    // The action at a place found again in the present window (context actions and the undo
    // actions are made anew); a context action by a right click at its own place, so that it acts
    // on what is there.
    QAction* findAgain(ZoralGUI& gui, const QString& where)
    {
        if (!where.startsWith("context ")) {
            for (const Reachable& r : reachableActions(gui, false))
                if (r.where == where)
                    return r.action;
            return nullptr;
        }
        for (const auto& [place, at] : contextPlaces(*gui.project()->horn()))
            if (where.startsWith("context " + place + " > "))
                for (QAction* a : contextMenuAt(gui.geometry().hornView(), at))
                    if ("context " + place + " > " + plain(a->text()) == where)
                        return a;
        return nullptr;
    }

    app_test::ScriptedUser user;
    QTemporaryDir dir;
    int m_copies = 0, m_files = 0;
    Wizard::Question m_wizardQuestion;
};

QAction* editEntry(ZoralGUI& gui, const QString& startsWith)
{
    for (QAction* a : gui.form().menuEdit->actions())
        if (!a->isSeparator() && a->text().startsWith(startsWith))
            return a;
    return nullptr;
}

// ---- actions -------------------------------------------------------------------------------------

// Shown disabled with nothing behind it, as the form has it.
const QStringList kInertActions = {"menu View > Segmented"};
const QString kExit = "menu File > Exit";
TEST_F(MainWindowTest, EveryReachableActionIsConnectedAndTriggersWithoutCrashOrHang)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    DialogCloser closer;
    const std::vector<Reachable> all = reachableActions(gui);
    QStringList places, unconnected;
    for (const Reachable& r : all) {
        places << r.where;
        const bool callback = r.action->data().canConvert<ActionCallback>();
        if (!isConnected(r.action) && !callback && !kInertActions.contains(r.where))
            unconnected << r.where;
    }
    EXPECT_TRUE(unconnected.isEmpty()) << unconnected.join("\n").toStdString();
    // The walk sees the menus, both toolbars' undo entries and the view's context menus.
    for (const char* expected : {"menu File > Import > Horn Geometry", "menu Edit > Undo", "menu Edit > Redo",
                                 "toolbar toolBar_Project > Undo", "toolbar toolBar_Project > Redo",
                                 "menu Tools > Smooth Section...", "context wall of flare > Delete Section"})
        EXPECT_TRUE(places.contains(expected)) << expected << "\n" << places.join("\n").toStdString();
    for (const QString& where : kInertActions)
        if (QAction* a = findAgain(gui, where))
            EXPECT_FALSE(a->isEnabled()) << where.toStdString();

    // Each one triggered in a fresh copy of the example project, as a person would: on the first
    // page where it is enabled (an action no page enables is not triggered); the dialogs it opens
    // are closed, its questions answered with the default.
    // Exit asks the application to end, after which no dialog's loop runs any more: it goes last.
    std::vector<Reachable> order = all;
    std::stable_partition(order.begin(), order.end(), [](const Reachable& r) { return r.where != kExit; });
    QStringList neverEnabled;
    for (const Reachable& r : order) {
        SCOPED_TRACE(r.where.toStdString());
        openFresh(gui);
        if (HasFatalFailure())
            return;
        QAction* a = findAgain(gui, r.where);
        for (int tab = kTabGeometry; tab < kTabCount && a && !a->isEnabled(); ++tab) {
            if (!gui.tabWidget()->isTabEnabled(tab))
                continue;
            gui.tabWidget()->setCurrentIndex(tab);
            settle();
            a = findAgain(gui, r.where);
        }
        if (!a) {
            ADD_FAILURE() << "not found again";
            continue;
        }
        if (a->isEnabled()) {
            a->trigger();
            std::cout << "triggered " << r.where.toStdString() << std::endl;
        } else {
            neverEnabled << r.where;
        }
        settle();
        ASSERT_TRUE(gui.mainWindow()->isVisible());
        gui.form().action(ActionId::SelectHorn)->trigger();  // out of any drawing mode
    }
    gui_test::runTheExitAsked();
    std::cout << "enabled on no page of the example: " << neverEnabled.join(", ").toStdString() << "\n";
    std::cout << "dialogs closed: " << closer.closed().toStdString() << "\n";
}

// ---- the walk ----------------------------------------------------------------------------------

// What the walk must find on the real window, each for its reason, and nothing else.
const QStringList kWalkFindings = {
    // The main window disables Select All at start, and nothing enables it again.
    "menu Edit > Select All is shown but enabled on none of the pages visited",
    // Segmented: the main window disables it and connects nothing to it.
    "menu View > Segmented is shown but enabled on none of the pages visited",
    // Select, open and close are connected to select(), groupOpen() and groupClose(), yet the form
    // places them nowhere, so that no one can trigger them.
    "actionSelect \"Se&lect\" has a receiver but is placed in no menu, toolbar or context menu",
    "actionOpen \"open\" has a receiver but is placed in no menu, toolbar or context menu",
    "actionClose \"close\" has a receiver but is placed in no menu, toolbar or context menu",
};

TEST_F(MainWindowTest, ActionWalkFindsEveryEntryEnabledSomewhereAndEveryConnectedActionPlaced)
{
    QStandardItemModel goals, variables;  // outlive the window, which keeps pointers to them
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    DialogCloser closer;
    // Each state of the example project on every page it allows, back on Geometry at the end.
    std::vector<app_test::WalkVisit> visits;
    const auto onEveryPage = [&](const QString& state, std::function<void()> step) {
        visits.push_back({state, std::move(step)});
        for (int tab = kTabGeometry; tab < kTabCount; ++tab)
            visits.push_back({state + ", page " + QString::number(tab), [&gui, tab] {
                                  if (gui.tabWidget()->isTabEnabled(tab))
                                      gui.tabWidget()->setCurrentIndex(tab);
                              }});
        visits.push_back({state + ", Geometry", [&gui] { gui.tabWidget()->setCurrentIndex(kTabGeometry); }});
    };
    onEveryPage("the example", [] {});
    onEveryPage("its exterior removed", [&gui] { gui.form().action(ActionId::Remove_exterior)->trigger(); });
    onEveryPage("the removal undone", [&gui] {
        QAction* undo = editEntry(gui, "Undo");
        ASSERT_TRUE(undo);
        undo->trigger();
    });
    onEveryPage("a subreflector added", [&gui] { gui.form().action(ActionId::Add_Subreflector)->trigger(); });
    onEveryPage("goals and variables", [&] {
        gui.project()->setOptimisationModels(&goals, &variables);
        goals.appendRow(new QStandardItem("goal"));
        variables.appendRow(new QStandardItem("variable"));
        gui.hornChanged();
    });
    const QStringList problems = app_test::walkActions(gui.mainWindow(), visits);
    EXPECT_EQ(problems.join("\n").toStdString(), kWalkFindings.join("\n").toStdString());
    // The states were reached: the exterior came back and the subreflector was added.
    EXPECT_TRUE(gui.project()->horn()->exterior());
    EXPECT_TRUE(gui.project()->horn()->subreflector());
    EXPECT_EQ(gui.project()->stage(), kStageOptimise);
    gui.project()->undoStack()->setClean();
}

// The actions the form creates but places nowhere never fire: not SetFocusMain on Esc in any
// page or in the 2D view, nor any other.
TEST_F(MainWindowTest, UnplacedActionsNeverFireNotEvenSetFocusMainOnEsc)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    QStringList unplaced, fired;
    for (const ActionRow& row : kActionRows) {
        if (menuOf(row.id) != MenuId::None || toolBarOf(row.id) != ToolBarId::None)
            continue;
        unplaced << row.name;
        QAction* a = gui.form().action(row.id);
        EXPECT_TRUE(a->associatedWidgets().isEmpty()) << row.name;
        QObject::connect(a, &QAction::triggered, [&fired, name = QString(row.name)] { fired << name; });
    }
    EXPECT_EQ(
        unplaced.join(" ").toStdString(),
        "actionExportZORAL actionUndo actionRedo actionSelect actionSetFocusMain actionInsertModules actionOpen "
        "actionClose actionRecent_Projects actionSerializeSettings actionTools actionProject actionInsertSection");
    EXPECT_EQ(gui.form().action(ActionId::SetFocusMain)->shortcut(), QKeySequence(Qt::Key_Escape));
    for (int tab = kTabGeometry; tab < kTabCount; ++tab) {
        if (!gui.tabWidget()->isTabEnabled(tab))
            continue;
        gui.tabWidget()->setCurrentIndex(tab);
        settle();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : gui.mainWindow();
        QTest::keyClick(focus, Qt::Key_Escape);
        settle();
    }
    gui.tabWidget()->setCurrentIndex(kTabGeometry);
    settle();
    gui.geometry().hornView()->setFocus();
    QTest::keyClick(gui.geometry().hornView(), Qt::Key_Escape);
    QTest::keyClick(gui.mainWindow(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(fired.isEmpty()) << fired.join(", ").toStdString();
    EXPECT_TRUE(gui.mainWindow()->isVisible());
}

// ---- keys ------------------------------------------------------------------------------------------

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key kKeys[] = {
    {"A", Qt::Key_A, Qt::NoModifier},
    {"Q", Qt::Key_Q, Qt::NoModifier},
    {"Z", Qt::Key_Z, Qt::NoModifier},
    {"0", Qt::Key_0, Qt::NoModifier},
    {"7", Qt::Key_7, Qt::NoModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
    {"Escape", Qt::Key_Escape, Qt::NoModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Right", Qt::Key_Right, Qt::NoModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"+", Qt::Key_Plus, Qt::NoModifier},
    {"-", Qt::Key_Minus, Qt::NoModifier},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
    {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
    {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
    {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
    {"Ctrl+O", Qt::Key_O, Qt::ControlModifier},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
};

// The first widget of a page that takes the focus by tabbing, given the focus.
QWidget* focusInto(QWidget* page)
{
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return w;
        }
    page->setFocus(Qt::OtherFocusReason);
    return page;
}

// A click on a spot of the 2D view far from the horn (the top left corner): the view's page takes
// the focus as it does for a person's click.
void clickEmptySpot(HornWidgetGL* view)
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    settle();
}

// A click at the joint on the axis at z (metres), as insert mode waits for it.
void clickJoint(HornWidgetGL* view, double z)
{
    const QPoint p = pixelOf(view, QPointF(z, 0));
    mouse(view, QEvent::MouseMove, p, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    settle();
}

// A return-loss file opened through Analysis > Plot Return Loss From File...: the plot window, or
// null with a failure.
PlotWidget* openPlotWindow(ZoralGUI& gui, app_test::ScriptedUser& user, const QString& folder)
{
    const QString file = QDir(folder).filePath("rl.edi");
    if (!QFile::exists(file) && !edi_fixture::writeReturnLoss(file.toStdString())) {
        ADD_FAILURE() << "no return-loss file";
        return nullptr;
    }
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    QAction* entry = nullptr;
    for (QAction* a : gui.form().menuAnalysis->actions())
        if (a->text() == "Plot &Return Loss From File...")
            entry = a;
    if (!entry) {
        ADD_FAILURE() << "no Plot Return Loss From File... in the Analysis menu";
        return nullptr;
    }
    user.files.push_back(file);
    entry->trigger();
    // The file is read and the selection offered, and the window opened, as the program gets to
    // them: on a loaded machine that takes more than a few rounds of events.
    EDIQuadSelector* selector = nullptr;
    QTest::qWaitFor([&] { return (selector = gui_test::visibleChild<EDIQuadSelector>(*gui.results().resultsTree())); },
                    20000);
    if (!selector) {
        ADD_FAILURE() << "no data selection dialog";
        return nullptr;
    }
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    auto* area = gui.mainWindow()->findChild<QMdiArea*>();
    QTest::qWaitFor([&] { return area && !area->subWindowList().isEmpty(); }, 20000);
    settle();
    if (!area || area->subWindowList().isEmpty()) {
        ADD_FAILURE() << "no plot window";
        return nullptr;
    }
    auto* plot = qobject_cast<PlotWidget*>(area->subWindowList().last()->widget());
    if (!plot)
        ADD_FAILURE() << "the window is no plot window";
    return plot;
}

struct Place {
    const char* name;
    // Puts the window into the place (again, after a key may have left it) and gives the focus;
    // returns the widget that has it.
    std::function<QWidget*(ZoralGUI&)> enter;
};

TEST_F(MainWindowTest, KeysPressedInEveryPageModeAndWindowLeaveTheProgramRunning)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    // The dialogs the places themselves go through are answered there; every other one is closed.
    DialogCloser closer({"Create smooth section", "Return loss plot set-up"});
    QPointer<PlotWidget> plot;
    auto geometryWith = [&gui](ActionId mode) {
        gui.tabWidget()->setCurrentIndex(kTabGeometry);
        gui.form().action(mode)->trigger();
        clickEmptySpot(gui.geometry().hornView());
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : static_cast<QWidget*>(gui.geometry().designer()->hornDesigner());
    };
    auto drawing = [&gui](ActionId action, int state) {
        gui.tabWidget()->setCurrentIndex(kTabGeometry);
        if (gui.geometry().hornView()->state() != state && gui.form().action(action)->isEnabled())
            gui.form().action(action)->trigger();
        gui.geometry().hornView()->setFocus(Qt::OtherFocusReason);
        return static_cast<QWidget*>(gui.geometry().hornView());
    };
    const std::vector<Place> places = {
        // The click on an empty spot gives the designer the focus; a key the view does not use once
        // went back and forth between the designer and the view until the stack overflowed.
        {"geometry view, selecting", [&](ZoralGUI&) { return geometryWith(ActionId::SelectHorn); }},
        {"geometry view, a section selected",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabGeometry);
             g.form().action(ActionId::SelectHorn)->trigger();
             const std::shared_ptr<Horn> horn = g.project()->horn();
             QTest::mouseClick(g.geometry().hornView(), Qt::LeftButton, Qt::NoModifier,
                               pixelOf(g.geometry().hornView(), wallMiddle(horn->moduleAt(horn->moduleCount() - 1))));
             settle();
             QWidget* focus = QApplication::focusWidget();
             return focus ? focus : static_cast<QWidget*>(g.geometry().designer()->hornDesigner());
         }},
        {"geometry view, zoom region", [&](ZoralGUI&) { return geometryWith(ActionId::Zoom_region); }},
        {"geometry view, pan", [&](ZoralGUI&) { return geometryWith(ActionId::Pan); }},
        {"geometry view, inserting a step",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabGeometry);
             if (g.geometry().hornView()->state() != MouseInsert)
                 g.form().action(ActionId::Step_Section)->trigger();
             return QApplication::focusWidget();
         }},
        {"geometry view, creating an exterior", [&](ZoralGUI&) { return drawing(ActionId::Create_Exterior, 9); }},
        {"geometry view, creating a subreflector",
         [&](ZoralGUI&) { return drawing(ActionId::Create_Subreflector, 10); }},
        // Tools > Smooth Section... > Create, a click on a joint: the section is in, the view has the
        // focus, and Escape (or any key) once overflowed the stack the same way.
        {"geometry view, after inserting a smooth section",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabGeometry);
             app_test::ModalAnswers answers;
             answers.once<zoral::editing::CreateSmoothSection>(
                 [](zoral::editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
             g.form().action(ActionId::Smooth_section)->trigger();
             clickJoint(g.geometry().hornView(), g.project()->horn()->moduleAt(0)->outputPoint().x().value());
             return static_cast<QWidget*>(g.geometry().hornView());  // insert mode gave it the focus
         }},
        {"analysis page",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabAnalysis);
             settle();
             return focusInto(g.tabWidget()->page(kTabAnalysis));
         }},
        {"variables page",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabVariables);
             settle();
             return focusInto(g.tabWidget()->page(kTabVariables));
         }},
        {"goals page",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabGoals);
             settle();
             return focusInto(g.tabWidget()->page(kTabGoals));
         }},
        {"results page",
         [&](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabResults);
             settle();
             g.results().resultsTree()->setFocus(Qt::OtherFocusReason);
             return QApplication::focusWidget();
         }},
        {"plot window",
         [&](ZoralGUI& g) -> QWidget* {
             if (!plot)
                 plot = openPlotWindow(g, user, dir.path());
             if (!plot)
                 return nullptr;
             g.tabWidget()->setCurrentIndex(kTabResults);
             plot->setFocus(Qt::OtherFocusReason);
             return static_cast<QWidget*>(plot);
         }},
        {"3D window",
         [&](ZoralGUI& g) -> QWidget* {
             g.tabWidget()->setCurrentIndex(kTabGeometry);
             g.form().action(ActionId::View3D)->trigger();
             settle();
             QApplication::setActiveWindow(g.geometry().view3DDialog());
             g.geometry().view3DDialog()->view()->setFocus(Qt::OtherFocusReason);
             return g.geometry().view3DDialog()->view();
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        openFresh(gui);
        if (HasFatalFailure())
            return;
        for (const Key& key : kKeys) {
            SCOPED_TRACE(key.name);
            if (!gui.project() || !gui.project()->horn()) {  // Ctrl+O left an empty project
                openFresh(gui);
                if (HasFatalFailure())
                    return;
            }
            QApplication::setActiveWindow(gui.mainWindow());
            QWidget* target = place.enter(gui);
            if (!target) {
                ADD_FAILURE() << "no widget with the focus";
                continue;
            }
            // A dialog that came and went leaves no window active on a server without a window
            // manager: the window is made active again, and its focus widget takes the key.
            QApplication::setActiveWindow(target->window());
            target->setFocus(Qt::OtherFocusReason);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : target, key.key, key.modifiers);
            settle();
            ASSERT_TRUE(gui.mainWindow()->isVisible());
        }
        gui.geometry().view3DDialog()->hide();
        gui.form().action(ActionId::SelectHorn)->trigger();
    }
    std::cout << "dialogs closed: " << closer.closed().toStdString() << "\n";
}

// ---- undo and redo -------------------------------------------------------------------------------

TEST_F(MainWindowTest, EditMenuHoldsUndoAndRedoBeforeARealSeparatorAndTheToolbarToo)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    QStringList edit;
    for (QAction* a : gui.form().menuEdit->actions())
        edit << (a->isSeparator() ? QString("|") : a->text());
    EXPECT_EQ(edit, (QStringList{"Undo", "Redo", "|", "&Copy", "&Paste", "&Delete", "|", "Select &All", "Select Non&e",
                                 "|"}));
    EXPECT_TRUE(gui.form().action(ActionId::MySeparator)->isSeparator());
    QStringList bar;
    for (QAction* a : gui.form().toolBar_Project->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&New", "&Save Project", "Undo", "Redo", "&Copy", "&Paste"}));
    QAction* undo = editEntry(gui, "Undo");
    QAction* redo = editEntry(gui, "Redo");
    ASSERT_TRUE(undo && redo);
    EXPECT_FALSE(undo->isEnabled());  // a project just opened has nothing to undo
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(undo->shortcuts().contains(QKeySequence("Ctrl+Z")));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence("Ctrl+Y")));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
    EXPECT_FALSE(undo->icon().isNull());
    EXPECT_FALSE(redo->icon().isNull());

    // An inserted step: Undo names it; the toolbar button, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the
    // 2D view walk it back and forth.
    HornWidgetGL* view = gui.geometry().hornView();
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    const int modules = horn->moduleCount();
    gui.form().action(ActionId::Step_Section)->trigger();
    clickJoint(view, horn->moduleAt(0)->outputPoint().x().value());
    ASSERT_GT(horn->moduleCount(), modules);
    const int inserted = horn->moduleCount();
    EXPECT_EQ(undo->text(), "Undo insert section(s)");
    EXPECT_TRUE(undo->isEnabled());
    auto* undoButton = qobject_cast<QToolButton*>(gui.form().toolBar_Project->widgetForAction(undo));
    auto* redoButton = qobject_cast<QToolButton*>(gui.form().toolBar_Project->widgetForAction(redo));
    ASSERT_TRUE(undoButton && redoButton);
    undoButton->click();
    EXPECT_EQ(horn->moduleCount(), modules);
    EXPECT_EQ(redo->text(), "Redo insert section(s)");
    redoButton->click();
    EXPECT_EQ(horn->moduleCount(), inserted);
    clickEmptySpot(view);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    const std::pair<QKeySequence, int> keys[] = {{QKeySequence("Ctrl+Z"), modules},
                                                 {QKeySequence("Ctrl+Y"), inserted},
                                                 {QKeySequence("Ctrl+Z"), modules},
                                                 {QKeySequence("Ctrl+Shift+Z"), inserted}};
    for (const auto& [sequence, count] : keys) {
        SCOPED_TRACE(sequence.toString().toStdString());
        QTest::keySequence(focus, sequence);
        settle();
        EXPECT_EQ(horn->moduleCount(), count);
    }

    // A new project has its own, empty history: Undo is there again, disabled.
    gui.project()->undoStack()->setClean();
    gui.form().action(ActionId::New)->setEnabled(true);
    {
        app_test::ModalCloser closer;  // the start dialog
        gui.form().action(ActionId::New)->trigger();
    }
    undo = editEntry(gui, "Undo");
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_EQ(gui.form().menuEdit->actions().size(), edit.size());
}

// One edit of each kind made in the window, then Edit > Undo and Edit > Redo: the Edit menu names
// the edit in its own words (a property's step names its object and its row), and the object file
// zoral-analysis writes after Undo is the one before the edit, after Redo the one after it.
struct Edit {
    const char* name;
    // The optimisation set-up made beforehand: the first variable or goal of a project makes it
    // outside the undo history, so that it stays when the binding or goal is undone.
    bool withOptimiser;
    // Makes the edit; the text the Edit menu then shows behind "Undo " and "Redo ".
    std::function<QString(ZoralGUI&)> apply;
};

HornModulePtr moduleNamed(const Horn& horn, const std::string& name)
{
    for (int i = 0; i < horn.moduleCount(); ++i)
        if (horn.moduleAt(i)->object() && horn.moduleAt(i)->object()->name() == name)
            return horn.moduleAt(i);
    return nullptr;
}

void clickModule(HornWidgetGL* view, const HornModulePtr& module)
{
    const QPoint p = pixelOf(view, wallMiddle(module));
    mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    settle();
}

int rowNamed(const DataModel& model, const QString& name)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.propertyName(model.index(r, 0)) == name)
            return r;
    return -1;
}

TEST_F(MainWindowTest, EditMenuUndoAndRedoGiveBackTheObjectFilesOfEachKindOfEdit)
{
    const std::vector<Edit> edits = {
        {"a property typed in the property editor", false,
         [](ZoralGUI& g) {
             const HornModulePtr flare = moduleNamed(*g.project()->horn(), "flare");
             EXPECT_TRUE(flare);
             clickModule(g.geometry().hornView(), flare);
             DataModel& model = *g.geometry().propertyEditor()->model();
             const int row = rowNamed(model, "conductivity");
             EXPECT_GE(row, 0);
             EXPECT_TRUE(
                 model.setData(model.index(row, 1), QVariant::fromValue(kavro::Unit("S/m", 4.5e7)), Qt::EditRole));
             return QString("Changed flare conductivity");
         }},
        {"a marker dragged in the 2D view", false,
         [](ZoralGUI& g) {
             HornWidgetGL* view = g.geometry().hornView();
             const std::shared_ptr<Horn> horn = g.project()->horn();
             const HornModulePtr module = horn->moduleAt(horn->moduleCount() - 1);
             clickModule(view, module);
             const QPoint end = pixelOf(view, module->markers()[1]->absolutePoint().toPointF());
             mouse(view, QEvent::MouseButtonPress, end, Qt::LeftButton);
             mouse(view, QEvent::MouseMove, end + QPoint(0, -15), Qt::NoButton);
             mouse(view, QEvent::MouseMove, end + QPoint(0, -30), Qt::NoButton);
             mouse(view, QEvent::MouseButtonRelease, end + QPoint(0, -30), Qt::LeftButton);
             settle();
             return QString("Move object");
         }},
        {"a step inserted by Tools > Section Step and a click on a joint", false,
         [](ZoralGUI& g) {
             g.form().action(ActionId::Step_Section)->trigger();
             clickJoint(g.geometry().hornView(), g.project()->horn()->moduleAt(0)->outputPoint().x().value());
             return QString("insert section(s)");
         }},
        {"a variable bound in the Variables page", true,
         [](ZoralGUI& g) {
             clickModule(g.geometry().hornView(), moduleNamed(*g.project()->horn(), "converter"));
             g.tabWidget()->setCurrentIndex(kTabVariables);
             settle();
             zoral::optimisation::OptimPropertyModel& table = *g.project()->optimPropertyModel();
             const int row = rowNamed(*g.project()->optimPropertyData(), "conductivity");
             EXPECT_GE(row, 0);
             EXPECT_TRUE(table.setData(table.index(row, 2), "sigma", Qt::EditRole));
             return QString("Create explicit variable");
         }},
        {"a goal added in the Goals page", true,
         [](ZoralGUI& g) {
             g.tabWidget()->setCurrentIndex(kTabGoals);
             settle();
             auto* add = g.tabWidget()->page(kTabGoals)->findChild<QToolButton*>("toolButton_AddGoal");
             EXPECT_TRUE(add && add->isEnabled());
             if (!add)
                 return QString();
             add->click();
             zoral::optimisation::GoalWizard& wizard = g.optimisationPages().goalsPage()->wizard();
             wizard.typePage()->button(4)->click();
             wizard.next();
             wizard.next();
             wizard.findChild<TRealLineEdit*>("goalEdit")->setReal(kavro::Real(22));
             wizard.accept();
             settle();
             return QString("add optimisation goal");
         }},
    };
    ZoralGUI gui(ZORAL_BIN_DIR);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        openFresh(gui);
        if (HasFatalFailure())
            return;
        if (e.withOptimiser) {
            gui.project()->ensureOptimiser();
            gui.project()->undoStack()->setClean();
        }
        const QByteArray before = objectFile(gui);
        const int steps = gui.project()->undoStack()->index();
        const QString text = e.apply(gui);
        settle();
        ASSERT_EQ(gui.project()->undoStack()->index(), steps + 1) << "the edit is one step";
        const QByteArray after = objectFile(gui);
        ASSERT_NE(after, before) << "the edit changed nothing";

        QAction* undo = editEntry(gui, "Undo");
        ASSERT_TRUE(undo);
        EXPECT_EQ(undo->text().toStdString(), ("Undo " + text).toStdString());
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        settle();
        EXPECT_EQ(objectFile(gui).toStdString(), before.toStdString());
        QAction* redo = editEntry(gui, "Redo");
        ASSERT_TRUE(redo);
        EXPECT_EQ(redo->text().toStdString(), ("Redo " + text).toStdString());
        ASSERT_TRUE(redo->isEnabled());
        redo->trigger();
        settle();
        EXPECT_EQ(objectFile(gui).toStdString(), after.toStdString());
    }
}

// A plot window keeps its keys: Ctrl+V pastes and Delete deletes the clicked curve (each a step), Ctrl+Z
// and Ctrl+Y go to its own undo and redo, and Ctrl+Shift+Z, which the main window would take as
// Redo, does nothing there.
TEST_F(MainWindowTest, PlotWindowKeepsItsOwnKeys)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    PlotWidget* plot = openPlotWindow(gui, user, dir.path());
    ASSERT_TRUE(plot);
    QApplication::setActiveWindow(gui.mainWindow());
    plot->setFocus(Qt::OtherFocusReason);
    settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QUndoStack* stack = gui.project()->undoStack();
    const int start = stack->index();
    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(stack->index(), start + 1);
    EXPECT_EQ(stack->text(start), "paste curve(s)");
    // Delete takes the curve the user clicked (with nothing selected it makes no step).
    const PlotCurve* curve = plot->curves().last();
    const QPointF sample = curve->sample(static_cast<int>(curve->dataSize() / 2));
    QTest::mouseClick(plot->canvas(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(plot->canvasMap(curve->xAxis()).transform(sample.x())),
                             qRound(plot->canvasMap(curve->yAxis()).transform(sample.y()))));
    ASSERT_EQ(plot->selection().size(), 1);
    QTest::keyClick(focus, Qt::Key_Delete);
    ASSERT_EQ(stack->index(), start + 2);
    EXPECT_EQ(stack->text(start + 1), "delete curve(s)");
    EXPECT_EQ(editEntry(gui, "Undo")->text(), "Undo delete curve(s)");  // the Edit menu follows
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stack->index(), start + 1);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(stack->index(), start + 1);
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(stack->index(), start + 2);
}

// The Edit menu open, as a person sees it, kept under build/screenshots.
TEST_F(MainWindowTest, ScreenshotOfTheEditMenu)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    openFresh(gui);
    if (HasFatalFailure())
        return;
    gui.form().action(ActionId::Step_Section)->trigger();
    clickJoint(gui.geometry().hornView(), gui.project()->horn()->moduleAt(0)->outputPoint().x().value());
    QMenu* menu = gui.form().menuEdit;
    menu->popup(gui.mainWindow()->mapToGlobal(QPoint(40, 30)));
    settle();
    QTest::qWait(200);
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(menu->grab().save(QString(SCREENSHOT_DIR) + "/edit_menu.png"));
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_undo_toolbar.png"));
    EXPECT_FALSE(menu->actionGeometry(editEntry(gui, "Undo")).isEmpty());
    // The separator entry is a line, not a clickable text.
    EXPECT_LT(menu->actionGeometry(gui.form().action(ActionId::MySeparator)).height(),
              menu->actionGeometry(editEntry(gui, "Undo")).height());
    menu->hide();
}

}  // namespace
