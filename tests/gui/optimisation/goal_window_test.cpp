// goal_window_test.cpp — the main window's Goals tab: its page follows the open project and the
// analysis program, and a goal added there shows in the tab's table.
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "GoalWizard.h"
#include "HornProject.h"
#include "PageOptimGoals.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::app;

// Drives the real main window: opens a copy of the example project, creates an optimisation
// manager in zoral-analysis, adds an on-axis directivity goal through the wizard and takes it back
// with one undo. Settings must be written before the window is built, since it is expected to be
// connected right after construction. The Add button follows the project's state, and the tab's
// view and the project's goal table model have to agree on the rows.
TEST(GoalsTab, PageFollowsTheProjectAndShowsAddedGoals)
{
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    optimisation::PageOptimGoals* page = gui.optimisationPages().goalsPage();
    ASSERT_TRUE(page);
    auto* view = gui.tabWidget()->page(kTabGoals)->findChild<QTableView*>("goalTableView");
    ASSERT_TRUE(view);
    auto* add = gui.tabWidget()->page(kTabGoals)->findChild<QToolButton*>("toolButton_AddGoal");
    ASSERT_TRUE(add);

    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(gui.project()->hasValidHorn());
    EXPECT_FALSE(add->isEnabled());  // the example has no optimisation manager yet

    gui.proxy()->createObject("optimiser", "optimisation_manager");
    // The manager is made in zoral-analysis without the project knowing: the proxy has to refresh
    // its objects first, then the project is loaded from it, and that enables the button.
    gui.proxy()->refreshObjects();
    gui.project()->loadFromAnalysisModule(*gui.proxy());
    EXPECT_TRUE(add->isEnabled());
    add->click();
    optimisation::GoalWizard& wizard = page->wizard();
    ASSERT_TRUE(wizard.isVisible());
    wizard.typePage()->button(4)->click();
    wizard.next();
    wizard.next();
    wizard.findChild<TRealLineEdit*>("goalEdit")->setReal(kavro::Real(22));
    wizard.accept();
    ASSERT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "On-Axis Directivity");
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), "horn1");
    EXPECT_EQ(gui.project()->goalTableModel()->rowCount(), 1);

    // The wizard's run is one undo step, so a single undo empties the table.
    gui.project()->undoStack()->undo();
    EXPECT_EQ(view->model()->rowCount(), 0);
}
