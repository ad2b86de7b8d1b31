// modal_spectra_test.cpp — "Plot selected aperture modal spectra": for each selected frequency a TE
// and a TM window whose modes are split at the number of propagating modes of that type at that
// frequency (propagating in green, the rest in red), titled after the run and sub-analysis; on a
// small result file written with the EDI library.
#include "AnalysisManager.h"
#include "AnalysisViewer.h"
#include "DomModel.h"
#include "EDIQuadSelector.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "ResultsPlots.h"
#include "edi_fixture.h"
#include "gui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zoral::analysis;
using namespace zoral::plot;
using edi_fixture::axis;
using edi_fixture::Variable;

namespace {

// Two frequencies, five modes of each type. Propagating modes: TE 0 and 3, TM 1 and 5 (all five).
class ApertureModalSpectra : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_test::userMessages().clear();
        const QDir data(dir.path());
        ASSERT_TRUE(data.mkpath("A/s1"));
        std::vector<std::complex<double>> spectrum;
        for (int type = 0; type < 2; ++type)
            for (int mode = 0; mode < 5; ++mode)
                for (int f = 0; f < 2; ++f)
                    spectrum.push_back({0.1 * (mode + 1) + 0.01 * f + 0.5 * type, 0});
        ASSERT_TRUE(
            edi_fixture::write(data.filePath("A/s1/reflections.edi").toStdString(),
                               {axis("f", "Frequency", {1.4e10, 1.5e10}), axis("m", "HornModes", {1, 2, 3, 4, 5}),
                                Variable{"g", "Generic", {2}, {}, 3, {}, {}, {"TE", "TM"}},
                                Variable{"pm", "PropagatingModes", {2, 2}, {"f", "g"}, 8, {0, 3, 1, 5}, {}},
                                Variable{"ms", "ModeSpectrum", {2, 5, 2}, {"f", "m", "g"}, 10, {}, spectrum}}));
        handler.setDataFolder(data);
        tree.setup()->setProjectDirectory(data);
        tree.setPlotHandler(&handler);
        tree.setAnalysisViewer(&viewer);
        tree.setup()->addAnalysis("A");
        tree.setup()->addSubAnalysis("A", "s1");
        tree.setup()->registerAdditionalData({"A", "s1"}, data.filePath("A/s1/reflections.edi"));
        tree.setup()->registerApertureModalSpectra({"A", "s1"}, {"14 GHz", "15 GHz"});
    }
    QModelIndex frequencyRow(int i) const { return find({}, QString::number(i)); }
    QModelIndex find(const QModelIndex& parent, const QString& i) const
    {
        for (int r = 0; r < tree.model()->rowCount(parent); ++r) {
            const QModelIndex c = tree.model()->index(r, 0, parent);
            const QDomElement e = DomModel::nodeFromIndex(c).toElement();
            if (e.tagName() == "frequency" && e.parentNode().nodeName() == "Aperture_Modal_Spectra" &&
                e.attribute("i") == i)
                return c;
            const QModelIndex below = find(c, i);
            if (below.isValid())
                return below;
        }
        return {};
    }
    void plotRows(const QList<int>& rows)
    {
        tree.selectionModel()->clearSelection();
        for (int i : rows)
            tree.selectionModel()->select(frequencyRow(i), QItemSelectionModel::Select);
        tree.analyseSelection(tree.selectionModel()->selectedIndexes());
        tree.buildContextMenu();
        QAction* plot = tree.findAction("performPlotApertureModalSpectraSelected");
        ASSERT_EQ(tree.contextMenu().defaultAction(), plot);
        ASSERT_TRUE(plot->isEnabled());
        tree.performDefaultAction();
    }
    QList<PlotWidget*> windows() const
    {
        QList<PlotWidget*> list;
        for (QMdiSubWindow* s : viewer.subWindowList())
            if (auto* w = qobject_cast<PlotWidget*>(s->widget()))
                list << w;
        return list;
    }
    static ParameterRange modes(const PlotCurve* curve)
    {
        const auto* p = dynamic_cast<const PlotCurveParametric*>(curve);
        return p ? p->parameters().value("HornModes") : ParameterRange{-1, -1};
    }

    QTemporaryDir dir;
    AnalysisViewer viewer;
    PlotHandler handler{nullptr, nullptr, &viewer, "ZORAL"};
    AnalysisManager tree;
};

}  // namespace

TEST_F(ApertureModalSpectra, ModesSplitAtThePropagatingCountOfEachType)
{
    // 15 GHz: three of five TE modes propagate, all five TM modes.
    plotRows({1});
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
    const QList<PlotWidget*> w = windows();
    ASSERT_EQ(w.size(), 2);
    EXPECT_TRUE(w[0]->title().text().startsWith("A - s1 - ")) << w[0]->title().text().toStdString();
    EXPECT_TRUE(w[1]->title().text().startsWith("A - s1 - "));
    ASSERT_EQ(w[0]->curves().size(), 2);
    const PlotCurve* green = w[0]->curves()[0];
    const PlotCurve* red = w[0]->curves()[1];
    EXPECT_EQ(green->pen().color(), QColor(Qt::green));
    EXPECT_EQ(red->pen().color(), QColor(Qt::red));
    EXPECT_EQ(modes(green), (ParameterRange{0, 3}));
    EXPECT_EQ(modes(red), (ParameterRange{3, 2}));
    // Sticks over the mode numbers, with the file's values at 15 GHz in dB.
    EXPECT_EQ(green->style(), QwtPlotCurve::Sticks);
    ASSERT_EQ(green->dataSize(), 3u);
    ASSERT_EQ(red->dataSize(), 2u);
    EXPECT_EQ(green->sample(2).x(), 3);
    EXPECT_NEAR(green->sample(2).y(), 20 * std::log10(0.31), 1e-9);
    EXPECT_EQ(red->sample(0).x(), 4);
    EXPECT_NEAR(red->sample(1).y(), 20 * std::log10(0.51), 1e-9);
    // Every TM mode propagates: the green curve alone.
    ASSERT_EQ(w[1]->curves().size(), 1);
    EXPECT_EQ(w[1]->curves()[0]->pen().color(), QColor(Qt::green));
    EXPECT_EQ(modes(w[1]->curves()[0]), (ParameterRange{0, 5}));
    EXPECT_NEAR(w[1]->curves()[0]->sample(0).y(), 20 * std::log10(0.61), 1e-9);
}

TEST_F(ApertureModalSpectra, NoPropagatingModeLeavesOnlyTheRedCurveAndEachRowGetsItsWindows)
{
    plotRows({0, 1});
    const QList<PlotWidget*> w = windows();
    ASSERT_EQ(w.size(), 4);
    // 14 GHz: no TE mode propagates, one TM mode does.
    ASSERT_EQ(w[0]->curves().size(), 1);
    EXPECT_EQ(w[0]->curves()[0]->pen().color(), QColor(Qt::red));
    EXPECT_EQ(modes(w[0]->curves()[0]), (ParameterRange{0, 5}));
    ASSERT_EQ(w[1]->curves().size(), 2);
    EXPECT_EQ(modes(w[1]->curves()[0]), (ParameterRange{0, 1}));
    EXPECT_EQ(modes(w[1]->curves()[1]), (ParameterRange{1, 4}));
    EXPECT_EQ(w[2]->curves().size(), 2);
    EXPECT_EQ(w[3]->curves().size(), 1);
}

TEST_F(ApertureModalSpectra, RowBeyondTheFileOrFileWithoutModesOpensNothing)
{
    // A row whose frequency index the file does not have.
    QDomElement row = DomModel::nodeFromIndex(frequencyRow(1)).toElement();
    row.setAttribute("i", "7");
    tree.selectionModel()->clearSelection();
    tree.selectionModel()->select(find({}, "7"), QItemSelectionModel::Select);
    tree.plots()->plotApertureModalSpectra();
    EXPECT_TRUE(windows().isEmpty());
    // A file without the mode classes.
    const QDir data(dir.path());
    ASSERT_TRUE(edi_fixture::write(data.filePath("A/s1/reflections.edi").toStdString(),
                                   {axis("f", "Frequency", {1.4e10, 1.5e10})}));
    handler.releaseAllEdiFiles();
    row.setAttribute("i", "0");
    tree.selectionModel()->clearSelection();
    tree.selectionModel()->select(frequencyRow(0), QItemSelectionModel::Select);
    tree.plots()->plotApertureModalSpectra();
    EXPECT_TRUE(windows().isEmpty());
}

// "Specify aperture modal spectra..." (an entry of no menu) warns first that it is for trials, then
// opens the selection dialog on the row's file with the pattern pair's choice of amplitude and phase.
TEST_F(ApertureModalSpectra, SpecifyEntryCautionsThenOpensTheDialogWithThePatternPair)
{
    tree.selectionModel()->clearSelection();
    tree.selectionModel()->select(frequencyRow(0), QItemSelectionModel::Select);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.findAction("toggleRadiationPatternPhase")->setChecked(true);
    QAction* specify = tree.findAction("performPlotApertureModalSpectra");
    ASSERT_TRUE(specify);
    EXPECT_EQ(specify->text(), "Specify aperture modal spectra...");
    ASSERT_TRUE(specify->isEnabled());
    specify->trigger();
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Information);
    EXPECT_EQ(gui_test::userMessages()[0].title, "Caution!");
    EXPECT_EQ(gui_test::userMessages()[0].text, "Only for test purposes - remove or disable before release!");
    zoral::analysis::EDIQuadSelector* shown = nullptr;
    for (auto* d : tree.findChildren<zoral::analysis::EDIQuadSelector*>())
        if (d->isVisible())
            shown = d;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->fileName(), "A/s1/reflections.edi");
    EXPECT_EQ(shown->titlePrefixes(), QStringList({"A", "s1"}));
    EXPECT_EQ(shown->findChild<QComboBox*>("comboBox_PlotCombined")->currentIndex(), 2);  // amplitude and phase
    shown->hide();
}
