// single_precision_plots_test.cpp — result files whose values are stored in single precision (float
// and single-precision complex components, as other tools write them) plot from zoral's Analysis
// menu like double-precision ones: their axes fill the selection dialog and their values are the
// curves' samples, read through the reader of their own type.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "AppInfo.h"
#include "EDIDualRange.h"
#include "EDIQuadSelector.h"
#include "FancyTabWidget.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "PlotWidget.h"
#include "PropertyPageLegend.h"
#include "SpectrogramWidget.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "edi_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cmath>

#include <gtest/gtest.h>

using namespace zoral::analysis;
using namespace zoral::plot;

namespace {

using edi_fixture::Variable;

// A float axis of its own name.
Variable floatAxis(const std::string& name, const std::string& cls, std::vector<double> values)
{
    Variable v = edi_fixture::axis(name, cls, std::move(values));
    v.type = 7;
    return v;
}

// What a value becomes once stored in single precision.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

const std::vector<double> kFrequencies = {1.0e10, 1.1e10, 1.2e10};
const std::vector<double> kReturnLoss = {-20.5, -25.25, -30.125};

// The return loss over frequency, both in float.
bool writeSingleReturnLoss(const std::string& path)
{
    Variable rl = floatAxis("rl", "ReturnLoss", kReturnLoss);
    rl.domains = {"f"};
    return edi_fixture::write(path, {floatAxis("f", "Frequency", kFrequencies), rl});
}

// A circular-component cut at one frequency, theta 0, 1, 2 in float, the field in single-precision
// complex: RHC 0.5+0.5i at every angle, LHC 0.25i.
bool writeSingleCut(const std::string& path)
{
    // The first domain runs fastest (frequency, theta, phi, component): theta at 3·component + theta.
    std::vector<std::complex<double>> stored;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 3; ++t)
            stored.push_back(c == 0 ? std::complex<double>(0.5, 0.5) : std::complex<double>(0, 0.25));
    Variable components{"c", "ProjectionComponents:Circular", {2}, {}, 3, {}, {}, {"RHC", "LHC"}};
    Variable values{"field", "Field:RadiationPattern", {1, 3, 1, 2}, {"f", "t", "p", "c"}, 9, {}, stored};
    return edi_fixture::write(path, {floatAxis("f", "Frequency", {1.2e10}), floatAxis("t", "Theta", {0, 1, 2}),
                                     floatAxis("p", "Phi", {0}), components, values});
}

struct Shell {
    Shell()
    {
        QSettings().clear();
        QSettings().setValue(zoral::app::key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    app_test::ScriptedUser user;
    zoral::app::ZoralGUI gui{ZORAL_BIN_DIR};
};

// The entry of zoral's Analysis menu with the text given, run on the chosen file; the plot window
// that OK in its selection dialog opens.
PlotWidget* plotFromMenu(Shell& shell, const QString& text, const QString& file)
{
    AnalysisManager* tree = shell.gui.results().resultsTree();
    QAction* entry = nullptr;
    for (QAction* a : shell.gui.mainWindow()->findChild<QMenu*>("menuAnalysis")->actions())
        if (a->text() == text)
            entry = a;
    EXPECT_TRUE(entry && entry->isEnabled()) << text.toStdString();
    if (!entry)
        return nullptr;
    shell.user.files.push_back(file);
    entry->trigger();
    EDIQuadSelector* selector = gui_test::visibleChild<EDIQuadSelector>(*tree);
    EXPECT_TRUE(selector) << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
    if (!selector)
        return nullptr;
    auto* viewer = shell.gui.mainWindow()->findChild<AnalysisViewer*>();
    const int before = viewer->subWindowList().size();
    selector->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(viewer->subWindowList().size(), before + 1);
    if (viewer->subWindowList().size() != before + 1)
        return nullptr;
    return qobject_cast<PlotWidget*>(viewer->subWindowList().last()->widget());
}

}  // namespace

TEST(SinglePrecisionResults, FloatAndSingleComplexValuesPlotFromTheAnalysisMenu)
{
    Shell shell;
    ASSERT_TRUE(shell.gui.isConnected());
    QTemporaryDir dir;
    const QDir received(dir.filePath("received"));
    ASSERT_TRUE(received.mkpath("."));
    ASSERT_TRUE(writeSingleReturnLoss(received.filePath("rl.edi").toStdString()));
    ASSERT_TRUE(writeSingleCut(received.filePath("cut.edi").toStdString()));
    shell.gui.openProject(app_test::copyExampleProject(dir.path()));
    shell.gui.tabWidget()->setCurrentIndex(zoral::app::kTabResults);

    // Float return loss over a float frequency axis: every sample as stored.
    PlotWidget* returnLoss = plotFromMenu(shell, "Plot &Return Loss From File...", received.filePath("rl.edi"));
    ASSERT_TRUE(returnLoss);
    ASSERT_EQ(returnLoss->curves().size(), 1);
    const PlotCurve* curve = returnLoss->curves()[0];
    ASSERT_EQ(curve->dataSize(), kFrequencies.size());
    for (std::size_t i = 0; i < kFrequencies.size(); ++i)
        EXPECT_EQ(curve->sample(i), QPointF(single(kFrequencies[i]), kReturnLoss[i])) << i;

    // Single-precision complex field: the amplitudes in dB, 20 log10 |c|, over the float theta axis.
    PlotWidget* cut = plotFromMenu(shell, "Plot &Pattern Cut From File...", received.filePath("cut.edi"));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->curves().size(), 2);  // one per component, each at the one cut and frequency
    const double expected[] = {20 * std::log10(std::sqrt(0.5)), 20 * std::log10(0.25)};
    for (int c = 0; c < 2; ++c) {
        const PlotCurve* component = cut->curves()[c];
        ASSERT_EQ(component->dataSize(), 3u) << c;
        for (std::size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(component->sample(t).x(), double(t)) << c << " " << t;
            EXPECT_NEAR(component->sample(t).y(), expected[c], 1e-9) << c << " " << t;
        }
    }
    EXPECT_TRUE(gui_test::userMessages().empty())
        << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
}

// A real field in float over float phi and theta axes: the spectrogram selection dialog offers its
// frequency and the axes' ranges, and the window it opens holds every stored value.
TEST(SinglePrecisionResults, FloatFieldOpensAsASpectrogramOfItsValues)
{
    gui_test::userMessages().clear();
    QTemporaryDir dir;
    const QDir data(dir.path());
    const std::vector<double> phi = {0, 90}, theta = {0, 1, 2};
    std::vector<double> stored;  // frequency, theta, phi, component: theta fastest after frequency
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 2; ++p)
            for (int t = 0; t < 3; ++t)
                stored.push_back(-0.5 * (t + 3 * p + 6 * c));
    Variable components{"c", "ProjectionComponents:Circular", {2}, {}, 3, {}, {}, {"RHC", "LHC"}};
    Variable field{"field", "Field:RadiationPattern", {1, 3, 2, 2}, {"f", "t", "p", "c"}, 7, stored, {}};
    ASSERT_TRUE(edi_fixture::write(data.filePath("grid.edi").toStdString(),
                                   {floatAxis("f", "Frequency", {1.2e10}), floatAxis("t", "Theta", theta),
                                    floatAxis("p", "Phi", phi), components, field}));

    AnalysisViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    handler.setDataFolder(data);
    EDIDualRange dialog(&handler, fieldSpectrogramSetup());
    ASSERT_TRUE(dialog.setFile("grid.edi", {"R"}));
    auto* frequencies = dialog.findChild<QListWidget*>("listWidget_Parameter_P0");
    ASSERT_TRUE(frequencies);
    ASSERT_EQ(frequencies->count(), 1);
    EXPECT_FALSE(frequencies->item(0)->text().isEmpty());
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(viewer.subWindowList().size(), 1);
    auto* window = qobject_cast<SpectrogramWidget*>(viewer.subWindowList()[0]->widget());
    ASSERT_TRUE(window);
    PlotSpectrogram* item = window->spectrogram();
    ASSERT_TRUE(item);
    const auto& rows = item->raster().values();  // one row per phi, the theta values along it
    ASSERT_EQ(rows.size(), 2);
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(rows[p].size(), 3) << p;
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(rows[p][t], stored[static_cast<std::size_t>(t + 3 * p)]) << p << " " << t;
    }
    EXPECT_EQ(item->raster().x.maximum, 90);
    EXPECT_EQ(item->raster().y.maximum, 2);
    EXPECT_TRUE(gui_test::userMessages().empty())
        << (gui_test::userMessages().empty() ? "" : gui_test::userMessages()[0].text.toStdString());
}

// The plot handler tells whether the plot edits on the project's stack are saved: its
// projectAnalysisPlotsChanged follows the stack's clean state, through saving, a plot edit made in
// a window and its undo.
TEST(PlotEditsOfTheProject, HandlerTellsWhetherThePlotEditsAreSaved)
{
    Shell shell;
    ASSERT_TRUE(shell.gui.isConnected());
    QTemporaryDir dir;
    const QDir received(dir.filePath("received"));
    ASSERT_TRUE(received.mkpath("."));
    ASSERT_TRUE(edi_fixture::writeReturnLoss(received.filePath("rl.edi").toStdString()));
    shell.gui.openProject(app_test::copyExampleProject(dir.path()));
    shell.gui.tabWidget()->setCurrentIndex(zoral::app::kTabResults);
    PlotHandler* handler = shell.gui.results().resultsTree()->plotHandler();
    ASSERT_TRUE(handler && handler->undoStack());
    QSignalSpy told(handler, &PlotHandler::projectAnalysisPlotsChanged);

    PlotWidget* window = plotFromMenu(shell, "Plot &Return Loss From File...", received.filePath("rl.edi"));
    ASSERT_TRUE(window);
    ASSERT_FALSE(told.isEmpty());  // a new window is an unsaved change of the project
    EXPECT_EQ(told.last().at(0).toBool(), true);
    ASSERT_TRUE(shell.gui.saveProject());
    EXPECT_EQ(told.last().at(0).toBool(), false);

    told.clear();
    window->action("Legend Properties")->trigger();
    auto* page = window->findChild<PropertyPageLegend*>();
    ASSERT_TRUE(page);
    page->ButtonClicked_Ok();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.last().at(0).toBool(), true);
    handler->undoStack()->undo();
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.last().at(0).toBool(), false);
}
