// analysis_e2e_test.cpp — an analysis run of the example horn with the real zoral-analysis, done as
// the launcher does it: the run folder and its element, one sub-analysis with its cut object and
// function instances, "compute" under the progress dialog, the results registered in the tree;
// its figures must be those the example command file gives.
#include "AnalysisManager.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "ProgressReport.h"
#include "ZoralProxy.h"
#include "analysis_run.h"
#include "gui_test_support.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace zoral::analysis;

using namespace zoral::link;

namespace fs = std::filesystem;

namespace {

// Both runs take their input from here: the command file for the reference run, the geometry for
// the launcher's run.
const fs::path kExamples = fs::path(ZORAL_SOURCE_DIR) / "examples";

// Uses EXPECT, so a refused command is reported with the program's error text while the test
// carries on to the next one.
void expectOk(ChannelCom& channel, const std::string& command)
{
    const std::vector<char> reply = channel.request(command);
    EXPECT_EQ(ChannelCom::kind(reply), "ok") << command << "\n" << ChannelCom::errorText(reply).toStdString();
}

// Reads one level only, in row order. An invalid parent index stands for the invisible root, so
// `{}` gives the top-level runs.
QStringList childTexts(QAbstractItemModel* model, const QModelIndex& parent)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(parent); ++r)
        texts << model->index(r, 0, parent).data().toString();
    return texts;
}

}  // namespace

// Two runs of the same horn go side by side, one from the command file and one built step by step
// as the launcher does it. The beam figures printed in their output files are compared at the end.
TEST(AnalysisRun, ExampleHornFromFourteenToSixteenGigahertzWithCuts)
{
    // The message list is shared between tests; without this, a message from an earlier test would
    // fail the empty check further down.
    gui_test::userMessages().clear();
    QTemporaryDir dir;
    const fs::path reference = fs::path(dir.path().toStdString()) / "reference";
    fs::create_directory(reference);
    // The example command file's own run, alongside (each takes most of a minute).
    auto referenceRun = std::async(std::launch::async, [&] {
        // The lambda holds `reference` by reference. The future is declared after that path and
        // after `dir`, and a future from std::async waits in its destructor, so a failed ASSERT
        // that returns early still lets the program end before its folder is removed.
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        // Idle OpenMP threads sleep instead of spinning, which matters because two computations
        // share the processor.
        options.env = {"OMP_WAIT_POLICY=passive"};
        return zoral_test::run_in(reference, {(kExamples / "horn_analysis.kmd").string(), "ref.out", "ref.log"},
                                  options);
    });

    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    std::shared_ptr<ChannelCom> channel = session.channel();
    const QDir data(dir.filePath("horn.zoral_data"));
    QDir().mkpath(data.path());
    fs::copy(kExamples / "horn.zoral_data" / "geometry.kob", data.filePath("geometry.kob").toStdString());
    session.proxy->customizeDirectory(data.path().toStdString());
    session.proxy->readAllFiles(data.filePath("geometry.kob").toStdString());

    AnalysisManager tree;
    tree.setup()->setProjectDirectory(data);
    const QString run = tree.setup()->uniqueName("Analysis_0001");
    ASSERT_EQ(run, "Analysis_0001");
    tree.setup()->addAnalysis(run);
    tree.setup()->registerGeometry(run, data.filePath(run + "/geometry.kob"), data.filePath(run + "/geometry.svg"));
    // Leaves the program without function instances, so that "compute" meets only the two created
    // below.
    session.proxy->deleteFunctions();
    const QDir runDir = tree.setup()->projectSubDir(run);
    // The file names in the commands below are relative to this folder: "horn1/cut.edi" ends up as
    // Analysis_0001/horn1/cut.edi.
    session.proxy->customizeDirectory(runDir.path().toStdString());
    // This also makes the folder Analysis_0001/horn1, which the result files need.
    tree.setup()->addSubAnalysis(run, "horn1");
    // The analysis's result files in its sub-folder, its cuts at every frequency (14 to 16 GHz).
    expectOk(*channel,
             "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
             "output_file_name : \"horn1/reflections.edi\", "
             "coef_file_name : \"horn1/reflections.dat\" )");
    expectOk(*channel, "command object horn1_cut create spherical_cut");
    // With both ends counted, 361 theta points over 180 degrees are 0.5 degrees apart, and the
    // three phi cuts lie at 0, 45 and 90 degrees.
    expectOk(*channel,
             "command object horn1_cut set ( file_name : \"horn1/cut.edi\", polarisation : linear, "
             "near_far : far, cut_type : polar, theta_range : struct( start : 0.0, end : 180.0, np : 361 ), "
             "phi_range : struct( start : 0.0, end : 90.0, np : 3 ) )");
    // The field function names horn1 as its source, so the mode computation on horn1 is put first.
    session.proxy->createFunction("horn1", "get_modes", "");
    session.proxy->createFunction("horn1_cut", "get_field", "source: ref(horn1)");

    ProgressReport progress;
    QString log;
    // execute() keeps control until the dialog closes, so the log has to be read and OK clicked
    // from a timer inside its event loop. The log is copied before the click that ends the dialog.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (ok->isEnabled()) {
            log = progress.log()->toPlainText();
            ok->click();
        }
    });
    poll.start(100);
    ASSERT_TRUE(progress.execute(false, channel)) << progress.errorText().toStdString();
    poll.stop();
    session.proxy->deleteFunctions();
    EXPECT_TRUE(channel->browseFunctions().empty());
    session.proxy->customizeDirectory(data.path().toStdString());
    // The module lines the program pushed while it ran.
    for (const char* line :
         {"Performing mode matching", " #1/3     14.000 GHz      72/72+ext", " #3/3     16.000 GHz", "Computing field"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();

    const QStringList run1{run, "horn1"};
    const QStringList frequencies{"14 GHz", "15 GHz", "16 GHz"};
    const QDir sub(runDir.filePath("horn1"));
    ASSERT_TRUE(sub.exists("reflections.edi"));
    ASSERT_TRUE(sub.exists("cut.edi"));
    tree.setup()->registerReturnLoss(run1, sub.filePath("reflections.edi"));
    tree.setup()->registerBeamParameters(run1, sub.filePath("reflections.edi"), true, false);
    tree.setup()->registerCuts(run1, sub.filePath("cut.edi"), frequencies);
    EXPECT_TRUE(gui_test::userMessages().empty());

    DomModel* model = tree.setup()->domModel();
    ASSERT_EQ(childTexts(model, {}), QStringList{run});
    const QModelIndex runIndex = model->index(0, 0);
    // Geometry stands first because it was registered before the sub-analysis was added.
    EXPECT_EQ(childTexts(model, runIndex), QStringList({"Geometry", "horn1"}));
    const QModelIndex subIndex = model->index(1, 0, runIndex);
    // The cuts were registered last but stand before the beam parameters: their place is fixed,
    // whatever the order of the calls.
    EXPECT_EQ(childTexts(model, subIndex),
              QStringList({"Return Loss", "Pattern Cuts", "Beam Parameters vs. Frequency"}));
    EXPECT_EQ(childTexts(model, model->index(1, 0, subIndex)), frequencies);
    EXPECT_EQ(childTexts(model, model->index(2, 0, subIndex)),
              QStringList({"Aperture Efficiency", "On-axis Directivity", "Maximum cx-polar Level",
                           "Direction of Maximum cx-polar Level", "Half Beam Widths", "Best-Fit Phase Centers"}));
    EXPECT_EQ(tree.setup()->childPath(run, "Geometry"), runDir.filePath("geometry.kob"));

    // Waits for the reference run if it is still going.
    const zoral_test::RunResult ref = referenceRun.get();
    ASSERT_EQ(ref.exit_status, 0) << ref.out;
    const std::vector<std::string> expected = gui_test::beamFigures(zoral_test::read_text(reference / "ref.out"));
    // Checked before the comparison, since two empty lists would also be equal.
    ASSERT_EQ(expected.size(), 6u);
    const std::string out = zoral_test::read_text(channel->outFile().toStdString());
    EXPECT_EQ(gui_test::beamFigures(out), expected) << out;
    session.end();
}
