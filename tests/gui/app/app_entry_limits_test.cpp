// app_entry_limits_test.cpp — what the main window's fields outside the property editor take,
// through the real main window with the real zoral-analysis: the toolbar's design frequency and
// every field of the horn wizard at their limits and past them (a refused entry told with the
// field's limits and not taken; a horn built at the limits saved, opened again and analysed), the
// optimisation settings, a variable's bounds, a goal's weight and the goal wizard's goal values and
// angles of every kind of goal the same way (the goals added at the limits evaluated by an
// optimisation run); an exterior node's variable shown in the Variables tab; and a first horn made
// of a new section in one undo step with the section as it was made.
#include "AnalysisManager.h"
#include "AnalysisSetupController.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "AnalysisValues.h"
#include "FancyTabWidget.h"
#include "GeneratedObject.h"
#include "GoalCommands.h"
#include "GoalWizard.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MirrorAccess.h"
#include "OptimPropertyModel.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "Pages.h"
#include "ProgressOptimisation.h"
#include "ProgressReport.h"
#include "PropertyEditor.h"
#include "SectionDialogs.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUndoStack>
#include <QWizard>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

struct EntryLimits : ExampleOpen {
    EntryLimits() { gui_test::userMessages().clear(); }

    // Analysis > Analyse Horn with one frequency step a row; true when the run ended well.
    bool analyse(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([](analysis::AnalysisStart& launcher) {
            QTest::mouseClick(launcher.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        int runs = 0;
        bool failed = false;
        finishRuns(answers, &runs, &failed);
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        return runs == 1 && !failed;
    }

    // Opens the project file again: no question, the horn there.
    void reopen(ZoralGUI& gui, QString file)
    {
        user.questions.clear();
        gui.openProject(file);
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        ASSERT_TRUE(gui.project()->hasValidHorn());
    }
};

}  // namespace

// The toolbar's design frequency takes what the project file's reader takes (a frequency above 0
// that the field holds): every other entry is told with the limits and the field keeps its value;
// a frequency just above 0 is saved, read back and the project analysed.
TEST_F(EntryLimits, TheToolbarsDesignFrequencyTakesOnlyWhatTheProjectFileReaderTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->show();
    settle();
    QLineEdit* line = gui.designFrequencyField()->lineEdit();
    const QString limits = ": Design frequency takes a number above 0.0 GHz and not above 1.0E+09 GHz.";
    struct Row {
        QString typed, told;
    };
    const Row rows[] = {
        {"-5", "-5 GHz is outside the limits" + limits},       {"0", "0 GHz is outside the limits" + limits},
        {"1e300", "1e300 GHz is too large a number" + limits}, {"fifteen", "\"fifteen\" is not a number" + limits},
        {"", "An empty entry is not a number" + limits},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        user.questions.clear();
        typeInto(line, row.typed, Qt::Key_Return);
        settle();
        EXPECT_EQ(joined(user.texts()), joined({row.told}));
        EXPECT_EQ(line->text().toStdString(), "15.0");
        EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 15);
    }
    // Just above 0: taken, saved and read back as it was typed.
    user.questions.clear();
    typeInto(line, "1e-300", Qt::Key_Return);
    settle();
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 1e-300);
    gui.form().action(ActionId::Save)->trigger();
    settle();
    const QString file = gui.project()->fileName();
    EXPECT_TRUE(bytesOf(file).contains("value=\"1e-300\"")) << bytesOf(file).data();
    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    EXPECT_DOUBLE_EQ(gui.project()->designFrequency().valueInUnit(), 1e-300);
    EXPECT_DOUBLE_EQ(gui.designFrequencyField()->unit().valueInUnit(), 1e-300);
    EXPECT_TRUE(analyse(gui)) << joined(messageTexts());
}

namespace {

struct WizardRun {
    QStringList seen, expected;
    QString caution, ratio, stayedFor, stayedWith;
    bool stayedOnce = false, finished = false;
};

// Tools > Horn Wizard... in a new project: each page's fields typed with entries past their limits
// and at them, then the smooth horn's path to Finish.
WizardRun runWizardAtTheLimits(ZoralGUI& gui)
{
    WizardRun run;
    const wizard::Wizard::Question previous =
        wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    ModalAnswers modal;
    modal.once<wizard::Wizard>([&](wizard::Wizard& w) {
        const char* label = "label_Refusal";
        auto* f = w.page<wizard::Page_Frequency>();
        const QString band = " takes a number above 0.0 GHz and not above 1.0E+09 GHz.";
        typeEntries(
            w, label,
            {{f->frequency_minimum->lineEdit(), "-5", "-5 GHz is outside the limits: Lower frequency" + band, "20.025"},
             {f->frequency_minimum->lineEdit(), "0", "0 GHz is outside the limits: Lower frequency" + band, "20.025"},
             {f->frequency_center->lineEdit(), "0", "0 GHz is outside the limits: Design frequency" + band, "22.138"},
             {f->frequency_maximum->lineEdit(), "2e9", "2e9 GHz is outside the limits: Upper frequency" + band,
              "24.475"},
             {f->frequency_output->lineEdit(), "-3", "-3 GHz is outside the limits: Output frequency" + band, "22.692"},
             {f->doubleSpinBox_c_naught, "0.5",
              "0.5 is outside the limits: Multiplier takes a number from 1.0 to 100.0.", "1.025"},
             {f->frequency_minimum->lineEdit(), "14", ""},
             {f->frequency_maximum->lineEdit(), "16", ""}},
            run.seen, run.expected);
        run.ratio = f->label_Frequency_Ratio_Value->text();
        // An entry refused as Next is pressed keeps the page once, saying why; the next Next goes on.
        QLineEdit* lower = f->frequency_minimum->lineEdit();
        lower->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lower, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(lower, "-1");
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        settle();
        run.stayedOnce = w.currentPage() == f;
        run.stayedFor = shownRefusal(w, label);
        run.stayedWith = lower->text();
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        settle();
        auto* g = w.page<wizard::Page_Waveguide>();
        const QString kept = g->Waveguide_Radius->lineEdit()->text();
        const QString lengths = " takes a number above 0.0 mm and not above 1.0E+21 mm.";
        typeEntries(
            w, label,
            {{g->Waveguide_Radius->lineEdit(), "0", "0 mm is outside the limits: Waveguide radius" + lengths, kept},
             {g->Waveguide_Radius->lineEdit(), "-1", "-1 mm is outside the limits: Waveguide radius" + lengths, kept}},
            run.seen, run.expected);
        run.caution = g->label_Caution->text();
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        settle();
        w.page<wizard::Page_HornType>()->radioButton_Smooth->click();
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);  // to the taper
        settle();
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);  // to the smooth section
        settle();
        auto* s = w.page<wizard::Page_Smooth>();
        const QString radius = s->Section_Exit_Radius->lineEdit()->text();
        const QString length = s->Section_Length->lineEdit()->text();
        typeEntries(
            w, label,
            {{s->Section_Exit_Radius->lineEdit(), "0", "0 mm is outside the limits: Section exit radius" + lengths,
              radius},
             {s->Section_Length->lineEdit(), "-2", "-2 mm is outside the limits: Section length" + lengths, length}},
            run.seen, run.expected);
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);  // Finish
        settle();
        run.finished = !w.isVisible();
        if (!run.finished)
            w.on_button_Cancel_clicked();
    });
    gui.form().action(ActionId::Create_Horn)->trigger();
    settle();
    wizard::Wizard::setQuestionHandler(previous);
    return run;
}

}  // namespace

// Every field of the horn wizard takes only what the project file and zoral-analysis take, told
// at entry with its limits: a lower frequency of -5 or 0 GHz, a design frequency of 0, a
// waveguide radius of 0, a section of radius or length 0 are refused. The horn built is saved,
// opened again and analysed.
TEST_F(EntryLimits, EveryHornWizardFieldTakesOnlyWhatItsSectionsTake)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    const WizardRun run = runWizardAtTheLimits(gui);
    EXPECT_EQ(joined(run.seen), joined(run.expected));
    EXPECT_EQ(run.ratio.toStdString(), "1.14:1");
    EXPECT_TRUE(run.stayedOnce);
    EXPECT_EQ(run.stayedFor.toStdString(),
              "-1 GHz is outside the limits: Lower frequency takes a number above 0.0 GHz and not above 1.0E+09 GHz.");
    EXPECT_EQ(run.stayedWith.toStdString(), "14.0");
    EXPECT_EQ(run.caution.toStdString(), "<font color=\"black\">None</font>");
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(gui.project()->hasValidHorn());
    const kavro::Unit design = gui.project()->designFrequency();
    EXPECT_GT(design.value(), 14e9);
    EXPECT_LT(design.value(), 16e9);
    // Every section's radii and length are above 0.
    const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    for (int i = 0; i < horn->moduleCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(horn->moduleAt(i)->length().value(), 0);
    }
    const QString file = dir.filePath("wizard.zoral");
    user.files = {file};
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(QFileInfo(file).isFile()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    EXPECT_EQ(gui.project()->designFrequency().value(), design.value());
    EXPECT_TRUE(analyse(gui)) << joined(messageTexts());
}

// The optimisation launcher and its advanced settings take what zoral-analysis's optimisation
// manager takes (accuracies above 0, a mutation probability from 0 to below 1, at least one
// iteration, individual and generation, from 8 bits): every other entry is told, the settings
// stay as they were, and the project saves, opens again and analyses.
TEST_F(EntryLimits, OptimisationSettingsTakeOnlyWhatTheManagerTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.project()->ensureOptimiser();
    QStringList seen, expected;
    ModalAnswers answers;
    answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
        typeEntries(launcher, "labelRefusal",
                    {{launcher.iterationsBox(), "0",
                      "0 is outside the limits: Max iterations takes a whole number from 1 to 200000.", "200"},
                     {launcher.iterationsBox(), "1", ""}},
                    seen, expected);
        launcher.algorithmBox()->setCurrentText("genetic_algorithm");
        launcher.moreButton()->click();
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
        const char* label = "labelRefusal";
        // The accuracies are edited for the other algorithms: the settings dialog of the genetic
        // algorithm shows them disabled, so they are typed after a look at the others.
        settings.accuracyField()->setEnabled(true);
        settings.derivativeAccuracyField()->setEnabled(true);
        typeEntries(
            settings, label,
            {{settings.accuracyField()->lineEdit(), "-1",
              "-1 is outside the limits: Accuracy takes a number above 0.0.", "1.0E-06"},
             {settings.accuracyField()->lineEdit(), "0", "0 is outside the limits: Accuracy takes a number above 0.0.",
              "1.0E-06"},
             {settings.accuracyField()->lineEdit(), "1e-300", ""},
             {settings.derivativeAccuracyField()->lineEdit(), "0",
              "0 is outside the limits: Derivative accuracy takes a number above 0.0 and below 1.0.", "1.0E-07"},
             {settings.mutationField()->lineEdit(), "1",
              "1 is outside the limits: Mutation probability takes a number not below 0.0 and below 1.0.", "0.05"},
             {settings.mutationField()->lineEdit(), "0", ""},
             {settings.populationBox(), "0",
              "0 is outside the limits: Population size takes a whole number from 1 to 10000.", "50"},
             {settings.populationBox(), "1", ""},
             {settings.generationsBox(), "0",
              "0 is outside the limits: Generations takes a whole number from 1 to 10000.", "10"},
             {settings.bitsBox(), "7", "7 is outside the limits: Bits takes a whole number from 8 to 64.", "24"},
             {settings.bitsBox(), "8", ""}},
            seen, expected);
        settings.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    gui.form().action(ActionId::Optimise)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
    const link::ClassBasePtr manager = gui.project()->optimisationManager();
    const auto real = [&](const char* path) { return manager->valueByPath(path).value<kavro::Real>().value(); };
    const auto whole = [&](const char* path) { return manager->valueByPath(path).value<kavro::Integer>().value(); };
    EXPECT_EQ(real("accuracy"), 1e-300);
    EXPECT_EQ(real("deriv_approx_delta"), 1e-7);
    EXPECT_EQ(real("ga_mutation_probability"), 0);
    EXPECT_EQ(whole("max_iterations"), 1);
    EXPECT_EQ(whole("ga_population_size"), 1);
    EXPECT_EQ(whole("ga_generations"), 10);
    EXPECT_EQ(whole("ga_number_bits"), 8);
    // What the launcher left saves, opens again and the project analyses.
    const QString saved = gui.project()->fileName();
    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(gui.project()->isClean()) << joined(user.texts());
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    const link::ClassBasePtr opened = gui.project()->optimisationManager();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->valueByPath("accuracy").value<kavro::Real>().value(), 1e-300);
    EXPECT_EQ(opened->valueByPath("ga_number_bits").value<kavro::Integer>().value(), 8);
    EXPECT_TRUE(analyse(gui)) << joined(messageTexts());
}

namespace {

// The row of the Variables tab's property table that edits path of the object named owner.
int propertyRow(HornProject& project, const QString& owner, const QString& path)
{
    const views::DataModel& properties = *project.optimPropertyData();
    for (int r = 0; r < properties.rowCount(); ++r)
        if (properties.ownerName(properties.index(r, 0)) == owner &&
            properties.propertyName(properties.index(r, 0)) == path)
            return r;
    return -1;
}

// Selects the module (or exterior) in the 2D view and shows the Variables tab.
void showVariablesOf(ZoralGUI& gui, const geometry::TObjectPtr& selected)
{
    emit gui.geometry().hornView()->selectionChanged(geometry::TObjectList{selected});
    gui.tabWidget()->setCurrentIndex(kTabVariables);
    settle();
}

// Types text into a cell of the view through its editor, as a person does, ending with Return.
void typeIntoCell(QTableView* view, const QModelIndex& index, const QString& text)
{
    QApplication::setActiveWindow(view->window());
    view->scrollTo(index);
    view->setCurrentIndex(index);
    view->edit(index);
    settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && view->isAncestorOf(editor));
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    typeInto(line, text, Qt::Key_Return);
    settle();
}

}  // namespace

// A variable's bounds take what the variables object takes (the lower one below the upper one)
// and a goal's weight what the goals take (at least 0), in the Variables and Goals tabs and in the
// goal wizard: every other entry is told, the cell keeps its value, and the project saves, opens
// again and analyses.
TEST_F(EntryLimits, VariableBoundsAndGoalWeightsTakeOnlyWhatZoralAnalysisTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    HornProject& project = *gui.project();
    const std::shared_ptr<geometry::Horn> horn = project.horn();
    geometry::HornModulePtr flare;
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object()->name() == "flare")
            flare = horn->moduleAt(i);
    ASSERT_TRUE(flare);
    showVariablesOf(gui, flare);
    const int row = propertyRow(project, "flare_profile", "output_radius");
    ASSERT_GE(row, 0);
    auto* properties = gui.tabWidget()->findChild<QTableView*>("tableView_properties");
    ASSERT_TRUE(properties);
    typeIntoCell(properties, properties->model()->index(row, 2), "a");
    optimisation::VariableModel* variables = project.variableModel();
    ASSERT_EQ(variables->rowCount(), 1);

    auto* bounds = gui.tabWidget()->findChild<QTableView*>("tableView_opatab");
    ASSERT_TRUE(bounds);
    const auto column = [&](int source) {
        for (int c = 0; c < bounds->model()->columnCount(); ++c)
            if (bounds->model()->headerData(c, Qt::Horizontal).toString() ==
                variables->headerData(source, Qt::Horizontal).toString())
                return c;
        return -1;
    };
    using V = optimisation::VariableModel;
    struct Row {
        int column;
        QString typed, told;
        QString kept = {};  // the cell's text after a refused entry
    };
    // A refused number is told as it was typed.
    const Row rows[] = {
        {V::kLowerBound, "-5", ""},
        {V::kUpperBound, "-1", ""},
        {V::kLowerBound, "50",
         "ZORAL: 50 is outside the limits: Lower Bound of the variable a takes a number below the Upper Bound -1.0.",
         "-5.0"},
        {V::kLowerBound, "-1",
         "ZORAL: -1 is outside the limits: Lower Bound of the variable a takes a number below the Upper Bound -1.0.",
         "-5.0"},
        {V::kUpperBound, "30", ""},
        {V::kLowerBound, "20", ""},
        {V::kUpperBound, "20",
         "ZORAL: 20 is outside the limits: Upper Bound of the variable a takes a number above the Lower Bound 20.0.",
         "30.0"},
        // Nothing typed is told as nothing typed.
        {V::kUpperBound, "",
         "ZORAL: An empty entry is not a number: Upper Bound of the variable a takes a number above the Lower Bound "
         "20.0.",
         "30.0"},
    };
    QStringList seen, expected;
    for (const Row& r : rows) {
        gui_test::userMessages().clear();
        const QModelIndex cell = bounds->model()->index(0, column(r.column));
        typeIntoCell(bounds, cell, r.typed);
        const QString keeps = r.kept.isEmpty() ? QString() : "; keeps " + cell.data().toString();
        seen << r.typed + " -> " + messageTexts().join(" | ") + keeps;
        expected << r.typed + " -> " + r.told + (r.kept.isEmpty() ? QString() : "; keeps " + r.kept);
    }
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(variables->data(variables->index(0, V::kLowerBound), Qt::DisplayRole).toString(), "20.0");
    EXPECT_EQ(variables->data(variables->index(0, V::kUpperBound), Qt::DisplayRole).toString(), "30.0");

    // A return-loss goal from the Goals tab's Add button: its weight in the wizard, then in the table.
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    QToolButton* add = nullptr;
    for (QToolButton* b : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
        if (b->isVisible())
            add = b;
    ASSERT_NE(add, nullptr);
    add->click();
    optimisation::GoalWizard& wizard = goals->wizard();
    ASSERT_TRUE(wizard.isVisible());
    wizard.typePage()->button(1)->click();  // Return loss
    wizard.next();
    wizard.next();
    seen.clear();
    expected.clear();
    auto* weight = wizard.findChild<widgets::TRealLineEdit*>("weightEdit");
    ASSERT_TRUE(weight);

    typeEntries(*wizard.currentPage(), "labelRefusal",
                {{weight->lineEdit(), "-1", "-1 is outside the limits: Weight takes a number not below 0.0.", "1.0"},
                 {weight->lineEdit(), "0", ""}},
                seen, expected);
    EXPECT_EQ(joined(seen), joined(expected));
    wizard.button(QWizard::FinishButton)->click();
    settle();
    ASSERT_FALSE(wizard.isVisible());
    QTableView* table = goals->form().goalTableView;
    ASSERT_EQ(table->model()->rowCount(), 1);
    int weightColumn = -1;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (table->model()->headerData(c, Qt::Horizontal).toString().contains("Weight", Qt::CaseInsensitive))
            weightColumn = c;
    ASSERT_GE(weightColumn, 0);
    gui_test::userMessages().clear();
    typeIntoCell(table, table->model()->index(0, weightColumn), "-1");
    EXPECT_EQ(joined(messageTexts()),
              joined({"ZORAL: -1 is outside the limits: Weight takes a number not below 0.0."}));
    EXPECT_EQ(table->model()->index(0, weightColumn).data().toString(), "0.0");
    gui_test::userMessages().clear();
    typeIntoCell(table, table->model()->index(0, weightColumn), "2");
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    EXPECT_EQ(table->model()->index(0, weightColumn).data().toString(), "2.0");

    // Saved, opened again with the bounds and the weight, and analysed.
    const QString saved = gui.project()->fileName();
    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    variables = gui.project()->variableModel();
    ASSERT_EQ(variables->rowCount(), 1);
    EXPECT_EQ(variables->data(variables->index(0, V::kLowerBound), Qt::DisplayRole).toString(), "20.0");
    EXPECT_EQ(variables->data(variables->index(0, V::kUpperBound), Qt::DisplayRole).toString(), "30.0");
    EXPECT_TRUE(analyse(gui)) << joined(messageTexts());
}

// A variable bound to an exterior node (saved in the object file) is shown in the Optim Variable
// cell of that node's row in the Variables tab, and a variable typed into another node's row binds
// that node of the exterior.
TEST_F(EntryLimits, TheVariablesTabShowsAVariableBoundToAnExteriorNode)
{
    const QString file = copyExampleProject(dir.path());
    const QString objects = dir.filePath("horn.zoral_data/geometry.kob");
    writeBytes(objects,
               bytesOf(objects) +
                   "vars  optimisation_variables\n(\n  explicit_variables : table(\"w\" \"outside\" "
                   "\"nodes(2,2)\" -200 200)\n)\n \nom  optimisation_manager\n(\n  variables : ref(vars)\n)\n");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(reopen(gui, file));
    const std::shared_ptr<geometry::HornExteriorLinear> exterior = gui.project()->horn()->exterior();
    ASSERT_TRUE(exterior);
    showVariablesOf(gui, exterior);
    optimisation::OptimPropertyModel& table = *gui.project()->optimPropertyModel();
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells << table.data(table.index(r, 0), Qt::DisplayRole).toString() + " = " +
                     table.data(table.index(r, 2), Qt::DisplayRole).toString();
    EXPECT_EQ(joined(cells),
              joined({"Exterior = ", "z(1) = ", "r(1) = ", "z(2) = ", "r(2) = w", "z(3) = ", "r(3) = "}));
    // A name typed into the row of z(3) binds that node.
    auto* view = gui.tabWidget()->findChild<QTableView*>("tableView_properties");
    ASSERT_TRUE(view);
    gui.mainWindow()->show();
    settle();
    typeIntoCell(view, table.index(5, 2), "z3");
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    EXPECT_EQ(table.data(table.index(5, 2), Qt::DisplayRole).toString(), "z3");
    const QModelIndex bound = gui.project()->variableModel()->indexOfTarget("outside", "nodes(3,1)", 1);
    EXPECT_EQ(bound.data(Qt::DisplayRole).toString(), "z3");
}

// A section made for a project without sections (the example's sections deleted) becomes the horn
// of the project's analysis, with that horn's exterior, in one undo step "insert section(s)", as the
// dialog made it: its radii are not matched to anything, not even to the rule of a section ending
// at an exterior.
TEST_F(EntryLimits, AFirstSectionBecomesTheHornAsItWasMadeInOneStep)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settle();
    std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    // The sections selected in the 2D view (the exterior not), then Edit > Delete.
    geometry::TObjectList sections;
    for (int i = 0; i < horn->moduleCount(); ++i)
        sections.push_back(horn->moduleAt(i));
    views::HornWidgetGL* view = gui.geometry().hornView();
    view->setSelection(sections);
    settle();
    gui.form().action(ActionId::Delete)->trigger();
    settle();
    ASSERT_TRUE(!gui.project()->horn() || gui.project()->horn()->moduleCount() == 0);
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    double input = 0, output = 0;
    ModalAnswers answers;
    answers.once<editing::CreateSmoothSection>(
        [&](editing::CreateSmoothSection& d) { d.findChild<QPushButton*>("okButton_2")->click(); });
    gui.form().action(ActionId::Smooth_section)->trigger();
    settle();
    horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    ASSERT_EQ(horn->moduleCount(), 1);
    ASSERT_TRUE(horn->exterior()) << "the horn object brings its exterior back";
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->text(steps).toStdString(), "insert section(s)");
    input = horn->moduleAt(0)->inputPoint().y().value();
    output = horn->moduleAt(0)->outputPoint().y().value();
    EXPECT_NE(input, output) << "the new section's flare was matched away";
    stack->undo();
    EXPECT_TRUE(!gui.project()->horn() || gui.project()->horn()->moduleCount() == 0);
    stack->redo();
    ASSERT_TRUE(gui.project()->horn());
    ASSERT_EQ(gui.project()->horn()->moduleCount(), 1);
    EXPECT_EQ(gui.project()->horn()->moduleAt(0)->outputPoint().y().value(), output);
}

namespace {

// One entry typed into a field of the goal wizard's values page, named by the field's object name.
struct GoalEntry {
    const char* field;
    QString typed, refusal;
    QString kept = {};
};

// A kind of goal of the wizard (its button's number) and the entries typed into its fields: each
// limit past and at it, the last entry of a field the value the goal is added with.
struct GoalKind {
    int type;
    const char* list;
    std::vector<GoalEntry> entries;
    std::vector<std::pair<const char*, double>> added;  // column -> value of the goal added
};

// The texts of a field's refusal: "typed is outside the limits: <field> takes <limits>."
QString outside(const QString& typed, const QString& field, const QString& takes)
{
    return typed + " is outside the limits: " + field + " takes " + takes + ".";
}

const QString kTheta = "a number above 0.0 and not above 180.0";

const GoalKind kGoalKinds[] = {
    {1,
     "goal_spec",
     {{"goalEdit", "-1", outside("-1", "Goal value", "a number not below 0.0"), "30.0"}, {"goalEdit", "0", ""}},
     {{"goal", 0}}},
    {2,
     "goals_aperture_efficiency",
     {{"goalEdit", "49.99", outside("49.99", "Goal value", "a number from 50.0 to 100.0"), "70.0"},
      {"goalEdit", "100.01", outside("100.01", "Goal value", "a number from 50.0 to 100.0"), "70.0"},
      {"goalEdit", "50", ""},
      {"goalEdit", "100", ""}},
     {{"goal", 100}}},
    // Any direction: the angles have no limits but those of a number.
    {3,
     "goals_directivity",
     {{"extraEditA", "1e400", "1e400 is too large a number: Theta takes any number.", "30.0"},
      {"extraEditA", "200", ""},
      {"extraEditB", "-30", ""}},
     {{"theta", 200}, {"phi", -30}}},
    // The range from the axis to the back axis, each end on its side of the other.
    {5,
     "goals_cross_polar",
     {{"extraEditA", "-1", outside("-1", "Theta min", "a number not below 0.0 and below 90.0"), "0.0"},
      {"extraEditB", "0", outside("0", "Theta max", kTheta), "90.0"},
      {"extraEditB", "180.5", outside("180.5", "Theta max", kTheta), "90.0"},
      {"extraEditB", "180", ""},
      {"extraEditA", "180", outside("180", "Theta min", "a number not below 0.0 and below 180.0"), "0.0"},
      {"extraEditA", "0", ""}},
     {{"theta_min", 0}, {"theta_max", 180}}},
    {6,
     "goals_xpd",
     {{"extraEditB", "10", ""},
      {"extraEditA", "10", outside("10", "Theta min", "a number not below 0.0 and below 10.0"), "0.0"},
      {"extraEditA", "9.5", ""},
      {"extraEditB", "9.5", outside("9.5", "Theta max", "a number above 9.5 and not above 180.0"), "10.0"},
      {"extraEditB", "5", outside("5", "Theta max", "a number above 9.5 and not above 180.0"), "10.0"},
      {"extraEditB", "10", ""}},
     {{"theta_min", 9.5}, {"theta_max", 10}}},
    {7,
     "goals_ripple",
     {{"extraEditA", "0", outside("0", "Theta", kTheta), "30.0"},
      {"extraEditA", "180.01", outside("180.01", "Theta", kTheta), "30.0"},
      {"extraEditA", "180", ""}},
     {{"theta", 180}}},
    {8,
     "goals_phase_centre",
     {{"extraEditA", "0", outside("0", "Theta max", kTheta), "90.0"},
      {"extraEditA", "181", outside("181", "Theta max", kTheta), "90.0"},
      {"extraEditA", "180", ""}},
     {{"theta_max", 180}}},
    {9,
     "lobe_direction",
     {{"extraEditA", "-5", outside("-5", "Theta max", kTheta), "90.0"}, {"extraEditA", "180", ""}},
     {{"theta_max", 180}}},
    {10,
     "goals_phase_centre",
     {{"extraEditA", "0", outside("0", "Theta max", kTheta), "90.0"}, {"extraEditA", "180", ""}},
     {{"theta_max", 180}}},
};

// The goal group of the class among the project's goals.
std::shared_ptr<mirrors::GeneratedObject> goalGroup(HornProject& project, const std::string& type)
{
    for (const link::ClassBasePtr& g : analysis::referencesAt(project.optimisationManager(), "goals"))
        if (g->type() == type)
            return std::dynamic_pointer_cast<mirrors::GeneratedObject>(g);
    return nullptr;
}

}  // namespace

// The goal wizard's fields take what the goal classes of zoral-analysis take (a return loss not
// below 0, an efficiency from 50 to 100 %, a polar range from the axis to the back axis with its
// ends in order, a cone up to the back axis; angles in a direction without limits): each field at
// its limits and past them, from the Goals page's Add button, every refusal told in the wizard with
// the field's limits and the field keeping its value; the goals added at the limits save, open
// again and are evaluated by an optimisation run.
TEST_F(EntryLimits, TheGoalWizardsFieldsTakeOnlyWhatTheGoalClassesTake)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    // A tracking-mode analysis beside the example's, for the kinds of goal judged on it.
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& analyses = *gui.analysisSetup().analysisTab();
    analyses.setAddQuestion([](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
        name = proposals.value(2);
        excitation = "Tracking Mode";
        return true;
    });
    QTest::mouseClick(analyses.findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
    settle();
    ASSERT_EQ(gui.project()->analysisCount(), 2);
    // The flare's aperture radius as the variable of the run.
    HornProject& project = *gui.project();
    const std::shared_ptr<geometry::Horn> horn = project.horn();
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object()->name() == "flare")
            showVariablesOf(gui, horn->moduleAt(i));
    auto* properties = gui.tabWidget()->findChild<QTableView*>("tableView_properties");
    ASSERT_TRUE(properties);
    const int row = propertyRow(project, "flare_profile", "output_radius");
    ASSERT_GE(row, 0);
    typeIntoCell(properties, properties->model()->index(row, 2), "a");
    ASSERT_EQ(project.variableModel()->rowCount(), 1);

    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    QStringList seen, expected;
    for (const GoalKind& kind : kGoalKinds) {
        SCOPED_TRACE(kind.type);
        QToolButton* add = nullptr;
        for (QToolButton* b : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
            if (b->isVisible())
                add = b;
        ASSERT_NE(add, nullptr);
        add->click();
        optimisation::GoalWizard& wizard = goals->wizard();
        ASSERT_TRUE(wizard.isVisible());
        ASSERT_TRUE(wizard.typePage()->button(kind.type)->isEnabled());
        wizard.typePage()->button(kind.type)->click();
        wizard.next();
        wizard.next();
        ASSERT_EQ(wizard.currentId(), optimisation::GoalWizard::SpecificationPage);
        std::vector<Entry> entries;
        for (const GoalEntry& e : kind.entries) {
            auto* field = wizard.findChild<widgets::TRealLineEdit*>(e.field);
            ASSERT_TRUE(field && field->isVisible()) << e.field;
            entries.push_back({field->lineEdit(), e.typed, e.refusal, e.kept});
        }
        seen << QString("goal %1:").arg(kind.type);
        expected << QString("goal %1:").arg(kind.type);
        typeEntries(*wizard.currentPage(), "labelRefusal", entries, seen, expected);
        wizard.button(QWizard::FinishButton)->click();
        settle();
        ASSERT_FALSE(wizard.isVisible());
    }
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());

    // Saved, opened again with every goal as it was added.
    const QString saved = project.fileName();
    user.questions.clear();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    QStringList stored, added;
    std::map<std::string, int> rows;  // goals of each list seen so far, for the list's row
    for (const GoalKind& kind : kGoalKinds) {
        const std::string type = kind.type == 1   ? "goals_source_return_loss"
                                 : kind.type >= 9 ? "optimisation_goals_tracking_pattern"
                                                  : "optimisation_goals_radiation_pattern";
        const auto group = goalGroup(*gui.project(), type);
        ASSERT_TRUE(group) << type;
        const optimisation::GoalRef goal{group, kind.list, rows[type + kind.list]++};
        for (const auto& [column, value] : kind.added) {
            stored << QString("%1 %2 %3").arg(kind.list, column).arg(goal.value(column).value<kavro::Real>().value());
            added << QString("%1 %2 %3").arg(kind.list, column).arg(value);
        }
    }
    EXPECT_EQ(joined(stored), joined(added));

    // Edit Goal... on the opened XPD goal: its range's ends hold each other as the wizard left them.
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    QTableView* table = goals->form().goalTableView;
    int xpd = -1;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (table->model()->index(r, 0).data().toString() == "Minimum XPD-Level")
            xpd = r;
    ASSERT_GE(xpd, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(xpd, 0)).center());
    settle();
    goals->form().toolButton_EditGoal->click();
    optimisation::GoalWizard& editor = goals->wizard();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.currentId(), optimisation::GoalWizard::SpecificationPage);
    seen.clear();
    expected.clear();
    typeEntries(*editor.currentPage(), "labelRefusal",
                {{editor.findChild<widgets::TRealLineEdit*>("extraEditB")->lineEdit(), "9.5",
                  outside("9.5", "Theta max", "a number above 9.5 and not above 180.0"), "10.0"},
                 {editor.findChild<widgets::TRealLineEdit*>("extraEditA")->lineEdit(), "10",
                  outside("10", "Theta min", "a number not below 0.0 and below 10.0"), "9.5"}},
                seen, expected);
    EXPECT_EQ(joined(seen), joined(expected));
    editor.button(QWizard::CancelButton)->click();
    settle();
    ASSERT_FALSE(editor.isVisible());

    // An optimisation of one iteration at one frequency of each analysis evaluates every goal.
    ModalAnswers answers;
    answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
        analysis::AnalysisStartModel* model = launcher.analysesModel();
        for (int r = 0; r < model->rowCount(); ++r)
            model->setData(model->index(r, 1), 1, Qt::EditRole);
        launcher.iterationsBox()->setValue(1);
        emit launcher.iterationsBox()->editingFinished();
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QString log;
    bool ended = false, failed = false;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (ended || !ok->isEnabled())
            return;
        ended = true;
        log = progress.log()->toPlainText();
        failed = log.contains("ERROR") || log.contains("FATAL");
        ok->click();
    });
    user.answers.push_back(QMessageBox::Ok);  // a project the launcher changed is saved first
    gui.form().action(ActionId::Optimise)->trigger();
    settle();
    ASSERT_TRUE(ended) << joined(messageTexts());
    EXPECT_FALSE(failed) << log.toStdString();
    EXPECT_TRUE(log.contains("===> Iteration no. 0")) << log.toStdString();
    // The run's summary: a residual of every goal added (a target gives two, a phase centre one
    // per cut of the linear source), each with the goal it was added with (the directivity's own,
    // which the efficiency's limits before it once made 50 dB).
    const QString summary = QString::fromUtf8(
        bytesOf(QFileInfo(saved).absoluteDir().filePath("horn.zoral_data/Optimise_0001/optim_summary.osm")));
    QStringList residuals;
    const QRegularExpression numbered("^\\s+\\d+\\s");
    for (const QString& line :
         summary.section("Table of Residuals:", 1).section("Optimisation summary:", 0, 0).split('\n'))
        if (numbered.match(line).hasMatch()) {
            const QStringList fields = line.trimmed().split(QRegularExpression("\\s{2,}"));
            residuals << fields.value(1) + " " + fields.value(3);
        }
    const QString centre = "Position of Phase Centre. 0.00m";
    EXPECT_EQ(
        joined(residuals),
        joined({"Return Loss. 0.00dB", "Aperture Efficiency. 100.00%", "Directivity -12.00dB", "Directivity -12.00dB",
                "Max. level of cx-pol. -30.00dB", "Min. level of XPD. 20.00dB", centre, centre, centre, centre, centre,
                centre, "Goals to Beam Parameters 0.00dB", "Goals to Beam Parameters 0.00dB",
                "Direction of Tracking Lobe. 30.00deg", "Direction of Tracking Lobe. 30.00deg", centre, centre}))
        << summary.toStdString();
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}
