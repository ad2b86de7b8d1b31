// app_dialog_rows_test.cpp — the main window's smaller dialogs as a user meets them, each reached
// by its menu entry or button in the real zoral with the real zoral-analysis and the example
// project: Stop in a genetic-algorithm run, the About box, the goal wizard
// and the horn wizard. Under Xvfb the About box and the wizard's pages are kept as pictures.
#include "AnalysisStartModel.h"
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "GoalTableModel.h"
#include "GoalWizard.h"
#include "Horn.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "OptimPropertyModel.h"
#include "OptimStart.h"
#include "PageOptimGoals.h"
#include "Pages.h"
#include "ProgressOptimisation.h"
#include "PropertyEditor.h"
#include "SubPages.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "VariableModel.h"
#include "Wizard.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QErrorMessage>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;

using namespace app_test;

namespace {

QString plain(QString text) { return text.remove('&'); }

// The entry of a menu of the menu bar, both found by the texts a person reads.
QAction* menuEntry(ZoralGUI& gui, const QString& menu, const QString& entry)
{
    for (QAction* m : gui.mainWindow()->menuBar()->actions())
        if (m->menu() && plain(m->text()) == menu)
            for (QAction* a : m->menu()->actions())
                if (plain(a->text()) == entry)
                    return a;
    return nullptr;
}

struct DialogRows : ::testing::Test {
    DialogRows()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    // The example project open in the real program.
    void openExample()
    {
        gui = std::make_unique<ZoralGUI>(ZORAL_BIN_DIR);
        ASSERT_TRUE(gui->isConnected());
        gui->mainWindow()->resize(1200, 800);
        gui->openProject(app_test::copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            texts << m.text;
        return texts;
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    std::unique_ptr<ZoralGUI> gui;
};

// ---- the genetic-algorithm run ----------------------------------------------------------------

// What the main window's box of the analysis program's warnings shows; empty while it is hidden.
QString shownAnalysisWarning()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QErrorMessage*>(w); box && box->isVisible())
            if (auto* text = box->findChild<QTextEdit*>())
                return box->windowTitle() + ": " + text->toPlainText();
    return {};
}

// The flare's aperture radius and length made variables in the Variables tab's property table and
// bounded in its variable table, as a person types them; a return-loss goal added through the goal
// wizard of the Goals tab's Add button.
void setUpOptimisation(ZoralGUI& gui)
{
    HornProject& project = *gui.project();
    const std::shared_ptr<Horn> horn = project.horn();
    ASSERT_TRUE(horn);
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object() && horn->moduleAt(i)->object()->name() == "flare")
            emit gui.geometry().hornView()->selectionChanged(TObjectList{horn->moduleAt(i)});
    gui.tabWidget()->setCurrentIndex(kTabVariables);
    settle();
    optimisation::OptimPropertyModel& table = *project.optimPropertyModel();
    const views::DataModel& properties = *project.optimPropertyData();
    for (auto [path, name] : {std::pair{"output_radius", "a"}, std::pair{"length", "l"}}) {
        int row = -1;
        for (int r = 0; r < table.rowCount(); ++r)
            if (properties.ownerName(properties.index(r, 0)) == "flare_profile" &&
                properties.propertyName(properties.index(r, 0)) == path)
                row = r;
        ASSERT_GE(row, 0) << path;
        ASSERT_TRUE(table.setData(table.index(row, 2), name, Qt::EditRole)) << path;
    }
    optimisation::VariableModel* variables = project.variableModel();
    ASSERT_EQ(variables->rowCount(), 2);
    using V = optimisation::VariableModel;
    for (auto [row, lower, upper] : {std::tuple{0, 20.0, 26.0}, std::tuple{1, 80.0, 120.0}}) {
        variables->setData(variables->index(row, V::kLowerBound), QVariant::fromValue(kavro::Real(lower)));
        variables->setData(variables->index(row, V::kUpperBound), QVariant::fromValue(kavro::Real(upper)));
    }
    gui.tabWidget()->setCurrentIndex(kTabGoals);
    optimisation::PageOptimGoals* goals = gui.optimisationPages().goalsPage();
    // The button a person sees: the one in the Goals tab of the main window.
    QToolButton* add = nullptr;
    for (QToolButton* b : gui.tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
        if (b->isVisible())
            add = b;
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisible() && add->isEnabled());
    add->click();
    optimisation::GoalWizard& wizard = goals->wizard();
    ASSERT_TRUE(wizard.isVisible());
    wizard.typePage()->button(1)->click();  // Return loss
    wizard.next();
    wizard.next();
    wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->setReal(kavro::Real(40.0));
    wizard.findChild<QRadioButton*>("maximiseButton")->click();
    wizard.button(QWizard::FinishButton)->click();
    ASSERT_FALSE(wizard.isVisible());
}

// What the run left: the iteration log's evaluated rows and the summary.
struct RunFiles {
    std::vector<std::string> logRows;
    std::string summary;
};

// A genetic-algorithm run launched by Analysis > Optimise...; Stop is pressed in the progress
// dialog as soon as the evaluation numbered stopAt has been reported and the dialog has caught up
// with the program. Returns the number of the last evaluation the dialog had reported when Stop
// went out (-1 when Stop never went out).
int runGeneticAlgorithm(ZoralGUI& gui, int stopAt, QString& log, QStringList* labels = nullptr)
{
    app_test::ModalAnswers answers;
    answers.once<optimisation::OptimStart>([](optimisation::OptimStart& launcher) {
        launcher.algorithmBox()->setCurrentText("genetic_algorithm");
        analysis::AnalysisStartModel* model = launcher.analysesModel();
        model->setData(model->index(0, 1), 1, Qt::EditRole);  // one frequency keeps each evaluation short
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    int reported = -1;
    bool hooked = false;
    std::unique_ptr<app_test::HeldAnalysisProgram> held;
    answers.every<analysis::ProgressOptimisation>([&](analysis::ProgressOptimisation& progress) {
        if (!hooked) {
            hooked = true;
            // The program is held from the very signal that shows the evaluation, and the dialog
            // then reads what the program had sent beyond it (several evaluations on a busy
            // machine), so the test knows how far the run had come when Stop went out: the
            // program is then at work on the next evaluation.
            QObject::connect(progress.progressBar(), &QProgressBar::valueChanged, &progress, [&, p = &progress](int v) {
                if (held || reported >= 0 || v < stopAt || !p->stopButton()->isEnabled())
                    return;
                held = std::make_unique<app_test::HeldAnalysisProgram>(gui);
                QTimer::singleShot(0, p, [&, p] {
                    if (held->catchUp() && p->stopButton()->isEnabled()) {
                        reported = p->progressBar()->value();
                        QTest::mouseClick(p->stopButton(), Qt::LeftButton);
                    }
                    held.reset();
                });
            });
        }
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (ok->isEnabled()) {
            log = progress.log()->toPlainText();
            if (labels)
                for (const QLabel* l : progress.findChildren<QLabel*>())
                    *labels << l->text();
            ok->click();
        }
    });
    QAction* optimise = menuEntry(gui, "Analysis", "Optimise...");
    EXPECT_NE(optimise, nullptr);
    if (optimise)
        optimise->trigger();
    return reported;
}

}  // namespace

namespace {

// The run's evaluations as the progress dialog's log lists them, one line each.
int evaluationLines(const QString& log)
{
    return log.count(
        QRegularExpression("^===> (Initialisation|Generation # *[0-9]+), New chrom\\. # *[0-9]+, Best Func\\. value: ",
                           QRegularExpression::MultilineOption));
}

}  // namespace

// Stop in the progress dialog of a genetic-algorithm run ends the run: the evaluation under way
// when Stop was pressed may finish, no later one starts; the dialog says the best design is kept.
TEST_F(DialogRows, StopInAGeneticRunStartsNoFurtherEvaluation)
{
    openExample();
    setUpOptimisation(*gui);
    user.answers.push_back(QMessageBox::Ok);  // the changed project is saved before the run
    for (const int stopAt : {3, 60}) {        // in the first population and in the first generation
        SCOPED_TRACE(stopAt);
        QString log;
        QStringList labels;
        const int reported = runGeneticAlgorithm(*gui, stopAt, log, &labels);
        ASSERT_GE(reported, stopAt) << log.toStdString();
        // Evaluations 0 .. reported were shown when Stop went out; reported + 1 was under way.
        const int evaluations = evaluationLines(log);
        EXPECT_GE(evaluations, reported + 1) << log.toStdString();
        EXPECT_LE(evaluations, reported + 2) << log.toStdString();
        EXPECT_TRUE(labels.contains("Stopped; the best design so far is kept:")) << labels.join("|").toStdString();
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            ADD_FAILURE() << m.text.toStdString();
        gui_test::userMessages().clear();
        user.answers.push_back(QMessageBox::Ok);
    }
}

// The Goals tab's Add Goal... button: the wizard's values page is titled after the goal without a
// doubled word, Finish lists the goal and the analysis program takes it without a warning.
TEST_F(DialogRows, GoalWizardAddsAReturnLossGoalWithoutAWarning)
{
    openExample();
    setUpOptimisation(*gui);
    settle();
    EXPECT_EQ(shownAnalysisWarning().toStdString(), "");
    optimisation::GoalTableModel* goals = gui->project()->goalTableModel();
    ASSERT_NE(goals, nullptr);
    EXPECT_EQ(goals->rowCount(), 1);
    // A second goal through the same button, looked at page by page.
    QToolButton* add = nullptr;
    for (QToolButton* b : gui->tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
        if (b->isVisible())
            add = b;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    optimisation::GoalWizard& wizard = gui->optimisationPages().goalsPage()->wizard();
    ASSERT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.windowTitle(), "Optimisation goal configuration");
    wizard.typePage()->button(1)->click();  // Return loss
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    EXPECT_EQ(wizard.currentPage()->title(), "Add return loss goal");
    wizard.findChild<widgets::TRealLineEdit*>("goalEdit")->setReal(kavro::Real(30.0));
    QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
    settle();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(goals->rowCount(), 2);
    EXPECT_EQ(shownAnalysisWarning().toStdString(), "");
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join("\n").toStdString();
    EXPECT_EQ(gui->project()->undoStack()->undoText(), "add optimisation goal");
}

namespace {

struct AboutBoxSeen {
    QImage picture;
    QSize size, minimum, maximum;
    QString text;
    int textHeightNeeded = 0, textHeightGiven = 0, textBottom = 0, dialogHeight = 0;
    QSizePolicy splashPolicy;
    QSize splashBase;
};

// Help > About ZORAL, looked at and closed with its OK button.
AboutBoxSeen openAboutBox(ZoralGUI& gui)
{
    AboutBoxSeen seen;
    app_test::ModalAnswers modal;
    modal.once<QDialog>([&](QDialog& dialog) {
        if (const auto* label = dialog.findChild<QLabel*>("label")) {
            QTextDocument document;
            document.setHtml(label->text());
            seen.text = document.toPlainText();
            const QRect text = label->contentsRect();
            seen.textHeightNeeded = label->heightForWidth(label->width());
            seen.textHeightGiven = label->height();
            seen.textBottom = label->mapTo(&dialog, text.bottomLeft()).y();
        }
        if (const auto* splash = dialog.findChild<QLabel*>("label_Splash")) {
            seen.splashPolicy = splash->sizePolicy();
            seen.splashBase = splash->baseSize();
        }
        seen.size = dialog.size();
        seen.minimum = dialog.minimumSize();
        seen.maximum = dialog.maximumSize();
        seen.dialogHeight = dialog.height();
        seen.picture = dialog.grab().toImage();
        if (auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox"))
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QAction* about = menuEntry(gui, "Help", "About ZORAL");
    EXPECT_NE(about, nullptr);
    if (about)
        about->trigger();
    return seen;
}

void expectWholeAboutText(const AboutBoxSeen& seen)
{
    EXPECT_EQ(seen.size, QSize(478, 359));
    EXPECT_EQ(seen.minimum, QSize(478, 359));
    EXPECT_EQ(seen.maximum, QSize(478, 359));
    EXPECT_EQ(seen.splashPolicy.horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(seen.splashPolicy.verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(seen.splashPolicy.horizontalStretch(), 10);
    EXPECT_EQ(seen.splashPolicy.verticalStretch(), 10);
    EXPECT_EQ(seen.splashBase, QSize(279, 339));
    EXPECT_TRUE(seen.text.endsWith("A design and analysis tool for rotationally symmetric smooth or corrugated horns."))
        << seen.text.toStdString();
    // The label is given the height its wrapped text needs, inside the dialog.
    EXPECT_GT(seen.textHeightNeeded, 0);
    EXPECT_LE(seen.textHeightNeeded, seen.textHeightGiven);
    EXPECT_LE(seen.textBottom, seen.dialogHeight);
}

}  // namespace

// Help > About ZORAL: the fixed-size box shows its whole description, last sentence included.
TEST_F(DialogRows, AboutBoxShowsItsWholeText)
{
    openExample();
    expectWholeAboutText(openAboutBox(*gui));
}

// The same box on a real X server, its picture kept.
TEST(DialogRowsScreenshot, AboutBox)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_app_dialog_rows_screenshot";
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    app_test::ScriptedUser user;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    const AboutBoxSeen seen = openAboutBox(gui);
    expectWholeAboutText(seen);
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_FALSE(seen.picture.isNull());
    EXPECT_TRUE(seen.picture.save(QString(SCREENSHOT_DIR) + "/about_box_whole_text.png"));
}

namespace {

// A number typed into a unit field as a person does: the old text selected, the keys, Return.
void typeInto(widgets::TUnitLineEdit* field, const QString& text)
{
    QLineEdit* line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// The dialog's visible buttons, its own and its page's, that are not wholly inside its picture.
QStringList cutButtons(QWidget& dialog, const QSize& picture)
{
    QStringList cut;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&dialog))
            continue;
        const QRect at(b->mapTo(&dialog, QPoint(0, 0)), b->size());
        if (!QRect(QPoint(0, 0), picture).contains(at))
            cut << (b->text().isEmpty() ? b->objectName() : b->text());
    }
    return cut;
}

struct HornWizardSeen {
    QString designShown, note;
    bool noteVisible = false;
    QStringList cut;
    QImage frequencyPage, converterPage;
    QString converterTitle;
    bool open = false;
    // Each profile and mode converter slot type chosen on the mode converter page in turn: the
    // wizard's size then, and the buttons cut.
    QStringList sizes, cutByChoice;
    QSize converterSize;
};

// Tools > Horn Wizard...: a design frequency of 20 GHz typed in band K, then Next to the mode
// converter page at the dialog's own size; the run is then quit.
HornWizardSeen runHornWizard(ZoralGUI& gui)
{
    HornWizardSeen seen;
    const wizard::Wizard::Question previous =
        wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
    app_test::ModalAnswers modal;
    modal.once<wizard::Wizard>([&](wizard::Wizard& w) {
        auto* frequency = w.page<wizard::Page_Frequency>();
        EXPECT_EQ(frequency->comboBox_FrequencyBand->currentText(), "K");
        typeInto(frequency->frequency_center, QLocale::system().toString(20.0));
        settle();
        seen.designShown = frequency->frequency_center->lineEdit()->text();
        if (auto* note = frequency->findChild<QLabel*>("label_FrequencyNote")) {
            seen.note = note->text();
            seen.noteVisible = note->isVisible();
        }
        seen.frequencyPage = w.grab().toImage();
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        settle();
        if (auto* title = w.findChild<QLabel*>("label_StepTitle"))
            seen.converterTitle = title->text();
        seen.open = w.isVisible();
        seen.converterPage = w.grab().toImage();
        seen.cut = cutButtons(w, seen.converterPage.size());
        seen.converterSize = w.size();
        QComboBox *profile = nullptr, *slotTypes = nullptr;
        for (QComboBox* c : w.findChildren<QComboBox*>())
            if (c->isVisible() && c->objectName() == "comboBox_Profile")
                profile = c;
            else if (c->isVisible() && c->count() > 0 && c->itemText(0) == "Variable depth slots")
                slotTypes = c;
        EXPECT_TRUE(profile && slotTypes);
        for (int t = 0; profile && slotTypes && t < slotTypes->count(); ++t)
            for (int p = 0; p < profile->count(); ++p) {
                slotTypes->setCurrentIndex(t);
                profile->setCurrentIndex(p);
                settle();
                const QString choice = slotTypes->currentText() + ", " + profile->currentText();
                seen.sizes << choice + ": " + QString("%1 x %2").arg(w.width()).arg(w.height());
                const QImage picture = w.grab().toImage();
                for (const QString& b : cutButtons(w, picture.size()))
                    seen.cutByChoice << choice + ": " + b;
                if (t == 0 && p == profile->count() - 1)
                    picture.save(QString(SCREENSHOT_DIR) + "/horn_wizard_mode_converter_polynomial.png");
            }
        w.on_button_Cancel_clicked();
    });
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    EXPECT_NE(entry, nullptr);
    if (entry)
        entry->trigger();
    wizard::Wizard::setQuestionHandler(previous);
    return seen;
}

void expectHornWizardRows(const HornWizardSeen& seen)
{
    // A design frequency below the lower frequency is moved up to it, and the page says so.
    EXPECT_EQ(seen.designShown, QLocale::system().toString(20.025));
    EXPECT_TRUE(seen.noteVisible);
    EXPECT_EQ(seen.note.toStdString(),
              "The design frequency 20.0 GHz lies below the lower frequency: it is set to 20.025 GHz.");
    EXPECT_EQ(seen.converterTitle, "Section with Mode Converter");
    EXPECT_TRUE(seen.open);
    EXPECT_TRUE(seen.cut.isEmpty()) << seen.cut.join(", ").toStdString();
    // Another profile or slot type neither grows the page nor cuts a button.
    ASSERT_EQ(seen.sizes.size(), 24);
    for (const QString& size : seen.sizes)
        EXPECT_TRUE(
            size.endsWith(QString(": %1 x %2").arg(seen.converterSize.width()).arg(seen.converterSize.height())))
            << size.toStdString();
    EXPECT_TRUE(seen.cutByChoice.isEmpty()) << seen.cutByChoice.join("\n").toStdString();
}

}  // namespace

// Tools > Horn Wizard... on the example project: the frequency page's note and the mode converter
// page's buttons inside the dialog.
TEST_F(DialogRows, HornWizardTellsOfAMovedDesignFrequencyAndFitsItsPages)
{
    openExample();
    expectHornWizardRows(runHornWizard(*gui));
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join("\n").toStdString();
}

// The same on a real X server, the two pages kept as pictures.
TEST(DialogRowsScreenshot, HornWizard)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_app_dialog_rows_screenshot";
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    gui.mainWindow()->show();
    const HornWizardSeen seen = runHornWizard(gui);
    expectHornWizardRows(seen);
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(seen.frequencyPage.save(QString(SCREENSHOT_DIR) + "/horn_wizard_design_frequency_note.png"));
    EXPECT_TRUE(seen.converterPage.save(QString(SCREENSHOT_DIR) + "/horn_wizard_mode_converter.png"));
}

// The goal wizard opened a second time from the Optimisation page's add button, after the first
// time went on to its later pages and was cancelled there: the type page shows every option whole,
// the tracking mode's two included.
TEST_F(DialogRows, TheGoalWizardOpenedAgainShowsEveryGoalType)
{
    openExample();
    setUpOptimisation(*gui);
    settle();
    QToolButton* add = nullptr;
    for (QToolButton* b : gui->tabWidget()->findChildren<QToolButton*>("toolButton_AddGoal"))
        if (b->isVisible())
            add = b;
    ASSERT_NE(add, nullptr);
    optimisation::GoalWizard& wizard = gui->optimisationPages().goalsPage()->wizard();
    QStringList cut;
    for (int time = 1; time <= 2; ++time) {
        QTest::mouseClick(add, Qt::LeftButton);
        settle();
        ASSERT_TRUE(wizard.isVisible());
        ASSERT_EQ(wizard.currentPage(), wizard.typePage());
        for (int n = 1; n <= 10; ++n) {
            QRadioButton* b = wizard.typePage()->button(n);
            const QRect shown(b->mapTo(&wizard, QPoint(0, 0)), b->sizeHint());
            if (!wizard.rect().contains(shown))
                cut << QString("time %1: %2").arg(time).arg(b->text());
        }
        wizard.typePage()->button(1)->click();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        settle();
        QTest::mouseClick(wizard.button(QWizard::CancelButton), Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(cut.join(" | ").toStdString(), "");
}
