// recalculation_e2e_test.cpp — results computed after a run, with the real zoral-analysis: a small
// horn's run is stored as the launcher stores it (object file in the run folder, results registered
// in the tree); the cut recalculation at a new φ and a u-v grid are evaluated from the stored
// objects, land in the run folder and are plotted from the tree, and nothing of the temporary
// objects stays behind in the program.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "ChannelCom.h"
#include "DomModel.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ProgressReport.h"
#include "ResultsPlots.h"
#include "ZoralProxy.h"
#include "edi_flat.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zoral::analysis;
using namespace zoral::link;
using namespace zoral::plot;

namespace {

void expectOk(ChannelCom& channel, const std::string& command)
{
    const std::vector<char> reply = channel.request(command);
    ASSERT_EQ(ChannelCom::kind(reply), "ok") << command << "\n" << ChannelCom::errorText(reply).toStdString();
}

// The sizes of a variable's domains and the values of one of them (by its position).
std::vector<int> domainSizes(const std::string& path, const std::string& classPart, std::string* name = nullptr)
{
    int handle = 0;
    std::vector<int> sizes;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return sizes;
    // The file's text names its variables; the one asked for is found by its class.
    edi_discard_file(&handle);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return sizes;
    const QString text = QString::fromUtf8(file.readAll());
    const int at = text.indexOf(QString::fromStdString(classPart));
    if (at < 0)
        return sizes;
    const int start = text.lastIndexOf("<Variable Name=\"", at);
    const QString var = text.mid(start + 16, text.indexOf('"', start + 16) - start - 16);
    if (name)
        *name = var.toStdString();
    const std::string v = var.toStdString();
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return sizes;
    int rank = 8;
    sizes.assign(8, 0);
    if (edi_get_sizes(&handle, v.data(), &rank, sizes.data(), static_cast<int>(v.size())) < 0)
        rank = 0;
    sizes.resize(static_cast<std::size_t>(std::max(rank, 0)));
    edi_discard_file(&handle);
    return sizes;
}

// All n values of a real variable.
std::vector<double> doubles(const std::string& path, const std::string& var, int n)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    int handle = 0;
    if (edi_open_file(&handle, path.data(), "old", static_cast<int>(path.size()), 3) != 0)
        return {};
    const int component = 1, rank = 1, first = 1;
    const bool ok = edi_get_double_array(&handle, var.data(), &component, &rank, &first, &n, values.data(),
                                         static_cast<int>(var.size())) == 0;
    edi_discard_file(&handle);
    return ok ? values : std::vector<double>();
}

// Clicks OK of every progress dialog once its run has ended.
class ProgressCloser {
public:
    ProgressCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<ProgressReport*>(w))
                    if (p->isVisible() && p->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled()) {
                        log += p->log()->toPlainText();
                        p->buttonBox()->button(QDialogButtonBox::Ok)->click();
                    }
        });
        m_timer.start(100);
    }
    QString log;

private:
    QTimer m_timer;
};

}  // namespace

TEST(ResultRecalculation, CutAtANewPhiAndAUVGridFromTheStoredRun)
{
    gui_test::userMessages().clear();
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    std::shared_ptr<ChannelCom> channel = session.channel();
    QTemporaryDir dir;
    const QDir data(dir.filePath("horn.zoral_data"));
    QDir().mkpath(data.path());
    session.proxy->customizeDirectory(data.path().toStdString());

    AnalysisViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    handler.setDataFolder(data);
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(data);
    tree.setPlotHandler(&handler);
    tree.setAnalysisViewer(&viewer);
    tree.setProxy(session.proxy);
    const QString run = "Analysis_0001";
    tree.setup()->addAnalysis(run);
    tree.setup()->addSubAnalysis(run, "horn1");
    const QDir runDir = tree.setup()->projectSubDir(run);

    // A waveguide and a cone, analysed at 14 and 16 GHz in the run folder (its stored results are
    // what the recalculations start from), with a cut at φ = 0, 45, 90 degrees.
    session.proxy->customizeDirectory(runDir.absolutePath().toStdString());
    for (const char* command :
         {"command object f1 create frequency_range",
          "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
          "number_of_frequencies: 2) )",
          "command object wg create circular_waveguide_section",
          "command object wg set ( conductivity : 5.8e7 S/m, radius : 8.0 mm, length : 20.0 mm )",
          "command object lp create linear_profile",
          "command object lp set ( input_radius : 8 mm, output_radius : 20 mm, length : 60 mm )",
          "command object cone create smooth_walled_section",
          "command object cone set ( profile : ref(lp), conductivity : 5.8e7 S/m )",
          "command object h create combined_horn_section",
          "command object h set ( horn_sections : sequence(ref(wg), ref(cone)) )",
          "command object horn1 create corrugated_horn_mode_matching",
          "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
          "output_file_name : \"horn1/reflections.edi\", coef_file_name : \"horn1/reflections.dat\" )",
          "command object horn1 get_modes", "command object horn1_cut create spherical_cut",
          "command object horn1_cut set ( frequency : ref(f1), file_name : \"horn1/cut.edi\", polarisation : linear, "
          "near_far : far, cut_type : polar, theta_range : struct( start : 0.0, end : 90.0, np : 91 ), "
          "phi_range : struct( start : 0.0, end : 90.0, np : 3 ) )"})
        expectOk(*channel, command);
    const QString geometry = runDir.filePath("geometry.kob");
    session.proxy->writeAllFiles(geometry.toStdString());
    session.proxy->customizeDirectory(data.absolutePath().toStdString());
    ASSERT_TRUE(runDir.exists("horn1/reflections.dat"));
    session.proxy->deleteAllObjects();  // everything from here on comes from the run's object file
    tree.setup()->registerGeometry(run, geometry, runDir.filePath("geometry.svg"));
    const QStringList frequencies{"14 GHz", "16 GHz"};
    tree.setup()->registerCuts({run, "horn1"}, runDir.filePath("horn1/cut.edi"), frequencies);
    tree.setup()->registerGrid({run, "horn1"}, runDir.filePath("horn1/grid.edi"), frequencies);
    ProgressCloser closer;

    QSettings("KAVRO", "ZORAL").setValue("Analysis/ProduceLegacyCuts", true);
    {
        CalculateCuts dialog(&tree, {run, "horn1"}, session.proxy);
        ASSERT_TRUE(dialog.isReady()) << gui_test::userMessages().size();
        EXPECT_EQ(dialog.selectedAnalysis(), "CalculateCuts1234__horn1");
        EXPECT_EQ(dialog.selectedCut(), "CalculateCuts1234__horn1_cut");
        auto* phiStart = dialog.findChild<QDoubleSpinBox*>("phiStart");
        auto* phiEnd = dialog.findChild<QDoubleSpinBox*>("phiEnd");
        auto* phiN = dialog.findChild<QSpinBox*>("phiN");
        EXPECT_EQ(dialog.findChild<QSpinBox*>("thetaN")->value(), 91);
        EXPECT_EQ(phiN->value(), 3);
        EXPECT_EQ(phiEnd->value(), 90.0);
        phiStart->setValue(30);
        phiEnd->setValue(60);
        phiN->setValue(2);
        dialog.accept();
    }
    QSettings("KAVRO", "ZORAL").remove("Analysis/ProduceLegacyCuts");
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages().front().text.toStdString();
    EXPECT_TRUE(closer.log.contains("Computing field")) << closer.log.toStdString();
    // The legacy copy of the cut, written beside the new one under the default name.
    EXPECT_TRUE(runDir.exists("horn1/kavro.cut"));
    // The cut now holds two φ planes, and the run's object file keeps the new sampling.
    const std::vector<int> cut = domainSizes(runDir.filePath("horn1/cut.edi").toStdString(), "Field:RadiationPattern");
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_EQ(cut[0], 2);   // frequencies
    EXPECT_EQ(cut[1], 91);  // theta
    EXPECT_EQ(cut[2], 2);   // phi: 30 and 60 degrees
    QFile kob(geometry);
    ASSERT_TRUE(kob.open(QIODevice::ReadOnly));
    const QString kobText = QString::fromUtf8(kob.readAll());
    EXPECT_FALSE(kobText.contains("CalculateCuts1234__")) << kobText.toStdString();
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateCuts1234__").isEmpty());
    EXPECT_TRUE(channel->browseFunctions().empty());

    // The u-v grid: computed once into the sub-analysis's folder, then found there.
    tree.plots()->calculateUVGrid(run, "horn1", run + "/horn1/grid.edi");
    EXPECT_TRUE(gui_test::userMessages().empty());
    const std::vector<int> grid =
        domainSizes(runDir.filePath("horn1/grid.edi").toStdString(), "Field:RadiationPattern");
    ASSERT_EQ(grid.size(), 4u);  // frequency, u, v, component
    EXPECT_EQ(grid[0], 2);
    EXPECT_EQ(grid[1], 101);
    EXPECT_EQ(grid[2], 101);
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateGrid1234__").isEmpty());
    const QString gridLog = closer.log;
    tree.plots()->calculateUVGrid(run, "horn1", run + "/horn1/grid.edi");  // present: nothing is sent
    EXPECT_EQ(closer.log, gridLog);

    // The aperture field of a 20 mm aperture: 199 radii from R/200 to 199 R/200, two phi planes.
    tree.setApertureRadius([] { return 0.02; });
    tree.plots()->calculateApertureFields(run, "horn1", run + "/horn1/aperture.edi");
    EXPECT_TRUE(gui_test::userMessages().empty());
    ASSERT_TRUE(runDir.exists("horn1/aperture.edi"));
    {
        QFile f(runDir.filePath("horn1/aperture.edi"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.read(6000));
        EXPECT_TRUE(text.contains("<Sizes> 199</Sizes>")) << text.toStdString();
        EXPECT_TRUE(text.contains("<Sizes> 2</Sizes>")) << text.toStdString();
    }
    std::string rhoName;
    ASSERT_EQ(domainSizes(runDir.filePath("horn1/aperture.edi").toStdString(), "\"Distance:Rho\"", &rhoName),
              std::vector<int>{199});
    const std::vector<double> rho = doubles(runDir.filePath("horn1/aperture.edi").toStdString(), rhoName, 199);
    ASSERT_EQ(rho.size(), 199u);
    EXPECT_NEAR(rho.front(), 0.0001, 1e-12);
    EXPECT_NEAR(rho.back(), 0.0199, 1e-12);
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateAperture1234__").isEmpty());

    // The recalculated cut from the tree: both φ planes, both components, at 16 GHz.
    QModelIndex cuts;
    for (int r = 0; r < tree.model()->rowCount(tree.model()->index(0, 0)); ++r) {
        const QModelIndex sub = tree.model()->index(r, 0, tree.model()->index(0, 0));
        for (int k = 0; k < tree.model()->rowCount(sub); ++k)
            if (DomModel::nodeFromIndex(tree.model()->index(k, 0, sub)).nodeName() == "Cuts")
                cuts = tree.model()->index(k, 0, sub);
    }
    ASSERT_TRUE(cuts.isValid());
    const QModelIndex f16 = tree.model()->index(1, 0, cuts);
    tree.selectionModel()->setCurrentIndex(f16, QItemSelectionModel::ClearAndSelect);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.performDefaultAction();
    ASSERT_EQ(viewer.subWindowList().size(), 1);
    auto* plot = qobject_cast<PlotWidget*>(viewer.subWindowList().first()->widget());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->curves().size(), 4);
    EXPECT_TRUE(gui_test::userMessages().empty());
    session.end();
}

// A run whose stored objects hold no spherical cut: the dialog says so while it is built, names the
// object file, and then refuses to open with the run and analysis it was asked for; the objects it
// loaded are gone again and the run's object file is left as it was.
TEST(ResultRecalculation, ARunWithoutACutIsRefusedWithItsFileAndRun)
{
    gui_test::userMessages().clear();
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    std::shared_ptr<ChannelCom> channel = session.channel();
    QTemporaryDir dir;
    const QDir data(dir.filePath("horn.zoral_data"));
    QDir().mkpath(data.path());
    session.proxy->customizeDirectory(data.path().toStdString());
    AnalysisManager tree;
    tree.setup()->setProjectDirectory(data);
    tree.setProxy(session.proxy);
    const QString run = "Analysis_0001";
    tree.setup()->addAnalysis(run);
    tree.setup()->addSubAnalysis(run, "horn1");
    const QDir runDir = tree.setup()->projectSubDir(run);
    for (const char* command :
         {"command object f1 create frequency_range",
          "command object f1 set ( frequency_range : struct(start_frequency: 14 GHz, end_frequency: 16 GHz, "
          "number_of_frequencies: 2) )",
          "command object wg create circular_waveguide_section",
          "command object wg set ( conductivity : 5.8e7 S/m, radius : 8.0 mm, length : 20.0 mm )",
          "command object h create combined_horn_section", "command object h set ( horn_sections : sequence(ref(wg)) )",
          "command object horn1 create corrugated_horn_mode_matching",
          "command object horn1 set ( frequency : ref(f1), horn : ref(h), exterior_analysis : off, "
          "output_file_name : \"horn1/reflections.edi\", coef_file_name : \"horn1/reflections.dat\" )"})
        expectOk(*channel, command);
    const QString geometry = runDir.filePath("geometry.kob");
    session.proxy->writeAllFiles(geometry.toStdString());
    session.proxy->deleteAllObjects();
    QFile stored(geometry);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    tree.setup()->registerGeometry(run, geometry, runDir.filePath("geometry.svg"));
    tree.setup()->registerCuts({run, "horn1"}, runDir.filePath("horn1/cut.edi"), {"14 GHz", "16 GHz"});

    struct Case {
        QStringList runNames;
        QString shownFor;
    };
    for (const Case& c : {Case{{run, "horn1"}, run + "/horn1"}, Case{{run, ""}, run + "/" + run}}) {
        SCOPED_TRACE(c.shownFor.toStdString());
        gui_test::userMessages().clear();
        CalculateCuts dialog(&tree, c.runNames, session.proxy);
        EXPECT_FALSE(dialog.isReady());
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        std::vector<QString> shown;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            shown.push_back(m.title + "|" + m.text);
        EXPECT_EQ(shown,
                  (std::vector<QString>{"ZORAL|Missing spherical_cut object in .kob file " + geometry,
                                        "ZORAL|The analysis object could not be determined.\n\nField cut recalculation "
                                        "canceled for: '" +
                                            c.shownFor + "'"}));
        EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateCuts1234__").isEmpty());
    }
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    EXPECT_TRUE(channel->browseFunctions().empty());
}
