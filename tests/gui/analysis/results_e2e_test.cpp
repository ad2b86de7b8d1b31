// results_e2e_test.cpp — the results tree over a real run of the example horn by zoral-analysis:
// a double click on the return loss and "Plot all selected patterns" on a pattern frequency open
// curve windows whose values are the EDI files' own (read here straight through the EDI library);
// the windows are kept as pictures (under Xvfb, build/screenshots).
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "analysis_run.h"
#include "edi_read_whole.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>

using namespace zoral::analysis;
using namespace zoral::plot;
namespace fs = std::filesystem;

namespace {

using cplx = std::complex<double>;

// One whole variable of an EDI file, first index fastest.
template <typename T>
bool readVariable(const std::string& path, const std::string& var, std::vector<int>& sizes, std::vector<T>& values)
{
    // The branch is picked at compile time because values can match just one of the two output
    // pointers. With a plain if, the other branch would have to compile too and would fail for
    // either T.
    if constexpr (std::is_same_v<T, cplx>)
        return gui_test::readWhole(path, var, sizes, &values, nullptr);
    else
        return gui_test::readWhole(path, var, sizes, nullptr, &values);
}

// Searches depth first and returns the first match in row order, looking below a row before going
// on to the next one. An empty i accepts any row with the tag. No match gives an invalid index,
// which selectOnly turns into a test failure.
QModelIndex findRow(QAbstractItemModel* model, const QModelIndex& parent, const QString& tag, const QString& i = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex c = model->index(r, 0, parent);
        const QDomElement e = DomModel::nodeFromIndex(c).toElement();
        if (e.tagName() == tag && (i.isEmpty() || e.attribute("i") == i))
            return c;
        const QModelIndex below = findRow(model, c, tag, i);
        if (below.isValid())
            return below;
    }
    return {};
}

QString shotPath(const QString& name)
{
    const QString dir = QString(SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

// The solver runs once for the whole suite, and its folder and exit status are shared through the
// two statics. Each test then builds its own viewer, handler and tree over the same result files,
// so a test must not change those files.
class ExampleRunResults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The run folder has to be there before the solver is started in it. SetUp uses the same
        // folder name for addAnalysis and for both result paths, so the name must change in all
        // these places together.
        QDir(s_dir->path()).mkpath("Analysis_0001");
        zoral_test::RunOptions options;
        options.env = {"OMP_WAIT_POLICY=passive"};
        options.feed_stdin = true;
        options.err = zoral_test::Stderr::merge;
        const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
        s_status = zoral_test::run_in(fs::path(s_dir->path().toStdString()) / "Analysis_0001", {kmd, "e.out", "e.log"},
                                      options)
                       .exit_status;
    }
    static void TearDownTestSuite() { delete s_dir; }

    void SetUp() override
    {
        // The status is checked here rather than in SetUpTestSuite, so each test reports a failed
        // run. A fatal failure in SetUp also keeps the test body from running on missing results.
        ASSERT_EQ(s_status, 0) << "zoral-analysis did not run the example";
        // The message list lives outside the fixture. Without this, a message left by an earlier
        // test would fail the checks that it is empty.
        gui_test::userMessages().clear();
        data = QDir(s_dir->path());
        viewer.resize(900, 700);
        handler.setDataFolder(data);
        tree.setup()->setProjectDirectory(data);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        tree.setup()->addAnalysis("Analysis_0001");
        const QDir run(data.filePath("Analysis_0001"));
        tree.setup()->registerReturnLoss({"Analysis_0001"}, run.filePath("horn1.edi"));
        // The position in this list is the "i" that the tests search for: "0" is 14 GHz and "1" is
        // 15 GHz.
        tree.setup()->registerCuts({"Analysis_0001"}, run.filePath("pattern.edi"), {"14 GHz", "15 GHz", "16 GHz"});
    }

    // The tree is given exactly one selected row, which is then analysed explicitly. The tests
    // call this before performDefaultAction, since the action depends on what is selected.
    void selectOnly(const QModelIndex& index)
    {
        ASSERT_TRUE(index.isValid());
        tree.selectionModel()->clearSelection();
        tree.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    }

    QList<PlotWidget*> plots() const
    {
        QList<PlotWidget*> list;
        // Subwindows that hold some other kind of widget give a null cast and are left out, so the
        // counts in the tests cover curve windows only.
        for (QMdiSubWindow* s : viewer.subWindowList())
            if (auto* p = qobject_cast<PlotWidget*>(s->widget()))
                list << p;
        return list;
    }

    static QTemporaryDir* s_dir;
    static int s_status;
    QDir data;
    AnalysisViewer viewer;
    // The handler takes the viewer's address, so viewer is declared first. Members are destroyed
    // in reverse order, which lets the handler go before the viewer it points to.
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

QTemporaryDir* ExampleRunResults::s_dir = nullptr;
// Starts at a failing value, so SetUp cannot pass unless a run has stored its exit status.
int ExampleRunResults::s_status = -1;

}  // namespace

TEST_F(ExampleRunResults, DoubleClickOnReturnLossPlotsTheFilesValues)
{
    selectOnly(findRow(tree.model(), {}, "Return_Loss"));
    tree.performDefaultAction();  // the default entry: "Plot selected return loss"
    ASSERT_EQ(plots().size(), 1);
    PlotWidget* w = plots().first();
    EXPECT_EQ(w->plotType(), "ReturnLoss");
    ASSERT_EQ(w->curves().size(), 1);

    const std::string path = data.filePath("Analysis_0001/horn1.edi").toStdString();
    const EDIVariableList vars = handler.fileVariables("Analysis_0001/horn1.edi");
    std::shared_ptr<EDIVariable> rl;
    // The variable is found by its class, so the test does not depend on the name it has in the
    // file. If no variable matches, rl stays null and the assertion below stops the test.
    for (const auto& v : vars)
        if (v->variableClass == "ReturnLoss")
            rl = v;
    ASSERT_TRUE(rl);
    std::vector<int> sizes;
    std::vector<double> expected, frequencies;
    ASSERT_TRUE(readVariable(path, rl->name.toStdString(), sizes, expected));
    ASSERT_TRUE(readVariable(path, rl->domainNames[0].toStdString(), sizes, frequencies));
    const PlotCurve* c = w->curves()[0];
    // Equal lengths are required before the loop, as sample(i) is called for every index of
    // expected.
    ASSERT_EQ(c->dataSize(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Exact equality is intended: the plot must hand on the stored numbers without conversion
        // or rounding, unlike the pattern curves, which are turned into dB.
        EXPECT_EQ(c->sample(i).x(), frequencies[i]);
        EXPECT_EQ(c->sample(i).y(), expected[i]);
    }
    EXPECT_NEAR(frequencies.front(), 14e9, 1);
    EXPECT_NEAR(frequencies.back(), 16e9, 1);
    EXPECT_TRUE(w->windowTitle().contains("Analysis_0001 - ")) << w->windowTitle().toStdString();
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(ExampleRunResults, PlotAllSelectedPatternsDrawsEveryCutAndComponentAtThatFrequency)
{
    selectOnly(findRow(tree.model(), {}, "frequency", "1"));  // 15 GHz
    // The menu is built here so that its default entry can be read. The other tests reach
    // performDefaultAction without this call.
    tree.buildContextMenu();
    ASSERT_EQ(tree.contextMenu().defaultAction()->text(), "Plot all selected patterns");
    tree.performDefaultAction();
    ASSERT_EQ(plots().size(), 1);
    PlotWidget* w = plots().first();

    const std::string path = data.filePath("Analysis_0001/pattern.edi").toStdString();
    const EDIVariableList vars = handler.fileVariables("Analysis_0001/pattern.edi");
    std::shared_ptr<EDIVariable> pattern;
    for (const auto& v : vars)
        if (v->variableClass == "Field:RadiationPattern")
            pattern = v;
    ASSERT_TRUE(pattern);
    std::vector<int> sizes;
    std::vector<cplx> values;
    ASSERT_TRUE(readVariable(path, pattern->name.toStdString(), sizes, values));
    ASSERT_EQ(sizes, (std::vector<int>{3, 181, 3, 2}));  // frequency, theta, phi, component
    // Every phi cut and both components at 15 GHz, phi slowest, in dB.
    ASSERT_EQ(w->curves().size(), 6);
    // n follows the loops, so it equals 2 * phi + component: the last cut with the second
    // component is curve 5.
    int n = 0;
    for (int phi = 0; phi < 3; ++phi)
        for (int component = 0; component < 2; ++component, ++n) {
            SCOPED_TRACE(n);
            const PlotCurve* c = w->curves()[n];
            ASSERT_EQ(c->dataSize(), 181u);
            for (int t : {0, 10, 45, 90, 180}) {
                // The first index runs fastest, and the leading 1 picks 15 GHz. For t = 90, phi =
                // 2, component = 1 the offset is 1 + 3 * (90 + 181 * 5) = 2986, out of 3258
                // values.
                const cplx z = values[static_cast<std::size_t>(1 + 3 * (t + 181 * (phi + 3 * component)))];
                // The floor keeps log10 away from zero: a vanishing field gives 20 * (-12.5) =
                // -250 dB instead of minus infinity.
                const double dB = 20 * std::log10(std::max(std::abs(z), 3.162277660168379e-13));
                // The tolerance is relative for large levels and absolute near 0 dB: 4e-8 at -40
                // dB, but 1e-9 at 0.1 dB.
                EXPECT_NEAR(c->sample(static_cast<std::size_t>(t)).y(), dB, 1e-9 * std::max(1.0, std::abs(dB)));
            }
        }
    // The co-polar on-axis level of a 16 dBi horn, as the file has it: positive and a few dB wide.
    EXPECT_GT(w->curves()[0]->sample(0).y(), 10.0);
    EXPECT_TRUE(gui_test::userMessages().empty());

    // Pictures are taken only with the xcb platform. On any other platform the value checks above
    // still count and this block is skipped.
    if (QGuiApplication::platformName() == "xcb") {
        viewer.show();
        viewer.tileSubWindows();
        // Showing and tiling leave events in the queue. They are handled before the grab so that
        // the picture shows the final layout.
        QApplication::processEvents();
        EXPECT_TRUE(viewer.grab().save(shotPath("results_pattern_plot")));
    }
}

TEST_F(ExampleRunResults, ReturnLossAndPatternWindowsSideBySide)
{
    selectOnly(findRow(tree.model(), {}, "Return_Loss"));
    tree.performDefaultAction();
    // Selecting the pattern row replaces the return loss selection but must leave its window open,
    // hence the two plots expected below.
    selectOnly(findRow(tree.model(), {}, "frequency", "0"));
    tree.performDefaultAction();
    ASSERT_EQ(plots().size(), 2);
    if (QGuiApplication::platformName() == "xcb") {
        viewer.show();
        viewer.tileSubWindows();
        QApplication::processEvents();
        EXPECT_TRUE(viewer.grab().save(shotPath("results_return_loss_and_pattern")));
    }
}
