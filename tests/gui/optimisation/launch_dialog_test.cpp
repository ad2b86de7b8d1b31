// launch_dialog_test.cpp — the optimisation launcher and its advanced settings offscreen, without
// an analysis program: what each setting pushes onto the undo stack (and what undo restores), which
// widgets the algorithm enables, the run-name check with its questions, the repeatable command
// file, the progress range, and the summary text window.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisProject.h"
#include "AnalysisStartModel.h"
#include "AnalysisValues.h"
#include "MirrorFactory.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationSummary.h"
#include "SummaryTextBrowser.h"
#include "ValueLineEdits.h"
#include "gui_test_support.h"
#include "optim/setting_limits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace zoral;
using namespace zoral::optimisation;

namespace {

// A project holding only an optimisation manager (no twin in an analysis program).
class SettingsProject : public analysis::AnalysisProject {
public:
    SettingsProject() : manager(createMirror("optimisation_manager", "optimiser", 2)) {}
    analysis::AnalysisListModel* analysisList() const override { return &list; }
    QUndoStack* undoStack() override { return &stack; }
    void pushCommand(QUndoCommand* command) override { stack.push(command); }
    void notifyChanged() override {}
    kavro::Unit designFrequency() const override { return kavro::Unit("GHz", 15); }
    ClassBasePtr hornObject() const override { return nullptr; }
    std::shared_ptr<Horn> horn() const override { return nullptr; }
    ClassBasePtr optimisationManager() const override { return manager; }
    bool hasValidGeometry() const override { return true; }
    void updateAnalysisModule(ZoralProxy&) override {}

    ClassBasePtr manager;
    mutable analysis::AnalysisListModel list;
    QUndoStack stack;
};

QStringList undoTexts(const QUndoStack& stack)
{
    QStringList texts;
    for (int i = 0; i < stack.count(); ++i)
        texts << stack.text(i);
    return texts;
}

QString item(const ClassBasePtr& manager, const char* path) { return analysis::itemAt(manager, path); }
int integer(const ClassBasePtr& manager, const char* path)
{
    return manager->valueByPath(path).value<kavro::Integer>().value();
}

struct Launcher : ::testing::Test {
    Launcher()
    {
        gui_test::userMessages().clear();
        tree.setup()->setProjectDirectory(QDir(dir.path()));
    }
    std::shared_ptr<SettingsProject> project = std::make_shared<SettingsProject>();
    QTemporaryDir dir;
    analysis::AnalysisManager tree;
    QWidget window;  // the main window the launcher's boxes belong to
};

}  // namespace

TEST_F(Launcher, FormTakesTheManagersValuesAndTheNextFreeName)
{
    QDir(dir.path()).mkdir("Optimise_0001");  // a folder alone takes a name
    OptimStart launcher(&window, &tree, project);
    EXPECT_EQ(launcher.windowTitle(), "ZORAL - Optimisation Launcher");
    EXPECT_EQ(launcher.nameEdit()->text(), "Optimise_0002");
    QStringList algorithms;
    for (int i = 0; i < launcher.algorithmBox()->count(); ++i)
        algorithms << launcher.algorithmBox()->itemText(i);
    EXPECT_EQ(algorithms, QStringList({"minmax", "least_squares", "nm_simplex", "genetic_algorithm"}));
    EXPECT_EQ(launcher.algorithmBox()->currentText(), "minmax");
    EXPECT_EQ(launcher.iterationsBox()->value(), integer(project->manager, "max_iterations"));
    // Filling the form made no command; the analyses table hides the run check box.
    EXPECT_EQ(project->stack.count(), 0);
    EXPECT_EQ(launcher.analysesModel()->columnCount(), 4);
    EXPECT_EQ(launcher.analysesTable()->model()->columnCount(), 3);
    EXPECT_EQ(launcher.analysesTable()->model()->headerData(0, Qt::Horizontal).toString(), "No. Freq. Steps");
}

TEST_F(Launcher, AlgorithmChoiceIsOneUndoStepAndTheMeasureFollowsOnlyMinmaxAndLeastSquares)
{
    OptimStart launcher(&window, &tree, project);
    const ClassBasePtr& m = project->manager;
    launcher.algorithmBox()->setCurrentText("nm_simplex");
    EXPECT_EQ(undoTexts(project->stack), QStringList{"select optimisation algorithm"});
    EXPECT_EQ(item(m, "optimisation_algorithm"), "nm_simplex");
    EXPECT_EQ(item(m, "objective_measure"), "minmax");
    EXPECT_EQ(project->stack.command(0)->childCount(), 1);

    launcher.algorithmBox()->setCurrentText("least_squares");
    EXPECT_EQ(project->stack.count(), 2);
    EXPECT_EQ(project->stack.command(1)->childCount(), 2);
    EXPECT_EQ(item(m, "optimisation_algorithm"), "least_squares");
    EXPECT_EQ(item(m, "objective_measure"), "least_squares");
    EXPECT_TRUE(launcher.iterationsBox()->isEnabled());

    launcher.algorithmBox()->setCurrentText("genetic_algorithm");
    EXPECT_FALSE(launcher.iterationsBox()->isEnabled());
    EXPECT_EQ(item(m, "objective_measure"), "least_squares");

    // One undo each: the least-squares step takes both attributes back.
    project->stack.undo();
    EXPECT_EQ(item(m, "optimisation_algorithm"), "least_squares");
    project->stack.undo();
    EXPECT_EQ(item(m, "optimisation_algorithm"), "nm_simplex");
    EXPECT_EQ(item(m, "objective_measure"), "minmax");
    project->stack.redo();
    EXPECT_EQ(item(m, "objective_measure"), "least_squares");
}

TEST_F(Launcher, IterationsAreWrittenOnEveryEndOfEditingClampedToTheBox)
{
    analysis::setIntegerAt(project->manager, "max_iterations", 250000);
    ASSERT_EQ(integer(project->manager, "max_iterations"), 250000);
    OptimStart launcher(&window, &tree, project);
    EXPECT_EQ(launcher.iterationsBox()->value(), 200000);
    // Unchanged, still written: the box's value goes back to the manager.
    emit launcher.iterationsBox()->editingFinished();
    EXPECT_EQ(undoTexts(project->stack), QStringList{"Changed max iterations"});
    EXPECT_EQ(integer(project->manager, "max_iterations"), 200000);
    launcher.iterationsBox()->setValue(12);
    emit launcher.iterationsBox()->editingFinished();
    EXPECT_EQ(integer(project->manager, "max_iterations"), 12);
    project->stack.undo();
    EXPECT_EQ(integer(project->manager, "max_iterations"), 200000);
}

TEST_F(Launcher, RunNameCheck)
{
    QDir(dir.path()).mkdir("Optimise_0001");
    OptimStart launcher(&window, &tree, project);
    std::vector<std::pair<QString, QString>> asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    launcher.setQuestion([&](QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) {
        EXPECT_EQ(parent, &window);
        asked.emplace_back(title, text);
        return answer;
    });
    QPushButton* ok = launcher.buttonBox()->button(QDialogButtonBox::Ok);
    QLineEdit* name = launcher.nameEdit();

    // A field the user did not change is not checked.
    emit name->editingFinished();
    EXPECT_TRUE(asked.empty());

    // A taken name: the next free one is offered; No keeps the text and disables Ok.
    name->setText("Optimise_0001");
    emit name->editingFinished();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Optimisation Settings");
    EXPECT_EQ(asked[0].second,
              "The selected optimisation name is not unique.\nSelect 'Ok' to use 'Optimise_0002', or 'No' to edit "
              "some more...");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(name->text(), "Optimise_0001");
    answer = QMessageBox::Ok;
    name->setText("Optimise_000");
    name->setText("Optimise_0001");
    emit name->editingFinished();
    EXPECT_EQ(name->text(), "Optimise_0002");
    EXPECT_TRUE(ok->isEnabled());

    // Cleared: said so, Ok off until a later check accepts a name.
    name->setText("x");
    name->clear();
    emit name->editingFinished();
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "Optimisation Settings");
    EXPECT_EQ(gui_test::userMessages()[0].text, "The selected optimisation name must not be empty!");
    EXPECT_FALSE(ok->isEnabled());
    name->setText("  Flare_run  ");  // blanks around a name are dropped
    emit name->editingFinished();
    EXPECT_EQ(name->text(), "Flare_run");
    EXPECT_TRUE(ok->isEnabled());

    // The name becomes a folder of the data folder: anything but one folder name is refused with
    // the reason and the first free default name offered.
    answer = QMessageBox::No;
    const std::pair<const char*, const char*> unfit[] = {
        {"..", "is \"..\", which names a folder of its own"},
        {".", "is \".\", which names a folder of its own"},
        {"../outside", "holds a \"/\", which separates folders"},
        {"a/b", "holds a \"/\", which separates folders"},
        {"a\\b", "holds the character \\, which the commands to zoral-analysis cannot carry"},
        {"tab\there", "holds a control character"},
        {"bell\a", "holds a control character"},
    };
    for (const auto& [typed, why] : unfit) {
        SCOPED_TRACE(typed);
        asked.clear();
        name->setText(typed);
        emit name->editingFinished();
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(name->text(), typed);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].second.toStdString(),
                  std::string("The selected optimisation name cannot be a folder name: it ") + why +
                      ".\nSelect 'Ok' to use 'Optimise_0002', or 'No' to edit some more...");
    }
    EXPECT_FALSE(QDir(dir.path()).exists("outside"));
    // Blanks inside a name are fine for a folder.
    asked.clear();
    name->setText("two words");
    emit name->editingFinished();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(ok->isEnabled());
}

// The derivative accuracy and the GA's bits are bounded by zoral-analysis's own rule: the dialog's
// fields and the manager's mirror take their limits from it, not from a copy of their own, so that a
// change of the rule's bounds moves the dialog with the analysis program's refusal.
TEST_F(Launcher, TheDerivativeAccuracyAndTheBitsTakeTheAnalysisProgramsRule)
{
    constexpr optimiser_limits::OpenRange delta = optimiser_limits::kDerivApproxDelta;
    constexpr optimiser_limits::ClosedCount bits = optimiser_limits::kGaNumberBits;
    OptimSettings settings(nullptr, "minmax", project->manager, project);
    const kavro::Real field = settings.derivativeAccuracyField()->real();
    EXPECT_EQ(field.minimum(), delta.minimum);
    EXPECT_EQ(field.maximum(), delta.maximum);
    EXPECT_TRUE(field.minimumExcluded() && field.maximumExcluded());
    EXPECT_EQ(settings.bitsBox()->minimum(), bits.minimum);
    EXPECT_EQ(settings.bitsBox()->maximum(), bits.maximum);

    const kavro::Real member = project->manager->valueByPath("deriv_approx_delta").value<kavro::Real>();
    EXPECT_EQ(member.minimum(), delta.minimum);
    EXPECT_EQ(member.maximum(), delta.maximum);
    EXPECT_TRUE(member.minimumExcluded() && member.maximumExcluded());
    const kavro::Integer count = project->manager->valueByPath("ga_number_bits").value<kavro::Integer>();
    EXPECT_EQ(count.minimum(), bits.minimum);
    EXPECT_EQ(count.maximum(), bits.maximum);
    // What each takes at the ends is what the rule admits.
    for (double v : {delta.minimum, delta.maximum, std::nextafter(delta.maximum, 0.0), 1e-7})
        EXPECT_EQ(field.admits(v), delta.admits(v)) << v;
    for (int v : {bits.minimum - 1, bits.minimum, bits.maximum, bits.maximum + 1})
        EXPECT_EQ(count.admits(v), bits.admits(v)) << v;
}

TEST_F(Launcher, SettingsDialogEnablesByAlgorithmAndPushesOneCommandPerChange)
{
    struct Case {
        const char* algorithm;
        bool accuracy, derivative, ga, measure;
    } cases[] = {
        {"minmax", true, true, false, false},
        {"least_squares", true, true, false, false},
        {"nm_simplex", true, false, false, true},
        {"genetic_algorithm", false, false, true, true},
    };
    for (const Case& c : cases) {
        OptimSettings settings(nullptr, c.algorithm, project->manager, project);
        EXPECT_EQ(settings.windowTitle(), "ZORAL - Advanced Optimisation Settings");
        EXPECT_EQ(settings.accuracyField()->isEnabled(), c.accuracy) << c.algorithm;
        EXPECT_EQ(settings.derivativeAccuracyField()->isEnabled(), c.derivative) << c.algorithm;
        EXPECT_EQ(settings.gaGroup()->isEnabled(), c.ga) << c.algorithm;
        EXPECT_EQ(settings.measureBox()->isEnabled(), c.measure) << c.algorithm;
        EXPECT_TRUE(settings.autoScalingBox()->isEnabled());
    }
    // Opening the dialog made no command.
    EXPECT_EQ(project->stack.count(), 0);

    OptimSettings settings(nullptr, "genetic_algorithm", project->manager, project);
    EXPECT_EQ(settings.populationBox()->value(), 50);
    EXPECT_EQ(settings.generationsBox()->value(), 10);
    EXPECT_EQ(settings.bitsBox()->value(), 24);
    for (int i = 0; i < 3; ++i)
        settings.populationBox()->stepUp();
    EXPECT_EQ(undoTexts(project->stack),
              QStringList({"Changed ga population size", "Changed ga population size", "Changed ga population size"}));
    EXPECT_EQ(integer(project->manager, "ga_population_size"), 53);
    settings.generationsBox()->setValue(7);
    settings.bitsBox()->setValue(8);
    settings.autoScalingBox()->setChecked(true);
    settings.measureBox()->setCurrentText("least_squares");
    EXPECT_EQ(undoTexts(project->stack).mid(3), QStringList({"Changed ga generations", "Changed bits per double",
                                                             "Changed auto scaling", "Changed objective measure"}));
    EXPECT_EQ(integer(project->manager, "ga_generations"), 7);
    EXPECT_EQ(integer(project->manager, "ga_number_bits"), 8);
    EXPECT_EQ(item(project->manager, "autoscaling"), "on");
    EXPECT_EQ(item(project->manager, "objective_measure"), "least_squares");

    // The field keeps the manager's limits, 0 to 1; the analysis program judges the value when the
    // manager is written.
    settings.on_doubleSpinBoxGAMutation_valueChanged(kavro::Real(1.5));
    EXPECT_EQ(project->stack.text(project->stack.count() - 1), "Changed ga mutation probability");
    EXPECT_EQ(analysis::realAt(project->manager, "ga_mutation_probability"), 1.0);
    settings.accuracyField()->lineEdit()->setText("1e-9");
    emit settings.accuracyField()->lineEdit()->editingFinished();
    EXPECT_DOUBLE_EQ(analysis::realAt(project->manager, "accuracy"), 1e-9);
    EXPECT_EQ(project->stack.text(project->stack.count() - 1), "Changed accuracy");
    project->stack.setIndex(0);
    EXPECT_EQ(integer(project->manager, "ga_population_size"), 50);
    EXPECT_EQ(item(project->manager, "autoscaling"), "off");
    EXPECT_DOUBLE_EQ(analysis::realAt(project->manager, "ga_mutation_probability"), 0.05);
}

TEST(LaunchPieces, CommandFileIsMadeRepeatable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"compute\nQUIT\n", "files read all geometry_orig.kob\ncompute\nfiles write all geometry.kob\nQUIT\n"},
        {"", "files read all geometry_orig.kob\nfiles write all geometry.kob\n"},
        {"compute\n", "files read all geometry_orig.kob\ncompute\nfiles write all geometry.kob\n"},
        // The first "QUIT" anywhere, also inside a word or a comment.
        {"xQUITy\nQUIT\n", "files read all geometry_orig.kob\nxfiles write all geometry.kob\nQUITy\nQUIT\n"},
        {"quit\n", "files read all geometry_orig.kob\nquit\nfiles write all geometry.kob\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patchedCommandFile(c.in), QByteArray(c.out)) << c.in;
}

TEST(LaunchPieces, ProgressRangeOfTheAlgorithms)
{
    const ClassBasePtr m = createMirror("optimisation_manager", "optimiser", 2);
    analysis::setIntegerAt(m, "ga_population_size", 50);
    analysis::setIntegerAt(m, "ga_generations", 10);
    analysis::setIntegerAt(m, "max_iterations", 50);
    EXPECT_EQ(progressCount(m, "genetic_algorithm"), 500);
    EXPECT_EQ(progressCount(m, "least_squares"), 50);
    EXPECT_EQ(progressCount(m, "anything"), 50);
    // A product beyond the progress bar's int leaves its range alone (no overflow into a wrong range).
    analysis::setIntegerAt(m, "ga_population_size", 100000);
    analysis::setIntegerAt(m, "ga_generations", 100000);
    EXPECT_EQ(progressCount(m, "genetic_algorithm"), -1);
    analysis::setIntegerAt(m, "ga_generations", INT_MAX / 100000);
    EXPECT_EQ(progressCount(m, "genetic_algorithm"), 100000LL * (INT_MAX / 100000));
}

TEST(SummaryWindow, FixedPitchTextTitleZoomAndWindowList)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("optim_summary.osm");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Iter   Objective        a          l\n   1   0.25000E+00   25.000   100.000\n");
    }
    analysis::OptimisationSummary window;
    EXPECT_EQ(window.view()->font().pointSize(), 8);
    EXPECT_TRUE(window.view()->font().fixedPitch());
    EXPECT_EQ(window.view()->lineWrapMode(), QTextEdit::NoWrap);
    // A file that cannot be opened leaves the title alone; the title follows a file that can.
    window.setTitle("Optimisation summary");
    window.setFileName(dir.filePath("missing.osm"));
    EXPECT_EQ(window.windowTitle(), "Optimisation summary");
    EXPECT_TRUE(window.toPlainText().isEmpty());
    window.setFileName(file);
    EXPECT_EQ(window.windowTitle(), "Optimisation summary: " + file);
    EXPECT_TRUE(window.toPlainText().startsWith("Iter   Objective")) << window.toPlainText().toStdString();
    window.setTitle("Again");
    EXPECT_EQ(window.windowTitle(), "Again: " + file);
    // The window keeps the text it read; a later unreadable name changes nothing shown.
    window.setFileName(dir.filePath("gone.osm"));
    EXPECT_TRUE(window.toPlainText().startsWith("Iter")) << window.toPlainText().toStdString();

    auto press = [&](QKeySequence::StandardKey key) {
        const QKeySequence sequence(key);
        QKeyEvent event(QEvent::KeyPress, sequence[0] & ~Qt::KeyboardModifierMask,
                        Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
        return QApplication::sendEvent(window.view(), &event);
    };
    for (int i = 0; i < 5; ++i)
        press(QKeySequence::ZoomOut);
    EXPECT_EQ(window.view()->font().pointSize(), 5);
    for (int i = 0; i < 30; ++i)
        press(QKeySequence::ZoomIn);
    EXPECT_EQ(window.view()->font().pointSize(), 35);
    // Other keys are taken too: the read-only view never sees them.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(window.view(), &letter);
    EXPECT_TRUE(letter.isAccepted());
    EXPECT_TRUE(window.view()->textCursor().selectedText().isEmpty());

    QSignalSpy removed(&window, &analysis::OptimisationSummary::removeFromWindowList);
    window.show();
    window.okButtonPressed();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<QWidget*>(), &window);
    EXPECT_FALSE(window.isVisible());
}
