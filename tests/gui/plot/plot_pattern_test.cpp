// plot_pattern_test.cpp — plot windows on the example horn's real result files, made by running
// zoral-analysis on examples/horn_analysis.kmd: pattern curves against the file's own values, the
// saved window read back, SVG, bitmap and PDF output, the time-stamp check, the file cache and the
// return-loss window; screenshots that show a curve crossing -3 dB where the data do.
#include <gtest/gtest.h>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cmath>
#include <complex>

#include "ExportSVG.h"
#include "PlotCommands.h"
#include "PlotCurveParametric.h"
#include "PlotExport.h"
#include "PlotHandler.h"
#include "PlotViewer.h"
#include "PrintPreview.h"
#include "RealFlyweight.h"
#include "SaveBitmap.h"
#include "edi_flat.h"
#include "plot_test_support.h"

using namespace zoral::plot;

namespace {

using plot_test::CurveSpec;
using plot_test::exampleRun;
using plot_test::PatternFile;
using plot_test::readWhole;
using cplx = std::complex<double>;

// Levels below -250 dB (the cross-polar of the symmetry plane is zero up to rounding) show at
// -250 dB, so that a log of zero stays on the plot.
double dB(cplx z) { return std::max(20 * std::log10(std::abs(z)), -250.0); }

// Fixture for the whole file. GoogleTest builds a new object for each test, so a test starts with
// its own viewer and handler, while the example run, the message list, the clipboard and QSettings
// outlive it. A failed ASSERT in SetUp skips the test body, so tests may use pattern, classes and
// file without checking them again.
class PatternPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(exampleRun().empty()) << "zoral-analysis did not run the example";
        handler = std::make_unique<PlotHandler>(nullptr, nullptr, &viewer, "ZORAL");
        handler->setDataFolder(QDir(QString::fromStdString(exampleRun().string())));
        const EDIVariableList vars = handler->fileVariables("pattern.edi");
        // No break here: if several variables have this class, the last one is kept. With no match
        // the pointer stays null and the ASSERT after the loop stops the test.
        for (const auto& v : vars)
            if (v->variableClass == "Field:RadiationPattern")
                pattern = v;
        ASSERT_TRUE(pattern);
        // The index order that the fixture relies on: 3 frequencies, 181 theta angles, 3 phi
        // planes, 2 components. patternCurves and expected use literal indices into it, so a
        // change of the example's sweep has to be followed there.
        ASSERT_EQ(pattern->domainSizes, QVector<int>({3, 181, 3, 2}));
        classes = pattern->domainClasses;
        // The curve specs address each domain by its class and not by its name, so a domain
        // without a class could not be selected.
        for (const QString& c : classes)
            ASSERT_FALSE(c.isEmpty()) << pattern->domainNames.join(",").toStdString();
        // The reference values come from the test helper and not from the handler, so that a
        // reading error in the plot code cannot hide in both sides of a comparison. Complex values
        // go to the fourth argument, real ones such as the theta axis to the last.
        const std::string path = (exampleRun() / "pattern.edi").string();
        ASSERT_TRUE(readWhole(path, pattern->name.toStdString(), file.sizes, &file.values, nullptr));
        std::vector<int> thetaSizes;
        ASSERT_TRUE(readWhole(path, pattern->domainNames[1].toStdString(), thetaSizes, nullptr, &file.theta));
        // Last step on purpose: the message list is shared by the tests, and several of them
        // expect it to be empty or to hold exactly one entry.
        plot_test::messages().clear();
    }

    // E-plane (phi index 0) and H-plane (phi index 2) co- and cross-polar curves at 15 GHz in dB,
    // and the cross-polar level of the 45-degree plane (in the two main planes of this x-polarised
    // horn it vanishes by symmetry and lies on the -250 dB floor).
    QList<QDomElement> patternCurves(QDomDocument& doc, const QString& name, const QDateTime& time)
    {
        QList<QDomElement> list;
        // The row order is a contract: expected() repeats the phi and component columns in its own
        // arrays, and the tests address curves by position, 0 for the E-plane co-polar cut up to 4
        // for the 45-degree plane.
        const struct {
            const char* title;
            int phi, component;
        } cuts[] = {{"E-plane co-polar", 0, 0},
                    {"E-plane cross-polar", 0, 1},
                    {"H-plane co-polar", 2, 0},
                    {"H-plane cross-polar", 2, 1},
                    {"45-degree plane cross-polar", 1, 1}};
        for (const auto& cut : cuts) {
            // A spec names the running domain, theta in classes[1], and pins each of the other
            // three to one index. Index 1 of classes[0] is the 15 GHz entry; phi and component
            // come from the cut.
            CurveSpec spec{"Field:RadiationPattern",
                           "Field:RadiationPattern",
                           cut.title,
                           name,
                           time,
                           classes[1],
                           {{classes[0], 1}, {classes[2], cut.phi}, {classes[3], cut.component}},
                           0};
            list << plot_test::curveElement(doc, spec);
        }
        return list;
    }

    // Opens a new window with the five cuts through the fixture's handler. Tests do not delete
    // this window, unlike those made by a handler without a viewer. It may return null, so each
    // caller checks.
    PlotWidget* plotPattern()
    {
        QDomDocument doc;
        PlotSetup setup;
        setup.type = "Field:RadiationPattern";
        setup.title = "Example horn at 15 GHz";
        setup.axes[QwtPlot::xBottom] = {"Theta", "deg", 15, 30};
        setup.axes[QwtPlot::yLeft] = {"Directivity", "dB", 5, 10};
        // The stamp is taken from the file itself, so the time-stamp check of plotCurves sees no
        // difference and raises no message.
        const QDateTime time = QFileInfo(handler->resolvePath("pattern.edi")).lastModified();
        return handler->plotCurves(&setup, patternCurves(doc, "pattern.edi", time), nullptr, true);
    }

    // The file's value of each cut in dB, in the order of patternCurves.
    std::vector<double> expected(int cut, int t) const
    {
        // The columns of the table in patternCurves. Cut 3, for example, gives phi 2 and component
        // 1, the H-plane cross-polar level.
        static const int phi[] = {0, 0, 2, 2, 1}, component[] = {0, 1, 0, 1, 1};
        // The braces build a vector with one element that holds the level, not a vector of that
        // length; callers therefore read element [0]. The frequency index 1 matches the one in
        // patternCurves.
        return {dB(file.at(1, t, phi[cut], component[cut]))};
    }

    // Declared before the handler, which holds a pointer to it: members are destroyed in reverse
    // order, so the handler goes first and never sees a dead viewer.
    PlotViewer viewer;
    std::unique_ptr<PlotHandler> handler;
    std::shared_ptr<EDIVariable> pattern;
    QStringList classes;
    // The pattern as read in SetUp: at(frequency, theta, phi, component) gives the complex value,
    // theta the angles in degrees.
    PatternFile file;
};

// Compares each sample with the file and then checks the physics of the horn, the default colours
// and the axes that the window chose.
TEST_F(PatternPlot, CurvesHoldTheFilesValuesInDecibels)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    // The streamed text is evaluated only when the check fails, so messages()[0] is not reached
    // while the list is empty.
    EXPECT_TRUE(plot_test::messages().empty()) << plot_test::messages()[0].text.toStdString();
    const QList<PlotCurve*> curves = w->curves();
    ASSERT_EQ(curves.size(), 5);
    // The largest deviation over all 5 x 181 samples is collected and checked once, so a wrong
    // conversion gives one failure with its size instead of hundreds of lines.
    double worst = 0;
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(curves[k]->dataSize(), 181u) << k;
        for (int t = 0; t < 181; ++t) {
            const QPointF p = curves[k]->sample(static_cast<std::size_t>(t));
            EXPECT_DOUBLE_EQ(p.x(), file.theta[static_cast<std::size_t>(t)]);
            worst = std::max(worst, std::fabs(p.y() - expected(k, t)[0]));
        }
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_DOUBLE_EQ(file.theta.front(), 0.0);
    EXPECT_DOUBLE_EQ(file.theta.back(), 180.0);
    // The co-polar E- and H-plane cuts share the point on the axis.
    EXPECT_NEAR(curves[0]->sample(0).y(), curves[2]->sample(0).y(), 1e-9);
    // Symmetry of an x-polarised horn: no cross-polar level in the E- and H-planes, a real one at 45.
    const double peakLevel = curves[0]->maxYValue();
    // Compared with the peak and not with the -250 dB floor, because rounding in the solver may
    // leave small values above the floor. More than 100 dB below the peak counts as none.
    EXPECT_LT(curves[1]->maxYValue(), peakLevel - 100);
    EXPECT_LT(curves[3]->maxYValue(), peakLevel - 100);
    // A window from 80 to 10 dB below the peak: high enough to be a real level rather than
    // rounding, low enough to be cross-polar and not a co-polar cut taken by mistake.
    EXPECT_GT(curves[4]->maxYValue(), peakLevel - 80);
    EXPECT_LT(curves[4]->maxYValue(), peakLevel - 10);
    // RecordProperty writes the number to the test report; it checks nothing.
    RecordProperty("peak_directivity_dBi", std::to_string(peakLevel));
    RecordProperty("max_cross_polar_45deg_dB", std::to_string(curves[4]->maxYValue() - peakLevel));
    EXPECT_EQ(curves[0]->pen().color(), QColor(Qt::black));
    EXPECT_EQ(curves[3]->pen().color(), QColor(Qt::blue));
    // The pattern axis spans 76 dB up to the even number above the peak.
    const double peak = curves[0]->maxYValue();
    const QwtScaleDiv& left = w->axisScaleDiv(QwtPlot::yLeft);
    // A peak of 17.3 dB, for example, gives 2 * ceil(8.65) = 18, and the axis then runs from 18
    // down to -58. All these bounds are whole numbers, so exact comparison is sound.
    EXPECT_EQ(left.upperBound(), 2 * std::ceil(peak / 2));
    EXPECT_EQ(left.upperBound() - left.lowerBound(), 76);
    EXPECT_EQ(w->axisTitle(QwtPlot::xBottom).text(), "Theta [deg]");
    // section drops the text before the first " - ", which the window puts ahead of the plot
    // title.
    EXPECT_EQ(w->windowTitle().section(" - ", 1), "Example horn at 15 GHz");
}

// Follows a window through the project file: saveWindows writes it into a document, the document
// becomes text and is parsed again, and loadPlot builds a second window, which must match the
// first in curves, colours, samples and axes.
TEST_F(PatternPlot, SavedWindowReadsBackTheSameCurves)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    QDomDocument project;
    // saveWindows adds its elements below the document's root, so a root has to exist first.
    project.setContent(QString("<Project/>"));
    viewer.saveWindows(project);
    const QDomElement saved =
        project.documentElement().firstChildElement("PlotWindows").firstChildElement("PlotWidget");
    ASSERT_FALSE(saved.isNull());
    const QString text = project.toString(1);
    QDomDocument reparsed;  // through text, as a project file is
    ASSERT_TRUE(reparsed.setContent(text));
    // Loads while the first window is still open, so both can be compared side by side. The data
    // are read by way of the saved file name and time stamp, and an empty message list shows that
    // both were accepted.
    PlotWidget* back =
        handler->loadPlot(reparsed.documentElement().firstChildElement("PlotWindows").firstChildElement("PlotWidget"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(plot_test::messages().empty());
    const QList<PlotCurve*> a = w->curves(), b = back->curves();
    ASSERT_EQ(b.size(), a.size());
    for (int k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(b[k]->title().text(), a[k]->title().text());
        EXPECT_EQ(b[k]->pen().color(), a[k]->pen().color());  // saved colours stay
        // An ASSERT, because the loop below indexes both curves up to the size of the first.
        ASSERT_EQ(b[k]->dataSize(), a[k]->dataSize());
        for (std::size_t i = 0; i < a[k]->dataSize(); ++i)
            ASSERT_EQ(b[k]->sample(i), a[k]->sample(i));
    }
    EXPECT_EQ(back->plotType(), "Field:RadiationPattern");
    EXPECT_EQ(back->title().text(), w->title().text());
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        EXPECT_EQ(back->axisScaleDiv(axis).lowerBound(), w->axisScaleDiv(axis).lowerBound());
        EXPECT_EQ(back->axisScaleDiv(axis).upperBound(), w->axisScaleDiv(axis).upperBound());
        EXPECT_EQ(back->axisTitle(axis).text(), w->axisTitle(axis).text());
    }
    // Written again, the window gives the same element.
    QDomDocument d1, d2;
    // A node belongs to the document that made it, so it is imported first; true takes the
    // children along.
    d1.appendChild(d1.importNode(w->toXml(), true));
    d2.appendChild(d2.importNode(back->toXml(), true));
    EXPECT_EQ(d1.documentElement().elementsByTagName("PlotCurve").size(), 5);
    // Five curves with four parameters each: the running theta domain and the three pinned ones, 5
    // * 4 = 20.
    EXPECT_EQ(d1.documentElement().elementsByTagName("Parameter").size(), 20);
}

// Polylines of an SVG drawing with many points, by stroke colour.
QMap<QString, QVector<QPointF>> longPolylines(const QDomDocument& svg)
{
    // Polylines of one colour are joined in document order. Two black curves of 181 points would
    // therefore appear as 362 points under "#000000", and the size check in the caller would
    // notice.
    QMap<QString, QVector<QPointF>> lines;
    const QDomNodeList list = svg.elementsByTagName("polyline");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.item(i).toElement();
        QVector<QPointF> points;
        // Points are written as "x,y" pairs separated by white space; empty parts are skipped so
        // that leading or trailing blanks add no point at (0, 0).
        const QStringList pairs = e.attribute("points").split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        for (const QString& pair : pairs)
            points << QPointF(pair.section(',', 0, 0).toDouble(), pair.section(',', 1, 1).toDouble());
        QString stroke;  // the generator puts the pen on an enclosing group
        // Climbs from the polyline towards the root until a stroke is found. Above the root
        // element toElement gives a null element, which ends the loop; the colour is then the
        // empty string.
        for (QDomElement up = e; !up.isNull() && stroke.isEmpty(); up = up.parentNode().toElement())
            stroke = up.attribute("stroke");
        // Short lines such as axis and tick strokes stay out; a pattern curve has 181 points.
        if (points.size() > 100)
            lines[stroke] += points;
    }
    return lines;
}

// Largest distance of ys from the best straight line a*x + b through (xs, ys).
double affineResidual(const std::vector<double>& xs, const std::vector<double>& ys, double& slope)
{
    // Fits by least squares and returns the largest vertical error of that line; the slope goes to
    // the caller for a check of direction. The vectors must have equal length and xs at least two
    // different values, or the division below is by zero. For xs 0, 1, 2 and ys 1, 3, 5 the slope
    // is (3*13 - 3*9) / (3*5 - 9) = 2, b is 1 and the result 0.
    const double n = static_cast<double>(xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double b = (sy - slope * sx) / n;
    double worst = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
        worst = std::max(worst, std::fabs(slope * xs[i] + b - ys[i]));
    return worst;
}

// The pixel position of the axes is not known to the test, so it checks the drawing by fitting: if
// theta and level map linearly to x and y, each drawn point belongs to its sample.
TEST_F(PatternPlot, SvgExportDrawsTheCurvePoints)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    QString error;
    const QString path = dir.filePath("pattern.svg");
    ASSERT_TRUE(plotexport::exportSvg(*w, path, QSize(600, 400), error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(&f));
    EXPECT_EQ(svg.documentElement().tagName(), "svg");
    // 600 / 72 * 25.4 = 211.667 and 400 / 72 * 25.4 = 141.111.
    EXPECT_EQ(svg.documentElement().attribute("width"), "211.667mm");  // 600 px at 72 dpi
    EXPECT_EQ(svg.documentElement().attribute("height"), "141.111mm");
    EXPECT_TRUE(svg.toString().contains("Example horn at 15 GHz"));
    const QMap<QString, QVector<QPointF>> lines = longPolylines(svg);
    const QVector<QPointF> co = lines.value("#000000");
    // All 181 samples must be present. Thinned or clipped points would change the count and break
    // the pairing by index below.
    ASSERT_EQ(co.size(), 181) << lines.keys().join(" ").toStdString();
    // The drawn points are the curve's values under one affine map per direction.
    std::vector<double> theta, value, px, py;
    for (int t = 0; t < 181; ++t) {
        theta.push_back(file.theta[static_cast<std::size_t>(t)]);
        value.push_back(expected(0, t)[0]);
        px.push_back(co[t].x());
        py.push_back(co[t].y());
    }
    double sx = 0, sy = 0;
    // The tolerance of 0.01 is in drawing units and leaves room for the rounded coordinates in the
    // text of the SVG.
    EXPECT_LT(affineResidual(theta, px, sx), 0.01);
    EXPECT_LT(affineResidual(value, py, sy), 0.01);
    EXPECT_GT(sx, 0);
    EXPECT_LT(sy, 0);  // up in dB is up on the page
}

TEST_F(PatternPlot, BitmapExportHasTheRequestedSize)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(plotexport::exportBitmap(*w, dir.filePath("pattern.png"), QSize(900, 600), Qt::white, error));
    const QImage image(dir.filePath("pattern.png"));
    // The picture is read back from disk. An unreadable file gives a null image of size 0 x 0, so
    // this check covers the writing too.
    EXPECT_EQ(image.size(), QSize(900, 600));
    // A folder that cannot be written is reported with the file, and nothing is left behind.
    EXPECT_FALSE(plotexport::exportBitmap(*w, dir.filePath("missing/pattern.png"), QSize(90, 60), Qt::white, error));
    EXPECT_TRUE(error.contains("missing/pattern.png")) << error.toStdString();
    EXPECT_FALSE(plotexport::exportSvg(*w, dir.filePath("missing/pattern.svg"), QSize(90, 60), error));
    EXPECT_TRUE(error.contains("missing/pattern.svg")) << error.toStdString();
}

TEST_F(PatternPlot, PrintsToOnePdfPage)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("pattern.pdf"));
        w->printTo(printer);
    }  // the printer finishes its file when it goes
    QFile f(dir.filePath("pattern.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Each page is one object of type /Page (the page tree is /Pages). The file holds binary font
    // data, so it is searched as bytes.
    int pages = 0;
    // "/Type /Page" is 11 characters long, so the byte at offset 11 decides: an "s" means the page
    // tree "/Pages" and adds 0, anything else adds 1. The search goes on at at + 1 and ends when
    // indexOf returns -1.
    for (int at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
        pages += pdf.mid(at + 11, 1) != "s";
    EXPECT_EQ(pages, 1);
}

// Works on copies, because it deletes one of the files and the example run is shared by the other
// tests.
TEST_F(PatternPlot, TimeStampCheckAndMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(handler->resolvePath("pattern.edi"), dir.filePath("pattern.edi")));
    ASSERT_TRUE(QFile::copy(handler->resolvePath("pattern.edi"), dir.filePath("gone.edi")));
    // No viewer is given, so nothing takes over the windows and this test deletes each one itself.
    PlotHandler local(nullptr, nullptr, nullptr, "ZORAL");
    local.setDataFolder(QDir(dir.path()));
    const QDateTime mtime = QFileInfo(dir.filePath("pattern.edi")).lastModified();
    // Builds a curve whose recorded time differs from the file's by offset seconds. 5 seconds are
    // accepted below and 11 are refused, so the limit lies between them.
    auto curveAt = [&](QDomDocument& doc, const QString& title, const QString& name, int offset) {
        CurveSpec spec{"Field:RadiationPattern",
                       "Field:RadiationPattern",
                       title,
                       name,
                       mtime.addSecs(offset),
                       classes[1],
                       {{classes[0], 0}, {classes[2], 0}, {classes[3], 0}},
                       0};
        return plot_test::curveElement(doc, spec);
    };
    QDomDocument doc;
    PlotSetup setup{"Field:RadiationPattern", "T", {}};
    PlotWidget* w = local.plotCurves(&setup, {curveAt(doc, "C", "pattern.edi", 5)}, nullptr, true);
    EXPECT_EQ(w->curves().size(), 1);
    EXPECT_TRUE(plot_test::messages().empty());
    delete w;

    // No curve to show: no window is made, and the user learns why.
    w = local.plotCurves(&setup, {curveAt(doc, "C", "pattern.edi", 11)}, nullptr, true);
    EXPECT_EQ(w, nullptr);
    // Exactly one message, although the failure has two effects: the curve is refused and the
    // window is not made.
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL Analysis");
    EXPECT_EQ(plot_test::messages()[0].text.toStdString(),
              "On analysis plot: T\n\nFailed to load data for the following curves: \n\n\"C\"\t In file:   "
              "pattern.edi    \n\nDue to: Differences in data file time stamps.");
    delete w;

    plot_test::messages().clear();
    // Removed only now, so the recorded name is valid but the file is gone when its curve is
    // loaded.
    ASSERT_TRUE(QFile::remove(dir.filePath("gone.edi")));
    // One bad curve does not stop the others: "A" is dropped, "B" is drawn, and a window is made
    // because one curve is left.
    w = local.plotCurves(&setup, {curveAt(doc, "A", "gone.edi", 0), curveAt(doc, "B", "pattern.edi", 0)}, nullptr,
                         true);
    ASSERT_EQ(w->curves().size(), 1);
    EXPECT_EQ(w->curves()[0]->title().text(), "B");
    ASSERT_FALSE(plot_test::messages().empty());
    EXPECT_TRUE(plot_test::messages().back().text.endsWith("Due to: Missing (or renamed) data file(s)."));
    EXPECT_TRUE(plot_test::messages().back().text.contains("\"A\"\t In file:   gone.edi    \n"));
    delete w;
}

// A wrong parameter is treated differently from a wrong file: the curve stays in the window with
// no samples, where a missing file or a refused time stamp removes it.
TEST_F(PatternPlot, ParameterErrorsLeaveOnlyThatCurveEmpty)
{
    QDomDocument doc;
    const QDateTime time = QFileInfo(handler->resolvePath("pattern.edi")).lastModified();
    CurveSpec good{"Field:RadiationPattern",
                   "Field:RadiationPattern",
                   "good",
                   "pattern.edi",
                   time,
                   classes[1],
                   {{classes[0], 0}, {classes[2], 0}, {classes[3], 0}},
                   0};
    CurveSpec wrongDomain = good;
    wrongDomain.title = "bad";
    // Three valid parameters followed by one that names a domain the variable does not have.
    wrongDomain.fixed.append({"NoSuchDomain", 0});
    PlotSetup setup{"Field:RadiationPattern", "T", {}};
    PlotWidget* w = handler->plotCurves(
        &setup, {plot_test::curveElement(doc, wrongDomain), plot_test::curveElement(doc, good)}, nullptr, true);
    ASSERT_EQ(w->curves().size(), 2);
    // The empty curve keeps its place, so the order of the window is still that of the request.
    EXPECT_EQ(w->curves()[0]->dataSize(), 0u);
    EXPECT_EQ(w->curves()[1]->dataSize(), 181u);
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL");
    EXPECT_EQ(plot_test::messages()[0].text.toStdString(),
              "Error: Could not find variable domain:\n\n\t\"NoSuchDomain\"\n\nIn composite EDI variable:\n\n\t\"" +
                  pattern->name.toStdString() +
                  "\"\nOf class:\t\"Field:RadiationPattern\"\n\nThe data could not be loaded for processing.");

    plot_test::messages().clear();
    QDomElement noAxis = plot_test::curveElement(doc, good);
    // QDomElement is a handle to a shared node, so this changes noAxis itself. With the length of
    // its first parameter set to 0 the loader finds no domain to run along and reports that the
    // reference variable is missing.
    noAxis.firstChildElement("Parameter").setAttribute("length", "0");
    // Without a setup and with an existing window, the curve is sent to w and no new window is
    // asked for.
    handler->plotCurves(nullptr, {noAxis}, w, false);
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].text,
              "Error: Could not determine reference variable.\n\nA data retrieval parameter was incorrect.\n"
              "The data could not be loaded for processing.");
}

// The cache is observed through its counters: fileOpenCount grows with each real opening,
// cachedFileCount gives the entries held. A changed modification time is what makes the handler
// open a file again.
TEST_F(PatternPlot, UnchangedFileIsOpenedOnceAndATouchedOneAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(handler->resolvePath("pattern.edi"), dir.filePath("p.edi")));
    PlotHandler local(nullptr, nullptr, nullptr, "ZORAL");
    local.setDataFolder(QDir(dir.path()));
    EXPECT_FALSE(local.fileVariables("p.edi").isEmpty());
    EXPECT_FALSE(local.fileVariables("p.edi").isEmpty());
    EXPECT_EQ(local.fileOpenCount(), 1);
    QFile f(dir.filePath("p.edi"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // setFileTime needs an open file. Nothing is written, so the content stays the same and only
    // the time moves by 60 seconds, which keeps the test independent of the clock resolution of
    // the file system.
    ASSERT_TRUE(f.setFileTime(QFileInfo(f).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_FALSE(local.fileVariables("p.edi").isEmpty());
    EXPECT_EQ(local.fileOpenCount(), 2);
    // The new reading replaces the old entry instead of adding a second one.
    EXPECT_EQ(local.cachedFileCount(), 1);
    // A changed file that can no longer be read leaves no stale entry behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<not edi");
    // The flush has to come before setFileTime. Otherwise the buffered bytes would be written at
    // close and set the modification time back to the present.
    f.flush();
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
    f.close();
    plot_test::messages().clear();
    EXPECT_TRUE(local.fileVariables("p.edi").isEmpty());
    EXPECT_EQ(local.cachedFileCount(), 0);
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "ZORAL EDI access");
    EXPECT_TRUE(plot_test::messages()[0].text.startsWith("Could not open file:\n\n"));
    // Releasing a file that is no longer in the cache still counts as success.
    EXPECT_TRUE(local.releaseEdiFile("p.edi"));
    plot_test::messages().clear();
    // A file that does not exist is reported in the handler's own error dialog, and not by the
    // message box used for an unreadable one, so the message list stays empty.
    EXPECT_TRUE(local.fileVariables("missing.edi").isEmpty());
    EXPECT_TRUE(plot_test::messages().empty());
    const plot_test::Message shown = plot_test::shownError(local.errorDialog());
    EXPECT_EQ(shown.title, "ZORAL Plot Error");
    EXPECT_EQ(shown.text, "Could not find file: " + local.resolvePath("missing.edi"));
}

// Finds the return loss in horn1.edi, reads its values and frequencies for the caller to compare
// with, and opens a window with that one curve. Null means that the variable was not found, had
// more than one domain, or could not be read.
PlotWidget* plotReturnLoss(PlotHandler& handler, std::vector<double>& expectedDb, std::vector<double>& frequencies)
{
    const EDIVariableList vars = handler.fileVariables("horn1.edi");
    std::shared_ptr<EDIVariable> rl;
    for (const auto& v : vars)
        if (v->variableClass == "ReturnLoss")
            rl = v;
    // Exactly one domain is needed: domainClasses[0] is used as the running axis and the list of
    // pinned domains stays empty.
    if (!rl || rl->domainClasses.size() != 1)
        return nullptr;
    std::vector<int> sizes;
    const std::string path = handler.resolvePath("horn1.edi").toStdString();
    if (!readWhole(path, rl->name.toStdString(), sizes, nullptr, &expectedDb) ||
        !readWhole(path, rl->domainNames[0].toStdString(), sizes, nullptr, &frequencies))
        return nullptr;
    QDomDocument doc;
    CurveSpec spec{"ReturnLoss",
                   "ReturnLoss",
                   "Return loss",
                   "horn1.edi",
                   QFileInfo(handler.resolvePath("horn1.edi")).lastModified(),
                   rl->domainClasses[0],
                   {},
                   4};
    PlotSetup setup;
    setup.type = "ReturnLoss";
    setup.title = "Example horn";
    setup.axes[QwtPlot::xBottom] = {"Frequency", "GHz", 0, 0};
    setup.axes[QwtPlot::yLeft] = {"Return Loss", "dB", 0, 0};
    return handler.plotCurves(&setup, {plot_test::curveElement(doc, spec)}, nullptr, true);
}

TEST_F(PatternPlot, ReturnLossWindowIsInvertedAndHoldsTheFilesValues)
{
    std::vector<double> expectedDb, frequencies;
    PlotWidget* w = plotReturnLoss(*handler, expectedDb, frequencies);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->curves().size(), 1);
    const PlotCurve* c = w->curves()[0];
    ASSERT_EQ(c->dataSize(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Exact comparison, because the values are real numbers in dB already and frequencies stay
        // in Hz; neither is converted on the way to the curve.
        EXPECT_EQ(c->sample(i).x(), frequencies[i]);
        EXPECT_EQ(c->sample(i).y(), expectedDb[i]);
    }
    EXPECT_NEAR(frequencies[0], 14e9, 1);
    EXPECT_EQ(c->symbol()->style(), QwtSymbol::Ellipse);  // few points: circles
    EXPECT_TRUE(w->axisScaleEngine(QwtPlot::yLeft)->testAttribute(QwtScaleEngine::Inverted));
    // On an inverted scale the lower bound, at the bottom of the plot, is the larger number.
    EXPECT_GT(w->axisScaleDiv(QwtPlot::yLeft).lowerBound(), w->axisScaleDiv(QwtPlot::yLeft).upperBound());
    // Samples are in Hz but labels are in the axis unit: 15e9 must be shown as 15 GHz would be
    // formatted.
    EXPECT_EQ(w->axisScaleDraw(QwtPlot::xBottom)->label(15e9).text(),
              zoral::values::unitFlyweight()->formatValue(15.0, 0, false));

    // With zero as the axis minimum the inverted axis runs from the fitted top down to 0.
    QSettings("KAVRO", "ZORAL").setValue("useZeroAsMinimumOnReturnLossAxis", true);
    // Takes the larger of the two bounds, because inversion swaps which of them is the top value.
    const double fittedTop =
        std::max(w->axisScaleDiv(QwtPlot::yLeft).lowerBound(), w->axisScaleDiv(QwtPlot::yLeft).upperBound());
    PlotWidget* zero = plotReturnLoss(*handler, expectedDb, frequencies);
    QSettings("KAVRO", "ZORAL").remove("useZeroAsMinimumOnReturnLossAxis");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->axisScaleDiv(QwtPlot::yLeft).upperBound(), 0);
    EXPECT_EQ(zero->axisScaleDiv(QwtPlot::yLeft).lowerBound(), fittedTop);
}

// Adds the Qt platform, so "pattern_canvas" becomes "pattern_canvas_offscreen" there, and runs on
// different platforms do not overwrite each other's pictures.
QString shotName(const QString& name) { return QString("%1_%2").arg(name, QGuiApplication::platformName()); }

// Screenshots: pictures kept under the build tree and the -3 dB point found in the pixels.
class Screens : public PatternPlot {
protected:
    // Shows the viewer with the window, keeps both pictures and returns the canvas.
    QImage showAndKeep(PlotWidget* w, const QString& name)
    {
        // The sizes are set and the events processed before the replot, so that layout and axis
        // maps are final when the canvas is grabbed. Callers turn data into pixels with canvasMap
        // afterwards and must not resize the window in between. The new window is expected to be
        // the active one.
        viewer.resize(1000, 700);
        viewer.show();
        viewer.activeSubWindow()->resize(960, 640);
        QApplication::processEvents();
        w->replot();
        EXPECT_TRUE(viewer.grab().save(plot_test::shotPath(shotName(name + "_viewer"))));
        const QImage canvas = w->canvas()->grab().toImage();
        EXPECT_TRUE(canvas.save(plot_test::shotPath(shotName(name + "_canvas"))));
        return canvas;
    }
};

// Canvas rows in column x whose pixel has the colour, nearest to row y; -1 when none.
int nearestRowWithColour(const QImage& image, int x, int y, QColor colour)
{
    // Searches columns x - 1 to x + 1 and leaves out two rows at the top and bottom edge. x must
    // lie between 1 and width - 2. The colour has to match exactly, so blended edge pixels do not
    // count. Of two rows equally far from y the upper one wins.
    int best = -1;
    for (int row = 2; row < image.height() - 2; ++row)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(x + dx, row) == colour && (best < 0 || std::abs(row - y) < std::abs(best - y)))
                best = row;
    return best;
}

TEST_F(Screens, PatternCrossesMinus3dBWhereTheDataDo)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    const QImage canvas = showAndKeep(w, "pattern");

    // The E-plane co-polar level falls 3 dB below its peak between two samples: interpolate.
    const double peak = expected(0, 0)[0];
    double theta3 = -1;
    for (int t = 1; t < 181 && theta3 < 0; ++t) {
        const double a = expected(0, t - 1)[0], b = expected(0, t)[0];
        // Only the first crossing counts, since the loop ends once theta3 is set. With levels 2 dB
        // and 4 dB below the peak at 8 and 9 degrees, the fraction is (-3 + 2) / (-4 + 2) = 0.5
        // and theta3 is 8.5.
        if (a >= peak - 3 && b < peak - 3)
            theta3 = file.theta[static_cast<std::size_t>(t - 1)] +
                     (peak - 3 - a) / (b - a) * (file.theta[static_cast<std::size_t>(t)] - file.theta[t - 1]);
    }
    ASSERT_GT(theta3, 0);
    RecordProperty("e_plane_minus_3dB_theta_deg", std::to_string(theta3));
    // canvasMap gives positions in canvas coordinates, the same ones as the grabbed picture, so
    // they can be used as pixel indices.
    const int x = qRound(w->canvasMap(QwtPlot::xBottom).transform(theta3));
    const int y = qRound(w->canvasMap(QwtPlot::yLeft).transform(peak - 3));
    const int row = nearestRowWithColour(canvas, x, y, Qt::black);
    ASSERT_GE(row, 0) << "no curve pixel in column " << x;
    // Three rows allow for rounding, the width of the pen and the neighbouring columns that the
    // search includes.
    EXPECT_LE(std::abs(row - y), 3) << "curve at row " << row << ", -3 dB at row " << y;
}

TEST_F(Screens, ReturnLossPlot)
{
    std::vector<double> expectedDb, frequencies;
    PlotWidget* w = plotReturnLoss(*handler, expectedDb, frequencies);
    ASSERT_NE(w, nullptr);
    const QImage canvas = showAndKeep(w, "return_loss");
    // Each sample is drawn where the axes put it (inverted: better matching lower on the plot).
    for (std::size_t i = 0; i < 3; ++i) {
        const int x = qRound(w->canvasMap(QwtPlot::xBottom).transform(frequencies[i]));
        const int y = qRound(w->canvasMap(QwtPlot::yLeft).transform(expectedDb[i]));
        // The first and last samples may lie on the edge of the canvas. The bound keeps the
        // neighbouring columns x - 1 and x + 1 inside the picture.
        const int row = nearestRowWithColour(canvas, qBound(1, x, canvas.width() - 2), y, Qt::black);
        EXPECT_LE(std::abs(row - y), 3) << i;
    }
}

// The curve clipboard commands on the project's undo stack.
class CurveCommands : public PatternPlot {
protected:
    bool legendChecked(PlotWidget* w, PlotCurve* c)
    {
        // A curve without a legend entry gives a null label and counts as not checked, so a false
        // result alone does not prove that the entry exists.
        auto* label = qobject_cast<QwtLegendLabel*>(w->legendWidget()->legendWidget(w->itemToInfo(c)));
        return label && label->isChecked();
    }
    // The stack owns the commands pushed on it. As a member of the derived class it is destroyed
    // before the viewer and the windows that the commands refer to.
    QUndoStack stack;
};

TEST_F(CurveCommands, CutAndUndoBringBackTheCurvesWithTheirLegendStates)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    QList<PlotCurve*> curves = w->curves();
    // One of the two curves to be cut is hidden first, so that the undo has two different legend
    // states to restore.
    w->showCurve(curves[1], false);  // unticked in the checkable legend
    ASSERT_FALSE(legendChecked(w, curves[1]));
    QApplication::clipboard()->clear();
    // push runs the command's redo at once, so the cut has already happened on the next line.
    stack.push(new CommandCurveCut(w, {curves[0], curves[1]}));
    EXPECT_EQ(stack.undoText(), "cut curve(s)");
    EXPECT_EQ(w->curves().size(), 3);
    EXPECT_TRUE(PlotHandler::clipboardHasCurves());
    stack.undo();
    ASSERT_EQ(w->curves().size(), 5);
    EXPECT_TRUE(legendChecked(w, curves[0]));
    EXPECT_FALSE(legendChecked(w, curves[1]));
    // Emptied again, so that what is found after redo can only come from the redo itself.
    QApplication::clipboard()->clear();
    stack.redo();  // writes the clipboard again
    EXPECT_TRUE(PlotHandler::clipboardHasCurves());
    EXPECT_EQ(handler->pastedCurveElements().size(), 2);
    // Puts all five curves back, because the next command takes curves[4] from the list read at
    // the start. Pushing it discards the undone cut.
    stack.undo();

    stack.push(new CommandCurveDelete(w, {curves[4]}));
    EXPECT_EQ(stack.undoText(), "delete curve(s)");
    EXPECT_FALSE(w->curves().contains(curves[4]));
    stack.undo();
    // The check compares pointers: undo has to return the same object, not a new curve with the
    // same data.
    EXPECT_TRUE(w->curves().contains(curves[4]));
}

TEST_F(CurveCommands, PasteAddsAcceptedCurvesOnceAndTheSameOnRedo)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    // Copying changes no curve, yet it takes a place on the stack, and it fills the clipboard that
    // both pastes below read.
    stack.push(new CommandCurveCopy(w, {w->curves()[0]}));
    EXPECT_EQ(stack.count(), 1);
    // The pointer is kept only to ask for the added curves. The stack owns the command after push,
    // and it stays valid here because the later push adds on top of it.
    auto* paste = new CommandCurvePaste(w, handler->pastedCurveElements());
    stack.push(paste);
    EXPECT_EQ(stack.undoText(), "paste curve(s)");
    ASSERT_EQ(paste->addedCurves().size(), 1);
    PlotCurve* added = paste->addedCurves()[0];
    EXPECT_EQ(w->curves().size(), 6);
    EXPECT_EQ(added->fileName(), "pattern.edi");  // relative to the data folder again
    EXPECT_EQ(added->dataSize(), 181u);
    stack.undo();
    EXPECT_EQ(w->curves().size(), 5);
    stack.redo();
    // After the undo the command keeps the curve, so redo can attach it again without opening the
    // file.
    EXPECT_EQ(w->curves().last(), added);  // the same object, not a second read

    // A return-loss window takes no pattern curve, but the paste is still a step.
    std::vector<double> rl, f;
    PlotWidget* r = plotReturnLoss(*handler, rl, f);
    ASSERT_NE(r, nullptr);
    stack.push(new CommandCurvePaste(r, handler->pastedCurveElements()));
    EXPECT_EQ(r->curves().size(), 1);
    EXPECT_EQ(stack.undoText(), "paste curve(s)");
}

// Commands can outlive the window they were made for, because the undo stack belongs to the
// project and not to the window.
TEST_F(CurveCommands, ClosedWindowTurnsUndoIntoNothing)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    stack.push(new CommandCurveDelete(w, {w->curves()[0]}));
    viewer.closeAllSubWindows();
    QApplication::processEvents();
    // Closed windows are deleted through deferred-delete events, which processEvents does not
    // deliver without a running event loop. Without this line the window would still exist and the
    // test would not reach its case.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stack.undo();  // the window and its curves are gone: nothing is touched
    stack.redo();
    // There is nothing left to compare; the test passes by getting here without a crash.
    SUCCEED();
}

TEST_F(PatternPlot, BitmapDialogCouplesTheSizesAndSavesThePreview)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    // The height comes first: 400 high and 600 wide, a ratio of 1.5. Height 800 therefore gives
    // width 1200.
    SaveBitmap dialog(w, 400, 600);
    EXPECT_EQ(dialog.windowTitle(), "ZORAL - Save Bitmap");
    EXPECT_TRUE(dialog.aspectBox()->isChecked());
    dialog.heightBox()->setValue(800);
    EXPECT_EQ(dialog.widthBox()->value(), 1200);
    dialog.aspectBox()->setChecked(false);
    dialog.widthBox()->setValue(900);
    EXPECT_EQ(dialog.heightBox()->value(), 800);
    dialog.aspectBox()->setChecked(true);  // the ratio is now 800 / 900
    // Unticking let the width become 900 at height 800; ticking again took over that ratio, so 450
    // * 800 / 900 = 400.
    dialog.widthBox()->setValue(450);
    EXPECT_EQ(dialog.heightBox()->value(), 400);
    dialog.setBackground(QColor(250, 240, 200));

    QTemporaryDir dir;
    // Replaces the file dialog, which would block the test. The name has no extension, and the
    // file is expected as shot.png.
    dialog.askName = [&](const QString&, const QString&, const QString&, const QString&) {
        return dir.filePath("shot");
    };
    EXPECT_TRUE(dialog.selectAndSaveToFile());
    const QImage saved(dir.filePath("shot.png"));
    const QImage shown = dialog.preview()->pixmapItem()->pixmap().toImage();
    ASSERT_EQ(saved.size(), QSize(450, 400));
    // Both are brought to one pixel format first, because a PNG read from disk and a pixmap can
    // store the same colours differently. The file must then equal the preview pixel by pixel.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32), shown.convertToFormat(QImage::Format_ARGB32));
    dialog.askName = [](const QString&, const QString&, const QString&, const QString&) { return QString(); };
    EXPECT_FALSE(dialog.selectAndSaveToFile());  // cancelled: nothing saved, the dialog stays

    PrintPreview* preview = dialog.preview();
    preview->zoomBox()->setValue(25);
    EXPECT_DOUBLE_EQ(preview->view()->transform().m11(), 0.25);
    // A view of 200 x 150 is smaller than the 450 x 400 picture, so showing all of it needs a zoom
    // of less than 40 %.
    preview->view()->resize(200, 150);
    preview->onShowAllClicked();
    EXPECT_LT(preview->zoomBox()->value(), 100);
    // A 4 x 3 picture would have to grow about fifty times to fill the view; the zoom stops at its
    // upper limit.
    preview->setPicture(QPixmap(4, 3));  // would need far more than 500 %
    preview->onShowAllClicked();
    EXPECT_EQ(preview->zoomBox()->value(), 500);
}

TEST_F(PatternPlot, SvgDialogExportsTheChosenNameAndRemembersIt)
{
    PlotWidget* w = plotPattern();
    ASSERT_NE(w, nullptr);
    ExportSVG dialog(w, 400, 600);
    EXPECT_EQ(dialog.windowTitle(), "ZORAL - Export SVG");
    EXPECT_EQ(dialog.resolutionBox()->value(), 72);
    EXPECT_TRUE(dialog.previewSvg().contains("<svg"));
    QTemporaryDir dir;
    // The checks inside run when selectAndSaveToFile asks for a name. It is given one without an
    // extension and has to add .svg itself.
    dialog.askName = [&](const QString&, const QString& proposed, const QString& filter, const QString&) {
        // A name of the plot's title, not a wildcard.
        EXPECT_TRUE(proposed.endsWith("/" + w->title().text() + ".svg")) << proposed.toStdString();
        EXPECT_EQ(filter, "svg (*.svg);;*.* (*.*)");
        return dir.filePath("out");
    };
    EXPECT_TRUE(dialog.selectAndSaveToFile());
    QFile f(dir.filePath("out.svg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(&f));
    EXPECT_EQ(svg.documentElement().tagName(), "svg");
    EXPECT_EQ(svg.documentElement().attribute("width"), "211.667mm");
    EXPECT_EQ(svg.documentElement().attribute("height"), "141.111mm");
    bool titleText = false;
    const QDomNodeList texts = svg.elementsByTagName("text");
    // The title may be in any of the text elements, among axis titles and tick labels, so one
    // match is enough.
    for (int i = 0; i < texts.size(); ++i)
        titleText = titleText || texts.item(i).toElement().text().contains("Example horn at 15 GHz");
    EXPECT_TRUE(titleText);
    const QSettings settings("KAVRO", "ZORAL");
    // The export stores the chosen format and folder for the next dialog; a separate QSettings
    // object reads them back.
    EXPECT_EQ(settings.value("FileFormats/svg_format").toString(), "svg");
    EXPECT_EQ(settings.value("currentExportPath").toString(), dir.path());

    // The dialog started at 600 wide and 400 high, so 900 wide gives 900 / 1.5 = 600.
    dialog.widthBox()->setValue(900);  // keeping the aspect ratio
    EXPECT_EQ(dialog.heightBox()->value(), 600);
}

}  // namespace
