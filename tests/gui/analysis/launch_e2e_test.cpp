// launch_e2e_test.cpp — the whole road with the real zoral-analysis: the example project opened in
// zoral, an analysis from 14 to 16 GHz set up on the analysis page, run through the launcher under
// the progress dialog, and found in the results tree with its return loss, beam parameters and
// cuts; its figures must be those the example command file gives. A run broken off leaves nothing.
// On a real X server the pages' screenshots are kept.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "AnalysisValues.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "SegmentationPreview.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

#include <filesystem>
#include <functional>
#include <future>

using namespace zoral::link;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::app;
namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(ZORAL_SOURCE_DIR) / "examples";

QStringList childTexts(QAbstractItemModel* model, const QModelIndex& parent)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(parent); ++r)
        texts << model->index(r, 0, parent).data().toString();
    return texts;
}

struct Launch : ::testing::Test {
    Launch()
    {
        QSettings().clear();
        QSettings().setValue(key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    void SetUp() override
    {
#ifdef ZORAL_LAUNCH_UNDER_XVFB
        // The run takes most of a minute: it is made once, on the X server, where its pictures are real.
        if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
            GTEST_SKIP() << "runs under Xvfb as gui_analysis_launch";
#endif
    }
    // Opens the example project and adds Tx from 14 to 16 GHz, 3 frequencies, on the analysis page.
    void setUpTx(ZoralGUI& gui)
    {
        gui.openProject(app_test::copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        gui.tabWidget()->setCurrentIndex(kTabAnalysis);
        analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
        tab->setAddQuestion([](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
            name = proposals.value(0);
            excitation = "Fundamental Mode";
            return true;
        });
        tab->findChild<QPushButton*>("pushButtonAddAnalysis")->click();
        ASSERT_EQ(gui.project()->analysisCount(), 2);
        ASSERT_EQ(tab->currentAnalysis()->name(), "Tx");
        app_test::typeValue(tab->findChild<TUnitLineEdit*>("tUnitLineEditStartFreq"), "14");
        app_test::typeValue(tab->findChild<TUnitLineEdit*>("tUnitLineEditEndFreq"), "16");
        const ClassBasePtr range = analysis::frequencyRangeOf(tab->currentAnalysis());
        ASSERT_TRUE(range);
        EXPECT_EQ(analysis::frequencyTexts(range), QStringList({"14.0 GHz", "15.0 GHz", "16.0 GHz"}));
        // The detailed data would add fields the comparison does not need.
        tab->findChild<QCheckBox*>("checkBoxDetailedAnalysis")->click();
        EXPECT_EQ(analysis::itemAt(tab->currentAnalysis(), "detailed_analysis_data"), "off");
    }
    app_test::ScriptedUser user;
    QTemporaryDir dir;
};

void onlyTx(analysis::AnalysisStart& launcher)
{
    // Row 0 is the project's own horn1: the run takes Tx alone.
    analysis::AnalysisStartModel* model = launcher.model();
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

TEST_F(Launch, ExampleHornFromSetUpPageThroughLauncherToResultsTree)
{
    // The example command file's own run, alongside.
    const fs::path reference = fs::path(dir.path().toStdString()) / "reference";
    fs::create_directory(reference);
    auto referenceRun = std::async(std::launch::async, [&] {
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive"};
        return zoral_test::run_in(reference, {(kExamples / "horn_analysis.kmd").string(), "ref.out", "ref.log"},
                                  options);
    });

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1200, 800);
    setUpTx(gui);
    const QString screenshots = SCREENSHOT_DIR;
    QDir().mkpath(screenshots);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(gui.mainWindow()->grab().save(screenshots + "/analysis_setup_page.png"));
    // The segmentation the run will use, as the preview shows it.
    bool previewed = false;
    gui.analysisSetup().analysisTab()->setPreviewShow(
        [&](analysis::SegmentationPreviewDialog& dialog, const analysis::SegmentationOutline&) {
            dialog.show();
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            previewed = dialog.grab().save(screenshots + "/analysis_segmentation_preview.png");
        });
    gui.analysisSetup().analysisTab()->findChild<QPushButton*>("pushButtonPreviewSegmentation")->click();
    EXPECT_TRUE(previewed);

    app_test::ModalAnswers answers;
    answers.once<analysis::AnalysisStart>(onlyTx);
    QString log;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (!ok->isEnabled())
            return;
        log = progress.log()->toPlainText();
        progress.grab().save(screenshots + "/analysis_progress.png");
        ok->click();
    });
    gui.analysisSetup().onAnalyseHorn();
    ASSERT_TRUE(log.contains("Computing field")) << log.toStdString();
    for (const char* line : {"Performing mode matching", " #1/3     14.000 GHz      72/72+ext", " #3/3     16.000 GHz"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    EXPECT_TRUE(gui.proxy()->channel()->browseFunctions().empty());

    // The run's folder: the command file that repeats it, the objects, the drawing, the results.
    analysis::AnalysisManager* tree = gui.results().resultsTree();
    const QDir data(dir.filePath("horn.zoral_data"));
    const QDir run(data.filePath("Analysis_0001"));
    QFile kmd(run.filePath("geometry.kmd"));
    ASSERT_TRUE(kmd.open(QIODevice::ReadOnly));
    const QString commands = QString::fromUtf8(kmd.readAll());
    EXPECT_TRUE(commands.startsWith("files read all geometry.kob\n")) << commands.toStdString();
    EXPECT_TRUE(commands.contains("get_modes")) << commands.toStdString();
    EXPECT_TRUE(run.exists("geometry.kob"));
    EXPECT_TRUE(run.exists("geometry.svg"));
    EXPECT_TRUE(run.exists("Tx/reflections.edi"));
    EXPECT_TRUE(run.exists("Tx/cut.edi"));

    analysis::DomModel* model = tree->setup()->domModel();
    ASSERT_EQ(childTexts(model, {}), QStringList{"Analysis_0001"});
    const QModelIndex runIndex = model->index(0, 0);
    EXPECT_EQ(childTexts(model, runIndex), QStringList({"Geometry", "Tx"}));
    const QModelIndex tx = model->index(1, 0, runIndex);
    EXPECT_EQ(childTexts(model, tx), QStringList({"Return Loss", "Pattern Cuts", "Beam Parameters vs. Frequency"}));
    EXPECT_EQ(childTexts(model, model->index(1, 0, tx)), QStringList({"14.0 GHz", "15.0 GHz", "16.0 GHz"}));
    EXPECT_EQ(childTexts(model, model->index(2, 0, tx)),
              QStringList({"Aperture Efficiency", "On-axis Directivity", "Maximum cx-polar Level",
                           "Direction of Maximum cx-polar Level", "Half Beam Widths", "Best-Fit Phase Centers"}));
    // The saved project file holds the run.
    QFile saved(dir.filePath("horn.zoral"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray project = saved.readAll();
    EXPECT_TRUE(project.contains("<Analysis ") && project.contains("name=\"Analysis_0001\"")) << project.toStdString();

    gui.tabWidget()->setCurrentIndex(kTabResults);
    tree->expandAll();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(gui.mainWindow()->grab().save(screenshots + "/analysis_results_tree.png"));

    const zoral_test::RunResult ref = referenceRun.get();
    ASSERT_EQ(ref.exit_status, 0) << ref.out;
    const std::vector<std::string> expected = gui_test::beamFigures(zoral_test::read_text(reference / "ref.out"));
    ASSERT_EQ(expected.size(), 6u);
    const std::string out = zoral_test::read_text(gui.mainWindow()->outFile.toStdString());
    EXPECT_EQ(gui_test::beamFigures(out), expected) << out;
}

TEST_F(Launch, BrokenOffRunLeavesNoFolderAndNoElement)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    setUpTx(gui);
    app_test::ModalAnswers answers;
    // Enough frequencies that the run is still under way when the Cancel reaches the program, however
    // busy the machine: a run that has ended by then would rightly keep its results.
    constexpr int kSteps = 400;
    answers.once<analysis::AnalysisStart>([](analysis::AnalysisStart& launcher) {
        launcher.model()->setData(launcher.model()->index(1, 1), kSteps, Qt::EditRole);
        onlyTx(launcher);
    });
    bool cancelled = false;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        if (!cancelled) {
            cancelled = true;
            progress.buttonBox()->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        if (QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok); ok && ok->isEnabled())
            ok->click();
    });
    gui.analysisSetup().onAnalyseHorn();
    EXPECT_TRUE(cancelled);
    const QDir data(dir.filePath("horn.zoral_data"));
    EXPECT_FALSE(data.exists("Analysis_0001"));
    EXPECT_EQ(gui.results().resultsTree()->setup()->domModel()->rowCount(), 0);
    EXPECT_TRUE(gui.proxy()->channel()->browseFunctions().empty());
    // The steps chosen in the launcher stay in the analysis.
    EXPECT_EQ(analysis::numberOfFrequencies(analysis::frequencyRangeOf(gui.project()->analysisAt(1))), kSteps);
}
