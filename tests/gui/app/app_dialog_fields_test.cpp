// app_dialog_fields_test.cpp — what the export and set-up dialogs take, through the real main window
// with the real zoral-analysis and the example project: the CAD export's tolerance, the optimisation
// launcher's derivative accuracy and the SWE export's phase centre offset at their limits and past
// them (a refused entry told with the field's limits and not taken, a refusing Ok keeping the
// dialog; what was taken saved, opened again and run), a number typed with its unit told where the
// unit is chosen, and the tolerance study's refusals each kept with the field it is about.
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "CadExport.h"
#include "CalculateCuts.h"
#include "EditingDialogs.h"
#include "ExportSwe.h"
#include "FancyTabWidget.h"
#include "GeneratedObject.h"
#include "GoalCommands.h"
#include "GoalWizard.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationPagesController.h"
#include "PageOptimGoals.h"
#include "ProgressOptimisation.h"
#include "ProjectSetup.h"
#include "ResultsPageController.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// Presses the button with the mouse, as a person does: the press takes the focus from the field.
void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

struct DialogFields : ExampleOpen {
    DialogFields() { gui_test::userMessages().clear(); }

    void reopen(ZoralGUI& gui, const QString& file)
    {
        user.questions.clear();
        gui.openProject(file);
        ASSERT_TRUE(user.questions.empty()) << joined(user.texts());
        ASSERT_TRUE(gui.project()->hasValidHorn());
    }

    // Analysis > Analyse Horn with one frequency step a row; true when the run ended well.
    bool analyse(ZoralGUI& gui)
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([](analysis::AnalysisStart& launcher) {
            analysis::AnalysisStartModel* model = launcher.model();
            for (int r = 0; r < model->rowCount(); ++r)
                model->setData(model->index(r, 1), 1, Qt::EditRole);
            press(launcher.buttonBox()->button(QDialogButtonBox::Ok));
        });
        int runs = 0;
        bool failed = false;
        finishRuns(answers, &runs, &failed);
        user.answers.push_back(QMessageBox::Ok);  // an unsaved project is saved first
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
        user.answers.clear();
        return runs == 1 && !failed;
    }

    // Optimise with one frequency step a row and two iterations; the run's log once it ended ("" when
    // it did not end).
    QString optimiseTwice(ZoralGUI& gui)
    {
        ModalAnswers run;
        run.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
            analysis::AnalysisStartModel* model = launcher.analysesModel();
            for (int r = 0; r < model->rowCount(); ++r)
                model->setData(model->index(r, 1), 1, Qt::EditRole);
            launcher.iterationsBox()->setValue(2);
            emit launcher.iterationsBox()->editingFinished();
            launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        QString log;
        bool ended = false;
        run.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (ended || !ok->isEnabled())
                return;
            ended = true;
            log = progress.log()->toPlainText();
            ok->click();
        });
        user.answers.push_back(QMessageBox::Ok);  // a project the launcher changed is saved first
        gui.form().action(ActionId::Optimise)->trigger();
        settle();
        user.answers.clear();
        EXPECT_TRUE(ended) << joined(messageTexts());
        return log;
    }
};

// The larger of the horn drawing's width and height, as the CAD dialog's limit shows it.
QString drawingSide(ZoralGUI& gui)
{
    const QRectF extent = gui.project()->horn()->boundingRect();
    kavro::Unit side("mm", 0);
    side.setValue(std::max(extent.width(), extent.height()));
    return side.toString();
}

}  // namespace

// File > Export > Export CAD takes a tolerance above 0 (zoral-analysis exports to no other) and not
// above the drawing's larger side: each other entry is told in the dialog with those limits, Ok
// with one keeps the dialog open and nothing is exported; the tolerances at the limits are exported
// by zoral-analysis into files that hold the horn.
TEST_F(DialogFields, TheCadExportsToleranceTakesWhatTheExportTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString side = drawingSide(gui);
    ASSERT_EQ(side, "145.0 mm");  // the example horn's length
    const QString limits = ": Tolerance takes a number above 0.0 mm and not above " + side + ".";
    QStringList seen, expected;
    bool stayed = false;
    QString stayedWith;
    ModalAnswers answers;
    answers.once<CadExport>([&](CadExport& dialog) {
        QLineEdit* line = dialog.tUnitLineEdit->lineEdit();
        typeEntries(dialog, "labelRefusal",
                    {{line, "0", "0 mm is outside the limits" + limits, "0.1"},
                     {line, "-1", "-1 mm is outside the limits" + limits, "0.1"},
                     {line, "145.001", "145.001 mm is outside the limits" + limits, "0.1"},
                     {line, "0.05 mm",
                      "\"0.05 mm\" is not a number: type the number alone and choose its unit in the box beside "
                      "the field. Tolerance takes a number above 0.0 mm and not above " +
                          side + ".",
                      "0.1"},
                     {line, "", "An empty entry is not a number" + limits, "0.1"},
                     {line, "145", ""}},
                    seen, expected);
        // A refused entry as Ok is pressed keeps the dialog: nothing is exported with the old value.
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, "0");
        press(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
        settle();
        stayed = dialog.isVisible();
        stayedWith = shownRefusal(dialog, "labelRefusal");
        typeInto(line, "145", Qt::Key_Tab);
        press(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
    });
    const QString atMost = dir.filePath("at_most.igs");
    user.files = {atMost};
    gui.form().action(ActionId::Export_Cad)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(stayedWith, "0 mm is outside the limits" + limits);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_GT(QFileInfo(atMost).size(), 1000) << atMost.toStdString();

    // Just above 0: zoral-analysis exports the horn as well.
    ModalAnswers small;
    small.once<CadExport>([&](CadExport& dialog) {
        typeInto(dialog.tUnitLineEdit->lineEdit(), "1e-6", Qt::Key_Tab);
        press(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
    });
    const QString tiny = dir.filePath("tiny.igs");
    user.files = {tiny};
    gui.form().action(ActionId::Export_Cad)->trigger();
    settle();
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_GT(QFileInfo(tiny).size(), 1000) << tiny.toStdString();
}

// The launcher's More... takes a derivative accuracy above 0 and below 1, the relative forward step
// zoral-analysis takes the parameters by (1e308 was saved and stopped the run at once; a step of
// the whole parameter moves the aperture radius to 0, which the profile refuses): every other entry
// is told with those limits; the accuracy taken is saved, opened again, and an optimisation with it
// runs to its iteration limit. A step the field takes may still be more than a horn takes: from
// 25 mm the example's flare reaches past its exterior at a step of 0.1 already (a run stopped on an
// error, kept as failed); 0.05 keeps every point of its two iterations inside.
TEST_F(DialogFields, TheDerivativeAccuracyTakesARelativeStepBelowOne)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    const QString limits = ": Derivative accuracy takes a number above 0.0 and below 1.0.";
    QStringList seen, expected;
    ModalAnswers answers;
    answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
        launcher.algorithmBox()->setCurrentText("minmax");
        launcher.moreButton()->click();
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
        QLineEdit* line = settings.derivativeAccuracyField()->lineEdit();
        typeEntries(settings, "labelRefusal",
                    {{line, "1e308", "1e308 is outside the limits" + limits, "1.0E-07"},
                     {line, "1", "1 is outside the limits" + limits, "1.0E-07"},
                     {line, "0", "0 is outside the limits" + limits, "1.0E-07"},
                     {line, "-1e-7", "-1e-7 is outside the limits" + limits, "1.0E-07"},
                     {line, "0.5", ""},
                     {line, "0.05", ""}},
                    seen, expected);
        settings.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    gui.form().action(ActionId::Optimise)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_EQ(gui.project()->optimisationManager()->valueByPath("deriv_approx_delta").value<kavro::Real>().value(),
              0.05);

    // Saved and opened again: the accuracy is the one taken, and a run with it goes to its limit.
    const QString saved = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    EXPECT_EQ(gui.project()->optimisationManager()->valueByPath("deriv_approx_delta").value<kavro::Real>().value(),
              0.05);
    EXPECT_TRUE(QString::fromUtf8(bytesOf(QFileInfo(saved).absoluteDir().filePath("horn.zoral_data/geometry.kob")))
                    .contains(QRegularExpression("deriv_approx_delta\\s*:\\s*0\\.5E-01\\b")));
    const QString log = optimiseTwice(gui);
    EXPECT_FALSE(log.contains("optimisation stopped")) << log.toStdString();
    EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
    EXPECT_TRUE(log.contains("===> Iteration no. 0")) << log.toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(QFileInfo(saved).absoluteDir().filePath("horn.zoral_data/Optimise_0001/optim_summary.osm")));
}

// The GA's bits take what zoral-analysis takes, 8 to 64: 40 and 64 are taken, saved, opened again
// and shown as stored; 65 is told with those limits and not taken.
TEST_F(DialogFields, TheGaBitsTakeWhatTheManagerTakes)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    const QString saved = gui.project()->fileName();
    const auto bits = [&] {
        return gui.project()->optimisationManager()->valueByPath("ga_number_bits").value<kavro::Integer>().value();
    };
    // Optimise > More... with the genetic algorithm: the bits shown, then the entries typed.
    const auto settings = [&](const std::vector<std::pair<QString, QString>>& entries, int& shown, QStringList& seen,
                              QStringList& expected) {
        ModalAnswers answers;
        answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
            launcher.algorithmBox()->setCurrentText("genetic_algorithm");
            launcher.moreButton()->click();
            launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
        answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& dialog) {
            shown = dialog.bitsBox()->value();
            std::vector<Entry> typed;
            for (const auto& [text, refusal] : entries)
                typed.push_back(
                    {dialog.bitsBox(), text, refusal, refusal.isEmpty() ? QString() : QString::number(shown)});
            typeEntries(dialog, "labelRefusal", typed, seen, expected);
            dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        gui.form().action(ActionId::Optimise)->trigger();
        settle();
    };
    const auto saveAndReopen = [&] {
        gui.form().action(ActionId::Save)->trigger();
        settle();
        ASSERT_TRUE(gui.project()->isClean()) << joined(user.texts());
        ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    };
    const QString kob = QFileInfo(saved).absoluteDir().filePath("horn.zoral_data/geometry.kob");
    QStringList seen, expected;
    int shown = 0;
    ASSERT_NO_FATAL_FAILURE(
        settings({{"65", "65 is outside the limits: Bits takes a whole number from 8 to 64."}, {"40", ""}}, shown, seen,
                 expected));
    EXPECT_EQ(shown, 24);
    EXPECT_EQ(bits(), 40);
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    EXPECT_EQ(bits(), 40);
    EXPECT_TRUE(QString::fromUtf8(bytesOf(kob)).contains(QRegularExpression("ga_number_bits\\s*:\\s*40\\b")));

    ASSERT_NO_FATAL_FAILURE(settings({{"64", ""}}, shown, seen, expected));
    EXPECT_EQ(shown, 40);  // as stored, not cut to a smaller range
    EXPECT_EQ(bits(), 64);
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    EXPECT_EQ(bits(), 64);
    EXPECT_TRUE(QString::fromUtf8(bytesOf(kob)).contains(QRegularExpression("ga_number_bits\\s*:\\s*64\\b")));
    ASSERT_NO_FATAL_FAILURE(settings({}, shown, seen, expected));
    EXPECT_EQ(shown, 64);
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(gui.project()->isClean());  // showing the stored bits changed nothing
}

// The tolerance study's label keeps each field's refusal until that field takes an entry: an entry
// another field takes neither clears nor replaces it, and a second field's refusal is shown beside it.
TEST_F(DialogFields, TheToleranceStudysRefusalsBelongToTheirFields)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    // The example horn's narrowest wall radius is 9.5 mm; no step of it bounds a length, only the
    // longest length of a sample.
    const QString longitudinal =
        "-1 mm is outside the limits: Longitudinal tolerance takes a number above 0.0 mm and below 1.2987E+101 mm.";
    const QString radial =
        "An empty entry is not a number: Radial tolerance takes a number above 0.0 mm and below 9.5 mm.";
    const QString unit =
        "\"0.2 mm\" is not a number: type the number alone and choose its unit in the box beside "
        "the field. Radial tolerance takes a number above 0.0 mm and below 9.5 mm.";
    QStringList seen, expected;
    ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
        QLineEdit* l = dialog.longitudinalEdit()->lineEdit();
        QLineEdit* r = dialog.radialEdit()->lineEdit();
        QLineEdit* n = dialog.samplesEdit()->lineEdit();
        typeEntries(dialog, "labelRefusal",
                    {{l, "-1", longitudinal, "0.1"},
                     {r, "0.2", longitudinal},
                     {n, "3", longitudinal},
                     {r, "", longitudinal + "\n" + radial, "0.2"},
                     {l, "0.3", radial},
                     {r, "0.2 mm", unit, "0.2"},
                     {r, "0.25", ""}},
                    seen, expected);
        dialog.reject();
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
}

// File > Export > Export SWE takes a phase centre offset whose sphere zoral-analysis can sample
// (its theta values within the largest count the program numbers at the analysis's highest
// frequency): 1e308 m, whose export once failed with a message about theta values alone, is told
// at entry in the dialog with the offset's limits, and so is a number typed with its unit ("0.1 m",
// once put back to 0.0 without a word and exported so); OK pressed with such an entry keeps the
// dialog. At the limit zoral-analysis's own refusal of the sphere comes with the offset; an offset
// by the horn is exported.
TEST_F(DialogFields, TheSweExportsOffsetTakesWhatItsSphereCanBeSampledAt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_TRUE(analyse(gui)) << joined(messageTexts());
    QString limits, atLimit;
    QStringList seen, expected;
    ModalAnswers answers;
    answers.once<ExportSwe>([&](ExportSwe& dialog) {
        widgets::TUnitLineEdit* field = dialog.tUnitLineEdit;
        QLineEdit* line = field->lineEdit();
        const kavro::Unit value = field->unit();
        kavro::Unit end = value;
        end.setValue(value.maximum());
        limits = "a number from " + (-end).toString() + " to " + end.toString();
        atLimit = end.toString();
        const QString takes = " Phase center offset takes " + limits + ".";
        const auto withUnit = [&](const QString& typed) {
            return "\"" + typed +
                   "\" is not a number: type the number alone and choose its unit in the box beside the field." + takes;
        };
        // Each refusal is told in the dialog, and the field keeps its value.
        typeEntries(dialog, "labelRefusal",
                    {{line, "1e308", "1e308 m is outside the limits:" + takes, "0.0"},
                     {line, "1 m", withUnit("1 m"), "0.0"},
                     {line, "0.1 m", withUnit("0.1 m"), "0.0"},
                     {line, "0.1", ""},
                     {line, "0", ""}},
                    seen, expected);
        // Typed and OK pressed with the mouse: the dialog stays with the refusal, nothing exported.
        QApplication::setActiveWindow(&dialog);
        line->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, "0.1 m");
        press(dialog.buttonBox->button(QDialogButtonBox::Ok));
        settle();
        seen << "0.1 m, OK -> " + shownRefusal(dialog, "labelRefusal") + (dialog.isVisible() ? "; open" : "; closed");
        expected << "0.1 m, OK -> " + withUnit("0.1 m") + "; open";
        // The limit as the field shows it (the limit itself needs more digits than a field keeps).
        typeInto(line, end.toStringWithDigits(0, false), Qt::Key_Tab);
        press(dialog.buttonBox->button(QDialogButtonBox::Ok));
    });
    user.files = {dir.filePath("at_limit.sph")};
    gui.form().action(ActionId::Export_SWE)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    // At the limit the sphere's sampling is zoral-analysis's to refuse (no machine holds it); the
    // reason names the offset and the sampling, and no file is left.
    ASSERT_EQ(user.questions.size(), 1u) << joined(user.texts());
    const QString told = user.questions[0].text;
    EXPECT_TRUE(told.startsWith("The phase center offset " + atLimit + " is not exported: the sphere about it"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("theta values (sphere_sample)")) << told.toStdString();
    EXPECT_FALSE(told.contains("incomplete objects")) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("at_limit.sph")));

    // An offset by the horn: exported.
    user.questions.clear();
    ModalAnswers near;
    near.once<ExportSwe>([&](ExportSwe& dialog) {
        typeInto(dialog.tUnitLineEdit->lineEdit(), "-0.02", Qt::Key_Tab);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    int runs = 0;
    finishRuns(near, &runs, nullptr);
    user.files = {dir.filePath("near.sph")};
    gui.form().action(ActionId::Export_SWE)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << joined(user.texts());
    EXPECT_GT(QFileInfo(dir.filePath("near.sph")).size(), 100);
}

// The goal wizard's Finish with a refused entry keeps the wizard open and adds nothing: Cancel then
// leaves the project as it was (no goal, no step to undo), and the next Add Goal... opens its page
// without the refusal of the goal given up. A goal taken at the limit after a refused Finish is
// added once, saved, opened again and evaluated by an optimisation run.
TEST_F(DialogFields, TheGoalWizardsRefusingFinishAddsNothing)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));  // a return-loss goal and the variable a
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    settle();
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    QTableView* table = goals->form().goalTableView;
    QUndoStack* undo = gui.project()->undoStack();
    const int rows = table->model()->rowCount(), steps = undo->count();
    optimisation::GoalWizard& wizard = goals->wizard();
    const auto addGoal = [&](int type) {
        for (QToolButton* b : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
            if (b->isVisible())
                b->click();
        wizard.typePage()->button(type)->click();
        wizard.next();
        wizard.next();
    };
    // What was typed, then the Finish button pressed with the mouse (the press takes the focus).
    const auto finishWith = [&](const QString& typed) {
        QLineEdit* goal = wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->lineEdit();
        QApplication::setActiveWindow(&wizard);
        goal->setFocus(Qt::TabFocusReason);
        QTest::keyClick(goal, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(goal, typed);
        press(wizard.button(QWizard::FinishButton));
        settle();
    };
    QStringList seen, expected;
    const auto look = [&](const QString& step, bool open, const QString& told, int added, int pushed) {
        const QString form = "%1: open %2, told \"%3\", goals +%4, steps +%5";
        seen << form.arg(step)
                    .arg(wizard.isVisible())
                    .arg(wizard.isVisible() ? shownRefusal(*wizard.currentPage(), "labelRefusal") : QString())
                    .arg(table->model()->rowCount() - rows)
                    .arg(undo->count() - steps);
        expected << form.arg(step).arg(open).arg(told).arg(added).arg(pushed);
    };
    const auto outside = [](const QString& typed) {
        return typed + " is outside the limits: Goal value takes a number from 50.0 to 100.0.";
    };
    addGoal(2);  // Aperture efficiency
    finishWith("40");
    look("Finish at 40", true, outside("40"), 0, 0);
    wizard.button(QWizard::CancelButton)->click();
    settle();
    look("Cancel", false, "", 0, 0);
    addGoal(1);  // Return loss
    look("Return loss opened", true, "", 0, 0);
    wizard.button(QWizard::CancelButton)->click();
    settle();
    addGoal(2);
    finishWith("49.99");
    look("Finish at 49.99", true, outside("49.99"), 0, 0);
    finishWith("50");
    look("Finish at 50", false, "", 1, 1);
    EXPECT_EQ(joined(seen), joined(expected));
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
    ASSERT_EQ(undo->undoText(), "add optimisation goal");

    // Saved and opened again with the goal at 50 %; an optimisation evaluates it.
    const QString saved = gui.project()->fileName();
    gui.form().action(ActionId::Save)->trigger();
    settle();
    ASSERT_TRUE(gui.project()->isClean()) << joined(user.texts());
    ASSERT_NO_FATAL_FAILURE(reopen(gui, saved));
    std::vector<double> efficiency;
    for (const link::ClassBasePtr& group : analysis::referencesAt(gui.project()->optimisationManager(), "goals"))
        if (group->type() == "optimisation_goals_radiation_pattern")
            for (int row = 0;; ++row) {
                const optimisation::GoalRef ref{std::dynamic_pointer_cast<mirrors::GeneratedObject>(group),
                                                "goals_aperture_efficiency", row};
                if (!ref.valid())
                    break;
                efficiency.push_back(ref.value("goal").value<kavro::Real>().value());
            }
    EXPECT_EQ(efficiency, std::vector<double>{50.0});
    const QString log = optimiseTwice(gui);
    EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
    EXPECT_TRUE(log.contains("===> Iteration no. 0")) << log.toStdString();
}

// A section named with up to the 132 characters a name may have: the project opens and runs, and the
// program's own reads of the run's objects and of the project's file (the SWE export, Recalculate
// cuts, File > Import > Horn Geometry) read them under a prefix that keeps every name within the
// limit ("imported1_" before 125 characters made 135, refused): a shorter prefix where the usual one
// does not fit, and where none fits (132 characters) the usual one with a shortened name of the
// program's own. The user's name is all the user sees and keeps: the import's tree shows it, the
// run's object file written back by Recalculate cuts holds it byte for byte, and a section imported
// into another project goes in under it (with a prefix where one fits) and is saved and opened again
// so; nothing of the project it goes into changes, and nothing read is left behind.
TEST_F(DialogFields, ThePrefixesOfTheProgramsOwnReadsKeepNamesWithinTheLimit)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settle();
    const auto told = [&] {
        const QString all = (messageTexts() + user.texts()).join(" | ");
        gui_test::userMessages().clear();
        user.questions.clear();
        return all;
    };
    // The lines of a file that hold the text, in order.
    const auto linesHolding = [](const QString& file, const QString& text) {
        QStringList out;
        for (const QString& line : QString::fromUtf8(bytesOf(file)).split('\n'))
            if (line.contains(text))
                out << line;
        return out;
    };
    // Each line without the blanks after it.
    const auto trimmed = [](QStringList lines) {
        for (QString& line : lines)
            while (line.endsWith(' '))
                line.chop(1);
        return lines;
    };
    // An object file's objects, one text each.
    const auto objectsOf = [](const QString& file) {
        QStringList objects = QString::fromUtf8(bytesOf(file)).split("\n \n", Qt::SkipEmptyParts);
        objects.sort();
        return objects;
    };
    const auto realObjects = [&] {
        const QSet<QString> all = gui.proxy()->browseRealObjects("", "");
        QStringList names(all.begin(), all.end());
        names.sort();
        return names;
    };
    QStringList seen, expected;
    for (const int length : {125, 131, 132}) {
        // The example with its flare named by `length` characters.
        const QString name = "flare" + QString(length - 5, QChar('x'));
        const QString folder = dir.filePath(QString("long%1").arg(length));
        QDir().mkpath(folder);
        const QString project = copyExampleProject(folder);
        const QString kob = folder + "/horn.zoral_data/geometry.kob";
        QString objects = QString::fromUtf8(bytesOf(kob));
        objects.replace(QRegularExpression("\\bflare\\b"), name);
        {
            QFile out(kob);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(objects.toUtf8());
        }
        ASSERT_NO_FATAL_FAILURE(reopen(gui, project));
        ASSERT_TRUE(analyse(gui)) << joined(messageTexts());
        told();

        // The SWE export reads the run's objects for its preview.
        ModalAnswers swe;
        bool shown = false;
        swe.once<ExportSwe>([&](ExportSwe& dialog) {
            shown = true;
            typeInto(dialog.tUnitLineEdit->lineEdit(), "-0.02", Qt::Key_Tab);
            press(dialog.buttonBox->button(QDialogButtonBox::Ok));
        });
        finishRuns(swe, nullptr, nullptr);
        const QString sph = folder + "/long.sph";
        user.files = {sph};
        gui.form().action(ActionId::Export_SWE)->trigger();
        settle();
        seen << QString("%1: SWE %2%3 [%4]")
                    .arg(length)
                    .arg(shown ? "shown" : "not shown")
                    .arg(QFileInfo(sph).size() > 100 ? ", exported" : "")
                    .arg(told());

        // Results > Pattern Cuts > Recalculate cuts... with 5 phi cuts: the run's object file written
        // back holds the name as it did.
        const QString runObjects = folder + "/horn.zoral_data/Analysis_0001/geometry.kob";
        const QStringList nameLines = linesHolding(runObjects, name);
        int phiCuts = 0;
        {
            ModalAnswers cuts;
            cuts.once<analysis::CalculateCuts>([&](analysis::CalculateCuts& dialog) {
                dialog.findChild<QSpinBox*>("phiN")->setValue(5);
                press(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
            });
            finishRuns(cuts, nullptr, nullptr);
            gui.tabWidget()->setCurrentIndex(kTabResults);
            analysis::AnalysisManager& results = *gui.results().resultsTree();
            results.expandAll();
            QAction* recalculate =
                clickedRowEntry(results, findRow(results.model(), {}, "Cuts"), "Recalculate cuts...");
            ASSERT_TRUE(recalculate);
            recalculate->trigger();
            settle();
            for (const QString& line : linesHolding(runObjects, "phi_range"))
                phiCuts = line.contains("np: 5.0") ? 5 : phiCuts;
        }
        const QStringList nameLinesAfter = linesHolding(runObjects, name);
        seen << QString("%1: cuts %2, %3 lines of the name%4%5 [%6]")
                    .arg(length)
                    .arg(phiCuts == 5 ? "recalculated" : "not recalculated")
                    .arg(nameLines.size())
                    .arg(nameLinesAfter == nameLines                     ? " kept byte for byte"
                         : trimmed(nameLinesAfter) == trimmed(nameLines) ? " kept, the header's blanks after it widened"
                                                                         : ": " + nameLinesAfter.join(" / "))
                    .arg(linesHolding(runObjects, "CalculateCuts").isEmpty() ? "" : ", the prefix written")
                    .arg(told());

        // File > Import > Horn Geometry of the project's own file: its section in the import's tree
        // under its name, read under a name the analysis program holds; Cancel leaves the project's
        // objects as they were, and so does OK on the section of 132 characters, whose name the
        // project already holds: with no room for a prefix the two could not be told apart.
        const QStringList before = realObjects();
        QStringList tree, loaded;
        const DialogRunner previous = setEditingDialogRunner([&](QDialog& dialog) {
            auto* items = dialog.findChild<QTreeWidget*>("treeWidget");
            for (QTreeWidgetItemIterator it(items); *it; ++it)
                if ((*it)->text(0) == name) {
                    tree << "the section";
                    items->setCurrentItem(*it);
                }
            for (const QString& object : gui.proxy()->browseRealObjects("single_depth_corrugated_section", ""))
                if (!before.contains(object))
                    loaded << QString("read as %1 characters").arg(object.size());
            dialog.resize(1400, 260);
            QDir().mkpath(SCREENSHOT_DIR);
            dialog.grab().save(QString("%1/import_tree_%2.png").arg(SCREENSHOT_DIR).arg(length));
            return int(length == 132 ? QDialog::Accepted : QDialog::Rejected);
        });
        user.files = {project};
        gui.form().action(ActionId::Import_geometry)->trigger();
        settle();
        setEditingDialogRunner(previous);
        seen << QString("%1: import %2 %3, %4 [%5]")
                    .arg(length)
                    .arg(tree.join(", "), loaded.join(", "))
                    .arg(realObjects() == before ? "the project as it was" : "the project changed")
                    .arg(told());

        // The section imported into the example and put at its aperture, then saved and opened again.
        const QString other = dir.filePath(QString("into%1").arg(length));
        QDir().mkpath(other);
        const QString into = copyExampleProject(other);
        const QString intoObjects = other + "/horn.zoral_data/geometry.kob";
        ASSERT_NO_FATAL_FAILURE(reopen(gui, into));
        gui.form().action(ActionId::Save)->trigger();
        settle();
        const QStringList ownBefore = objectsOf(intoObjects);
        gui.tabWidget()->setCurrentIndex(kTabGeometry);
        settle();
        gui.geometry().hornView()->zoomExtendsAll();
        settle();
        const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
        const int modules = horn->moduleCount();
        const DialogRunner picking = setEditingDialogRunner([&](QDialog& dialog) {
            auto* items = dialog.findChild<QTreeWidget*>("treeWidget");
            for (QTreeWidgetItemIterator it(items); *it; ++it)
                if ((*it)->text(0) == name)
                    items->setCurrentItem(*it);
            return int(QDialog::Accepted);
        });
        user.files = {project};
        gui.form().action(ActionId::Import_geometry)->trigger();
        settle();
        setEditingDialogRunner(picking);
        views::HornWidgetGL* view = gui.geometry().hornView();
        const QPoint aperture = view->window().toPixel(horn->outputPoint().x().value(), 0).toPoint();
        sendMouse(view, QEvent::MouseMove, aperture);
        sendClick(view, aperture);
        settle();
        QString inserted;
        for (int m = modules; m < horn->moduleCount(); ++m)
            if (horn->moduleAt(m)->object() && horn->moduleAt(m)->object()->type() == "single_depth_corrugated_section")
                inserted = QString::fromStdString(horn->moduleAt(m)->object()->name());
        const auto keptAs = [&](const QString& kept) {
            return kept == name          ? QString("the name")
                   : kept.endsWith(name) ? QString("%1 and the name").arg(kept.chopped(name.size()))
                   : kept.isEmpty()      ? QString("nothing")
                                         : kept;
        };
        gui.form().action(ActionId::Save)->trigger();
        settle();
        QStringList gone;  // the project's own objects the save no longer holds as they were
        const QStringList ownAfter = objectsOf(intoObjects);
        for (const QString& object : ownBefore)
            if (!ownAfter.contains(object))
                gone << object.section(' ', 0, 0).trimmed();
        ASSERT_NO_FATAL_FAILURE(reopen(gui, into));
        QString reopened;
        for (int m = 0; m < gui.project()->horn()->moduleCount(); ++m)
            if (const link::ClassBasePtr o = gui.project()->horn()->moduleAt(m)->object();
                o && o->type() == "single_depth_corrugated_section" && o->name() != "flare")
                reopened = QString::fromStdString(o->name());
        seen << QString("%1: inserted as %2, reopened as %3, changed of the project: %4 [%5]")
                    .arg(length)
                    .arg(keptAs(inserted), keptAs(reopened), gone.join(", "))
                    .arg(told());
    }
    // The section goes in after the flare, which ends wider than it starts: the outline's refusal
    // names it as the project holds it.
    const auto outline = [](const QString& kept) {
        return "ZORAL: Every run of the horn will stop until its outline is mended: The input radius of a horn "
               "section must match the output radius of the previous section: flare ends at 25.0 mm, " +
               kept +
               " starts at 10.5 mm. Move the exterior's points, or change the sections, before the horn is "
               "analysed.";
    };
    const auto flare = [](int length) { return "flare" + QString(length - 5, QChar('x')); };
    expected << "125: SWE shown, exported []"
             << "125: cuts recalculated, 2 lines of the name kept, the header's blanks after it widened []"
             << "125: import the section read as 128 characters, the project as it was []"
             << "125: inserted as i1_ and the name, reopened as i1_ and the name, changed of the project: horn [" +
                    outline("i1_" + flare(125)) + "]"
             << "131: SWE shown, exported []"
             << "131: cuts recalculated, 2 lines of the name kept, the header's blanks after it widened []"
             << "131: import the section read as 132 characters, the project as it was []"
             << "131: inserted as i and the name, reopened as i and the name, changed of the project: horn [" +
                    outline("i" + flare(131)) + "]"
             << "132: SWE shown, exported []"
             << "132: cuts recalculated, 2 lines of the name kept byte for byte []"
             << "132: import the section read as 132 characters, the project as it was [ZORAL: The import failed: the "
                "project holds an object named " +
                    flare(132) + " already, and the name of that object of " + dir.filePath("long132") +
                    "/horn.zoral_data/geometry.kob has no room left for a prefix that would tell the two "
                    "apart.\nRename one of them.]"
             << "132: inserted as the name, reopened as the name, changed of the project: horn [" +
                    outline(flare(132)) + "]";
    EXPECT_EQ(joined(seen), joined(expected));
}
