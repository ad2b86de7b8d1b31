// plot_spectrogram_test.cpp — spectrogram items and windows: the item's axis records, raster,
// title and XML; the window's colour map, colour range and XML; a pattern spectrogram of the
// example horn against the file's own values, saved and reopened; the axis and canvas pages on a
// spectrogram window; and screenshots of a property page and a spectrogram window.
#include <gtest/gtest.h>
#include <qwt_color_map.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <cmath>

#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "PlotViewer.h"
#include "PropertyPageAxis.h"
#include "PropertyPageCanvas.h"
#include "PropertyPageCurve.h"
#include "SpectrogramWidget.h"
#include "ValueLineEdits.h"
#include "XmlText.h"
#include "plot_test_support.h"

using namespace zoral::widgets;
using namespace zoral::plot;

namespace {

using plot_test::exampleRun;

// Wraps plain numbers as variable data. The numbers go into the reals list whatever type is given,
// so a test can pass the same list as kInt or kDouble and see how the element type alone is
// treated.
EDIData reals(std::vector<double> values, int type = edifile::kDouble)
{
    EDIData d;
    d.elementType = type;
    d.reals = std::move(values);
    return d;
}

TEST(PlotSpectrogram, AxisRecordsFromFirstAndLastValue)
{
    PlotSpectrogram s;
    s.setXData(reals({90, 60, 30, 0}));  // decreasing: the same record as increasing
    EXPECT_DOUBLE_EQ(s.raster().x.minimum, 0);
    // Four values between 90 and 0 make three steps, so the last index is 3 and the step is 90 / 3
    // = 30.
    EXPECT_DOUBLE_EQ(s.raster().x.maximum, 90);
    EXPECT_EQ(s.raster().x.lastIndex, 3);
    EXPECT_DOUBLE_EQ(s.raster().x.step, 30);
    s.setYData(reals({2, 5}, edifile::kInt));
    EXPECT_DOUBLE_EQ(s.raster().y.maximum, 5);
    EDIData text;
    text.elementType = 1;
    s.setYData(text);  // another type leaves the record
    EXPECT_DOUBLE_EQ(s.raster().y.maximum, 5);
    s.setYData(reals({7}));
    EXPECT_EQ(s.raster().y.lastIndex, 0);
    s.setValueRange(QwtInterval(0, 1));  // hands the raster over
    // A one-value axis spans a tenth of its value on either side, 0.1 around zero.
    const QwtInterval y = s.data()->interval(Qt::YAxis);
    // The single value 7 has a tenth of 0.7, which gives 7 - 0.7 = 6.3 and 7 + 0.7 = 7.7.
    EXPECT_DOUBLE_EQ(y.minValue(), 6.3);
    EXPECT_DOUBLE_EQ(y.maxValue(), 7.7);
    s.setXData(reals({0}));
    // The x record changed after the previous hand-over, so the range is set once more before
    // data() is asked about x. A tenth of zero would leave no width, hence the fixed 0.1.
    s.setValueRange(QwtInterval(0, 1));
    EXPECT_DOUBLE_EQ(s.data()->interval(Qt::XAxis).minValue(), -0.1);
}

TEST(PlotSpectrogram, RasterFromComplexValuesByFormat)
{
    PlotSpectrogram s;
    // The order of this list fixes the positions looked up below: Theta is entry 1 and Phi entry
    // 2, counted from 0.
    s.setDomainClasses({"Frequency", "Theta", "Phi"});
    s.setAxes("theta", "PHI");  // matched without regard to case
    EXPECT_EQ(s.xPosition(), 1);
    EXPECT_EQ(s.yPosition(), 2);
    s.setXData(reals({0, 10, 20}));
    s.setYData(reals({0, 90}));
    EDIData z;
    z.elementType = edifile::kDcomplex;
    // Box: 1 frequency x 3 theta x 2 phi, the first index fastest.
    for (int p = 0; p < 2; ++p)
        for (int t = 0; t < 3; ++t)
            z.complexes.push_back(std::polar(std::pow(10.0, -(t + 3 * p) / 20.0), 0.5));
    // The loop gives entry (t, p) a level of -(t + 3p) dB and a phase of 0.5 rad. Overwriting the
    // entry at t = 0, p = 0, which had 0 dB, brings in a magnitude whose logarithm is not finite
    // and leaves -1 dB, at t = 1, p = 0, as the highest level.
    z.complexes[0] = 0;
    s.setFormat(0);
    // The sizes follow the domain classes: 1 frequency, 3 theta, 2 phi. The rows come out as
    // [x][y], so there are three theta rows of two phi values; rows[2][0] is -(2 + 0) = -2 dB and
    // rows[1][1] is -(1 + 3) = -4 dB.
    s.setZData(z, {1, 3, 2});
    const auto& rows = s.raster().values();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(rows[0].size(), 2);
    EXPECT_DOUBLE_EQ(rows[0][0], -250);  // magnitude 0 in decibels
    EXPECT_NEAR(rows[2][0], -2, 1e-12);
    EXPECT_NEAR(rows[1][1], -4, 1e-12);
    EXPECT_DOUBLE_EQ(s.raster().valueRange.minValue(), -250);
    EXPECT_NEAR(s.raster().valueRange.maxValue(), -1, 1e-12);
    s.setFormat(1);
    s.setZData(z, {1, 3, 2});
    // Format 1 gives the phase in degrees: 0.5 rad times 180/pi is about 28.65. The data is passed
    // in again after each change of format, so that the conversion runs with the new one.
    EXPECT_NEAR(s.raster().values()[2][1], 0.5 * 57.29577951308232, 1e-9);
    s.setFormat(4);  // no conversion: all zero
    s.setZData(z, {1, 3, 2});
    EXPECT_EQ(s.raster().valueRange, QwtInterval(0, 0));
    // The raster keeps the true zero-width range 0 to 0, while the interval offered for drawing is
    // widened to -1 to 1.
    EXPECT_EQ(s.data()->interval(Qt::ZAxis), QwtInterval(-1, 1));
}

TEST(PlotSpectrogram, TitleAndXmlRoundTrip)
{
    PlotSpectrogram s("Directivity");
    s.setTitleBase("Gain");
    // The last selection text stands before the @ and the first one after it. With an empty base
    // the title starts at the selection, without a leading blank.
    EXPECT_EQ(s.composeTitle({"15 GHz", "Ex"}), "Gain Ex @ 15 GHz");
    s.setTitleBase("");
    EXPECT_EQ(s.composeTitle({"15 GHz", "Ex"}), "Ex @ 15 GHz");
    s.setFileName("Run/Tx/cut.edi");
    s.setTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    s.setClassName("Field:RadiationPattern");
    // A range is a begin and a length. {1, 0} holds the domain at position 1, while {0, -1} runs
    // over the whole domain from its start.
    s.setParameters({{"Frequency", {1, 0}}, {"Theta", {0, -1}}, {"Phi", {0, -1}}});
    s.setAxes("Theta", "Phi");
    s.setUnits(QString::fromUtf8("°"), QString::fromUtf8("°"), "dB");
    s.setNames("Theta", "Phi", "Directivity");
    s.setFormat(0);
    // The short form leaves the units out of Axes; the detailed form carries what a fresh item
    // needs to restore itself below.
    const QDomElement plain = s.toXml(false);
    EXPECT_EQ(plain.tagName(), "SpectrogramData");
    EXPECT_FALSE(plain.firstChildElement("Axes").hasAttribute("xUnit"));
    QDomElement detailed = s.toXml(true);
    EXPECT_EQ(detailed.firstChildElement("EDIFile").attribute("time"), "2026-03-04T05:06:07");
    EXPECT_EQ(detailed.firstChildElement("Parameter").attribute("class"), "Frequency");
    EXPECT_EQ(detailed.firstChildElement("Axes").attribute("title"), "Directivity");

    PlotSpectrogram back;
    EXPECT_TRUE(back.fromXml(detailed));
    EXPECT_EQ(back.fileName(), "Run/Tx/cut.edi");
    EXPECT_EQ(back.time(), s.time());
    EXPECT_EQ(back.className(), "Field:RadiationPattern");
    EXPECT_EQ(back.parameters(), s.parameters());
    EXPECT_EQ(back.axes(), s.axes());
    EXPECT_EQ(back.zUnit(), "dB");
    EXPECT_EQ(back.yName(), "Phi");
    EXPECT_EQ(back.format(), 0);
    EXPECT_EQ(back.title().text(), "Directivity");

    // As many "Parameter" children as entries replace the map; more children merge into it.
    back.setParameters({{"A", {0, 0}}, {"B", {0, 0}}, {"C", {0, 0}}});
    back.fromXml(detailed);
    // The map had three entries and the element has three Parameter children, so A, B and C are
    // gone. Keys come back in alphabetical order, not in the order they were written.
    EXPECT_EQ(back.parameters().keys(), QStringList({"Frequency", "Phi", "Theta"}));
    back.setParameters({{"A", {0, 0}}, {"Phi", {2, 2}}});
    back.fromXml(detailed);
    EXPECT_EQ(back.parameters().keys(), QStringList({"A", "Frequency", "Phi", "Theta"}));
    // On a merge the element wins for a class both sides have: Phi goes from {2, 2} to {0, -1},
    // while A, which the element does not mention, stays.
    EXPECT_EQ(back.parameters()["Phi"], (ParameterRange{0, -1}));
    // An empty file name is refused and keeps the old one; a missing unit keeps the current.
    detailed.firstChildElement("EDIFile").setAttribute("name", "");
    detailed.firstChildElement("Axes").removeAttribute("xUnit");
    // Units other than the saved degree sign show whether the missing attribute really left the
    // current one alone. The rest of the element is still read although fromXml returns false.
    back.setUnits("m", "m", "m");
    EXPECT_FALSE(back.fromXml(detailed));
    EXPECT_EQ(back.fileName(), "Run/Tx/cut.edi");
    EXPECT_EQ(back.xUnit(), "m");
}

TEST(SpectrogramWidget, SetUpColourMapAndItsXml)
{
    // The order of declaration matters: locals are destroyed in reverse, so the window goes first,
    // then the handler it was given, then the viewer that the handler points to.
    PlotViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    SpectrogramWidget w(&handler);
    EXPECT_EQ(w.plotType(), "Spectrogram");
    EXPECT_EQ(w.title().text(), "Spectrogram");
    EXPECT_EQ(w.axisTitle(QwtPlot::xBottom).text(), QString::fromUtf8("Undefined [°]"));
    EXPECT_EQ(w.axisTitle(QwtPlot::yRight).text(), "Undefined [dB]");
    EXPECT_FALSE(w.action("Cut")->isEnabled());
    EXPECT_FALSE(w.action("Show all")->isEnabled());
    EXPECT_TRUE(w.action("Canvas Properties")->isEnabled());
    const QMap<double, QColor> stops = w.colorStops();
    EXPECT_EQ(stops.keys(), QList<double>({0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(stops[0], QColor(Qt::darkCyan));
    EXPECT_EQ(stops[1], QColor(Qt::red));
    w.setColorRange(QwtInterval(-40, 0));  // without an item: nothing
    EXPECT_FALSE(w.axisWidget(QwtPlot::yRight)->isColorBarEnabled());

    const QDomElement saved = w.toXml();
    const QDomElement map = saved.lastChildElement("ColorMap");
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map.elementsByTagName("ColorStop").size(), 5);
    EXPECT_EQ(map.firstChildElement("ColorStop").nextSiblingElement().attribute("value"), "0.25");

    QDomDocument doc;
    QDomElement root = doc.createElement("PlotWidget");
    root.setAttribute("type", "Spectrogram");
    QDomElement one = doc.createElement("ColorMap");
    // A map with one stop, placed at neither end of the 0 to 1 scale. Its colour is expected at
    // both ends, so the position 0.4 has no effect on color1 and color2.
    QDomElement stop = doc.createElement("ColorStop");
    stop.setAttribute("value", "0.4");
    stop.setAttribute("color_r", "10");
    stop.setAttribute("color_g", "20");
    stop.setAttribute("color_b", "30");
    stop.setAttribute("color_a", "255");
    one.appendChild(stop);
    root.appendChild(one);
    SpectrogramWidget single(&handler, root);
    // The caller owns the map that colorMap() returns, hence the unique_ptr.
    std::unique_ptr<QwtLinearColorMap> m(single.colorMap());
    EXPECT_EQ(m->color1(), QColor(10, 20, 30));
    EXPECT_EQ(m->color2(), QColor(10, 20, 30));
    // QDom elements are handles to shared nodes, so this also empties the ColorMap inside root.
    // Without any stop the window falls back to the colours of a default QwtLinearColorMap.
    one.removeChild(stop);
    SpectrogramWidget none(&handler, root);
    std::unique_ptr<QwtLinearColorMap> plain(none.colorMap());
    EXPECT_EQ(plain->color1(), QwtLinearColorMap().color1());
}

// A pattern spectrogram of the example horn: theta along x, phi along y, at 15 GHz, co-polar.
class SpectrogramPlot : public ::testing::Test {
protected:
    // Prepares the handler on the example folder and reads the same pattern separately through
    // readWhole, which gives the tests reference values that do not pass through the plot code. A
    // failed ASSERT here keeps the test body from running, so the tests can rely on pattern, file
    // and phi.
    void SetUp() override
    {
        ASSERT_FALSE(exampleRun().empty()) << "zoral-analysis did not run the example";
        handler = std::make_unique<PlotHandler>(nullptr, nullptr, &viewer, "ZORAL");
        handler->setDataFolder(QDir(QString::fromStdString(exampleRun().string())));
        handler->setUndoStack(&stack);
        for (const auto& v : handler->fileVariables("pattern.edi"))
            if (v->variableClass == "Field:RadiationPattern")
                pattern = v;
        ASSERT_TRUE(pattern);
        classes = pattern->domainClasses;
        const std::string path = (exampleRun() / "pattern.edi").string();
        ASSERT_TRUE(plot_test::readWhole(path, pattern->name.toStdString(), file.sizes, &file.values, nullptr));
        std::vector<int> sizes;
        // The grid reads get their own sizes vector: file.sizes must keep the shape of the
        // pattern, because PatternFile::at computes its index from it.
        ASSERT_TRUE(plot_test::readWhole(path, pattern->domainNames[1].toStdString(), sizes, nullptr, &file.theta));
        ASSERT_TRUE(plot_test::readWhole(path, pattern->domainNames[2].toStdString(), sizes, nullptr, &phi));
        // The message list is shared by the whole process, so it is emptied to let each test see
        // just its own messages.
        plot_test::messages().clear();
    }

    // Describes the plot as a saved item would: frequency held at position 1, the last domain at
    // position 0, theta and phi run whole. The element from toXml belongs to another document, so
    // a deep copy is imported into doc; it is returned without being appended there.
    QDomElement element(QDomDocument& doc)
    {
        PlotSpectrogram s("Co-polar directivity at 15 GHz");
        s.setFileName("pattern.edi");
        s.setClassName("Field:RadiationPattern");
        s.setParameters({{classes[0], {1, 0}}, {classes[1], {0, -1}}, {classes[2], {0, -1}}, {classes[3], {0, 0}}});
        s.setAxes(classes[1], classes[2]);
        s.setUnits(QString::fromUtf8("°"), QString::fromUtf8("°"), "dB");
        s.setNames("Theta", "Phi", "Directivity");
        s.setFormat(0);
        return doc.importNode(s.toXml(true), true).toElement();
    }

    SpectrogramWidget* plot()
    {
        QDomDocument doc;
        return handler->plotSpectrograms({element(doc)}, nullptr);
    }

    // The expected level for format 0, computed from the file at frequency 1 and component 0. A
    // magnitude of 0.1 gives -20 dB; a magnitude of 0 gives minus infinity, which the max lifts to
    // the -250 floor.
    double dB(int t, int p) const { return std::max(20 * std::log10(std::abs(file.at(1, t, p, 0))), -250.0); }

    // The stack and the viewer are declared before the handler, which holds pointers to both, so
    // they are destroyed after it.
    QUndoStack stack;
    PlotViewer viewer;
    std::unique_ptr<PlotHandler> handler;
    std::shared_ptr<EDIVariable> pattern;
    QStringList classes;
    plot_test::PatternFile file;
    std::vector<double> phi;
};

TEST_F(SpectrogramPlot, RasterHoldsTheFilesValuesAndReopensFromItsXml)
{
    SpectrogramWidget* w = plot();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(plot_test::messages().empty()) << plot_test::messages()[0].text.toStdString();
    PlotSpectrogram* item = w->spectrogram();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(w->title().text(), "Co-polar directivity at 15 GHz");
    EXPECT_EQ(w->axisTitle(QwtPlot::xBottom).text(), QString::fromUtf8("Theta [°]"));
    EXPECT_EQ(w->axisTitle(QwtPlot::yRight).text(), "Directivity [dB]");
    const auto& rows = item->raster().values();
    ASSERT_EQ(rows.size(), 181);
    ASSERT_EQ(rows[0].size(), 3);
    // The start values lie far outside any level in decibels, so the first grid point replaces
    // both high and low.
    double worst = 0, high = -1e300, low = 1e300;
    for (int t = 0; t < 181; ++t)
        for (int p = 0; p < 3; ++p) {
            worst = std::max(worst, std::fabs(rows[t][p] - dB(t, p)));
            high = std::max(high, dB(t, p));
            low = std::min(low, dB(t, p));
            // The raster answers the file's value at every grid point.
            EXPECT_DOUBLE_EQ(item->data()->value(file.theta[t], phi[p]), rows[t][p]);
        }
    EXPECT_LT(worst, 1e-9);
    EXPECT_DOUBLE_EQ(item->raster().x.maximum, 180);
    EXPECT_DOUBLE_EQ(item->raster().y.maximum, phi.back());
    // The colour bar spans the values, the axes the grid.
    EXPECT_TRUE(w->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    EXPECT_DOUBLE_EQ(w->axisScaleDiv(QwtPlot::yRight).upperBound(), high);
    EXPECT_DOUBLE_EQ(w->axisScaleDiv(QwtPlot::yRight).lowerBound(), low);
    EXPECT_DOUBLE_EQ(w->axisScaleDiv(QwtPlot::xBottom).upperBound(), 180);
    EXPECT_EQ(w->dataFileNames(), QStringList({"pattern.edi"}));
    RecordProperty("pattern_peak_dB", std::to_string(high));

    // The saved window comes back with the same item and the colour bar's range.
    w->setColorRange(QwtInterval(high - 40, high));
    QDomDocument doc;
    doc.appendChild(doc.importNode(w->toXml(), true));
    PlotWidget* reopened = handler->loadPlot(doc.documentElement());
    auto* s = qobject_cast<SpectrogramWidget*>(reopened);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->spectrogram(), nullptr);
    EXPECT_EQ(s->spectrogram()->raster().values(), rows);
    EXPECT_EQ(s->spectrogram()->parameters(), item->parameters());
    EXPECT_NEAR(s->axisScaleDiv(QwtPlot::yRight).lowerBound(), high - 40, 1e-4);
    EXPECT_EQ(s->colorStops(), w->colorStops());
    // Reopening adds a window beside the first one and does not replace it.
    EXPECT_EQ(viewer.subWindowList().size(), 2);
}

TEST_F(SpectrogramPlot, ColourBarAxisPageSetsTheColourRangeAndInversionKeepsColours)
{
    SpectrogramWidget* w = plot();
    ASSERT_NE(w, nullptr);
    PlotSpectrogram* item = w->spectrogram();
    const QwtInterval before = item->data()->interval(Qt::ZAxis);
    // A value at 30 % of the range is used because the middle could not show a reversal: at 50 % a
    // flipped map gives the same colour, while 30 % would turn into 70 %.
    const double v = before.minValue() + 0.3 * before.width();
    const QColor plainColour = item->colorMap()->color(before, v);

    PropertyPageAxis page(w, w->axisWidget(QwtPlot::yRight), QwtPlot::yRight);
    ASSERT_TRUE(page.unitMode());
    auto* lower = page.findChild<TUnitLineEdit*>("tUnitLineEdit_Lower");
    lower->lineEdit()->setText("-30");
    // QLineEdit::setText does not emit editingFinished, so the slot is called by hand to make the
    // page take up the typed -30.
    lower->field_EditingFinished();
    page.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_DOUBLE_EQ(item->data()->interval(Qt::ZAxis).minValue(), -30);
    EXPECT_DOUBLE_EQ(w->axisWidget(QwtPlot::yRight)->colorBarInterval().minValue(), -30);
    // The change made through the Ok button is one step on the undo stack, and undoing it restores
    // the full original interval.
    stack.undo();
    EXPECT_EQ(item->data()->interval(Qt::ZAxis), before);

    // An inverted colour bar axis: the same value keeps its colour.
    w->axisScaleEngine(QwtPlot::yRight)->setAttribute(QwtScaleEngine::Inverted, true);
    w->setColorRange(before);
    // The interval is read again after the inversion, since the colour has to be looked up with
    // the interval the item now holds. The bar itself must still report the original one.
    const QwtInterval after = item->data()->interval(Qt::ZAxis);
    EXPECT_EQ(item->colorMap()->color(after, v), plainColour);
    EXPECT_EQ(w->axisWidget(QwtPlot::yRight)->colorBarInterval(), before);

    // The canvas page cannot tie the grid to the colour bar's axis.
    PropertyPageCanvas canvas(w);
    EXPECT_FALSE(canvas.findChild<QRadioButton*>("radioButton_Y_Right")->isEnabled());
    EXPECT_TRUE(canvas.findChild<QRadioButton*>("radioButton_Y_Left")->isChecked());
}

TEST_F(SpectrogramPlot, MissingFileClosesTheWindow)
{
    QDomDocument doc;
    QDomElement e = element(doc);
    e.firstChildElement("EDIFile").setAttribute("name", "missing.edi");
    const int before = viewer.subWindowList().size();
    EXPECT_EQ(handler->plotSpectrograms({e}, nullptr), nullptr);
    // Pending events are handled before counting, so a window that closes through the event loop
    // is gone by then.
    QApplication::processEvents();
    EXPECT_EQ(viewer.subWindowList().size(), before);
}

// A saved window whose file has gone since: it opens empty, says so in its title, on its canvas and in
// the report, and writes back the element it was read from, byte for byte; a new window of such an
// item is not made at all.
TEST_F(SpectrogramPlot, ASavedWindowWhoseFileIsGoneKeepsItsItemAsSaved)
{
    SpectrogramWidget* w = plot();
    ASSERT_NE(w, nullptr);
    w->setColorRange(QwtInterval(-30, 20));
    QDomDocument written;
    written.appendChild(written.importNode(w->toXml(), true));
    QString text = zoral::values::xmlText(written);
    // Exactly one match makes sure that the replacement changes the file reference and nothing
    // else, which the text comparison at the end depends on.
    ASSERT_EQ(text.count("name=\"pattern.edi\""), 1) << text.toStdString();
    text.replace("name=\"pattern.edi\"", "name=\"gone.edi\"");
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(text));
    plot_test::messages().clear();
    PlotWidget* reopened = handler->loadPlot(saved.documentElement());
    auto* s = qobject_cast<SpectrogramWidget*>(reopened);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->spectrogram(), nullptr);
    EXPECT_TRUE(handler->isPlotWindowOpen(s));
    EXPECT_TRUE(s->windowTitle().endsWith("Co-polar directivity at 15 GHz [data not read]"))
        << s->windowTitle().toStdString();
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ((plot_test::messages()[0].title + ": " + plot_test::messages()[0].text).toStdString(),
              "ZORAL Analysis: On analysis plot: Co-polar directivity at 15 GHz\n\n"
              "Failed to load data for the following curves: \n\n"
              "\"Co-polar directivity at 15 GHz\"\t In file:   gone.edi    \n\n"
              "Due to: Missing (or renamed) data file(s).\n\n"
              "The window keeps these curves as they were saved: the project is saved with them, and they are "
              "shown when it is opened again with their data readable.");
    QDomDocument again;
    again.appendChild(again.importNode(s->toXml(), true));
    // Both sides are compared as text, so a lost attribute, a changed order or the range -30 to 20
    // written differently would all show up.
    EXPECT_EQ(zoral::values::xmlText(again).toStdString(), text.toStdString());
    EXPECT_EQ(s->dataFileNames(), QStringList({"gone.edi"}));
}

// Adds the Qt platform to the picture's name, as in axis_page_offscreen, so that runs on different
// platforms do not overwrite each other's pictures.
QString shotName(const QString& name) { return QString("%1_%2").arg(name, QGuiApplication::platformName()); }

// Pictures of a property page and of a spectrogram window, kept under the build tree.
class PageScreens : public SpectrogramPlot {};

TEST_F(PageScreens, SpectrogramWindowAndAxisPage)
{
    SpectrogramWidget* w = plot();
    ASSERT_NE(w, nullptr);
    viewer.resize(1000, 700);
    viewer.show();
    viewer.activeSubWindow()->resize(960, 640);
    // The new sizes reach the plot through events; they are handled before the replot and the grab
    // so that the picture shows the final layout.
    QApplication::processEvents();
    w->replot();
    EXPECT_TRUE(viewer.grab().save(plot_test::shotPath(shotName("spectrogram_viewer"))));
    const QImage canvas = w->canvas()->grab().toImage();
    EXPECT_TRUE(canvas.save(plot_test::shotPath(shotName("spectrogram_canvas"))));
    // The peak (on the axis) is drawn in the map's top colour, red; the far back lobe in the low
    // end of the map, not in red.
    const QPoint peak(qRound(w->canvasMap(QwtPlot::xBottom).transform(1.0)),
                      qRound(w->canvasMap(QwtPlot::yLeft).transform(phi[1])));
    // The point comes from canvasMap in widget coordinates and is used as an image pixel, which
    // agrees while the device pixel ratio is 1.
    const QColor top = canvas.pixelColor(peak);
    // Thresholds are used instead of pure red (255, 0, 0), because a level slightly under the top
    // of the range is drawn slightly off the last stop's colour.
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();

    PropertyPageAxis page(w, w->axisWidget(QwtPlot::xBottom), QwtPlot::xBottom);
    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(page.grab().save(plot_test::shotPath(shotName("axis_page"))));
    // The curve page is opened with an empty list, as this window has no curves to offer.
    PropertyPageCurve curvePage(w, {});
    curvePage.show();
    QApplication::processEvents();
    EXPECT_TRUE(curvePage.grab().save(plot_test::shotPath(shotName("curve_page"))));
    PropertyPageCanvas canvasPage(w);
    canvasPage.show();
    QApplication::processEvents();
    EXPECT_TRUE(canvasPage.grab().save(plot_test::shotPath(shotName("canvas_page"))));
}

}  // namespace
