// field_plots_e2e_test.cpp — the results tree's u-v grid and aperture-field entries with the real
// zoral-analysis: a run of the example horn stored as the launcher stores it (the example project's
// objects in the run folder beside the analysis's stored results), the far field on the u-v grid and
// the aperture field computed when first asked for, and the spectrogram windows holding the grid
// file's own values (read here straight through the EDI library). Under Xvfb a spectrogram window is
// kept as a picture (build/screenshots).
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "CalculateCuts.h"
#include "DomModel.h"
#include "EDIDualRange.h"
#include "EDIQuadSelector.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "ProgressReport.h"
#include "SpectrogramWidget.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "edi_read_whole.h"
#include "gui_test_support.h"
#include "plot_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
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

// The lower limit keeps the logarithm finite where the field is zero: 3.16e-13 is 10 to the power
// of -12.5, which gives -250 dB. The raster has to use the same limit, or the two would differ at
// such points.
double decibels(cplx z) { return 20 * std::log10(std::max(std::abs(z), 3.162277660168379e-13)); }

// The grid file's field: the sizes of its domains and every value, first index fastest, with the
// positions of the frequency, u, v and component domains among them.
struct GridField {
    std::vector<int> sizes;
    std::vector<cplx> values;
    // -1 means that the file has no such domain. Tests must check this before calling at(), which
    // uses the positions as array indexes without a test.
    int frequency = -1, u = -1, v = -1, component = -1;
    std::vector<double> uValues;
    cplx at(int f, int iu, int iv, int c) const
    {
        // Domains other than the four known ones would stay at index 0.
        std::vector<int> index(sizes.size(), 0);
        index[static_cast<std::size_t>(frequency)] = f;
        index[static_cast<std::size_t>(u)] = iu;
        index[static_cast<std::size_t>(v)] = iv;
        index[static_cast<std::size_t>(component)] = c;
        // The stride of a domain is the product of the sizes before it. With sizes {2, 3} and
        // index {1, 2} the offset is 1 + 2 * 2 = 5, the last of the six values.
        std::size_t at = 0, stride = 1;
        for (std::size_t d = 0; d < sizes.size(); ++d) {
            at += static_cast<std::size_t>(index[d]) * stride;
            stride *= static_cast<std::size_t>(sizes[d]);
        }
        return values[at];
    }
};

class ExampleRunFieldPlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder of a finished run of the example; a test below takes its pattern file from
        // there as well.
        const fs::path example = plot_test::exampleRun();
        ASSERT_FALSE(example.empty()) << "zoral-analysis did not run the example";
        gui_test::userMessages().clear();
        ASSERT_TRUE(session.start());
        data = QDir(dir.path());
        ASSERT_TRUE(data.mkpath(run + "/horn1"));
        runDir = QDir(data.filePath(run));
        // The example project's objects (the horn and its analysis horn1) and the results that the
        // analysis stored when it ran the example.
        ASSERT_TRUE(QFile::copy(QString(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob",
                                runDir.filePath("geometry.kob")));
        for (const char* file : {"horn1.bin", "horn1.edi"})
            ASSERT_TRUE(QFile::copy(QString::fromStdString((example / file).string()), runDir.filePath(file)));
        // The program starts in the project folder, the folder to which the file names kept by the
        // tree and the plot handler are relative.
        session.proxy->customizeDirectory(data.absolutePath().toStdString());

        viewer.resize(1000, 800);
        handler.setDataFolder(data);
        tree.setup()->setProjectDirectory(data);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        tree.setProxy(session.proxy);
        tree.setApertureRadius([] { return 0.025; });  // the example's 25 mm aperture
        tree.setup()->addAnalysis(run);
        tree.setup()->addSubAnalysis(run, "horn1");
        tree.setup()->registerGeometry(run, runDir.filePath("geometry.kob"), runDir.filePath("geometry.svg"));
        // This only puts rows into the tree. Neither grid.edi nor aperture.edi exists yet, and the
        // tests rely on their being computed on demand.
        tree.setup()->registerGrid({run, "horn1"}, runDir.filePath("horn1/grid.edi"), frequencies);
        tree.setup()->registerApertureFields({run, "horn1"}, runDir.filePath("horn1/aperture.edi"), frequencies);
        // Every progress dialog of a computation is closed once its run has ended.
        answers.every<ProgressReport>([this](ProgressReport& progress) {
            // While the computation runs OK is disabled and nothing happens. Each completed run is
            // counted once, which lets the tests prove that a second request computed nothing.
            QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
            if (ok->isEnabled()) {
                ++progressRuns;
                ok->click();
            }
        });
    }
    void TearDown() override { session.end(); }

    // Leaving `i` empty accepts any row with the right tag and parent.
    QModelIndex row(const QString& parentTag, const QString& tag, const QString& i = {}) const
    {
        return findRow(tree.model(), {}, parentTag, tag, i);
    }
    // Searches depth first and tests a row before the rows below it. The parent's tag is needed
    // because "frequency" rows occur under the grid, the aperture fields and the cuts alike. If
    // nothing matches, the index is invalid.
    static QModelIndex findRow(QAbstractItemModel* model, const QModelIndex& parent, const QString& parentTag,
                               const QString& tag, const QString& i)
    {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex c = model->index(r, 0, parent);
            const QDomElement e = DomModel::nodeFromIndex(c).toElement();
            if (e.tagName() == tag && e.parentNode().nodeName() == parentTag && (i.isEmpty() || e.attribute("i") == i))
                return c;
            const QModelIndex below = findRow(model, c, parentTag, tag, i);
            if (below.isValid())
                return below;
        }
        return {};
    }
    // Does what a click in the tree leads to: select the rows, analyse them, then build the menu,
    // whose default action follows from the analysis. The list must not be empty. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void select(const QList<QModelIndex>& rows)
    {
        tree.selectionModel()->clearSelection();
        for (const QModelIndex& r : rows) {
            ASSERT_TRUE(r.isValid());
            tree.selectionModel()->select(r, QItemSelectionModel::Select);
        }
        // Moves the current row without touching the selection just made.
        tree.selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
    }
    QList<SpectrogramWidget*> spectrogramWindows() const
    {
        QList<SpectrogramWidget*> list;
        // Qt lists subwindows in the order of their creation by default, so the tests can find a
        // window by the order in which it was opened.
        for (QMdiSubWindow* s : viewer.subWindowList())
            if (auto* w = qobject_cast<SpectrogramWidget*>(s->widget()))
                list << w;
        return list;
    }
    GridField readGrid()
    {
        // On any failure the grid comes back with what has been read so far, without an error.
        // Tests therefore assert that there are four sizes before they use it.
        GridField grid;
        const QString name = run + "/horn1/grid.edi";
        std::shared_ptr<EDIVariable> field;
        // The field is found by its class and not by its name; if there were several, the last
        // would win.
        for (const auto& v : handler.fileVariables(name))
            if (v->variableClass == "Field:RadiationPattern")
                field = v;
        if (!field)
            return grid;
        const std::string path = data.filePath(name).toStdString();
        if (!gui_test::readWhole(path, field->name.toStdString(), grid.sizes, &grid.values, nullptr))
            return grid;
        // The place of a domain in this list is also its place in `sizes`, so d can be stored
        // directly as the position.
        for (int d = 0; d < field->domainNames.size(); ++d) {
            std::shared_ptr<EDIVariable> domain;
            for (const auto& v : handler.fileVariables(name))
                if (v->name == field->domainNames[d])
                    domain = v;
            // A domain with no variable in the file gives an empty class and matches nothing
            // below.
            const QString cls = domain ? domain->variableClass : QString();
            if (cls == "Frequency")
                grid.frequency = d;
            else if (cls == "U")
                grid.u = d;
            else if (cls == "V")
                grid.v = d;
            else if (cls.startsWith("ProjectionComponents"))
                grid.component = d;
            if (cls == "U") {
                // A list of its own, so that the size of the u domain does not overwrite the sizes
                // of the field.
                std::vector<int> sizes;
                gui_test::readWhole(path, domain->name.toStdString(), sizes, nullptr, &grid.uValues);
            }
        }
        return grid;
    }
    // The item's raster against the file: every value in decibels at frequency f, component c.
    static void expectRaster(const PlotSpectrogram& item, const GridField& grid, int f, int c)
    {
        // The raster holds one row for each u and, within it, one value for each v.
        const auto& rows = item.raster().values();
        ASSERT_EQ(rows.size(), grid.sizes[static_cast<std::size_t>(grid.u)]);
        for (int iu = 0; iu < rows.size(); ++iu) {
            ASSERT_EQ(rows[iu].size(), grid.sizes[static_cast<std::size_t>(grid.v)]);
            for (int iv = 0; iv < rows[iu].size(); ++iv) {
                const double expected = decibels(grid.at(f, iu, iv, c));
                // The tolerance is relative for large levels: 1e-9 below 1 dB, and 2.5e-7 at -250
                // dB.
                ASSERT_NEAR(rows[iu][iv], expected, 1e-9 * std::max(1.0, std::abs(expected)))
                    << "u " << iu << " v " << iv;
            }
        }
    }

    const QString run = "Analysis_0001";
    const QStringList frequencies{"14 GHz", "15 GHz", "16 GHz"};
    QTemporaryDir dir;
    QDir data, runDir;
    gui_test::RealAnalysisSession session;
    app_test::ModalAnswers answers;
    int progressRuns = 0;
    // The handler is given the viewer, and the tree is given both. Declared in this order, the
    // tree is destroyed first and the viewer last, so none outlives what it points to.
    AnalysisViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

}  // namespace

TEST_F(ExampleRunFieldPlots, UVGridIsComputedOnceAndItsSpectrogramsHoldTheGridValues)
{
    ASSERT_FALSE(runDir.exists("horn1/grid.edi"));
    // "Plot pattern in uv-Grid..." on the Grid row: computed from the run's objects, then offered.
    select({row("B_Radiation_Patterns", "Grid")});
    // Checked before it is run: performDefaultAction would otherwise start whatever the menu had
    // made its default.
    ASSERT_EQ(tree.contextMenu().defaultAction(), tree.findAction("performPlotUVGridSpectrogram"));
    ASSERT_TRUE(tree.contextMenu().defaultAction()->isEnabled());
    tree.performDefaultAction();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    ASSERT_TRUE(runDir.exists("horn1/grid.edi"));
    EXPECT_EQ(progressRuns, 1);
    // The computation works with an object of this name prefix inside the program; none may be
    // left behind afterwards.
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateGrid1234__").isEmpty());
    EDIDualRange* selector = tree.spectrogramSelector();
    ASSERT_TRUE(selector && selector->isVisible());
    EXPECT_EQ(selector->windowTitle(), "UV grid spectrogram set-up");
    EXPECT_EQ(selector->fileName(), run + "/horn1/grid.edi");
    EXPECT_EQ(selector->titleParts(), QStringList({run, "horn1"}));

    const GridField grid = readGrid();
    ASSERT_EQ(grid.sizes.size(), 4u);
    ASSERT_GE(grid.frequency, 0);
    ASSERT_GE(grid.u, 0);
    ASSERT_GE(grid.v, 0);
    ASSERT_GE(grid.component, 0);
    EXPECT_EQ(grid.sizes[static_cast<std::size_t>(grid.frequency)], 3);
    const int components = grid.sizes[static_cast<std::size_t>(grid.component)];
    ASSERT_GE(components, 2);
    // 101 points from -0.7 to 0.7 are 0.014 apart, so index 50 is exactly the middle: -0.7 + 50 *
    // 0.014 = 0. The check of the peak relies on this.
    ASSERT_EQ(grid.uValues.size(), 101u);
    EXPECT_NEAR(grid.uValues.front(), -0.7, 1e-12);
    EXPECT_NEAR(grid.uValues.back(), 0.7, 1e-12);

    // 15 GHz, the first component, amplitude: OK opens one window with the file's values.
    QListWidget* frequencyList = selector->findChild<QListWidget*>("listWidget_Parameter_P0");
    ASSERT_TRUE(frequencyList);
    ASSERT_EQ(frequencyList->count(), 3);
    // Rows count from zero, so row 1 is 15 GHz. The same index is passed to expectRaster below,
    // together with component 0.
    frequencyList->setCurrentRow(1);
    ASSERT_EQ(selector->findChild<QListWidget*>("listWidget_Parameter_P1")->count(), components);
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(selector->isVisible());
    ASSERT_EQ(spectrogramWindows().size(), 1);
    const PlotSpectrogram* item = spectrogramWindows().first()->spectrogram();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->title().text().startsWith(run + " - horn1 - ")) << item->title().text().toStdString();
    expectRaster(*item, grid, 1, 0);
    // The horn radiates along its axis: the co-polar level peaks at u = v = 0, some 16 dB above
    // isotropic, and falls far below it at the grid's edge.
    const auto& rows = item->raster().values();
    // Starts far below the -250 dB limit, so the first value always replaces it.
    double peak = -1e300;
    for (const auto& r : rows)
        for (double value : r)
            peak = std::max(peak, value);
    // An exact comparison is right here, because the peak was taken from these same values.
    EXPECT_EQ(rows[50][50], peak);
    EXPECT_GT(peak, 12.0);
    // Row 0 at column 50 is the edge point u = -0.7, v = 0.
    EXPECT_LT(rows[0][50], peak - 10);

    // The grid is there now: asking again computes nothing more.
    select({row("B_Radiation_Patterns", "Grid")});
    tree.performDefaultAction();
    EXPECT_EQ(progressRuns, 1);
    selector->reject();

    // Only the xcb platform gives a picture worth keeping; elsewhere this step is left out. The
    // event loop is run a few times so that the maximised window is laid out and painted before it
    // is grabbed.
    if (QGuiApplication::platformName() == "xcb") {
        viewer.show();
        viewer.subWindowList().first()->showMaximized();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const QString shots = SCREENSHOT_DIR;
        QDir().mkpath(shots);
        EXPECT_TRUE(viewer.grab().save(shots + "/uv_grid_spectrogram.png"));
    }
}

TEST_F(ExampleRunFieldPlots, SelectedGridFrequenciesOpenOneWindowPerFrequencyAndComponent)
{
    // Two of the three frequencies; the grid is computed first.
    select({row("Grid", "frequency", "0"), row("Grid", "frequency", "2")});
    // Frequency rows lead to a different default action than the Grid row: it opens the windows at
    // once, without the set-up dialog.
    ASSERT_EQ(tree.contextMenu().defaultAction(), tree.findAction("performPlotUVGridSpectrogramSelected"));
    tree.performDefaultAction();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    ASSERT_TRUE(runDir.exists("horn1/grid.edi"));
    const GridField grid = readGrid();
    ASSERT_EQ(grid.sizes.size(), 4u);
    const int components = grid.sizes[static_cast<std::size_t>(grid.component)];
    ASSERT_GE(components, 2);

    const QList<SpectrogramWidget*> windows = spectrogramWindows();
    // Two frequencies times the number of components; with two components that is four windows.
    ASSERT_EQ(windows.size(), 2 * components);
    const QString componentClass = tree.spectrogramSelector()->componentsClass(run + "/horn1/grid.edi");
    ASSERT_TRUE(componentClass.startsWith("ProjectionComponents:")) << componentClass.toStdString();
    // The windows are numbered with the component running fastest. With two components, windows 0
    // and 1 belong to 14 GHz and windows 2 and 3 to 16 GHz.
    int n = 0;
    for (int f : {0, 2})
        for (int c = 0; c < components; ++c, ++n) {
            SCOPED_TRACE(n);
            const PlotSpectrogram* item = windows[n]->spectrogram();
            ASSERT_TRUE(item);
            // `begin` is an index into the domain, not a frequency: 2 stands for 16 GHz.
            EXPECT_EQ(item->parameters().value("Frequency").begin, f);
            EXPECT_EQ(item->parameters().value(componentClass).begin, c);
            EXPECT_EQ(item->format(), 0);  // amplitude: the generic "Plot phase" is off
            EXPECT_TRUE(item->title().text().startsWith(run + " - horn1 - ")) << item->title().text().toStdString();
            // The full comparison is made for the second component at the first frequency and for
            // the last component at the last. Both have an index above zero, so a window that
            // always showed the first component would be caught.
            if (n == 1 || n == 2 * components - 1)
                expectRaster(*item, grid, f, c);
        }
    // Different frequencies give different windows' values.
    EXPECT_NE(windows[0]->spectrogram()->raster().values()[40][50],
              windows[components]->spectrogram()->raster().values()[40][50]);

    // With "Plot phase" chosen the windows show the phase.
    tree.findAction("toggleGenericPhase")->trigger();
    select({row("Grid", "frequency", "1")});
    tree.performDefaultAction();
    // The earlier windows stay open, so the new ones begin at index 2 * components.
    ASSERT_EQ(spectrogramWindows().size(), 3 * components);
    const PlotSpectrogram* phase = spectrogramWindows()[2 * components]->spectrogram();
    EXPECT_EQ(phase->format(), 1);
    // The u and v indexes differ on purpose: a raster with its axes swapped would give another
    // value. The phase is shown in degrees, so the radians of std::arg are converted.
    const cplx z = grid.at(1, 30, 60, 0);
    EXPECT_NEAR(phase->raster().values()[30][60], std::arg(z) * 180 / M_PI, 1e-9);
}

TEST_F(ExampleRunFieldPlots, SpecifyApertureFieldComputesTheFieldFirst)
{
    ASSERT_FALSE(runDir.exists("horn1/aperture.edi"));
    select({row("Additional_Data", "Aperture_Fields")});
    QAction* specify = tree.findAction("performPlotApertureFields");
    ASSERT_EQ(tree.contextMenu().defaultAction(), specify);
    ASSERT_TRUE(specify->isEnabled());
    tree.performDefaultAction();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    ASSERT_TRUE(runDir.exists("horn1/aperture.edi"));
    // One computation was enough, and the dialog below could open only because it had produced the
    // file.
    EXPECT_EQ(progressRuns, 1);
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateAperture1234__").isEmpty());
    EDIQuadSelector* shown = gui_test::visibleChild<EDIQuadSelector>(tree);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->fileName(), run + "/horn1/aperture.edi");
    EXPECT_EQ(shown->titlePrefixes(), QStringList({run, "horn1"}));
    // Closes the dialog without plotting, so that the second request starts afresh.
    shown->reject();

    // From a frequency row too, and without a second computation.
    select({row("Aperture_Fields", "frequency", "1")});
    // Triggered by name and not as the default action, since the selected row is now a single
    // frequency.
    tree.findAction("performPlotApertureFields")->trigger();
    EXPECT_EQ(progressRuns, 1);
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(ExampleRunFieldPlots, RecalculateCutsInThePatternDialogActsOnTheRunItShowsOnly)
{
    ASSERT_TRUE(QFile::copy(QString::fromStdString((plot_test::exampleRun() / "pattern.edi").string()),
                            runDir.filePath("pattern.edi")));
    tree.setup()->registerCuts({run, "horn1"}, runDir.filePath("pattern.edi"), frequencies);
    select({row("SubAnalysis", "Cuts")});
    tree.findAction("performPlotRadiationPatternSpecified")->trigger();
    EDIQuadSelector* dialog = gui_test::visibleChild<EDIQuadSelector>(tree);
    ASSERT_TRUE(dialog) << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
    ASSERT_EQ(dialog->titlePrefixes(), QStringList({run, "horn1"}));
    QStringList opened;
    // Notes which analysis the recalculation dialog stands on and then cancels it, so nothing is
    // computed and the pattern file stays as it is.
    const auto cancelCuts = [&opened](CalculateCuts& cuts) {
        opened << cuts.selectedAnalysis();
        cuts.reject();
    };
    // The run's own cuts: the recalculation dialog on its analysis, then the pattern dialog again.
    answers.once<CalculateCuts>(cancelCuts);
    // The click opens a modal dialog and returns only after it has closed, so the answer has to be
    // set up beforehand.
    dialog->findChild<QPushButton*>("pushButton_Special")->click();
    // The dialog works on an object whose name is a prefix followed by the name of the run's
    // analysis. The check further down shows that cancelling removes it from the program again.
    EXPECT_EQ(opened, QStringList{"CalculateCuts1234__horn1"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->fileName(), run + "/pattern.edi");
    EXPECT_TRUE(session.proxy->browseRealObjects("", "CalculateCuts1234__").isEmpty());
    dialog->reject();

    // A pattern file from outside the runs, opened after the run's: no run's cuts are touched.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(runDir.filePath("pattern.edi"), elsewhere.filePath("pattern.edi")));
    // Stands in for the file dialog, which would otherwise wait for a user.
    tree.setFileChooser(
        [&](const QString&, const QString&, const QString&) { return elsewhere.filePath("pattern.edi"); });
    tree.findAction("plotRadiationPatternFromFile")->trigger();
    // The same dialog object is used again for the new file, so the pointer found earlier still
    // serves.
    ASSERT_TRUE(dialog->isVisible());
    // Set up although no dialog is expected: if one did open, it would be noted in `opened` and
    // closed, and the count below would become 2 instead of the test hanging.
    answers.once<CalculateCuts>(cancelCuts);
    dialog->findChild<QPushButton*>("pushButton_Special")->click();
    // Gives a dialog that opens with a delay the chance to appear before the count is checked.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
}
