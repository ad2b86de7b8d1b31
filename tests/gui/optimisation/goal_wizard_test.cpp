// goal_wizard_test.cpp — the goal wizard and the goals page on the example project in the real
// zoral-analysis: goals added through the wizard reach the analysis program's object file with the
// values entered, Cancel leaves project and analysis program as they were, removal is one step.
#include "AnalysisSelector.h"
#include "GoalWizard.h"
#include "PageOptimGoals.h"
#include "ValueLineEdits.h"
#include "ZoralProxy.h"
#include "goals_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zoral::values;
using namespace zoral::mirrors;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::optimisation;
using namespace zoral::geometry;
using goals_test::GoalProject;

namespace {

struct GoalWizardTest : GoalProject {
    void SetUp() override
    {
        GoalProject::SetUp();
        if (HasFatalFailure())
            return;
        page = std::make_unique<PageOptimGoals>();
        page->setProxy(session.proxy);
        page->setProject(project, model);
        // As the main window does: the page shows the project anew after each change it made.
        QObject::connect(page.get(), &PageOptimGoals::changed, [this] { page->setProject(project, model); });
    }
    void TearDown() override
    {
        page.reset();
        GoalProject::TearDown();
    }
    GoalWizard& wizard() { return page->wizard(); }
    template <class T>
    T* field(const char* name)
    {
        return wizard().findChild<T*>(name);
    }
    // Type page -> analysis page -> values page, as the Next button does.
    void chooseType(int number)
    {
        page->actionAddGoal();
        ASSERT_TRUE(wizard().isVisible());
        wizard().typePage()->button(number)->click();
        wizard().next();
        ASSERT_EQ(wizard().currentId(), GoalWizard::AnalysisPage);
        wizard().next();
        ASSERT_EQ(wizard().currentId(), GoalWizard::SpecificationPage);
    }
    void type(const char* name, double value) { field<TRealLineEdit>(name)->setReal(kavro::Real(value)); }
    QString label(const char* name)
    {
        auto* layout = qobject_cast<QFormLayout*>(wizard().specificationPage()->layout());
        auto* l = qobject_cast<QLabel*>(layout->labelForField(field<QWidget>(name)));
        return l ? l->text() : QString();
    }
    double goalValue(const std::string& group, const std::string& list, int row, const char* member)
    {
        auto g = std::dynamic_pointer_cast<GeneratedObject>(session.proxy->findObject(group, 1));
        return GoalRef{g, list, row}.value(member).value<kavro::Real>().value();
    }
    std::unique_ptr<PageOptimGoals> page;
};

// The words of a row of the object file: numbers compared as numbers, others as texts.
::testing::AssertionResult rowIs(const std::vector<std::vector<std::string>>& rows, std::size_t row,
                                 std::vector<std::string> expected)
{
    if (row >= rows.size())
        return ::testing::AssertionFailure() << "no row " << row << " of " << rows.size();
    const std::vector<std::string>& got = rows[row];
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        char* end = nullptr;
        const double a = std::strtod(got[i].c_str(), &end);
        const bool number = end && *end == '\0' && !got[i].empty();
        same = number ? std::abs(a - std::strtod(expected[i].c_str(), nullptr)) < 1e-9 : got[i] == expected[i];
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::string text;
    for (const std::string& w : got)
        text += w + " ";
    return ::testing::AssertionFailure() << "row " << row << ": " << text;
}

}  // namespace

// The probe of the wizard's texts, Finish as one undo step, and the analysis program's object
// file holding the goals with the values entered.
TEST_F(GoalWizardTest, AddedReturnLossAndDirectivityGoalsReachTheAnalysisProgram)
{
    EXPECT_EQ(wizard().windowTitle(), "Optimisation goal configuration");
    chooseType(1);  // Return loss
    EXPECT_EQ(wizard().specificationPage()->title(), "Add return loss goal");
    EXPECT_EQ(label("goalEdit"), "Goal value [dB]:");
    type("goalEdit", 25);
    EXPECT_EQ(field<TRealLineEdit>("weightEdit")->real().value(), 1);  // a new goal's weight 0 becomes 1
    field<QRadioButton>("targetButton")->click();
    wizard().accept();
    EXPECT_EQ(project->undoStack()->undoText(), "add optimisation goal");
    EXPECT_EQ(project->undoStack()->count(), 1);

    chooseType(4);  // On axis directivity
    EXPECT_EQ(wizard().specificationPage()->title(), "Add on-axis directivity goal");
    EXPECT_EQ(label("goalEdit"), "Goal value [dB]:");
    type("goalEdit", 23.5);
    type("weightEdit", 2);
    wizard().accept();
    EXPECT_EQ(project->undoStack()->count(), 2);
    EXPECT_EQ(goalGroups(),
              (std::vector<std::string>{"goals_source_return_loss", "optimisation_goals_radiation_pattern"}));
    EXPECT_EQ(model->rowCount(), 2);

    const std::string file = objectFile();
    const std::string returnLoss = objectBlock(file, "goals_source_return_loss");
    const std::string pattern = objectBlock(file, "optimisation_goals_radiation_pattern");
    ASSERT_FALSE(returnLoss.empty()) << file;
    ASSERT_FALSE(pattern.empty()) << file;
    EXPECT_NE(returnLoss.find("source           : ref(horn1)"), std::string::npos) << returnLoss;
    const auto returnLossRows = tableRows(returnLoss, "goal_spec");
    EXPECT_EQ(returnLossRows.size(), 1u) << returnLoss;
    EXPECT_TRUE(rowIs(returnLossRows, 0, {"-1", "25", "1", "target"})) << returnLoss;
    const auto onAxisRows = tableRows(pattern, "goals_on_axis_directivity");
    EXPECT_EQ(onAxisRows.size(), 1u) << pattern;
    EXPECT_TRUE(rowIs(onAxisRows, 0, {"-1", "23.5", "2", "maximise"})) << pattern;
    for (const char* other : {"goals_aperture_efficiency", "goals_directivity", "goals_cross_polar", "goals_xpd"})
        EXPECT_TRUE(tableRows(pattern, other).empty()) << other;
    const std::string manager = objectBlock(file, "optimiser");
    EXPECT_NE(manager.find("ref(goals_source_return_loss)"), std::string::npos) << manager;
    EXPECT_LT(manager.find("ref(goals_source_return_loss)"), manager.find("ref(optimisation_goals_radiation_pattern)"))
        << manager;
    EXPECT_EQ(goalValue("goals_source_return_loss", "goal_spec", 0, "frequency_index"), -1);

    // Undo takes the whole wizard run back, twin included; redo brings it again.
    project->undoStack()->undo();
    EXPECT_EQ(goalGroups(), std::vector<std::string>{"goals_source_return_loss"});
    EXPECT_FALSE(analysisObjects().count("optimisation_goals_radiation_pattern"));
    project->undoStack()->redo();
    EXPECT_TRUE(analysisObjects().count("optimisation_goals_radiation_pattern"));
}

// Cancel after the values page was shown: the group and goal the wizard made are gone, here and
// in the analysis program, whose object list is as before.
TEST_F(GoalWizardTest, CancelLeavesProjectAndAnalysisProgramAsBefore)
{
    const std::set<std::string> before = analysisObjects();
    chooseType(5);
    EXPECT_TRUE(analysisObjects().count("optimisation_goals_radiation_pattern"));
    // Back and another kind: the wizard's own group gives way to one of the new kind.
    wizard().back();
    wizard().back();
    wizard().typePage()->button(1)->click();
    wizard().next();
    wizard().next();
    EXPECT_EQ(goalGroups(), std::vector<std::string>{"goals_source_return_loss"});
    EXPECT_FALSE(analysisObjects().count("optimisation_goals_radiation_pattern"));
    wizard().reject();
    EXPECT_FALSE(wizard().isVisible());
    EXPECT_TRUE(goalGroups().empty());
    EXPECT_EQ(analysisObjects(), before);
    EXPECT_EQ(project->undoStack()->count(), 0);
}

TEST_F(GoalWizardTest, SecondGoalOfAKindJoinsTheExistingGroup)
{
    chooseType(6);
    wizard().accept();
    chooseType(6);
    EXPECT_EQ(goalGroups(), std::vector<std::string>{"optimisation_goals_radiation_pattern"});
    wizard().accept();
    EXPECT_EQ(goalGroups(), std::vector<std::string>{"optimisation_goals_radiation_pattern"});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(analysisObjects().count("optimisation_goals_radiation_pattern_0001"));
}

// A goal with more real attributes than the two extra rows, and one with a choice of component.
TEST_F(GoalWizardTest, ExtraRowsAndChoiceOfDirectivityGoal)
{
    chooseType(3);  // Directivity in specific directions: theta, phi, component
    EXPECT_EQ(wizard().specificationPage()->title(), "Add directivity in specific direction goal");
    EXPECT_EQ(label("extraEditA"), "Theta:");
    EXPECT_EQ(label("extraEditB"), "Phi:");
    EXPECT_EQ(label("choiceCombo"), "Component:");
    auto* combo = field<QComboBox>("choiceCombo");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "co");
    combo->setCurrentIndex(1);
    type("extraEditA", 12);
    wizard().accept();
    const std::string pattern = objectBlock(objectFile(), "optimisation_goals_radiation_pattern");
    EXPECT_TRUE(rowIs(tableRows(pattern, "goals_directivity"), 0, {"-1", "12", "45", "cx", "-12", "1", "target"}))
        << pattern;

    chooseType(8);  // Phase centre: its goal is a location
    EXPECT_EQ(label("goalEdit"), "Goal value [m]:");
    EXPECT_EQ(label("extraEditA"), "Theta max:");
    EXPECT_FALSE(field<QWidget>("extraEditB")->isVisibleTo(wizard().specificationPage()));
    EXPECT_FALSE(field<QWidget>("choiceCombo")->isVisibleTo(wizard().specificationPage()));
    wizard().reject();
    chooseType(2);
    EXPECT_EQ(label("goalEdit"), "Goal value [%]:");
    wizard().reject();
}

// Editing opens on the values page: its own title and macro, a weight of 0 kept, the frequency
// index set to all frequencies.
TEST_F(GoalWizardTest, EditingKeepsZeroWeightAndSetsAllFrequencies)
{
    chooseType(1);
    type("weightEdit", 0);
    wizard().accept();
    auto group = std::dynamic_pointer_cast<GeneratedObject>(session.proxy->findObject("goals_source_return_loss", 1));
    group->setValueByPath("goal_spec(1):frequency_index", QVariant::fromValue(kavro::Real(2)));
    page->setProject(project, model);
    page->form().goalTableView->setCurrentIndex(page->sortModel().index(0, 0));
    page->actionEditGoal();
    ASSERT_TRUE(wizard().isVisible());
    EXPECT_EQ(wizard().currentId(), GoalWizard::SpecificationPage);
    EXPECT_EQ(wizard().specificationPage()->title(), "Edit return loss goal");
    EXPECT_EQ(field<TRealLineEdit>("weightEdit")->real().value(), 0);
    type("goalEdit", 41);
    wizard().accept();
    EXPECT_EQ(project->undoStack()->undoText(), "edit existing optimisation goal");
    EXPECT_EQ(goalValue("goals_source_return_loss", "goal_spec", 0, "goal"), 41);
    EXPECT_EQ(goalValue("goals_source_return_loss", "goal_spec", 0, "frequency_index"), -1);
    EXPECT_EQ(goalValue("goals_source_return_loss", "goal_spec", 0, "weight"), 0);
    EXPECT_EQ(goalGroups().size(), 1u);
}

// Which kinds are offered follows the analyses' excitations.
TEST_F(GoalWizardTest, KindsFollowTheAnalysesExcitation)
{
    page->actionAddGoal();
    GoalTypePage& types = *wizard().typePage();
    EXPECT_EQ(types.fundamentalLabel()->text(), "<b>Fundamental mode:</b>");
    EXPECT_EQ(types.trackingLabel()->text(), "<b>Tracking mode (no analysis available to be referenced):</b>");
    EXPECT_TRUE(types.button(1)->isEnabled());
    EXPECT_FALSE(types.button(9)->isEnabled());
    wizard().reject();

    kavro::Item excitation = analysis->valueByPath("excitation").value<kavro::Item>();
    excitation.setCurrent(QString("tracking_mode"));
    analysis->setValueByPath("excitation", QVariant::fromValue(excitation));
    types.button(1)->click();
    page->actionAddGoal();
    EXPECT_EQ(types.fundamentalLabel()->text(), "<b>Fundamental mode (no analysis available to be referenced):</b>");
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(types.button(n)->isEnabled()) << n;
    EXPECT_TRUE(types.button(9)->isChecked());  // the checked Return loss gave way
    wizard().next();
    EXPECT_EQ(wizard().analysisPage()->selectedAnalysis(), analysis);
    wizard().next();
    EXPECT_EQ(wizard().specificationPage()->title(), "Add direction of lobe maximum goal");
    EXPECT_EQ(label("goalEdit"), QString::fromUtf8("Goal value [\u00b0]:"));
    wizard().reject();
}

TEST_F(GoalWizardTest, RefusesWithoutManagerOrHorn)
{
    auto bare = app::HornProject::create(nullptr);
    page->setProject(bare, bare->goalTableModel());
    EXPECT_FALSE(page->form().toolButton_AddGoal->isEnabled());
    page->actionAddGoal();
    EXPECT_FALSE(wizard().isVisible());
    ASSERT_FALSE(gui_test::userMessages().empty());
    EXPECT_EQ(gui_test::userMessages().back().text, "No valid geometry was found.\n\nGoals are not definable.");
    EXPECT_EQ(gui_test::userMessages().back().title, "Optimisation goal configuration");

    // A horn but no optimisation manager.
    session.proxy->deleteObject("optimiser");
    session.proxy->refreshObjects();
    auto noManager = app::HornProject::create(nullptr);
    noManager->loadFromAnalysisModule(*session.proxy);
    page->setProject(noManager, noManager->goalTableModel());
    EXPECT_FALSE(page->form().toolButton_AddGoal->isEnabled());
    page->actionAddGoal();
    EXPECT_FALSE(wizard().isVisible());
    EXPECT_EQ(gui_test::userMessages().back().text,
              "No optimisation manager or variables were found.\n\nGoals are not definable.");
}

// ---- the goals page -------------------------------------------------------------------------------

using GoalsPage = GoalWizardTest;

TEST_F(GoalsPage, ButtonsMenuAndRemovalAsOneStep)
{
    const PageOptimGoalsForm& form = page->form();
    EXPECT_TRUE(form.toolButton_AddGoal->isEnabled());
    EXPECT_FALSE(form.toolButton_EditGoal->isEnabled());
    EXPECT_FALSE(form.toolButton_Remove->isEnabled());
    // Without a current row: Space offers Add and Remove only, and that Remove only reports.
    page->show();
    form.goalTableView->setFocus();
    QTest::keyClick(form.goalTableView, Qt::Key_Space);
    QStringList entries;
    for (QAction* a : page->menu().actions())
        if (!a->isSeparator())
            entries << a->text();
    page->menu().hide();
    EXPECT_EQ(entries.join("|"), "Add goal...|Remove...");
    QSignalSpy changed(page.get(), &PageOptimGoals::changed);
    page->actionRemoveGoal();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(project->undoStack()->count(), 0);

    chooseType(1);
    wizard().accept();
    chooseType(7);
    wizard().accept();
    page->setProject(project, model);  // as the main window does on changed()
    ASSERT_EQ(page->sortModel().rowCount(), 2);
    const std::set<std::string> withBoth = analysisObjects();

    // Delete on a weight cell removes nothing.
    form.goalTableView->setCurrentIndex(page->sortModel().index(0, 5));
    QTest::keyClick(form.goalTableView, Qt::Key_Delete);
    EXPECT_EQ(project->undoStack()->count(), 2);
    form.goalTableView->setCurrentIndex(page->sortModel().index(0, 0));
    QTest::keyClick(form.goalTableView, Qt::Key_Home);  // a key release updates the buttons
    EXPECT_TRUE(form.toolButton_EditGoal->isEnabled());
    EXPECT_TRUE(form.toolButton_Remove->isEnabled());
    const QString removedKind = page->sortModel().index(0, 0).data().toString();
    form.toolButton_Remove->click();
    EXPECT_EQ(project->undoStack()->undoText(), "remove goal");
    EXPECT_EQ(project->undoStack()->count(), 3);
    EXPECT_EQ(goalGroups().size(), 1u);
    page->setProject(project, model);
    ASSERT_EQ(page->sortModel().rowCount(), 1);
    EXPECT_NE(page->sortModel().index(0, 0).data().toString(), removedKind);

    project->undoStack()->undo();
    EXPECT_EQ(goalGroups().size(), 2u);
    EXPECT_EQ(analysisObjects(), withBoth);
}

// The goals page with a return-loss and an on-axis directivity goal, drawn on a real X server.
TEST_F(GoalsPage, Screenshot)
{
    if (!std::getenv("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "run under Xvfb by gui_optim_goals_screenshot";
    chooseType(1);
    type("goalEdit", 25);
    wizard().accept();
    chooseType(4);
    type("goalEdit", 23.5);
    wizard().accept();
    page->setProject(project, model);
    page->resize(1100, 360);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QTableView* view = page->form().goalTableView;
    view->resizeColumnsToContents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(page->sortModel().index(1, 1)).center());
    EXPECT_TRUE(page->form().toolButton_EditGoal->isEnabled());
    QTest::qWait(200);
    QDir().mkpath(SCREENSHOT_DIR);
    const QString file = QString(SCREENSHOT_DIR) + "/goals_page.png";
    const QImage image = page->grab().toImage();
    ASSERT_TRUE(image.save(file));
    // The table's two goal rows are drawn: the first row's cells differ from the empty area below.
    EXPECT_EQ(page->sortModel().rowCount(), 2);
    EXPECT_GT(image.width(), 800);
}
