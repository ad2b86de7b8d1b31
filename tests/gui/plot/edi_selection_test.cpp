// edi_selection_test.cpp — the plot data selection dialog on the example horn's real result files
// (run by zoral-analysis) and on small files written with the EDI library: how the set-up list is
// fitted to a file, the range, the curves OK plots against the file's own values, the headless
// configure, and the files it refuses.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

#include "EDIQuadSelector.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "PlotViewer.h"
#include "ValueLineEdits.h"
#include "edi_fixture.h"
#include "plot_test_support.h"

using namespace zoral::widgets;
using namespace zoral::plot;

namespace {

using namespace zoral::analysis;
using plot_test::exampleRun;
using plot_test::readWhole;
using cplx = std::complex<double>;

// Finds a parameter group by its number. Groups 0 to 2 hold value lists and group 3 holds the
// range with its start and finish fields.
QGroupBox* group(EDIQuadSelector& d, int k)
{
    return d.findChild<QGroupBox*>(QString("groupBox_Parameter_P%1").arg(k));
}
QListWidget* list(EDIQuadSelector& d, int k)
{
    return d.findChild<QListWidget*>(QString("listWidget_Parameter_P%1").arg(k));
}
// Rows come back in ascending order whatever order they were clicked in, so comparisons with this
// result test which rows are selected and not the click order.
QList<int> selectedRows(QListWidget* l)
{
    QList<int> rows;
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected())
            rows << r;
    return rows;
}
// The plot windows the viewer holds, newest last.
QList<PlotWidget*> plotWindows(PlotViewer& viewer)
{
    QList<PlotWidget*> windows;
    for (QMdiSubWindow* s : viewer.subWindowList())
        if (auto* w = qobject_cast<PlotWidget*>(s->widget()))
            windows << w;
    return windows;
}

// Works on the result files of the example run. The viewer is declared before the handler that
// points to it and so outlives it. If the example did not run, the fatal failure in SetUp keeps
// the test body from starting.
class ExampleSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(exampleRun().empty()) << "zoral-analysis did not run the example";
        handler = std::make_unique<PlotHandler>(nullptr, nullptr, &viewer, "ZORAL");
        handler->setDataFolder(QDir(QString::fromStdString(exampleRun().string())));
        plot_test::messages().clear();
    }
    // The return loss of horn1.edi straight from the file: values and their frequencies.
    void readReturnLoss(std::vector<double>& values, std::vector<double>& frequencies)
    {
        // The variable is found by its class, not by its name, and its first domain name then
        // leads to the frequency axis in the same file.
        std::shared_ptr<EDIVariable> rl;
        for (const auto& v : handler->fileVariables("horn1.edi"))
            if (v->variableClass == "ReturnLoss")
                rl = v;
        ASSERT_TRUE(rl);
        std::vector<int> sizes;
        const std::string path = handler->resolvePath("horn1.edi").toStdString();
        // readWhole has one output for complex values and one for real values, in that order.
        // Return loss and frequency are real, so the complex one is null; the pattern test below
        // does the reverse.
        ASSERT_TRUE(readWhole(path, rl->name.toStdString(), sizes, nullptr, &values));
        ASSERT_TRUE(readWhole(path, rl->domainNames[0].toStdString(), sizes, nullptr, &frequencies));
        // The narrowing test uses samples 1 and n - 2 as range ends. With three samples both are
        // sample 1, the smallest range it can work with.
        ASSERT_GE(values.size(), 3u);
    }
    PlotViewer viewer;
    std::unique_ptr<PlotHandler> handler;
};

TEST_F(ExampleSelection, ReturnLossFileShowsOnlyTheFrequencyRange)
{
    std::vector<double> values, frequencies;
    readReturnLoss(values, frequencies);
    EDIQuadSelector dialog(handler.get(), returnLossPlotSetup());
    EXPECT_EQ(dialog.objectName(), "EDIQuadSelectorClass");
    EXPECT_EQ(dialog.windowTitle(), "Return loss plot set-up");
    ASSERT_TRUE(dialog.setFile("horn1.edi", {"P", "Q"}));
    EXPECT_TRUE(dialog.classesAsExpected());
    // Return loss depends on frequency alone, so the three list groups have nothing to offer and
    // stay hidden. isHidden() is used because the dialog itself is never shown here, and
    // isVisible() would be false for every group.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(group(dialog, k)->isHidden()) << k;
    EXPECT_FALSE(group(dialog, 3)->isHidden());
    EXPECT_EQ(group(dialog, 3)->title(), "Adjust frequency range");
    EXPECT_EQ(dialog.size(), QSize(400, 150));
    EXPECT_TRUE(dialog.findChild<QFrame*>("frame_Plot")->isHidden());  // a real result
    EXPECT_EQ(dialog.usedParameterClasses("horn1.edi"), QStringList({"Frequency", "ReturnLoss"}));
    EXPECT_EQ(dialog.titlePrefixes(), QStringList({"P", "Q"}));  // an empty list keeps them
    const int n = static_cast<int>(frequencies.size());
    // Both range ends are inclusive indices into the frequency axis, so the full range is 0 to n -
    // 1.
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(0, n - 1));
    auto* start = dialog.findChild<TUnitLineEdit*>("tUnitLineEdit_Min_P3");
    auto* finish = dialog.findChild<TUnitLineEdit*>("tUnitLineEdit_Max_P3");
    EXPECT_EQ(start->currentUnit(), "GHz");
    // The field shows GHz while the file holds Hz, so the values are compared in the base unit
    // with a relative tolerance: at 1e10 Hz a difference of 1e4 Hz is accepted.
    EXPECT_NEAR(start->unit().value(), frequencies.front(), 1e-6 * frequencies.front());
    EXPECT_NEAR(finish->unit().value(), frequencies.back(), 1e-6 * frequencies.back());

    QList<std::shared_ptr<PlotCurve>> curves;
    QMap<int, AxisDescription> axes;
    QPair<QString, QString> typeTitle;
    // The headless way: no window is shown, no presets are given, and the curves, axes and title
    // come back through the reference arguments.
    dialog.configure(curves, {}, {"P", "Q"}, false, false, axes, typeTitle);
    ASSERT_EQ(curves.size(), 1);
    auto* curve = dynamic_cast<PlotCurveParametric*>(curves[0].get());
    ASSERT_TRUE(curve);
    // The one parameter is the range, stored as a first index and a count, not as two ends:
    // indices 0 to n - 1 become begin 0 and length n.
    ASSERT_EQ(curve->parameters().size(), 1);
    EXPECT_EQ(curve->parameters().firstKey(), "Frequency");
    EXPECT_EQ(curve->parameters().first().begin, 0);
    EXPECT_EQ(curve->parameters().first().length, n);
    // The keys are Qwt axis numbers, 0 for the left and 2 for the bottom axis. The right axis, 1,
    // is missing because a real result has no phase curve.
    EXPECT_EQ(axes.keys(), QList<int>({0, 2}));
    EXPECT_EQ(axes[2].title, "Frequency");
    EXPECT_EQ(axes[2].unit, "GHz");
    EXPECT_EQ(axes[2].stepMajor, 0);
    EXPECT_EQ(axes[0].title, "Return Loss");
    EXPECT_EQ(axes[0].unit, "dB");
    EXPECT_EQ(typeTitle, qMakePair(QString("ReturnLoss"), QString("P - Q - Return Loss")));
    // An empty prefix is left out together with its separator, so the title does not become "P -
    // - Return Loss".
    dialog.configure(curves, {}, {"P", ""}, false, false, axes, typeTitle);
    EXPECT_EQ(typeTitle.second, "P - Return Loss");
}

// The user narrows the range and presses OK: the new window's curve holds the file's values over
// exactly that range.
TEST_F(ExampleSelection, OkPlotsTheChosenRangeWithTheFilesValues)
{
    std::vector<double> values, frequencies;
    readReturnLoss(values, frequencies);
    // Built with another set-up on purpose: setParameters() has to replace the ohmic loss list
    // completely before the file is opened, or the title and curve below would be wrong.
    EDIQuadSelector dialog(handler.get(), ohmicLossPlotSetup());
    dialog.setParameters(returnLossPlotSetup());
    ASSERT_TRUE(dialog.setFile("horn1.edi", {"Example", "horn1"}));
    auto* start = dialog.findChild<TUnitLineEdit*>("tUnitLineEdit_Min_P3");
    auto* finish = dialog.findChild<TUnitLineEdit*>("tUnitLineEdit_Max_P3");
    const int n = static_cast<int>(frequencies.size());
    start->setDisplayValueInBaseUnit(frequencies[1]);
    // The finish is set one sample before the end, so both ends differ from the defaults and an
    // ignored field would show up in the range.
    finish->setDisplayValueInBaseUnit(frequencies[static_cast<std::size_t>(n - 2)]);
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(1, n - 2));
    // A start above the finish is put back.
    start->setDisplayValueInBaseUnit(frequencies.back());
    // The start was set to the last frequency, above the finish at n - 2. The field returns to its
    // previous value, frequencies[1], and the range indices do not move.
    EXPECT_NEAR(start->unit().value(), frequencies[1], 1e-6 * frequencies[1]);
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(1, n - 2));

    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QList<PlotWidget*> windows = plotWindows(viewer);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->title().text(), "Example - horn1 - Return Loss");
    const QList<PlotCurve*> curves = windows[0]->curves();
    ASSERT_EQ(curves.size(), 1);
    // Indices 1 to n - 2 inclusive are n - 2 samples; with n = 11 that is 1 to 9, nine samples.
    ASSERT_EQ(curves[0]->dataSize(), static_cast<std::size_t>(n - 2));
    for (int i = 0; i < n - 2; ++i) {
        const QPointF p = curves[0]->sample(static_cast<std::size_t>(i));
        // Sample 0 of the curve is sample 1 of the file, because the range starts there.
        const std::size_t at = static_cast<std::size_t>(i + 1);
        EXPECT_NEAR(p.x(), frequencies[at], 1e-9 * frequencies[at]) << i;
        EXPECT_DOUBLE_EQ(p.y(), values[at]) << i;
    }
    EXPECT_TRUE(plot_test::messages().empty());
}

// Two cuts, three frequencies and one component with amplitude and phase: twelve curves ordered
// by cut, then frequency, each amplitude curve before its phase curve, all equal to the file.
TEST_F(ExampleSelection, FieldCutCurvesFollowTheSelectionOrderAndTheFile)
{
    std::shared_ptr<EDIVariable> pattern;
    for (const auto& v : handler->fileVariables("pattern.edi"))
        if (v->variableClass == "Field:RadiationPattern")
            pattern = v;
    ASSERT_TRUE(pattern);
    // The domains are stored as frequency, angle, cut and component, which is the argument order
    // of file.at() below. The dialog's groups use a different order: cut, frequency, component,
    // angle.
    ASSERT_EQ(pattern->domainSizes, QVector<int>({3, 181, 3, 2}));
    plot_test::PatternFile file;
    const std::string path = handler->resolvePath("pattern.edi").toStdString();
    ASSERT_TRUE(readWhole(path, pattern->name.toStdString(), file.sizes, &file.values, nullptr));

    EDIQuadSelector dialog(handler.get(), fieldCutPlotSetup());
    ASSERT_TRUE(dialog.setFile("pattern.edi", {"Example"}));
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(group(dialog, k)->isHidden()) << k;
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    const QStringList used = dialog.usedParameterClasses("pattern.edi");
    // Four parameter classes, one for each group, and the plotted variable's class last.
    ASSERT_EQ(used.size(), 5);
    EXPECT_EQ(used[0], "Phi");
    EXPECT_EQ(used[1], "Frequency");
    EXPECT_TRUE(used[2].startsWith("ProjectionComponents:"));
    EXPECT_EQ(used[3], "Theta");
    EXPECT_EQ(list(dialog, 0)->count(), 3);
    EXPECT_EQ(list(dialog, 1)->count(), 3);
    ASSERT_EQ(list(dialog, 2)->count(), 2);
    EXPECT_NE(list(dialog, 2)->item(0)->text(), "1");  // the components are named by the file's texts
    EXPECT_FALSE(list(dialog, 2)->item(0)->text().isEmpty());
    EXPECT_EQ(selectedRows(list(dialog, 1)), QList<int>({0, 1, 2}));  // every value to start with
    auto* combined = dialog.findChild<QComboBox*>("comboBox_PlotCombined");
    EXPECT_FALSE(dialog.findChild<QFrame*>("frame_Plot")->isHidden());
    ASSERT_EQ(combined->count(), 3);
    EXPECT_EQ(combined->itemText(0), "Amplitude [dB]");
    EXPECT_EQ(combined->itemText(1), QString("Phase [%1]").arg(QChar(0x00B0)));

    // Cuts 2 and 0 clicked in that order, component 1 only, both representations.
    list(dialog, 0)->clearSelection();
    // Cut 2 is selected before cut 0, but the curves are expected in list order, cut 0 first, as
    // the loop over {0, 2} below checks.
    list(dialog, 0)->item(2)->setSelected(true);
    list(dialog, 0)->item(0)->setSelected(true);
    list(dialog, 2)->clearSelection();
    list(dialog, 2)->item(1)->setSelected(true);
    combined->setCurrentIndex(2);
    dialog.onOkClicked();
    const QList<PlotWidget*> windows = plotWindows(viewer);
    ASSERT_EQ(windows.size(), 1);
    const QList<PlotCurve*> curves = windows[0]->curves();
    // Two cuts times three frequencies times one component times two representations gives 12.
    ASSERT_EQ(curves.size(), 12);
    const QMap<int, AxisDescription> axes = dialog.axisDescriptions();
    EXPECT_EQ(axes[0].title, "Amplitude");
    EXPECT_EQ(axes[0].unit, "dBi");
    EXPECT_EQ(axes[1].unit, QString(QChar(0x00B0)));
    EXPECT_EQ(axes[1].stepMajor, 45);
    EXPECT_EQ(axes[2].title, "Angle");
    EXPECT_EQ(axes[2].stepMinor, 5);
    int k = 0;
    // k counts through the curves in their plotted order, so k is 6 times the position of the cut
    // plus 2f plus phase. The phase curve of cut 2 at frequency 1 is 6 + 2 + 1 = 9.
    for (int phi : {0, 2})
        for (int f = 0; f < 3; ++f)
            for (int phase = 0; phase < 2; ++phase, ++k) {
                auto* c = dynamic_cast<PlotCurveParametric*>(curves[k]);
                ASSERT_TRUE(c) << k;
                // Format 0 is amplitude and 1 is phase, so the loop variable can be compared
                // directly. Amplitude belongs to the left axis and phase to the right one.
                EXPECT_EQ(c->format(), phase) << k;
                EXPECT_EQ(c->yAxis(), phase ? QwtPlot::yRight : QwtPlot::yLeft) << k;
                ASSERT_EQ(c->dataSize(), 181u) << k;
                // The first, an inner and the last of the 181 angles; a shifted or reversed angle
                // axis would fail at one of them.
                for (int t : {0, 45, 180}) {
                    const cplx z = file.at(f, t, phi, 1);
                    // Phase is expected in degrees and amplitude as 20 log10 of the magnitude, so
                    // 0.1 gives -20. The floor of -250 replaces the minus infinity that a zero
                    // field value would give.
                    const double expected =
                        phase ? std::arg(z) * 180.0 / M_PI : std::max(20 * std::log10(std::abs(z)), -250.0);
                    EXPECT_NEAR(c->sample(static_cast<std::size_t>(t)).y(), expected, 1e-9) << k << " " << t;
                }
            }
}

// For tests that write their own small files into a temporary directory, which is also the
// handler's data folder; files are therefore opened by bare name.
class FixtureSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        handler = std::make_unique<PlotHandler>(nullptr, nullptr, &viewer, "ZORAL");
        handler->setDataFolder(QDir(dir.path()));
        plot_test::messages().clear();
    }
    std::string file(const QString& name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    PlotViewer viewer;
    std::unique_ptr<PlotHandler> handler;
};

using edi_fixture::axis;
using edi_fixture::Variable;

TEST_F(FixtureSelection, FieldFileWithoutCutsIsExplainedNotShown)
{
    // Two frequencies times four angles. The file has no Phi axis, which the field cut set-up
    // expects.
    const std::vector<cplx> values(2 * 4, cplx(0.1, 0.0));
    ASSERT_TRUE(edi_fixture::write(file("nocut.edi"),
                                   {axis("f", "Frequency", {1e10, 2e10}), axis("t", "Theta", {0, 0.1, 0.2, 0.3}),
                                    Variable{"field", "Field:RadiationPattern", {2, 4}, {"f", "t"}, 10, {}, values}}));
    EDIQuadSelector dialog(handler.get(), fieldCutPlotSetup());
    // The missing class does not make setFile() fail: the file opens and only classesAsExpected()
    // turns false. The group for the missing Phi is hidden, while the frequency group is still
    // filled and shown.
    ASSERT_TRUE(dialog.setFile("nocut.edi", {}));
    EXPECT_FALSE(dialog.classesAsExpected());
    EXPECT_TRUE(group(dialog, 0)->isHidden());
    EXPECT_FALSE(group(dialog, 1)->isHidden());
    // The message comes only now: show() reports the missing classes and leaves the dialog hidden.
    dialog.show();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL");
    EXPECT_EQ(plot_test::messages()[0].text, "File: nocut.edi\n\nDid not contain the expected EDI classes.");
}

TEST_F(FixtureSelection, LevelListStartsWithItsFirstValueAndPresetsPickOneRow)
{
    std::vector<double> widths(3 * 2 * 5);
    // Each value equals its own position in the array, so a plotted value tells directly which
    // element was read.
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = static_cast<double>(i);
    ASSERT_TRUE(edi_fixture::write(file("beam.edi"),
                                   {axis("levels", "BeamWidthLevels", {-3, -10, -15}), axis("phi", "Phi", {0, 90}),
                                    axis("freq", "Frequency", {1e10, 1.1e10, 1.2e10, 1.3e10, 1.4e10}),
                                    Variable{"bw", "BeamWidth", {3, 2, 5}, {"levels", "phi", "freq"}, 8, widths, {}}}));
    EDIQuadSelector dialog(handler.get(), halfBeamWidthPlotSetup());
    ASSERT_TRUE(dialog.setFile("beam.edi", {"R"}));
    EXPECT_TRUE(dialog.classesAsExpected());
    // The level list starts with one row, while the cut list next to it starts with all its rows
    // selected.
    EXPECT_EQ(selectedRows(list(dialog, 0)), QList<int>({0}));
    EXPECT_EQ(selectedRows(list(dialog, 1)), QList<int>({0, 1}));
    EXPECT_EQ(list(dialog, 1)->item(1)->text(), QString("90.0 %1").arg(QChar(0x00B0)));
    EXPECT_EQ(dialog.listValueCount("beam.edi", "phi"), 2);
    EXPECT_EQ(dialog.listValueTexts("beam.edi", "Frequency"), QStringList());  // the range is no list

    QList<std::shared_ptr<PlotCurve>> curves;
    QMap<int, AxisDescription> axes;
    QPair<QString, QString> typeTitle;
    // A preset beyond the list picks its first row; the level list keeps its first value.
    dialog.configure(curves, {{"PHI", 7}}, {"R"}, false, false, axes, typeTitle);
    // The preset key "PHI" is matched without regard to letter case, and row 7 of a list of two
    // falls back to row 0.
    EXPECT_EQ(selectedRows(list(dialog, 1)), QList<int>({0}));
    // One level and one cut give one curve. Had the preset been ignored, both cuts would have
    // stayed selected and given two.
    ASSERT_EQ(curves.size(), 1);
    // Configuring again with the same list replaces its contents instead of adding to them, so
    // there is still one curve.
    dialog.configure(curves, {{"Phi", 1}, {"BeamWidthLevels", 2}}, {"R"}, false, false, axes, typeTitle);
    ASSERT_EQ(curves.size(), 1);
    EXPECT_EQ(typeTitle, qMakePair(QString("BeamWidth"), QString("R - Half Beam Widths")));
    EXPECT_EQ(axes[0].unit, "deg");
    EXPECT_EQ(axes[0].stepMajor, 45);
    // configure() opens no window itself; the curve is handed on as XML, and the single window
    // found below comes from this call.
    handler->plotCurves(nullptr, {curves[0]->toXml(true, nullptr)}, nullptr, true);
    const QList<PlotWidget*> windows = plotWindows(viewer);
    ASSERT_EQ(windows.size(), 1);
    const PlotCurve* c = windows[0]->curves().value(0);
    ASSERT_TRUE(c);
    // The first domain varies fastest, so the position is level + 3 * (cut + 2 * frequency). For
    // level 2 and cut 1 that is 5 at frequency 0 and 29, the last element, at frequency 4.
    ASSERT_EQ(c->dataSize(), 5u);
    for (int f = 0; f < 5; ++f)  // level 2, cut 1, every frequency
        EXPECT_EQ(c->sample(static_cast<std::size_t>(f)).y(), widths[static_cast<std::size_t>(2 + 3 * (1 + 2 * f))]);
}

// One frequency only: the range has no step, and the curve still holds that one sample.
TEST_F(FixtureSelection, SingleSampleRangeGivesAOnePointCurve)
{
    ASSERT_TRUE(edi_fixture::write(file("one.edi"), {axis("freq", "Frequency", {1.2e10}),
                                                     Variable{"rl", "ReturnLoss", {1}, {"freq"}, 8, {-21.5}, {}}}));
    EDIQuadSelector dialog(handler.get(), returnLossPlotSetup());
    ASSERT_TRUE(dialog.setFile("one.edi", {"S"}));
    // With a single value there is no range to choose, which is reported as -1 for both ends.
    // These are not usable as indices; OK must still plot sample 0.
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(-1, -1));
    dialog.onOkClicked();
    const QList<PlotWidget*> windows = plotWindows(viewer);
    ASSERT_EQ(windows.size(), 1);
    const PlotCurve* c = windows[0]->curves().value(0);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->dataSize(), 1u);
    EXPECT_EQ(c->sample(0), QPointF(1.2e10, -21.5));
}

// On Linux two names that differ in letter case are two files.
TEST_F(FixtureSelection, FileNamesAreComparedExactly)
{
    ASSERT_TRUE(edi_fixture::write(file("A.edi"), {axis("freq", "Frequency", {1e10, 2e10}),
                                                   Variable{"rl", "ReturnLoss", {2}, {"freq"}, 8, {-1, -2}, {}}}));
    ASSERT_TRUE(edi_fixture::write(file("a.edi"), {axis("freq", "Frequency", {1e10, 2e10, 3e10}),
                                                   Variable{"rl", "ReturnLoss", {3}, {"freq"}, 8, {-4, -5, -6}, {}}}));
    EDIQuadSelector dialog(handler.get(), returnLossPlotSetup());
    ASSERT_TRUE(dialog.setFile("A.edi", {}));
    // The two files differ in length so that the range shows which one is loaded: 0 to 1 for
    // "A.edi" and 0 to 2 for "a.edi". A comparison that ignored case would leave the first file in
    // place.
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(0, 1));
    ASSERT_TRUE(dialog.setFile("a.edi", {}));
    EXPECT_EQ(dialog.fileName(), "a.edi");
    EXPECT_EQ(dialog.rangeIndices(), qMakePair(0, 2));
}

// A file whose sizes declare far more values than it holds is refused with a message when it is
// opened, and the dialog stays as it was.
TEST_F(FixtureSelection, CraftedHugeSizesAreRefusedWithAMessage)
{
    ASSERT_TRUE(edi_fixture::write(file("good.edi"), {axis("freq", "Frequency", {1e10, 2e10}),
                                                      Variable{"rl", "ReturnLoss", {2}, {"freq"}, 8, {-1, -2}, {}}}));
    QFile good(dir.filePath("good.edi"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray text = good.readAll();
    // The size appears once for the axis and once for the variable. This check also guards the
    // replacement below: if the writer changed its formatting, nothing would be replaced and the
    // file would stay valid.
    ASSERT_EQ(text.count("<Sizes> 2</Sizes>"), 2);
    text.replace("<Sizes> 2</Sizes>", "<Sizes> 2000000000</Sizes>");
    QFile crafted(dir.filePath("huge.edi"));
    ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    crafted.write(text);
    // Closing writes out the buffered bytes, so the dialog reads the whole file.
    crafted.close();

    EDIQuadSelector dialog(handler.get(), returnLossPlotSetup());
    ASSERT_TRUE(dialog.setFile("good.edi", {}));
    // Unlike the file without cuts, this one is refused when it is opened: setFile() returns false
    // and the message is there before any show().
    EXPECT_FALSE(dialog.setFile("huge.edi", {}));
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL EDI access");
    // The reader's own reason names the line of the first crafted size, where its element ends, its
    // variable, the sizes and the bound they pass.
    const int at = text.indexOf("<Sizes> 2000000000</Sizes>"), end = at + int(qstrlen("<Sizes> 2000000000</Sizes>"));
    // Line and column count from 1, and the column is the one just after the closing tag. If the
    // line starts at offset 100 and the 26-character element at 104, it ends at 130 and the column
    // is 31. On the first line lastIndexOf() gives -1, which makes the line start 0.
    const int line = text.left(at).count('\n') + 1, column = end - (text.lastIndexOf('\n', at) + 1) + 1;
    // The frequency axis is written first, so its size is the one reported. The expected text is
    // built from the file's actual position and length, not typed in, and so follows changes in
    // the written header.
    EXPECT_EQ(plot_test::messages()[0].text.toStdString(),
              ("Could not open file:\n\n" + handler->resolvePath("huge.edi") +
               "\n\nEDI description:\nI/O format or XML parsing specific error.\nXML I/O error at line " +
               QString::number(line) + ", column " + QString::number(column) +
               ": variable freq: its sizes (2000000000) declare 2000000000 values, more than a file of " +
               QString::number(text.size()) + " bytes can hold")
                  .toStdString());
    // The earlier good file does not help here: after the refusal show() leaves the dialog hidden.
    dialog.show();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(handler->cachedFileCount(), 1);  // only the good file
}

}  // namespace
