// plot_curve_test.cpp — the curve record: its XML element, title composition, selection highlight,
// parametric selections and the conversion of complex values.
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_symbol.h>
#include <QDomDocument>
#include <cmath>

#include "PlotCurveParametric.h"
#include "PlotRecords.h"
#include "PlotXml.h"

using namespace zoral::plot;

namespace {

QDomElement parse(const QString& xml)
{
    static QDomDocument doc;  // keeps the parsed elements alive for the test
    doc.setContent(xml);
    return doc.documentElement();
}

QStringList childTags(const QDomElement& e)
{
    QStringList tags;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    return tags;
}

TEST(PlotCurve, NewCurveWritesDefaultsInOrder)
{
    PlotCurve curve;
    const QDomElement e = curve.toXml(false, nullptr);
    EXPECT_EQ(e.tagName(), "PlotCurve");
    EXPECT_EQ(e.attribute("type"), "NotSpecified");
    EXPECT_EQ(childTags(e), QStringList({"EDIFile", "Line", "Symbol", "Curve", "Font", "Legend", "Axis"}));
    const QDomElement line = e.firstChildElement("Line");
    EXPECT_EQ(line.attribute("width"), "2");
    EXPECT_EQ(line.attribute("color_r") + line.attribute("color_g") + line.attribute("color_b"), "000");
    EXPECT_EQ(line.attribute("color_a"), "255");
    EXPECT_EQ(e.firstChildElement("Symbol").attribute("style"), "-1");
    EXPECT_EQ(e.firstChildElement("Symbol").attribute("size"), "5");
    const QDomElement c = e.firstChildElement("Curve");
    EXPECT_EQ(c.attribute("inverted"), "0");
    EXPECT_EQ(c.attribute("fitted"), "0");
    EXPECT_EQ(c.attribute("style"), "1");  // Lines, in the stored numbering
    EXPECT_EQ(e.firstChildElement("Axis").attribute("x-axis"), "bottom");
    EXPECT_EQ(e.firstChildElement("Axis").attribute("y-axis"), "left");
}

TEST(PlotCurve, ReadingAppliesChildrenWithTheirDefaults)
{
    PlotCurve curve;
    curve.setFileName("old.edi");
    const QDateTime oldTime = curve.fileTime();
    const bool ok = curve.fromXml(parse("<PlotCurve><EDIFile name=''/><Line width='1.5'/>"
                                        "<Symbol style='0' size='7'/><Curve style='3' inverted='1'/>"
                                        "<Legend text='E-plane'/><Axis x-axis='left' y-axis='middle'/></PlotCurve>"),
                                  nullptr);
    EXPECT_FALSE(ok);  // the empty file name is the one reported condition
    EXPECT_EQ(curve.fileName(), "old.edi");
    EXPECT_EQ(curve.fileTime(), oldTime);
    EXPECT_DOUBLE_EQ(curve.pen().widthF(), 1.5);
    EXPECT_EQ(curve.pen().color(), QColor(64, 64, 64, 255));
    ASSERT_NE(curve.symbol(), nullptr);
    EXPECT_EQ(curve.symbol()->style(), QwtSymbol::Ellipse);
    EXPECT_EQ(curve.symbol()->size(), QSize(7, 7));
    EXPECT_EQ(curve.symbol()->brush().color(), QColor(Qt::gray));
    EXPECT_EQ(curve.style(), QwtPlotCurve::Steps);  // stored 3 is Qwt 6's 2
    EXPECT_TRUE(curve.testCurveAttribute(QwtPlotCurve::Inverted));
    EXPECT_EQ(curve.title().text(), "E-plane");
    EXPECT_EQ(curve.xAxis(), QwtPlot::xBottom);  // "left" is no x axis: unchanged
    EXPECT_EQ(curve.yAxis(), QwtPlot::yLeft);    // unknown names read as axis 0
}

TEST(PlotCurve, CurveStyleNumbersRoundTripEveryStyle)
{
    for (int stored = 0; stored <= 4; ++stored) {
        SCOPED_TRACE(stored);
        PlotCurve a;
        a.setStyle(PlotCurve::styleFromNumber(stored));
        PlotCurve b;
        b.fromXml(a.toXml(false, nullptr), nullptr);
        EXPECT_EQ(b.style(), a.style());
        EXPECT_EQ(PlotCurve::styleNumber(b.style()), stored);
    }
    EXPECT_EQ(PlotCurve::styleFromNumber(0), QwtPlotCurve::NoCurve);
    EXPECT_EQ(PlotCurve::curveStyleNames().at(4), "Dots");
    EXPECT_EQ(PlotCurve::symbolStyleNames().size(), 16);
}

TEST(PlotCurve, FileNamesAreAbsoluteInTheElementAndRelativeInTheCurve)
{
    const QDir base("/p/x_data");
    PlotCurve curve;
    curve.setFileName("Analysis_0001/reflections.edi");
    const QDomElement e = curve.toXml(true, &base);
    EXPECT_EQ(e.firstChildElement("EDIFile").attribute("name"), "/p/x_data/Analysis_0001/reflections.edi");
    PlotCurve back;
    EXPECT_TRUE(back.fromXml(e, &base));
    EXPECT_EQ(back.fileName(), "Analysis_0001/reflections.edi");
    PlotCurve plain;
    plain.fromXml(curve.toXml(false, nullptr), nullptr);
    EXPECT_EQ(plain.fileName(), "Analysis_0001/reflections.edi");
}

TEST(PlotCurve, TitleCompositionAndTypeNames)
{
    PlotCurve c;
    EXPECT_EQ(c.composeTitle({}), "Default");
    c.setDefaultTitle("Gain");
    EXPECT_EQ(c.composeTitle({"a", "b"}), "Gain a @ b");
    c.setDefaultTitle("");
    EXPECT_EQ(c.composeTitle({"a", "b"}), "a @ b");
    const QPair<QString, QString> names[] = {{"FieldCut", "Field:RadiationPattern"},
                                             {"PlotCurveFieldCut", "Field:RadiationPattern"},
                                             {"BeamWidthPlot", "BeamWidth"},
                                             {"PlotCurvePhaseCenter", "PhaseCenter"},
                                             {"PeakPlot", "PeakPlot"},
                                             {"PlotCurvePeak", "PlotCurvePeak"}};
    for (const auto& [old, now] : names)
        EXPECT_EQ(PlotCurve::normalizedType(old), now) << old.toStdString();
}

TEST(PlotCurve, HighlightRemembersEachCurvesOwnStyle)
{
    PlotCurve a, b;
    QPen dotted = b.pen();
    dotted.setStyle(Qt::DotLine);
    b.setPen(dotted);
    a.setDashed(true);
    b.setDashed(true);
    EXPECT_EQ(a.pen().style(), Qt::CustomDashLine);
    a.setDashed(false);
    EXPECT_EQ(a.pen().style(), Qt::SolidLine);
    EXPECT_EQ(b.pen().style(), Qt::CustomDashLine);
    b.setDashed(true);  // again: still the style from before the highlight
    b.setDashed(false);
    EXPECT_EQ(b.pen().style(), Qt::DotLine);
}

TEST(PlotXml, NumbersColoursAndFonts)
{
    EXPECT_EQ(plotxml::realText(1234567), "1234567");  // every digit kept: a project reads back what it saved
    EXPECT_EQ(plotxml::realText(0.05), "0.05");
    EXPECT_EQ(plotxml::fontFromString("no font"), QFont());
    QFont f("DejaVu Sans", 13);
    EXPECT_EQ(plotxml::fontFromString(f.toString()).pointSize(), 13);
    QDomDocument doc;
    QDomElement e = doc.createElement("Pen");
    e.setAttribute("color_r", "x");
    EXPECT_EQ(plotxml::readColorAttributes(e), QColor(0, 64, 64, 255));  // unparsable reads 0
    EXPECT_EQ(plotxml::axisName(7), "bottom");
    EXPECT_EQ(plotxml::axisFromName("top"), 3);
}

TEST(PlotCurveParametric, SelectionsAndFormatRoundTrip)
{
    PlotCurveParametric c;
    const QDomElement fresh = c.toXml(true, nullptr);
    EXPECT_TRUE(fresh.firstChildElement("Parameter").isNull());
    EXPECT_EQ(fresh.firstChildElement("Format").attribute("to"), "4");
    EXPECT_EQ(fresh.firstChildElement("FullSerializationParameters").attribute("defaultTitle"), "Default");

    c.setVariableClass("Field:RadiationPattern");
    c.setVariableClass("Other");  // a class once set stays
    c.parameters()["Theta"] = {0, -1};
    c.parameters()["Frequency"] = {1, 0};
    c.setFormat(PlotCurveParametric::AmplitudeDb);
    const QDomElement e = c.toXml(true, nullptr);
    EXPECT_EQ(childTags(e).mid(7), QStringList({"Parameter", "Parameter", "Format", "FullSerializationParameters"}));
    EXPECT_EQ(e.firstChildElement("Parameter").attribute("class"), "Frequency");  // class order

    PlotCurveParametric back;
    back.parameters()["Phi"] = {2, 0};  // one parameter: the two read are added to it
    back.fromXml(e, nullptr);
    EXPECT_EQ(back.parameters().size(), 3);
    EXPECT_EQ(back.variableClass(), "Field:RadiationPattern");
    EXPECT_EQ(back.format(), 0);
    PlotCurveParametric two;
    two.parameters()["A"] = {};
    two.parameters()["B"] = {};
    two.fromXml(e, nullptr);  // as many as read: replaced
    EXPECT_EQ(two.parameters().keys(), QStringList({"Frequency", "Theta"}));
}

TEST(PlotCurveParametric, OldTypeNamesGiveClassAndType)
{
    PlotCurveParametric c;
    c.fromXml(parse("<PlotCurve type='PlotCurveFieldCut'><Parameter begin='x'/><Format to='z'/></PlotCurve>"), nullptr);
    EXPECT_EQ(c.variableClass(), "Field:RadiationPattern");
    EXPECT_EQ(c.type(), "Field:RadiationPattern");
    EXPECT_TRUE(c.parameters().contains("empty"));
    EXPECT_EQ(c.parameters()["empty"].begin, 0);
    EXPECT_EQ(c.format(), 0);
}

TEST(PlotCurveParametric, ComplexConversions)
{
    using C = std::complex<double>;
    EXPECT_DOUBLE_EQ(PlotCurveParametric::convert(C(1e-20, 0), 0, 0), -250.0);
    EXPECT_NEAR(PlotCurveParametric::convert(C(10, 0), 0, 0), 20.0, 1e-12);
    EXPECT_NEAR(PlotCurveParametric::convert(C(0, 1), 1, 0), 90.0, 1e-12);
    EXPECT_NEAR(PlotCurveParametric::convert(C(3, 4), 2, 0), 5.0, 1e-12);
    EXPECT_NEAR(PlotCurveParametric::convert(C(0, -1), 3, 0), -M_PI / 2, 1e-12);
    EXPECT_EQ(PlotCurveParametric::convert(C(3, 4), 4, 7), 7.0);  // no conversion: the index
    PlotCurveParametric c;
    c.setDefaultTitle("Gain");
    c.setFormat(2);
    EXPECT_EQ(c.composeTitle({}), "Gain [Amplitude]");
    c.setFormat(3);
    EXPECT_EQ(c.composeTitle({}), "Gain [Phase]");
    c.setFormat(4);
    EXPECT_EQ(c.composeTitle({}), "Gain");
}

TEST(PlotRecords, SelectionParameterTitleAndComponentDefaults)
{
    EXPECT_EQ(PlotSelectionParameter("n", "c", "u", "Efficiency", true, "").title, "Efficiency");
    EXPECT_EQ(PlotSelectionParameter("n", "c", "u", "Efficiency", true, "Aperture Efficiency").title,
              "Aperture Efficiency");
    const PlotSelectionParameter copy = PlotSelectionParameter("Not used", "Not used", "", "", true, "");
    EXPECT_TRUE(copy.selectAll);
    EXPECT_TRUE(copy.title.isEmpty());
    EDIComponent component(nullptr);
    EXPECT_EQ(component.elementType, 0);
    EXPECT_FALSE(component.name.isNull());
    EXPECT_TRUE(component.name.isEmpty());
}

}  // namespace
