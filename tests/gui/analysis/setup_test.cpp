// setup_test.cpp — the analysis set-up against the real zoral-analysis holding the example horn: the
// project's analysis list, adding and removing analyses with undo, run comments, the set-up page's
// refresh and edits, the launcher's table and name check, and the cut and radius rules of a run's
// preparation.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisSetupCommands.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "FilterInputDialog.h"
#include "GeneratedObject.h"
#include "HornProject.h"
#include "MirrorFactory.h"
#include "SegmentationPreview.h"
#include "SubAnalysisPreparation.h"
#include "TError.h"
#include "ValueLineEdits.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <ostream>

using namespace zoral::geometry;

// Texts in failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString, which a Qt build can be configured to change.
QT_END_NAMESPACE

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::analysis;

namespace {

const std::filesystem::path kExamples = std::filesystem::path(ZORAL_SOURCE_DIR) / "examples";

// The example project's objects in the real analysis program, and its document over them.
struct ExampleProject : ::testing::Test {
    // The order matters: the program has to run before it can read the geometry file, and the
    // project is filled from what the program then holds. A fatal failure here makes GoogleTest
    // skip the test body, so the tests can rely on a valid geometry and exactly one analysis,
    // horn1.
    void SetUp() override
    {
        gui_test::userMessages().clear();
        ASSERT_TRUE(session.start());
        session.proxy->readAllFiles((kExamples / "horn.zoral_data" / "geometry.kob").string());
        project = app::HornProject::create(nullptr);
        project->loadFromAnalysisModule(*session.proxy);
        ASSERT_TRUE(project->hasValidGeometry());
        ASSERT_EQ(project->analysisCount(), 1);
        // Analyses added by the tests take their range from this value, 10 GHz to 12 GHz. The
        // loaded horn1 keeps its own 14 GHz to 16 GHz.
        project->setDesignFrequency(kavro::Unit("GHz", 10));
    }
    void TearDown() override
    {
        // The project goes first, while the session whose proxy filled it is still there.
        project.reset();
        session.end();
    }
    // Adds an analysis as the set-up page does; returns it.
    ClassBasePtr add(const QString& name, const QString& excitation = "Fundamental Mode")
    {
        // Row -1 appends. push() runs the command's redo at once, so the analysis exists when it
        // is read from the command on the line after. The stack owns the command; the raw pointer
        // is used no longer than that.
        auto* command =
            new CommandAddRemoveAnalysis(true, name, excitation, -1, nullptr, project, project->designFrequency());
        project->undoStack()->push(command);
        return command->analysis();
    }
    gui_test::RealAnalysisSession session;
    std::shared_ptr<app::HornProject> project;
};

// Reads the display texts of the top-level rows. A cell without data becomes an empty string, so
// the list keeps one entry per row.
QStringList column(const QAbstractItemModel& model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, c).data().toString();
    return texts;
}

}  // namespace

// Worked through: 35e9 has a log10 of about 10.54, so the added amount is 2·10^9 and the end 37e9;
// 999 has 2.99, which adds 2·10^1 and gives 1019. A start of exactly 1 belongs to the plain + 2
// case, as the formula would give 1.2 instead of 3.
TEST(AnalysisSetup, DefaultEndFrequencyAddsTwoOfTheNextLowerDecade)
{
    struct Case {
        double start, end;
    };
    // f0 + 2·10^(floor(log10 f0) - 1) above 1 Hz, f0 + 2 below.
    for (const Case& c :
         {Case{10e9, 12e9}, Case{35e9, 37e9}, Case{15e9, 17e9}, Case{1, 3}, Case{0.5, 2.5}, Case{999, 1019}}) {
        SCOPED_TRACE(c.start);
        // The tolerance scales with the expected value, since the cases run from 2.5 to 3.7e10.
        EXPECT_NEAR(defaultEndFrequency(c.start), c.end, 1e-6 * c.end);
    }
}

TEST_F(ExampleProject, AnalysisListShowsNamesAndExcitationsAndKeepsRowsByIdentity)
{
    AnalysisListModel& list = *project->analysisList();
    EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), "Mode Type");
    // Row headers count from 1, so section 2 reads 3.
    EXPECT_EQ(list.headerData(2, Qt::Vertical).toInt(), 3);
    add("Tx");
    add("Tracking", "Tracking Mode");
    EXPECT_EQ(column(list, 0), QStringList({"horn1", "Tx", "Tracking"}));
    EXPECT_EQ(column(list, 1), QStringList({"Fundamental Mode", "Fundamental Mode", "Tracking Mode"}));
    // The list has three rows here, so row 5 gives no data instead of failing.
    EXPECT_FALSE(list.index(5, 0).data().isValid());
    EXPECT_FALSE(list.data(list.index(1, 0), Qt::ToolTipRole).isValid());
    // Names are matched with their case: "tx" does not find "Tx". A miss is -1 for the row and
    // null for the object.
    EXPECT_EQ(list.rowOfName("Tx"), 1);
    EXPECT_EQ(list.rowOfName("tx"), -1);
    EXPECT_EQ(list.findByName("tx"), nullptr);

    // A row past the end appends; removing an object that is not listed emits nothing.
    const ClassBasePtr stray = createMirror("corrugated_horn_mode_matching", "stray", 0);
    list.insertAnalysis(10, stray);
    EXPECT_EQ(list.rowOfName("stray"), 3);
    list.removeAnalysis(stray);
    // The spy is created after the first removal, so it sees the second one alone.
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    list.removeAnalysis(stray);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(list.rowCount(), 3);
}

// Compares objects by pointer throughout: undo and redo must bring back the very object, not a
// rebuilt one of the same name, or references held elsewhere would point at a stale analysis.
TEST_F(ExampleProject, AddedAnalysisStartsFromTheDesignFrequencyAndUndoRedoKeepsTheSameObject)
{
    const ClassBasePtr tx = add("Tx");
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->name(), "Tx");
    const ClassBasePtr range = frequencyRangeOf(tx);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->name(), "Tx_freq");
    // value() is in hertz, although the design frequency was given in GHz.
    EXPECT_DOUBLE_EQ(startFrequency(range).value(), 10e9);
    EXPECT_DOUBLE_EQ(endFrequency(range).value(), 12e9);
    EXPECT_EQ(numberOfFrequencies(range), 3);
    // The tracking mode is filled in even for a fundamental analysis.
    EXPECT_EQ(itemAt(tx, "tracking_mode:mode"), "TE21");
    EXPECT_EQ(itemAt(tx, "excitation"), "fundamental_mode");
    EXPECT_EQ(itemAt(tx, "exterior_analysis"), "on");
    EXPECT_EQ(referenceAt(tx, "horn"), project->hornObject());
    // Three frequencies include both ends: (12 - 10) / (3 - 1) gives steps of 1 GHz.
    EXPECT_EQ(frequencyTexts(range), QStringList({"10.0 GHz", "11.0 GHz", "12.0 GHz"}));
    // The analysis program holds both.
    EXPECT_TRUE(session.proxy->browseRealObjects("frequency_range", "Tx").contains("Tx_freq"));

    const ClassBasePtr tracking = add("Rx", "Tracking Mode");
    EXPECT_EQ(itemAt(tracking, "excitation"), "tracking_mode");
    EXPECT_EQ(itemAt(tracking, "exterior_analysis"), "off");
    // A text that matches neither excitation is no error.
    const ClassBasePtr other = add("Odd", "Something else");
    EXPECT_EQ(itemAt(other, "excitation"), "fundamental_mode");  // the class default, untouched

    QUndoStack& stack = *project->undoStack();
    EXPECT_EQ(stack.text(0), "add analysis Tx");  // the Edit menu names the step by its analysis
    // The two steps undone are Odd and then Rx. The single redo brings Rx back at row 2, behind
    // horn1 and Tx.
    stack.undo();
    stack.undo();
    EXPECT_EQ(project->analysisList()->rowOfName("Rx"), -1);
    stack.redo();
    EXPECT_EQ(project->analysisList()->objectAt(2), tracking);
    // Removing the middle row and undoing puts the same object back at row 1.
    project->pushCommand(new CommandAddRemoveAnalysis(false, "Tx", "Fundamental Mode", -1, nullptr, project,
                                                      project->designFrequency()));
    EXPECT_EQ(column(*project->analysisList(), 0), QStringList({"horn1", "Rx"}));
    stack.undo();
    EXPECT_EQ(project->analysisList()->objectAt(1), tx);
    // After the undo the analysis program knows the object too, not just the list.
    EXPECT_TRUE(session.proxy->objectExists("Tx"));
}

// Sets a comment on a run of each of the three kinds, changes them all in one command and undoes
// it. The tolerance run keeps "changed", while the other two return to their earlier texts.
TEST(AnalysisSetup, CommentUndoRestoresAnalysisAndOptimisationRunsOnly)
{
    QTemporaryDir dir;
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    tree.setup()->addAnalysis("A1");
    tree.setup()->addOptimisation("O1");
    tree.setup()->addTolerance("T1");
    tree.setup()->setComment("A1", "first");
    tree.setup()->setComment("O1", "optimised");
    tree.setup()->setComment("T1", "tolerance");
    QUndoStack stack;
    stack.push(new CommandChangeComments(&tree, {{"A1", "new"}, {"O1", "other"}, {"T1", "changed"}}));
    EXPECT_EQ(tree.setup()->comment("A1"), "new");
    EXPECT_EQ(stack.text(0), "edit comments");
    stack.undo();
    EXPECT_EQ(tree.setup()->comment("A1"), "first");
    EXPECT_EQ(tree.setup()->comment("O1"), "optimised");
    EXPECT_EQ(tree.setup()->comment("T1"), "changed");
    // Without a tree both directions do nothing. They are called directly here, with no stack in
    // between.
    CommandChangeComments nowhere(nullptr, {{"A1", "x"}});
    nowhere.redo();
    nowhere.undo();
    EXPECT_EQ(tree.setup()->comment("A1"), "first");
}

TEST_F(ExampleProject, SetUpPageFollowsTheCurrentAnalysisAndPushesOneCommandPerEdit)
{
    AnalysisTab tab;
    // Before a project is set the page has no current analysis: the box is disabled and its title
    // has empty brackets.
    EXPECT_FALSE(tab.settingsBox()->isEnabled());
    EXPECT_EQ(tab.settingsBox()->title(), "Settings for analysis <>");
    const ClassBasePtr tx = add("Tx");
    add("Rx", "Tracking Mode");
    tab.setProject(project);
    // A fixed size keeps the screenshots below comparable between runs.
    tab.resize(944, 657);
    EXPECT_TRUE(tab.settingsBox()->isEnabled());
    EXPECT_EQ(tab.settingsBox()->title(), "Settings for analysis <horn1>");
    tab.table()->setCurrentIndex(project->analysisList()->index(1, 0));
    EXPECT_EQ(tab.currentAnalysis(), tx);
    EXPECT_EQ(tab.settingsBox()->title(), "Settings for analysis <Tx>");
    EXPECT_EQ(tab.excitationBox()->title(), "Excitation <Fundamental Mode, TE11>");
    // Derived from the range: (12 GHz - 10 GHz) / (3 - 1).
    EXPECT_EQ(tab.frequencyStep()->text(), "1.0 GHz");
    auto* modes = tab.findChild<TItemLineEdit*>("comboBoxModes");
    QStringList listed;
    for (int i = 0; i < modes->comboBox()->count(); ++i)
        listed << modes->comboBox()->itemText(i);
    EXPECT_EQ(listed, QStringList({"TE21", "TM01", "TE01"}));
    // The example horn has an exterior and no subreflector, and no smooth-walled section.
    EXPECT_TRUE(tab.findChild<QCheckBox*>("checkBoxUseExterior")->isEnabled());
    EXPECT_FALSE(tab.findChild<QCheckBox*>("checkBoxSub")->isEnabled());
    EXPECT_FALSE(tab.findChild<QWidget*>("doubleSpinBoxInteriorSegmentation")->isEnabled());
    // QPixmap::save does not create folders, so the directory has to exist first.
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(tab.grab().save(QString(SCREENSHOT_DIR) + "/analysis_tab_fundamental.png"));

    // Typing 120 is three steps: 1, 12, 120.
    QUndoStack& stack = *project->undoStack();
    // Taken before the box is cleared, so the count below also shows that clearing pushes no
    // command.
    const int before = stack.count();
    auto* count = tab.findChild<QSpinBox*>("spinBoxNoFreqs");
    count->clear();
    QTest::keyClicks(count, "120");
    ASSERT_EQ(stack.count(), before + 3);
    EXPECT_EQ(stack.text(before), "Changed number of frequencies");
    EXPECT_EQ(numberOfFrequencies(frequencyRangeOf(tx)), 120);
    // Undoes the last keystroke alone: 120 goes back to 12, not to the value before typing.
    stack.undo();
    EXPECT_EQ(count->value(), 12);  // the page follows the object

    // Detailed data off, exterior off: one command each, with their texts.
    tab.findChild<QCheckBox*>("checkBoxDetailedAnalysis")->click();
    EXPECT_EQ(itemAt(tx, "detailed_analysis_data"), "off");
    // count() includes undone steps, but pushing a command drops them, so the last index is the
    // command just pushed and not the undone step to 120.
    EXPECT_EQ(stack.text(stack.count() - 1), "Changed disable detailed analysis");
    tab.findChild<QCheckBox*>("checkBoxUseExterior")->click();
    EXPECT_EQ(itemAt(tx, "exterior_analysis"), "off");
    EXPECT_EQ(stack.text(stack.count() - 1), "Changed disabled exterior analysis");
    EXPECT_FALSE(tab.findChild<QWidget*>("doubleSpinBoxExteriorSegmentation")->isEnabled());
    // A ratio box left unchanged pushes nothing.
    const int unchanged = stack.count();
    // The signal is emitted by hand, as if the user had left the box without typing.
    emit tab.findChild<QDoubleSpinBox*>("doubleSpinBoxPolarisationRatioReal")->editingFinished();
    EXPECT_EQ(stack.count(), unchanged);

    // Row 2 is Rx, the tracking analysis. Its exterior box is disabled, although the same horn
    // offered it for the fundamental mode of Tx.
    tab.table()->setCurrentIndex(project->analysisList()->index(2, 0));
    EXPECT_EQ(tab.excitationBox()->title(), "Excitation <Tracking Mode>");
    EXPECT_FALSE(tab.findChild<QCheckBox*>("checkBoxUseExterior")->isEnabled());
    auto* rotation = tab.findChild<QComboBox*>("comboBoxRotation");
    // Choosing an entry writes the angle to the object: the second entry stands for 45 degrees.
    rotation->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(realAt(project->analysisList()->objectAt(2), "tracking_mode:rotation"), 45);
    EXPECT_TRUE(tab.grab().save(QString(SCREENSHOT_DIR) + "/analysis_tab_tracking.png"));
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(ExampleProject, AddRefusesTheReservedNameAndDeleteRemovesTheSelectedRow)
{
    AnalysisTab tab;
    tab.setProject(project);
    QStringList offered;
    QString answer = "ALL";
    // Stands in for the add dialog. It captures answer by reference, so the test changes the next
    // reply by assigning to it; returning true means the user accepted.
    tab.setAddQuestion([&](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
        offered = proposals;
        name = answer;
        excitation = "Fundamental Mode";
        return true;
    });
    tab.findChild<QPushButton*>("pushButtonAddAnalysis")->click();
    EXPECT_EQ(offered, QStringList({"Tx", "Rx", "Tracking"}));
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    // The name is checked after the question was answered. A refusal gives one message and leaves
    // the list as it was.
    EXPECT_EQ(gui_test::userMessages()[0].text, "Failed to create analysis.. \nALL is a reserved name!");
    EXPECT_EQ(project->analysisCount(), 1);

    // Merely beginning with the reserved word, in small letters, is no reason to refuse. The new
    // analysis becomes the current one at once.
    answer = "all_1";
    tab.findChild<QPushButton*>("pushButtonAddAnalysis")->click();
    ASSERT_EQ(project->analysisCount(), 2);
    EXPECT_EQ(tab.currentAnalysis()->name(), "all_1");
    tab.table()->selectRow(1);
    tab.findChild<QPushButton*>("pushButtonDeleteAnalysis")->click();
    EXPECT_EQ(project->analysisCount(), 1);
    project->undoStack()->undo();
    // Undoing the deletion puts the analysis back at its old row.
    EXPECT_EQ(project->analysisList()->rowOfName("all_1"), 1);
}

// The geometry is checked before the user is asked anything. If the question did run, it would set
// asked and accept, so both the flag and the message tell whether the order holds.
TEST(AnalysisSetup, AddWithoutAValidGeometryExplainsWhy)
{
    // This test has no fixture to empty the message list, so it does so itself before counting.
    gui_test::userMessages().clear();
    const std::shared_ptr<app::HornProject> empty = app::HornProject::create(nullptr);
    AnalysisTab tab;
    tab.setProject(empty);
    bool asked = false;
    tab.setAddQuestion([&](QWidget*, const QStringList&, QString&, QString&) { return asked = true; });
    tab.findChild<QPushButton*>("pushButtonAddAnalysis")->click();
    EXPECT_FALSE(asked);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "No valid geometry was found in the project.\nPlease create the "
              "desired horn geometry prior\nto specifying analyses.");
}

TEST_F(ExampleProject, LauncherTableShowsRangesAndStepsAndWritesStepsOnStart)
{
    const ClassBasePtr tx = add("Tx");
    // Takes the range away from Tx, so that row 1 of the table shows what an analysis without one
    // looks like.
    setReferenceAt(tx, "frequency", nullptr);
    AnalysisStartModel model(project);
    EXPECT_EQ(model.columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Enabled", "No. Freq. Steps", "Freq. Range", "Freq. Step"}));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "Tx");
    // Row 0 is horn1 with its own range. Three frequencies over 2 GHz give the 1.0 GHz step
    // checked next.
    EXPECT_EQ(model.index(0, 2).data().toString(), "[14.0 GHz : 16.0 GHz]");
    EXPECT_EQ(model.index(0, 3).data().toString(), "1.0 GHz");
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Without a range the count is 0, and both the range and the step have a substitute text, so
    // the row stays in the table.
    EXPECT_EQ(model.index(1, 1).data().toInt(), 0);
    EXPECT_EQ(model.index(1, 2).data().toString(), "[Unknown frequency object]");
    EXPECT_EQ(model.index(1, 3).data().toString(), "-");
    EXPECT_EQ(model.flags(model.index(0, 2)), Qt::NoItemFlags);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // The number counts frequencies, not intervals: 5 of them over 2 GHz are 2 / (5 - 1) = 0.5 GHz
    // apart.
    EXPECT_TRUE(model.setData(model.index(0, 1), 5, Qt::EditRole));
    EXPECT_EQ(model.index(0, 3).data().toString(), "0.5 GHz");
    // A 0 is accepted but stored as 1. One frequency has no distance to a next one, hence the "-"
    // for the step.
    EXPECT_TRUE(model.setData(model.index(0, 1), 0, Qt::EditRole));
    EXPECT_EQ(model.index(0, 1).data().toInt(), 1);
    EXPECT_EQ(model.index(0, 3).data().toString(), "-");
    EXPECT_FALSE(model.setData(model.index(0, 2), 3, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // Being enabled depends on the check mark alone: Tx counts although it has no range.
    EXPECT_EQ(model.enabledAnalyses(), std::vector<ClassBasePtr>{tx});
    // Unchecked rows still take their steps.
    model.setData(model.index(0, 1), 7, Qt::EditRole);
    // Writes the table's numbers to the range objects. Tx has no range at this point, so the call
    // also has to pass over a row with nothing to write to.
    model.applyFrequencySteps();
    EXPECT_EQ(numberOfFrequencies(frequencyRangeOf(project->analysisAt(0))), 7);
}

TEST(AnalysisSetup, CutLayoutFollowsTheExcitation)
{
    // A case lists what goes into the analysis first, then the expected layout: the last phi
    // angle, the number of phi cuts and the polarisation of the cuts.
    struct Case {
        const char *name, *excitation, *polarisation;
        double re;
        const char* mode;
        double phiEnd;
        int np;
        const char* cutPolarisation;
    };
    // A pure circular polarisation and the TM01 tracking mode need a single cut, at phi 0. With a
    // ratio of 0.5 the circular case needs three cuts up to 90, like the linear one, and stays
    // circular. The first three cases also hold TE21 without getting its 45, so the tracking mode
    // has no say under fundamental excitation.
    const Case cases[] = {
        {"linear_y", "fundamental_mode", "linear_y", 0, "TE21", 90, 3, "linear"},
        {"rhc pure", "fundamental_mode", "rhc", 0, "TE21", 0, 1, "circular"},
        {"rhc with ratio", "fundamental_mode", "rhc", 0.5, "TE21", 90, 3, "circular"},
        {"tracking TE21", "tracking_mode", "linear_x", 0, "TE21", 45, 3, "theta_phi"},
        {"tracking TM01", "tracking_mode", "linear_x", 0, "TM01", 0, 1, "theta_phi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassBasePtr a = createMirror("corrugated_horn_mode_matching", "a", 2);
        setItemAt(a, "excitation", c.excitation);
        setItemAt(a, "fundamental_mode:polarisation", c.polarisation);
        setRealAt(a, "fundamental_mode:polarisation_ratio_real", c.re);
        setItemAt(a, "tracking_mode:mode", c.mode);
        const CutLayout layout = cutLayout(a);
        EXPECT_EQ(layout.phiEnd, c.phiEnd);
        EXPECT_EQ(layout.phiPoints, c.np);
        // Both sides are C strings; EXPECT_EQ would compare their addresses.
        EXPECT_STREQ(layout.polarisation, c.cutPolarisation);
    }
}

TEST_F(ExampleProject, PatternRadiusReachesTheFarthestPointOfTheExterior)
{
    // Five aperture radii (5 · 25 mm) fall short of the outer wall's back corner at
    // (-145 mm, 21 mm) from the aperture centre.
    EXPECT_NEAR(maximumPatternRadius(*project), std::hypot(0.145, 0.021), 1e-9);
    const std::shared_ptr<app::HornProject> none = app::HornProject::create(nullptr);
    // A project without a horn has no points to measure and gets a fixed radius.
    EXPECT_EQ(maximumPatternRadius(*none), 2.0);
}

TEST_F(ExampleProject, LauncherNameCheckProposesAFreeFolderName)
{
    QTemporaryDir dir;
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    // The folder is made on disk and not entered in the tree, so the proposal of Analysis_0002
    // shows that existing folders count as taken.
    QDir(dir.path()).mkdir("Analysis_0001");
    AnalysisStart launcher(&tree, nullptr, project);
    EXPECT_EQ(launcher.nameEdit()->text(), "Analysis_0002");
    QStringList asked;
    bool takeProposal = false;
    // Replaces the question box. While takeProposal is false it answers "No", which must leave the
    // typed text alone and keep Ok disabled.
    launcher.setNameQuestion([&](QWidget*, const QString& title, const QString& text) {
        EXPECT_EQ(title, "Analysis Settings");
        asked << text;
        return takeProposal;
    });
    QPushButton* ok = launcher.buttonBox()->button(QDialogButtonBox::Ok);
    struct Case {
        const char* typed;
        const char* question;  // empty: no question
    };
    // The first case differs from the existing folder in the case of one letter and still counts
    // as taken. The blank, slash and trailing blank cases each give their own reason; the last
    // three must pass without a question.
    const Case cases[] = {
        {"analysis_0001",
         "The selected analysis name is not unique.\nSelect 'Ok' to use 'analysis_0001', or 'No' to edit some more..."},
        {"   ",
         "The selected analysis name is empty.\nSelect 'Ok' to use 'Analysis_0002', or 'No' to edit some more..."},
        {"../x",
         "The selected analysis name cannot be a folder name: it holds a \"/\", which separates folders.\nSelect "
         "'Ok' to use 'Analysis_0002', or 'No' to edit some more..."},
        {"Run 1 ",
         "The selected analysis name cannot be a folder name: it ends with a blank, which the commands to "
         "zoral-analysis drop.\nSelect 'Ok' to use 'Analysis_0002', or 'No' to edit some more..."},
        // Blanks inside a name and letters of any script are fine for a folder.
        {"Run 1", ""},
        {"Lauf \u00e4", ""},
        {"Fresh", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        asked.clear();
        launcher.nameEdit()->setText(c.typed);
        launcher.analysisNameEditingFinished();
        // *c.question is the first character: it is zero, and so false, for an empty string. The
        // same test then decides whether Ok may be enabled.
        EXPECT_EQ(asked, *c.question ? QStringList{c.question} : QStringList{});
        EXPECT_EQ(ok->isEnabled(), !*c.question);
        EXPECT_EQ(launcher.nameEdit()->text(), c.typed);
    }
    // Now the question is answered with "Ok": the proposal replaces the text and the button is
    // enabled again.
    takeProposal = true;
    launcher.nameEdit()->setText(" ");
    launcher.analysisNameEditingFinished();
    EXPECT_EQ(launcher.nameEdit()->text(), "Analysis_0002");
    EXPECT_TRUE(ok->isEnabled());
}

namespace {
// The cast is to a reference, so an object of another type throws std::bad_cast instead of
// yielding null.
QString textOf(const ClassBasePtr& object, const char* attribute)
{
    return dynamic_cast<GeneratedObject&>(*object).member(attribute)->text.textQString();
}
}  // namespace

TEST_F(ExampleProject, PreparationRegistersResultsAndMakesCutsFunctionsAndLegacyCopies)
{
    QTemporaryDir dir;
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    tree.setup()->addAnalysis("Run");
    const ClassBasePtr tx = add("Tx");
    const ClassBasePtr rx = add("Rx", "Tracking Mode");
    // Tx goes without detailed data while Rx keeps its default, so one run covers both shapes of
    // the result tree checked below.
    setItemAt(tx, "detailed_analysis_data", "off");
    QSettings settings;
    settings.setValue("Analysis/ProduceLegacyCuts", true);
    // Empties the program's function list, so that the count further down covers just the two
    // preparations.
    session.proxy->deleteFunctions();
    // Both calls append to the same list, which is why the objects of Tx come before those of Rx.
    std::vector<ClassBasePtr> created;
    prepareSubAnalysis("Run", tx, tree, *project, *session.proxy, settings, created);
    prepareSubAnalysis("Run", rx, tree, *project, *session.proxy, settings, created);
    // The settings outlast the test, so the switch is removed once it has served.
    settings.remove("Analysis/ProduceLegacyCuts");

    // The first legacy copy still exists when the second is made.
    std::vector<std::string> names;
    for (const ClassBasePtr& o : created)
        names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Tx_cut", "legacyCut", "Rx_cut", "legacyCut_0001"}));
    const ClassBasePtr cut = created[0];
    EXPECT_EQ(referenceAt(cut, "frequency"), frequencyRangeOf(tx));
    EXPECT_EQ(itemAt(cut, "near_far"), "far");
    EXPECT_EQ(itemAt(cut, "cut_type"), "polar");
    EXPECT_EQ(itemAt(cut, "polarisation"), "linear");
    EXPECT_EQ(realAt(cut, "theta_range:end"), 180);
    // np counts points: from a start at 0, 361 of them up to 180 are half a degree apart.
    EXPECT_EQ(qvariant_cast<kavro::Integer>(cut->valueByPath("theta_range:np")).value(), 361);
    EXPECT_EQ(realAt(cut, "phi_range:end"), 90);
    EXPECT_EQ(textOf(cut, "file_name"), "Tx/cut.edi");
    EXPECT_EQ(textOf(cut, "comment"), " ");
    EXPECT_EQ(textOf(created[1], "file_name"), "Tx/kavro.cut");
    EXPECT_EQ(itemAt(created[1], "file_format"), "KAVRO");
    // The objects alternate between cut and legacy copy, so index 2 is the cut of Rx. Its
    // polarisation and 45 degrees follow from the TE21 tracking mode.
    EXPECT_EQ(itemAt(created[2], "polarisation"), "theta_phi");
    EXPECT_EQ(realAt(created[2], "phi_range:end"), 45);
    EXPECT_EQ(textOf(tx, "output_file_name"), "Tx/reflections.edi");
    EXPECT_EQ(textOf(tx, "coef_file_name"), "Tx/reflections.dat");
    // get_modes and get_field for each analysis, and the legacy cut's get_field.
    EXPECT_EQ(session.channel()->browseFunctions().size(), 6u);
    session.proxy->deleteFunctions();

    // Without detailed data exactly the return loss, the beam parameters and the cuts.
    DomModel* model = tree.setup()->domModel();
    // The run is the single top row, and the analyses are its children in the order they were
    // prepared.
    const QModelIndex run = model->index(0, 0);
    EXPECT_EQ(column(*model, 0), QStringList{"Run"});
    QStringList txRows, rxRows;
    const QModelIndex txIndex = model->index(0, 0, run), rxIndex = model->index(1, 0, run);
    ASSERT_EQ(txIndex.data().toString(), "Tx");
    for (int r = 0; r < model->rowCount(txIndex); ++r)
        txRows << model->index(r, 0, txIndex).data().toString();
    for (int r = 0; r < model->rowCount(rxIndex); ++r)
        rxRows << model->index(r, 0, rxIndex).data().toString();
    // An exact list, so a detailed result that slips in for Tx fails here.
    EXPECT_EQ(txRows, QStringList({"Return Loss", "Pattern Cuts", "Beam Parameters vs. Frequency"}));
    // The detailed results of the tracking analysis, without transmission coefficients or surface
    // currents (it has no exterior analysis).
    EXPECT_TRUE(rxRows.contains("Additional Data")) << rxRows.join(", ").toStdString();
    // findElement takes the path by names, run first and then analysis. Below that the DOM is
    // searched by tag, where Additional_Data has an underscore that the shown text does not.
    const QDomElement additional =
        tree.setup()->findElement(QStringList{"Run", "Rx"}).firstChildElement("Additional_Data");
    EXPECT_FALSE(additional.firstChildElement("B_Radiation_Patterns").firstChildElement("Grid").isNull());
    EXPECT_TRUE(additional.elementsByTagName("Surface_Currents").isEmpty());
    EXPECT_FALSE(additional.elementsByTagName("Radiation_Pattern_3D").isEmpty());
    EXPECT_TRUE(QDir(dir.filePath("Run/Tx")).exists());

    // A legacy file name that leaves the analysis's folder is refused before anything is made.
    settings.setValue("Analysis/ProduceLegacyCuts", true);
    // The ".." would place the file beside the analysis's folder rather than in it.
    settings.setValue("Analysis/LegacyCutsName", "../x.cut");
    const ClassBasePtr third = add("Odd");
    EXPECT_THROW(prepareSubAnalysis("Run", third, tree, *project, *session.proxy, settings, created), TError);
    settings.remove("Analysis");
    // legacyCut and legacyCut_0001 are taken, so legacyCut_0002 is the name a third copy would
    // have received.
    EXPECT_FALSE(session.proxy->objectExists("legacyCut_0002"));
    session.proxy->deleteFunctions();
}

namespace {
// A plot record as the analysis program sends it (little-endian floats and integers).
void appendRecord(std::string& bytes, float y, float z, std::int32_t code)
{
    // Only bytes 4 to 11 and 24 to 27 are filled; the rest stay zero. memcpy writes the values in
    // the byte order of the machine, which therefore has to be little-endian for the record to
    // match.
    char record[32] = {};
    std::memcpy(record + 4, &y, 4);
    std::memcpy(record + 8, &z, 4);
    std::memcpy(record + 24, &code, 4);
    bytes.append(record, 32);
}
}  // namespace

TEST(SegmentationPreview, RecordsBecomeOneShiftedOutlineAndTitledWallParts)
{
    EXPECT_EQ(segmentationRequest("plotset", "horn_plot1"),
              "command object plotset get_xyz_plot  (plot_objects:sequence(ref(horn_plot1)))");
    struct Case {
        int parts;
        QStringList titles;
    };
    // The number of parts selects the titles: six with a subreflector, four without, upper parts
    // before lower ones. A lone part matches neither and gets an empty title.
    const Case cases[] = {
        {6,
         {"Horn Interior Upper Part", "Horn Exterior Upper Part", "Subreflector Upper Part", "Horn Interior Lower Part",
          "Horn Exterior Lower Part", "Subreflector Lower Part"}},
        {4,
         {"Horn Interior Upper Part", "Horn Exterior Upper Part", "Horn Interior Lower Part",
          "Horn Exterior Lower Part"}},
        {1, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        std::string bytes;
        for (int p = 0; p < c.parts; ++p) {
            // The first half of the parts lies above the axis and the second half below it. With
            // one part the half is 0, so that part is a lower one.
            const float sign = p < c.parts / 2 ? 1.0f : -1.0f;
            // Code 3 starts a new part and code 2 draws a line to the point, so each pair makes
            // one part of two points.
            appendRecord(bytes, sign * 0.01f, -0.1f, 3);
            appendRecord(bytes, sign * 0.02f, 0.0f, 2);
        }
        appendRecord(bytes, 0.5f, 0.5f, 3);  // a lone start: a move, no part
        // Four bytes are too few for a 32-byte record and have to be left out without reading past
        // the end.
        bytes += "tail";                     // not a whole record
        const SegmentationOutline outline = segmentationOutline(bytes.data(), bytes.size());
        QStringList titles;
        for (const SegmentationPart& part : outline.parts)
            titles << part.title;
        EXPECT_EQ(titles, c.titles);
        // The parts keep the received values; the outline is shifted to non-negative coordinates.
        EXPECT_FLOAT_EQ(static_cast<float>(outline.parts[0].z[0]), -0.1f);
        // The lowest z is -0.1 and the lower parts have negative y, so without the shift the box
        // would begin below 0. The check for 0 on the left rules out a shift that is too large.
        const QRectF box = outline.path.boundingRect();
        EXPECT_GE(box.left(), 0.0);
        EXPECT_GE(box.top(), 0.0);
        EXPECT_NEAR(box.left(), 0.0, 1e-6);
        // Two elements for each part and one for the lone start: six parts give 13.
        EXPECT_EQ(outline.path.elementCount(), 2 * c.parts + 1);
    }
    // No bytes at all give an outline without parts.
    EXPECT_TRUE(segmentationOutline("", 0).parts.empty());
}

TEST_F(ExampleProject, PreviewPlotsTheCurrentAnalysisThroughTheObjectsItCreated)
{
    // Objects of the proposed names already exist: one of them plots nothing.
    const ClassBasePtr oldSet = createMirror("plot_settings", "plotset", 0);
    const ClassBasePtr oldPlot = createMirror("corrugated_horn_mode_matching_plot", "horn_plot1", 0);
    session.proxy->writeObjects({oldSet, oldPlot});
    AnalysisTab tab;
    tab.setProject(project);
    int shown = 0;
    SegmentationOutline seen;
    // Takes the place of showing the dialog, so nothing blocks. The outline is copied out because
    // it is examined after the click has returned.
    tab.setPreviewShow([&](SegmentationPreviewDialog& dialog, const SegmentationOutline& outline) {
        ++shown;
        seen = outline;
        EXPECT_EQ(dialog.windowTitle(), "Segmentation Preview");
        EXPECT_FALSE(dialog.view()->scene()->items().isEmpty());
    });
    tab.findChild<QPushButton*>("pushButtonPreviewSegmentation")->click();
    ASSERT_EQ(shown, 1);
    // Streamed only when the check fails, so element 0 is read only if there is a message.
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    ASSERT_GE(seen.parts.size(), 2u);
    EXPECT_EQ(seen.parts[0].title, "Horn Interior Upper Part");
    // The interior's upper wall runs from the feed's 9.5 mm radius at its input, 140 mm (feed,
    // converter and flare) before the aperture plane z = 0.
    const SegmentationPart& interior = seen.parts[0];
    // Coordinates are in metres, so 9.5 mm is 0.0095 and the length of 140 mm is -0.140.
    EXPECT_NEAR(*std::min_element(interior.y.begin(), interior.y.end()), 0.0095, 1e-6);
    EXPECT_NEAR(*std::min_element(interior.z.begin(), interior.z.end()), -0.140, 1e-6);
    EXPECT_NEAR(*std::max_element(interior.z.begin(), interior.z.end()), 0.0, 1e-6);
    // The temporary objects are gone again; the project's own stay.
    EXPECT_TRUE(session.proxy->objectExists("plotset"));
    // Searches for the prefix with an underscore, so the older plotset does not count as a
    // leftover.
    EXPECT_FALSE(session.proxy->browseRealObjects("plot_settings", "plotset_").size() > 0);
}

TEST_F(ExampleProject, AddDialogOffersTheProposalsAndTheTwoExcitations)
{
    AnalysisTab tab;
    tab.setProject(project);
    QString title;
    QStringList proposals, options;
    // Scheduled before the click, because the click opens a modal dialog and does not return until
    // it is closed. The timer fires inside the dialog's own event loop and finds it as the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FilterInputDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        for (int i = 0; i < dialog->comboBox()->count(); ++i)
            proposals << dialog->comboBox()->itemText(i);
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>())
            options << option->text();
        // Picks the second entry of both lists, Tracking Mode and Rx, so that a dialog returning
        // its defaults would fail the checks below.
        dialog->findChildren<QRadioButton*>().value(1)->setChecked(true);
        dialog->comboBox()->setCurrentIndex(1);
        // The dialog reacts to the button's pressed signal, so emitting it is enough to accept.
        emit dialog->okButton()->pressed();
    });
    tab.findChild<QPushButton*>("pushButtonAddAnalysis")->click();
    EXPECT_EQ(title, "Add analysis");
    EXPECT_EQ(proposals, QStringList({"Tx", "Rx", "Tracking"}));
    EXPECT_EQ(options, QStringList({"Fundamental Mode", "Tracking Mode"}));
    ASSERT_EQ(project->analysisCount(), 2);
    EXPECT_EQ(project->analysisAt(1)->name(), "Rx");
    EXPECT_EQ(itemAt(project->analysisAt(1), "excitation"), "tracking_mode");
    // The page has moved on to the added analysis without a selection being made in the table.
    EXPECT_EQ(tab.excitationBox()->title(), "Excitation <Tracking Mode>");
}
