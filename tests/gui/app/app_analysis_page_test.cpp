// app_analysis_page_test.cpp — the Analysis page of the main window over the example project with
// the real zoral-analysis: the number of frequencies typed key by key is one undo step per key and
// the frequency step follows; Edit > Undo brings the page back with the object; showing the page
// again makes the first analysis current; the launcher's table starts from the page's numbers and
// the run computes at those frequencies.
#include "AnalysisManager.h"
#include "AnalysisSelector.h"
#include "AnalysisSetupController.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "ProgressReport.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "app_example_fixture.h"
#include "edi_flat.h"
#include "gui_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

std::string text(const QStringList& lines) { return lines.join("\n").toStdString(); }

using gui_test::messageTexts;

// The sizes of the domains of the file's radiation pattern (frequency, theta, phi, component).
std::vector<int> patternDomains(const QString& file)
{
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return {};
    const QString xml = QString::fromUtf8(text.readAll());
    const int at = xml.indexOf("Field:RadiationPattern");
    if (at < 0)
        return {};
    const int start = xml.lastIndexOf("<Variable Name=\"", at) + 16;
    const std::string var = xml.mid(start, xml.indexOf('"', start) - start).toStdString();
    const std::string path = file.toStdString();
    int handle = 0;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return {};
    int rank = 8;
    std::vector<int> sizes(8, 0);
    if (edi_get_sizes(&handle, var.data(), &rank, sizes.data(), static_cast<int>(var.size())) < 0)
        rank = 0;
    sizes.resize(static_cast<std::size_t>(std::max(rank, 0)));
    edi_discard_file(&handle);
    return sizes;
}

// The tags of an element's child elements, in order.
QStringList childTags(const QDomElement& e)
{
    QStringList tags;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    return tags;
}

// The number of frequencies of the file's radiation pattern, read through the EDI library.
int patternFrequencies(const QString& file)
{
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return -1;
    const QString xml = QString::fromUtf8(text.readAll());
    const int at = xml.indexOf("Field:RadiationPattern");
    if (at < 0)
        return -1;
    const int start = xml.lastIndexOf("<Variable Name=\"", at) + 16;
    const std::string var = xml.mid(start, xml.indexOf('"', start) - start).toStdString();
    const std::string path = file.toStdString();
    int handle = 0;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return -1;
    int rank = 8;
    std::vector<int> sizes(8, 0);
    const bool ok = edi_get_sizes(&handle, var.data(), &rank, sizes.data(), static_cast<int>(var.size())) >= 0;
    edi_discard_file(&handle);
    return ok && rank > 0 ? sizes[0] : -1;
}

struct AnalysisPage : ExampleOpen {
    AnalysisPage() { gui_test::userMessages().clear(); }
    analysis::AnalysisTab& page(ZoralGUI& gui) { return *gui.analysisSetup().analysisTab(); }
};

}  // namespace

TEST_F(AnalysisPage, FrequenciesTypedOnThePageAreUndoneFromTheEditMenuAndReachTheRun)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& tab = page(gui);
    ASSERT_TRUE(tab.isVisible());
    EXPECT_EQ(tab.settingsBox()->title(), "Settings for analysis <horn1>");
    auto* count = tab.findChild<QSpinBox*>("spinBoxNoFreqs");
    ASSERT_EQ(count->value(), 3);
    // 14 to 16 GHz in 3 frequencies: a step of (16 - 14) / 2 = 1 GHz.
    EXPECT_EQ(tab.frequencyStep()->text(), "1.0 GHz");

    // "5" typed over the selected 3: one command, its text in the Edit menu's Undo.
    QUndoStack& stack = *gui.project()->undoStack();
    const int before = stack.count();
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "5");
    settle();
    ASSERT_EQ(stack.count(), before + 1);
    EXPECT_EQ(stack.text(before), "Changed number of frequencies");
    EXPECT_EQ(count->value(), 5);
    EXPECT_EQ(tab.frequencyStep()->text(), "0.5 GHz");
    QAction* undo = gui.mainWindow()->findChild<QAction*>("editUndo");
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(gui.mainWindow()->isWindowModified());

    // Undo from the Edit menu: the page follows the object back to 3; Redo gives 5 again.
    undo->trigger();
    settle();
    EXPECT_EQ(count->value(), 3);
    EXPECT_EQ(tab.frequencyStep()->text(), "1.0 GHz");
    QAction* redo = gui.mainWindow()->findChild<QAction*>("editRedo");
    ASSERT_TRUE(redo);
    redo->trigger();
    settle();
    EXPECT_EQ(count->value(), 5);

    // The example horn has an exterior but no subreflector and no smooth-walled section.
    EXPECT_TRUE(tab.findChild<QCheckBox*>("checkBoxUseExterior")->isEnabled());
    EXPECT_FALSE(tab.findChild<QCheckBox*>("checkBoxSub")->isEnabled());
    EXPECT_FALSE(tab.findChild<QWidget*>("doubleSpinBoxInteriorSegmentation")->isEnabled());

    // Away to the results and back: the first analysis is current again.
    tab.table()->clearSelection();
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    EXPECT_EQ(tab.table()->currentIndex().row(), 0);
    EXPECT_EQ(tab.settingsBox()->title(), "Settings for analysis <horn1>");

    // The launcher's table starts from the page's 5 frequencies with their step; the run computes
    // the pattern at those 5 frequencies.
    QStringList launcherRow;
    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
        const QAbstractItemModel* model = launcher.table()->model();
        for (int c = 1; c < 4; ++c)
            launcherRow << model->index(0, c).data().toString();
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    bool closed = false, failed = false;
    QString progressTitle;
    bool progressIcon = false;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        progressTitle = progress.windowTitle();
        progressIcon = !progress.windowIcon().isNull() &&
                       progress.windowIcon().pixmap(32).toImage() ==
                           QIcon(":/icons/Resources/analysis-progress.png").pixmap(32).toImage();
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (closed || (!ok->isEnabled() && !progress.failed()))
            return;
        closed = true;
        failed = progress.failed();
        (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settle();
    ASSERT_TRUE(closed);
    ASSERT_FALSE(failed) << text(messageTexts());
    EXPECT_EQ(launcherRow, (QStringList{"5", "[14.0 GHz : 16.0 GHz]", "0.5 GHz"}));
    EXPECT_EQ(progressTitle, "ZORAL - progress");
    EXPECT_TRUE(progressIcon) << "the progress dialog shows the analysis progress icon";
    const QDir run(gui.results().resultsTree()->setup()->projectSubDir("Analysis_0001"));
    EXPECT_EQ(patternFrequencies(run.filePath("horn1/cut.edi")), 5);
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}

// A taken run name typed into the launcher or the tolerance dialog, then Cancel clicked with the
// mouse: leaving the name field for Cancel asks nothing, the dialog closes and no run is made.
TEST_F(AnalysisPage, CancelClickedStraightFromATakenNameAsksNothing)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    QDir(dir.filePath("horn.zoral_data")).mkdir("Taken");  // a folder counts as a name in use
    user.questions.clear();

    struct Seen {
        bool shown = false, focusLeft = false, closed = false;
    };
    const auto typeAndCancel = [&](QDialog& dialog, QLineEdit* name, QDialogButtonBox* buttons, Seen& seen) {
        seen.shown = true;
        dialog.activateWindow();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "taken");
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        settle();
        seen.focusLeft = !name->hasFocus();
        seen.closed = !dialog.isVisible();
        if (dialog.isVisible())
            dialog.reject();
    };
    Seen launcher, tolerance;
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>(
            [&](analysis::AnalysisStart& d) { typeAndCancel(d, d.nameEdit(), d.buttonBox(), launcher); });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
    }
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>(
            [&](analysis::ToleranceDialog& d) { typeAndCancel(d, d.nameEdit(), d.buttonBox(), tolerance); });
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
    }
    for (const Seen* seen : {&launcher, &tolerance}) {
        EXPECT_TRUE(seen->shown);
        EXPECT_TRUE(seen->closed);
    }
    QStringList questions;
    for (const Question& q : user.questions)
        questions << q.title + ": " + q.text;
    EXPECT_TRUE(questions.isEmpty()) << text(questions);
    EXPECT_TRUE(gui.results().resultsTree()->setup()->analysisNames().isEmpty());

    // The same name left with Tab is asked about: it is taken (by the folder, whatever its case).
    {
        ModalAnswers answers;
        answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& d) {
            user.answers = {QMessageBox::No};
            d.activateWindow();
            d.nameEdit()->setFocus();
            d.nameEdit()->selectAll();
            QTest::keyClicks(d.nameEdit(), "taken");
            QTest::keyClick(d.nameEdit(), Qt::Key_Tab);
            settle();
            d.reject();
        });
        gui.form().action(ActionId::Analyse_horn)->trigger();
        settle();
    }
    questions.clear();
    for (const Question& q : user.questions)
        questions << q.title + ": " + q.text;
    EXPECT_EQ(questions, QStringList{"Analysis Settings: The selected analysis name is not unique.\nSelect 'Ok' to "
                                     "use 'taken', or 'No' to edit some more..."})
        << text(questions);
    EXPECT_FALSE(QDir(dir.filePath("horn.zoral_data")).exists("taken"));
}

// Analysis > Analyse Tolerances: the dialog picks the project's one analysis and shows, read-only,
// its frequency range and the fundamental-mode rows of its excitation; the tracking-mode rows stay
// hidden with their labels. The list is as high as its one row.
TEST_F(AnalysisPage, TheToleranceDialogShowsTheAnalysisItWillPerturb)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    settle();
    QStringList labels, fields, hidden;
    QString group, title, picked, name;
    int listHeight = -1;
    bool allDisabled = true;
    ModalAnswers answers;
    answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& d) {
        title = d.windowTitle();
        name = d.nameEdit()->text();
        analysis::AnalysisSelector* selector = d.selector();
        group = selector->findChild<QGroupBox*>()->title();
        listHeight = selector->list()->maximumHeight();
        picked = selector->selectedAnalysis() ? QString::fromStdString(selector->selectedAnalysis()->name()) : "";
        for (int i = 0; i < 7; ++i) {
            allDisabled = allDisabled && !selector->field(i)->isEnabled();
            if (selector->field(i)->isVisible() && selector->label(i)->isVisible()) {
                labels << selector->label(i)->text();
                fields << selector->field(i)->text();
            } else if (!selector->field(i)->isVisible() && !selector->label(i)->isVisible()) {
                hidden << selector->label(i)->text();
            }
        }
        d.reject();
    });
    gui.form().action(ActionId::Analyse_Tolerances)->trigger();
    settle();
    EXPECT_EQ(title, "ZORAL - Tolerance Analysis Setup");
    EXPECT_EQ(name, "Tolerance_0001");
    EXPECT_EQ(group, "Frequency and analysis details");
    EXPECT_EQ(picked, "horn1");
    EXPECT_EQ(listHeight, 18 * 1 + 22);
    EXPECT_TRUE(allDisabled);
    EXPECT_EQ(labels,
              (QStringList{"Start frequency", "End frequency", "Frequency steps", "Polarisation", "Complex ratio"}));
    EXPECT_EQ(fields, (QStringList{"14.0 GHz", "16.0 GHz", "3", "linear_x",
                                   "(" + kavro::Real(0).toString() + "; j" + kavro::Real(0).toString() + ")"}));
    EXPECT_EQ(hidden, (QStringList{"Higher order mode", "Rotation"}));
    EXPECT_TRUE(
        gui.results().resultsTree()->setup()->document().documentElement().elementsByTagName("Tolerance").isEmpty());
}

// A tracking-mode analysis added on the Analysis page: the page offers the tracking rows (modes
// listed TE21, TM01, TE01, TE21 current) and no exterior; run alone, it is cut at phi 0, 22.5 and
// 45 degrees, and the results tree records the tracking lobe's figures instead of the beam's and
// no transmission coefficients.
TEST_F(AnalysisPage, ATrackingAnalysisAddedOnThePageRunsWithItsOwnCutsAndResults)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 900);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab& tab = page(gui);
    QStringList offered;
    tab.setAddQuestion([&](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
        offered = proposals;
        name = proposals.value(2);
        excitation = "Tracking Mode";
        return true;
    });
    QTest::mouseClick(tab.findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
    settle();
    EXPECT_EQ(offered, (QStringList{"Tx", "Rx", "Tracking"}));
    ASSERT_EQ(gui.project()->analysisCount(), 2);
    ASSERT_EQ(tab.currentAnalysis()->name(), "Tracking");
    EXPECT_EQ(tab.excitationBox()->title(), "Excitation <Tracking Mode>");
    EXPECT_FALSE(tab.findChild<QCheckBox*>("checkBoxUseExterior")->isEnabled());
    EXPECT_FALSE(tab.findChild<QCheckBox*>("checkBoxSub")->isEnabled());
    EXPECT_FALSE(tab.findChild<QWidget*>("doubleSpinBoxExteriorSegmentation")->isEnabled());
    auto* modes = tab.findChild<widgets::TItemLineEdit*>("comboBoxModes");
    QStringList listed;
    for (int i = 0; i < modes->comboBox()->count(); ++i)
        listed << modes->comboBox()->itemText(i);
    EXPECT_EQ(listed, (QStringList{"TE21", "TM01", "TE01"}));
    EXPECT_EQ(modes->comboBox()->currentText(), "TE21");

    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
        analysis::AnalysisStartModel* model = launcher.model();
        model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);  // horn1 stays out
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    bool closed = false, failed = false;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (closed || (!ok->isEnabled() && !progress.failed()))
            return;
        closed = true;
        failed = progress.failed();
        (failed ? progress.buttonBox()->button(QDialogButtonBox::Cancel) : ok)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settle();
    ASSERT_TRUE(closed);
    ASSERT_FALSE(failed) << text(messageTexts());

    analysis::ProjectSetup& setup = *gui.results().resultsTree()->setup();
    const QDomElement run = setup.findElement(QStringList{"Analysis_0001"});
    EXPECT_EQ(childTags(run), (QStringList{"Geometry", "SubAnalysis"}));
    const QDomElement sub = setup.findElement(QStringList{"Analysis_0001", "Tracking"});
    ASSERT_EQ(sub.tagName(), "SubAnalysis");
    EXPECT_EQ(childTags(sub), (QStringList{"Return_Loss", "Cuts", "B_Beam_Parameters_Frequency", "Additional_Data"}));
    EXPECT_EQ(childTags(sub.firstChildElement("B_Beam_Parameters_Frequency")),
              (QStringList{"TL_Level_Maximum", "TL_Direction_Maximum", "Phase_Centers"}));
    const QStringList additional = childTags(sub.firstChildElement("Additional_Data"));
    EXPECT_FALSE(additional.contains("B_Surface_Currents")) << text(additional);
    EXPECT_FALSE(childTags(sub.firstChildElement("Additional_Data").firstChildElement("B_Horn_Data_Modules"))
                     .contains("Transmission_Coefficients"));
    const std::vector<int> cut = patternDomains(setup.projectSubDir("Analysis_0001").filePath("Tracking/cut.edi"));
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_EQ(cut[0], 3);    // the new analysis's three frequencies
    EXPECT_EQ(cut[1], 361);  // theta from 0 to 180 degrees in half degrees
    EXPECT_EQ(cut[2], 3);    // phi 0, 22.5 and 45 degrees
    EXPECT_TRUE(gui_test::userMessages().empty()) << text(messageTexts());
}
