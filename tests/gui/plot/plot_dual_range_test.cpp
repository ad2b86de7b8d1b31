// plot_dual_range_test.cpp — the spectrogram selection dialog on the example horn's pattern file
// made by the real zoral-analysis: its set-up lists, the groups fitted to a file (and hidden for a
// file that lacks them), the range edits and their sample indexes, the items made from a choice,
// and a spectrogram window opened through the dialog whose values are the file's own.
#include <gtest/gtest.h>
#include <qwt_plot_canvas.h>
#include <qwt_symbol.h>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QUndoStack>
#include <cmath>

#include "EDIDualRange.h"
#include "PlotCurveParametric.h"
#include "PlotHandler.h"
#include "PlotSpectrogram.h"
#include "PlotViewer.h"
#include "SpectrogramWidget.h"
#include "ValueLineEdits.h"
#include "plot_test_support.h"

using namespace zoral::widgets;
using namespace zoral::plot;

namespace {

using plot_test::exampleRun;
const QString kDegree = QString(QChar(0x00B0));

TEST(SpectrogramSetup, TheTwoListsNameAxesComponentsAndTheField)
{
    const QString components =
        "ProjectionComponents:Ludwig3,ProjectionComponents:Circular,ProjectionComponents:Spherical";
    struct Row {
        const char* name;
        QString caption, unit;
        const char* label;
    };
    const QList<QPair<QList<PlotSelectionParameter>, QList<Row>>> lists = {
        {fieldSpectrogramSetup(),
         {{"Frequency", "Select frequencies", "GHz", ""},
          {"", "Select components", "noUnit", ""},
          {"Phi", QString("Adjust range [") + QChar(0x03C6) + "]", kDegree, "Phi"},
          {"Theta", QString("Adjust range [") + QChar(0x03B8) + "]", kDegree, "Theta"},
          {"Field:RadiationPattern", "Field spectrogram set-up", "dB", "Field spectrogram"}}},
        {uvGridSpectrogramSetup(),
         {{"Frequency", "Select frequencies", "GHz", ""},
          {"", "Select components", "noUnit", ""},
          {"U", "Adjust range [U]", "N/A", "U"},
          {"V", "Adjust range [V]", "N/A", "V"},
          {"Field:RadiationPattern", "UV grid spectrogram set-up", "dB", "uv-Grid,"}}}};
    for (const auto& [list, rows] : lists) {
        ASSERT_EQ(list.size(), 5);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list[i].name, i == 1 ? components : QString(rows[i].name));
            EXPECT_EQ(list[i].caption, rows[i].caption);
            EXPECT_EQ(list[i].unit, rows[i].unit);
            EXPECT_EQ(list[i].label, rows[i].label);
            EXPECT_EQ(list[i].title, list[i].label);  // every title is the label
            EXPECT_EQ(list[i].selectAll, i >= 2);
        }
    }
    EXPECT_EQ(fieldSpectrogramSetup()[2].caption, fieldSpectrogramSetup()[2].caption);
}

TEST(PlotCurveParametric, StickStyleDrawsSticksWithSmallEllipses)
{
    PlotCurveParametric c;
    PlotCurveParametric::applyStickStyle(c);
    EXPECT_EQ(c.style(), QwtPlotCurve::Sticks);
    ASSERT_NE(c.symbol(), nullptr);
    EXPECT_EQ(c.symbol()->style(), QwtSymbol::Ellipse);
    EXPECT_EQ(c.symbol()->size(), QSize(5, 5));
}

TEST(PlotSpectrogram, AConstantFieldHasOneDecibelValueAndAWidenedColourRange)
{
    PlotSpectrogram s;
    s.setDomainClasses({"Phi", "Theta"});
    s.setAxes("Phi", "Theta");
    EDIData axis;
    axis.elementType = edifile::kDouble;
    axis.reals = {0, 45, 90};
    s.setXData(axis);
    axis.reals = {0, 1};
    s.setYData(axis);
    EDIData z;
    z.elementType = edifile::kDcomplex;
    z.complexes.assign(6, std::polar(0.1, 1.0));
    s.setFormat(0);
    s.setZData(z, {3, 2});
    EXPECT_NEAR(s.raster().valueRange.minValue(), -20, 1e-12);
    EXPECT_NEAR(s.raster().valueRange.maxValue(), -20, 1e-12);
    // The colours need a span: a tenth of the value on either side.
    EXPECT_NEAR(s.data()->interval(Qt::ZAxis).minValue(), -22, 1e-12);
    EXPECT_NEAR(s.data()->interval(Qt::ZAxis).maxValue(), -18, 1e-12);
}

// A range group over the given samples, outside any dialog.
struct RangeFixture {
    TUnitLineEdit minimum, maximum;
    RangeControl range;
    explicit RangeFixture(std::vector<double> samples, const QString& unit = kDegree)
    {
        range.minimumEdit = &minimum;
        range.maximumEdit = &maximum;
        EDIData data;
        data.elementType = edifile::kDouble;
        data.reals = std::move(samples);
        range.setFromData({"Phi", "", unit, "Phi", true, ""}, data);
    }
    QPair<int, int> indexes(double low, double high)
    {
        minimum.setDisplayValueInBaseUnit(low);
        maximum.setDisplayValueInBaseUnit(high);
        return range.indexRange();
    }
};

TEST(SpectrogramRange, SampleIndexesNearestToTheEditsHalvesDown)
{
    std::vector<double> theta(181);
    for (int i = 0; i < 181; ++i)
        theta[static_cast<std::size_t>(i)] = i;
    RangeFixture whole(theta);
    EXPECT_DOUBLE_EQ(whole.range.first, 0);
    EXPECT_DOUBLE_EQ(whole.range.last, 180);
    EXPECT_DOUBLE_EQ(whole.range.step, 1);
    EXPECT_EQ(whole.minimum.currentUnit(), kDegree);
    struct Case {
        double low, high;
        int begin, end;
    };
    const Case cases[] = {
        {0, 180, 0, 180},      // the whole axis: 181 samples
        {10.4, 20.6, 10, 21},  // nearest samples
        {10.5, 20.5, 10, 20},  // halves go down
        {30, 20, 20, 30},      // a minimum above the maximum is put in order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        EXPECT_EQ(whole.indexes(c.low, c.high), qMakePair(c.begin, c.end));
    }
    RangeFixture one({7.0});  // one sample: the first is the last, the spacing stays 1
    EXPECT_DOUBLE_EQ(one.range.first, 7);
    EXPECT_DOUBLE_EQ(one.range.last, 7);
    EXPECT_DOUBLE_EQ(one.range.step, 1);
    EXPECT_EQ(one.range.indexRange(), qMakePair(0, 0));
    // Equal samples have no spacing: their one position is the first sample, never -1.
    RangeFixture flat({5.0, 5.0, 5.0});
    EXPECT_DOUBLE_EQ(flat.range.step, 0);
    EXPECT_EQ(flat.range.indexRange(), qMakePair(0, 0));
}

// The dialog on the example horn's result files, read through a plot handler as the results
// tree does.
class SpectrogramSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(exampleRun().empty()) << "zoral-analysis did not run the example";
        handler = std::make_unique<PlotHandler>(nullptr, nullptr, &viewer, "ZORAL");
        handler->setDataFolder(QDir(QString::fromStdString(exampleRun().string())));
        handler->setUndoStack(&stack);
        dialog = std::make_unique<EDIDualRange>(handler.get(), fieldSpectrogramSetup());
        plot_test::messages().clear();
    }
    void TearDown() override { dialog.reset(); }

    template <typename T>
    T* child(const char* name)
    {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* list(int i)
    {
        return child<QListWidget>(i == 0 ? "listWidget_Parameter_P0" : "listWidget_Parameter_P1");
    }
    QGroupBox* group(int i) { return dialog->findChild<QGroupBox*>(QString("groupBox_Parameter_P%1").arg(i)); }
    QStringList resolvedNames() const
    {
        QStringList names;
        for (const PlotSelectionParameter& p : dialog->resolved())
            names << p.name;
        return names;
    }
    void enter(const char* edit, const QString& text)
    {
        auto* e = child<TUnitLineEdit>(edit);
        e->lineEdit()->setText(text);
        e->field_EditingFinished();
    }

    QUndoStack stack;
    PlotViewer viewer;
    std::unique_ptr<PlotHandler> handler;
    std::unique_ptr<EDIDualRange> dialog;
};

TEST_F(SpectrogramSelection, FieldFileFillsEveryGroupFromTheFile)
{
    EXPECT_EQ(dialog->objectName(), "EDIDualRangeClass");
    EXPECT_EQ(dialog->windowTitle(), "Field spectrogram set-up");
    EXPECT_EQ(group(1)->title(), "Select components");
    EXPECT_TRUE(child<QPushButton>("pushButton_Special")->isHidden());
    ASSERT_TRUE(dialog->setFile("pattern.edi", {"A", "R"}));
    EXPECT_TRUE(plot_test::messages().empty()) << plot_test::messages()[0].text.toStdString();
    EXPECT_EQ(resolvedNames(),
              QStringList({"Frequency", "ProjectionComponents:Ludwig3", "Phi", "Theta", "Field:RadiationPattern"}));
    EXPECT_TRUE(dialog->expectedClasses());
    for (int g = 0; g < 4; ++g) {
        EXPECT_FALSE(group(g)->isHidden()) << g;
        EXPECT_TRUE(group(g)->isEnabled()) << g;
    }
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    // Frequencies in GHz with the unit after a blank, each row keeping its index.
    ASSERT_EQ(list(0)->count(), 3);
    EXPECT_EQ(list(0)->item(1)->text(), "15.0 GHz");
    EXPECT_EQ(list(0)->item(2)->data(Qt::StatusTipRole).toInt(), 2);
    EXPECT_EQ(list(0)->selectedItems().size(), 1);
    EXPECT_EQ(list(0)->currentRow(), 0);
    // Component names as the file stores them.
    ASSERT_EQ(list(1)->count(), 2);
    EXPECT_FALSE(list(1)->item(0)->text().isEmpty());
    EXPECT_NE(list(1)->item(0)->text(), list(1)->item(1)->text());
    // A complex field offers amplitude and phase.
    EXPECT_FALSE(child<QFrame>("frame_Plot")->isHidden());
    auto* types = child<QComboBox>("comboBox_PlotType");
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "Amplitude [dB]");
    EXPECT_EQ(types->itemText(1), "Phase [" + kDegree + "]");
    // The ranges span the axes: phi 0, 45, 90 and theta 0 ... 180.
    EXPECT_DOUBLE_EQ(dialog->range(0).first, 0);
    EXPECT_DOUBLE_EQ(dialog->range(0).last, 90);
    EXPECT_DOUBLE_EQ(dialog->range(0).step, 45);
    EXPECT_DOUBLE_EQ(dialog->range(1).last, 180);
    EXPECT_EQ(dialog->range(1).indexRange(), qMakePair(0, 180));
    EXPECT_EQ(child<TUnitLineEdit>("tUnitLineEdit_Max_P3")->currentUnit(), kDegree);

    EXPECT_EQ(dialog->itemCount("pattern.edi", "frequency"), 3);
    EXPECT_EQ(dialog->itemCount("pattern.edi", "Frequency"), 3);
    EXPECT_EQ(dialog->itemCount("pattern.edi", "Theta"), 0);  // a range has no rows
    EXPECT_EQ(dialog->componentsClass("pattern.edi"), "ProjectionComponents:Ludwig3");
    EXPECT_EQ(dialog->titleParts(), QStringList({"A", "R"}));  // empty parts keep the stored ones
    EXPECT_EQ(handler->fileOpenCount(), 1);                    // the file is indexed once
    dialog->show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(plot_test::messages().empty());
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(SpectrogramSelection, AFileWithoutTheAxesHidesTheirGroupsAndSaysSo)
{
    const QString expected = "File: pattern.edi\n\nDid not contain the expected EDI classes.";
    // A cut family has no u-v axes.
    dialog->setParameters(uvGridSpectrogramSetup());
    EXPECT_EQ(dialog->windowTitle(), "UV grid spectrogram set-up");
    EXPECT_EQ(group(2)->title(), "Adjust range [U]");
    ASSERT_TRUE(dialog->setFile("pattern.edi", {}));
    EXPECT_EQ(resolvedNames(),
              QStringList({"Frequency", "ProjectionComponents:Ludwig3", "U", "V", "Field:RadiationPattern"}));
    for (int g : {2, 3}) {
        EXPECT_TRUE(group(g)->isHidden()) << g;
        EXPECT_FALSE(group(g)->isEnabled()) << g;
    }
    EXPECT_FALSE(group(0)->isHidden());
    EXPECT_EQ(dialog->size(), QSize(400, 150));
    EXPECT_FALSE(dialog->expectedClasses());
    dialog->show();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL");
    EXPECT_EQ(plot_test::messages()[0].text, expected);

    // The next file that has the axes shows their groups again.
    dialog->setParameters(fieldSpectrogramSetup());
    ASSERT_TRUE(dialog->setFile("pattern.edi", {}));
    EXPECT_FALSE(group(2)->isHidden());
    EXPECT_TRUE(group(3)->isEnabled());
    EXPECT_EQ(dialog->size(), QSize(400, 300));

    // A result file without any field: every group hidden, the lists emptied, the box again.
    plot_test::messages().clear();
    ASSERT_TRUE(dialog->setFile("horn1.edi", {}));
    for (int g = 0; g < 4; ++g)
        EXPECT_TRUE(group(g)->isHidden()) << g;
    EXPECT_EQ(list(0)->count(), 0);
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    dialog->show();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].text, "File: horn1.edi\n\nDid not contain the expected EDI classes.");

    // Another spelling is another file on this system: it is looked for and not found.
    plot_test::messages().clear();
    EXPECT_FALSE(dialog->setFile("PATTERN.EDI", {}));
    EXPECT_EQ(dialog->fileName(), "PATTERN.EDI");
    EXPECT_TRUE(plot_test::messages().empty());
    const plot_test::Message shown = plot_test::shownError(handler->errorDialog());
    EXPECT_EQ(shown.title, "ZORAL Plot Error");
    EXPECT_EQ(shown.text, "Could not find file: " + handler->resolvePath("PATTERN.EDI"));
    dialog->show();  // nothing to show, nothing more to say
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(plot_test::messages().empty());
}

TEST_F(SpectrogramSelection, RangeEditsRefuseValuesOutsideTheAxis)
{
    ASSERT_TRUE(dialog->setFile("pattern.edi", {}));
    auto* minimum = child<TUnitLineEdit>("tUnitLineEdit_Min_P2");
    auto* maximum = child<TUnitLineEdit>("tUnitLineEdit_Max_P2");
    enter("tUnitLineEdit_Min_P2", "-5");  // below the first sample: the stored minimum comes back
    EXPECT_DOUBLE_EQ(minimum->displayValue(), 0);
    EXPECT_DOUBLE_EQ(dialog->range(0).minimum, 0);
    enter("tUnitLineEdit_Max_P2", "45");
    EXPECT_DOUBLE_EQ(dialog->range(0).maximum, 45);
    enter("tUnitLineEdit_Min_P2", "45");  // exactly the current maximum is accepted
    EXPECT_DOUBLE_EQ(dialog->range(0).minimum, 45);
    enter("tUnitLineEdit_Max_P2", "30");  // below the minimum
    EXPECT_DOUBLE_EQ(maximum->displayValue(), 45);
    enter("tUnitLineEdit_Max_P2", "91");  // beyond the last sample
    EXPECT_DOUBLE_EQ(maximum->displayValue(), 45);
    enter("tUnitLineEdit_Max_P2", "90");
    EXPECT_DOUBLE_EQ(dialog->range(0).maximum, 90);
    EXPECT_EQ(dialog->range(0).indexRange(), qMakePair(1, 2));
    // A unit chosen in one edit is taken by the other.
    minimum->setCurrentUnit("deg");
    ASSERT_EQ(minimum->currentUnit(), "deg");
    enter("tUnitLineEdit_Min_P2", "0");
    EXPECT_DOUBLE_EQ(dialog->range(0).minimum, 0);
    EXPECT_EQ(maximum->currentUnit(), "deg");
}

TEST_F(SpectrogramSelection, ItemsOfAChoiceCarryTheirSliceTitleAndUnits)
{
    ASSERT_TRUE(dialog->setFile("pattern.edi", {"A", "R"}));
    const QString t1 = list(0)->item(1)->text(), t2 = list(1)->item(1)->text();
    list(0)->setCurrentRow(1);
    list(1)->setCurrentRow(1);
    auto items = dialog->buildSpectrograms();
    ASSERT_EQ(items.size(), 1);
    PlotSpectrogram& s = *items[0];
    EXPECT_EQ(s.title().text(), "A - R - Field spectrogram " + t2 + " @ " + t1);
    EXPECT_EQ(s.className(), "Field:RadiationPattern");
    EXPECT_EQ(s.fileName(), "pattern.edi");
    EXPECT_EQ(s.time(), dialog->fileTime());
    EXPECT_EQ(s.axes(), qMakePair(QString("Phi"), QString("Theta")));
    EXPECT_EQ((QStringList{s.xName(), s.yName(), s.zName()}), QStringList({"Phi", "Theta", "Amplitude"}));
    EXPECT_EQ((QStringList{s.xUnit(), s.yUnit(), s.zUnit()}), QStringList({kDegree, kDegree, "dB"}));
    EXPECT_EQ(s.format(), 0);
    const ParameterMap expected = {
        {"Frequency", {1, 0}}, {"ProjectionComponents:Ludwig3", {1, 0}}, {"Phi", {0, 3}}, {"Theta", {0, 181}}};
    EXPECT_EQ(s.parameters(), expected);
    // Its element with details: one parameter per class in key order.
    QDomDocument doc;
    const QDomElement e = doc.importNode(s.toXml(true), true).toElement();
    QStringList classes;
    for (QDomElement p = e.firstChildElement("Parameter"); !p.isNull(); p = p.nextSiblingElement("Parameter"))
        classes << p.attribute("class");
    EXPECT_EQ(classes, QStringList({"Frequency", "Phi", "ProjectionComponents:Ludwig3", "Theta"}));
    EXPECT_EQ(e.firstChildElement("Axes").attribute("zName"), "Amplitude");
    EXPECT_EQ(e.firstChildElement("Format").attribute("to"), "0");

    // No frequency chosen: one item of the two ranges, titled by the prefix and the base.
    list(0)->clearSelection();
    items = dialog->buildSpectrograms();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->parameters().keys(), QStringList({"Phi", "Theta"}));
    EXPECT_EQ(items[0]->title().text(), "A - R - Field spectrogram");

    // Chosen without the dialog: a row beyond the list falls back to the first; phase in degrees;
    // an empty title part adds nothing.
    auto phase = dialog->createSpectrogram({{"frequency", 7}, {"ProjectionComponents:Ludwig3", 1}}, {"", "R"}, true);
    ASSERT_TRUE(phase);
    EXPECT_EQ(list(0)->currentRow(), 0);
    EXPECT_EQ(phase->parameters().value("Frequency").begin, 0);
    EXPECT_EQ(phase->parameters().value("ProjectionComponents:Ludwig3").begin, 1);
    EXPECT_EQ(phase->format(), 1);
    EXPECT_EQ(phase->zUnit(), kDegree);
    EXPECT_EQ(phase->zName(), "Phase");
    EXPECT_EQ(phase->title().text(), "R - Field spectrogram " + t2 + " @ " + list(0)->item(0)->text());
    EXPECT_EQ(dialog->resolved().last().unit, kDegree);  // the unit change stays in the dialog
}

// The spectrogram of the E-plane to H-plane cut family at 15 GHz, chosen in the dialog and opened
// with OK: every raster value is the file's amplitude in dB, read straight through the EDI library.
void chooseAndPlot(PlotViewer& viewer, EDIDualRange& dialog, SpectrogramWidget*& window)
{
    ASSERT_TRUE(dialog.setFile("pattern.edi", {"Analysis_0001", "Pattern"}));
    dialog.findChild<QListWidget*>("listWidget_Parameter_P0")->setCurrentRow(1);
    dialog.findChild<QListWidget*>("listWidget_Parameter_P1")->setCurrentRow(0);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    const int before = viewer.subWindowList().size();
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(viewer.subWindowList().size(), before + 1);
    window = qobject_cast<SpectrogramWidget*>(viewer.subWindowList().last()->widget());
    ASSERT_NE(window, nullptr);
}

TEST_F(SpectrogramSelection, OkOpensTheSpectrogramOfTheFilesValues)
{
    SpectrogramWidget* w = nullptr;
    chooseAndPlot(viewer, *dialog, w);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(plot_test::messages().empty()) << plot_test::messages()[0].text.toStdString();
    PlotSpectrogram* item = w->spectrogram();
    ASSERT_NE(item, nullptr);

    // The file read on its own: its field variable and its phi and theta values.
    std::shared_ptr<EDIVariable> field;
    for (const auto& v : handler->fileVariables("pattern.edi"))
        if (v->variableClass == "Field:RadiationPattern")
            field = v;
    ASSERT_TRUE(field);
    const std::string path = (exampleRun() / "pattern.edi").string();
    plot_test::PatternFile file;
    ASSERT_TRUE(plot_test::readWhole(path, field->name.toStdString(), file.sizes, &file.values, nullptr));
    ASSERT_EQ(file.sizes, std::vector<int>({3, 181, 3, 2}));
    std::vector<int> sizes;
    std::vector<double> phi;
    ASSERT_TRUE(plot_test::readWhole(path, field->domainNames[1].toStdString(), sizes, nullptr, &file.theta));
    ASSERT_TRUE(plot_test::readWhole(path, field->domainNames[2].toStdString(), sizes, nullptr, &phi));

    const auto& rows = item->raster().values();
    ASSERT_EQ(rows.size(), 3);  // one row per phi
    double worst = 0, high = -1e300, low = 1e300;
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(rows[p].size(), 181);
        for (int t = 0; t < 181; ++t) {
            const double dB = 20 * std::log10(std::max(std::abs(file.at(1, t, p, 0)), 3.162277660168379e-13));
            worst = std::max(worst, std::fabs(rows[p][t] - dB));
            high = std::max(high, dB);
            low = std::min(low, dB);
            EXPECT_DOUBLE_EQ(
                item->data()->value(phi[static_cast<std::size_t>(p)], file.theta[static_cast<std::size_t>(t)]),
                rows[p][t]);
        }
    }
    EXPECT_LT(worst, 1e-9);
    RecordProperty("spectrogram_peak_dB", std::to_string(high));
    RecordProperty("spectrogram_low_dB", std::to_string(low));
    EXPECT_DOUBLE_EQ(item->raster().x.maximum, phi.back());
    EXPECT_DOUBLE_EQ(item->raster().y.maximum, 180);
    EXPECT_DOUBLE_EQ(w->axisScaleDiv(QwtPlot::yRight).upperBound(), high);
    EXPECT_DOUBLE_EQ(w->axisScaleDiv(QwtPlot::yRight).lowerBound(), low);
    const QString title = "Analysis_0001 - Pattern - Field spectrogram " +
                          dialog->findChild<QListWidget*>("listWidget_Parameter_P1")->item(0)->text() + " @ 15.0 GHz";
    EXPECT_EQ(w->title().text(), title);
    EXPECT_EQ(w->axisTitle(QwtPlot::xBottom).text(), "Phi [" + kDegree + "]");
    EXPECT_EQ(w->axisTitle(QwtPlot::yLeft).text(), "Theta [" + kDegree + "]");
    EXPECT_EQ(w->axisTitle(QwtPlot::yRight).text(), "Amplitude [dB]");
}

QString shotName(const QString& name) { return QString("%1_%2").arg(name, QGuiApplication::platformName()); }

// Pictures of the dialog and of the window it opened, kept under the build tree.
class SelectionScreens : public SpectrogramSelection {};

TEST_F(SelectionScreens, SpectrogramSelectionDialogAndItsWindow)
{
    ASSERT_TRUE(dialog->setFile("pattern.edi", {"Analysis_0001", "Pattern"}));
    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(plot_test::shotPath(shotName("spectrogram_selection"))));
    dialog->hide();
    SpectrogramWidget* w = nullptr;
    chooseAndPlot(viewer, *dialog, w);
    ASSERT_NE(w, nullptr);
    viewer.resize(1000, 700);
    viewer.show();
    viewer.subWindowList().last()->resize(960, 640);
    QApplication::processEvents();
    w->replot();
    EXPECT_TRUE(viewer.grab().save(plot_test::shotPath(shotName("spectrogram_from_selection"))));
    // On axis (theta 1 degree) the co-polar pattern peaks: drawn in the map's top colour, red.
    const QImage canvas = w->canvas()->grab().toImage();
    const QPoint peak(qRound(w->canvasMap(QwtPlot::xBottom).transform(45.0)),
                      qRound(w->canvasMap(QwtPlot::yLeft).transform(1.0)));
    const QColor top = canvas.pixelColor(peak);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
}

}  // namespace
