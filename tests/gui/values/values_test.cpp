// values_test.cpp — units, number formats and the clamping and assignment rules of the value types.
#include "KavroValues.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;

using kavro::Unit;

namespace {

// One row of the format table. The engineering flag is set on the formatter before the call, while
// value and format are passed to formatValue itself.
struct FormatCase {
    double value;
    // The rows use 'G', 'E' or 0. With engineering on, the rows with 0 still come out with an
    // exponent.
    char format;
    bool engineering;
    const char* text;
};

// 5 significant digits, C locale (the test environment's system locale).
constexpr FormatCase kFormats[] = {
    {12.5, 'G', false, "12.5"},         {5, 'G', false, "5.0"},
    {100, 'G', false, "100.0"},         {0, 'G', false, "0.0"},
    {-2, 'G', false, "-2.0"},           {0.000012345, 'G', false, "1.2345E-05"},
    {1.5e10, 'E', false, "1.5E+10"},    {123456, 'G', false, "1.2346E+05"},
    {1e-7, 'G', false, "1.0E-07"},      {1e-7, 0, true, "0.1E-06"},
    {1234.5, 0, true, "1.2345E+03"},    {0.000012345, 0, true, "0.012345E-03"},
    {12345.6, 'E', true, "12.346E+03"}, {1.5, 'E', true, "1.5E+00"},
    {1e-6, 'E', true, "1.0E-06"},
};

}  // namespace

TEST(Units, FormatTrimsZerosKeepsOneDigitAndStepsExponentsByThree)
{
    RealFlyweight f;
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.text);
        // The notation is state kept on the shared formatter, so it is set for every row;
        // otherwise a row would inherit the mode of the one before. In engineering mode the
        // exponent moves towards zero to a multiple of three, so the mantissa can fall below 1:
        // 0.000012345 is 1.2345E-05, which becomes 0.012345E-03.
        f.setEngineeringNotation(c.engineering);
        EXPECT_EQ(f.formatValue(c.value, c.format, false), QString(c.text));
    }
}

TEST(Units, ExchangeFormKeepsThePointAndTheUnit)
{
    EXPECT_EQ(Unit("mm", 12.5).toExchangeString(), "12.5 mm");
    EXPECT_EQ(Unit("GHz", 15).toExchangeString(), "15.0 GHz");
}

TEST(Units, ListsAndConversionsFollowTheCatalogue)
{
    RealFlyweight f;
    // The argument picks the order of the same five units: 0 sorts by size (1 in = 25.4 mm falls
    // between cm and m), 1 puts the metric units by size before the inch, 2 is alphabetical.
    EXPECT_EQ(f.findSeries("m").unitNames(0), QStringList({"mm", "cm", "in", "m", "km"}));
    EXPECT_EQ(f.findSeries("m").unitNames(1), QStringList({"mm", "cm", "m", "km", "in"}));
    EXPECT_EQ(f.findSeries("m").unitNames(2), QStringList({"cm", "in", "km", "m", "mm"}));
    EXPECT_EQ(f.findSeries("GHz").unitNames(0), QStringList({"MHz", "GHz"}));
    EXPECT_EQ(f.findSeries("%").unitNames(0), QStringList({"%"}));
    EXPECT_EQ(f.findSeries("N/A").unitNames(0), QStringList({"", "N/A"}));
    EXPECT_EQ(f.findSeries("deg").unitNames(0), QStringList({"deg", QString(QChar(0xB0))}));
    // Independent factors: 1 in = 0.0254 m, 1 ft = 0.3048 m, 1 yd = 0.9144 m, 1 rad = 180/pi deg.
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(1, "in"), 0.0254);
    // Feet and yards convert although none of the lists above offers them, so a unit can be known
    // without being listed.
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(1, "ft"), 0.3048);
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(1, "yd"), 0.9144);
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(1, "km"), 1000);
    EXPECT_DOUBLE_EQ(f.convertValueToUnit(1000, "km"), 1);
    EXPECT_NEAR(f.convertValueFromUnit(1, "rad"), 180 / M_PI, 1e-12);
    // Factors with pi are rounded, so the radian checks allow a small error; near 1.57 a tolerance
    // of 1e-15 is only a few steps between neighbouring doubles.
    EXPECT_NEAR(f.convertValueToUnit(90, "rad"), M_PI / 2, 1e-15);
    // The base value of a percentage is the plain fraction: 50 % is held as 0.5.
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(50, "%"), 0.5);
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(2, "GHz"), 2e9);
    EXPECT_DOUBLE_EQ(f.convertValueFromUnit(1, "THz"), 1e12);
    EXPECT_EQ(f.unitBaseType("GHz"), "Hz");
    // Unit names are case sensitive: "MM" and "Ghz" differ from known units only in case, yet both
    // the lookup and the constructor must throw.
    for (const char* bad : {"MM", "furlong", "Ghz"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(f.findSeries(bad), kavro::BadUnitError);
        EXPECT_THROW(Unit(bad, 1), kavro::BadUnitError);
    }
    // Both names are known here, but metres and hertz have different base units, so no factor
    // exists between them.
    EXPECT_THROW(f.findSeries("m").calculateConversionFactor("m", "GHz", &f.findSeries("GHz")), kavro::BadUnitError);
}

TEST(Values, RealClampsMaximumFirstThenMinimum)
{
    for (double given : {3.0, 0.0, 9.0}) {
        // The arguments are value, minimum, maximum, so the minimum 5 lies above the maximum 1.
        // Given 9, the maximum cuts it to 1 and the minimum then lifts it to 5; the other order
        // would end at 1.
        kavro::Real r(given, 5, 1);  // crossed limits store the minimum
        EXPECT_EQ(r.value(), 5);
    }
    kavro::Real big(1e308);
    // The product overflows to infinity, which must be stored as the largest finite value.
    big *= 10;
    EXPECT_EQ(big.value(), kavro::kRealMax);
    // Every ordering comparison with NaN is false, so a clamp built on plain comparisons could let
    // it through; it must end as the maximum.
    kavro::Real nan(std::nan(""));
    EXPECT_EQ(nan.value(), kavro::kRealMax);
}

TEST(Values, RealAssignmentClampsToTheOldLimitsBeforeTakingNewOnes)
{
    kavro::Real target(0, 0, 1);
    // The 5 is cut to the old maximum 1 first, and the wider range 0 to 10 arrives afterwards
    // without bringing the 5 back.
    target = kavro::Real(5, 0, 10);
    EXPECT_EQ(target.value(), 1);
    EXPECT_EQ(target.maximum(), 10);
    kavro::Real locked(0, 0, 1);
    locked.setLimitsLocked(true);
    locked = kavro::Real(5, 0, 10);
    EXPECT_EQ(locked.value(), 1);
    EXPECT_EQ(locked.maximum(), 1);
}

// A new real from arithmetic is a plain value (no limits, no default, not locked), except a
// negation, which keeps its operand's limits and holds the negated value within them.
TEST(Values, RealArithmeticMakesPlainValuesAndNegationKeepsTheLimits)
{
    // Gives an operand limits, a default and a lock together, so the cases can tell whether a
    // result inherited any of them.
    auto limited = [](double v, double lo, double hi) {
        kavro::Real r(v, lo, hi);
        r.setDefault(v);
        r.setLimitsLocked(true);
        return r;
    };
    const kavro::Real a = limited(2, 0, 10), b = limited(8, 5, 9);
    struct Case {
        const char* what;
        kavro::Real result;
        double value, minimum, maximum;
        bool plain;  // no default, not locked
    };
    // Results are stored in the table unclamped by operand limits, such as 8 * 2.5 = 20 past b's
    // maximum 9. Negation differs: -a is -2, which a's range 0 to 10 lifts to 0.
    const Case cases[] = {
        {"sum beyond both maxima", a + b, 10, -kavro::kRealMax, kavro::kRealMax, true},
        {"difference below both minima", a - b, -6, -kavro::kRealMax, kavro::kRealMax, true},
        {"product beyond the maximum", b * 2.5, 20, -kavro::kRealMax, kavro::kRealMax, true},
        {"product by a negative factor", a * -3, -6, -kavro::kRealMax, kavro::kRealMax, true},
        {"quotient", a / b, 0.25, -kavro::kRealMax, kavro::kRealMax, true},
        {"quotient by zero", a / kavro::Real(0), kavro::kRealMax, -kavro::kRealMax, kavro::kRealMax, true},
        {"sum past the largest double", kavro::Real(1e308) + kavro::Real(1e308), kavro::kRealMax, -kavro::kRealMax,
         kavro::kRealMax, true},
        {"negation clamped to the operand's minimum", -a, 0, 0, 10, false},
        {"negation within the operand's limits", -limited(3, -5, 5), -3, -5, 5, false},
        {"negation of an unlimited real", -kavro::Real(4), -4, -kavro::kRealMax, kavro::kRealMax, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.value(), c.value);
        EXPECT_EQ(c.result.minimum(), c.minimum);
        EXPECT_EQ(c.result.maximum(), c.maximum);
        // One flag covers both properties, since in these cases a default and a lock are either
        // both kept or both absent.
        EXPECT_EQ(c.result.hasDefault(), !c.plain);
        EXPECT_EQ(c.result.limitsLocked(), !c.plain);
    }
    // The operands are left as they were.
    EXPECT_EQ(a.value(), 2);
    EXPECT_EQ(b.value(), 8);
}

TEST(Values, UnitHoldsBaseValueAndAssignsByItsLockRule)
{
    Unit u("mm", 12.5);
    EXPECT_DOUBLE_EQ(u.value(), 0.0125);
    EXPECT_DOUBLE_EQ(u.valueInUnit(), 12.5);
    // Changing the unit converts only what is shown: the base value stays 0.0125 m and reads as
    // 1.25 cm.
    u.setUnit("cm");
    EXPECT_DOUBLE_EQ(u.valueInUnit(), 1.25);
    EXPECT_DOUBLE_EQ(u.value(), 0.0125);
    EXPECT_EQ(Unit::fromMetres(0.005).toString(), "5.0 mm");

    Unit source("m", 5);
    source.setLimits(0, 10);
    Unit locked("m", 0);
    locked.setLimits(0, 1);
    locked.setLimitsLocked(true);
    // A locked target keeps its own limits, so the 5 is cut to 1.
    locked = source;
    EXPECT_EQ(locked.value(), 1);
    EXPECT_EQ(locked.maximum(), 1);
    Unit open("m", 0);
    open.setLimits(0, 1);
    // Unlike Real, an unlocked Unit takes the source's limits along with its value, so the 5
    // survives the old maximum 1.
    open = source;
    EXPECT_EQ(open.value(), 5);
    EXPECT_EQ(open.maximum(), 10);

    Unit one("m", 1);
    one.setLimits(0, 1);
    EXPECT_EQ((one + Unit("m", 1)).value(), 2);  // a new value has no limits
    Unit kept = one;
    // Compound addition works within the left side's limits: 1 + 1 = 2 is cut back to 1, whereas
    // the plain sum above gives 2.
    kept += Unit("m", 1);
    EXPECT_EQ(kept.value(), 1);
    Unit five("m", 5);
    five.setLimits(0, 10);
    EXPECT_EQ((-five).value(), 0);  // negation keeps the limits
    // Both lengths are equal, so this fixes the tie: the first argument is returned, with its
    // unit.
    EXPECT_EQ(kavro::max(Unit("mm", 1), Unit("m", 0.001)).unit(), "mm");
    // An empty unit still leaves the separating space after the number.
    EXPECT_EQ(Unit("", 3).toString(), "3.0 ");
}

TEST(Values, IntegerAssignmentDoesNotReclampAfterTakingLimits)
{
    kavro::Integer target(0, 0, 5);
    // The old maximum cuts 7 to 5, and the new maximum 10 does not restore it.
    target = kavro::Integer(7, 0, 10);
    EXPECT_EQ(target.value(), 5);
    EXPECT_EQ(target.maximum(), 10);
    // This is one above the smallest 32-bit integer, so negating the minimum cannot overflow.
    EXPECT_EQ(kavro::Integer().minimum(), -2147483647);
    EXPECT_EQ(kavro::Integer(-12, -100, 100).toString(), "-12");
}

TEST(Values, ItemChoicesAndCurrentText)
{
    kavro::Item a;
    a.setItems({"a", "b"});
    EXPECT_EQ(a.currentQString(), "a");
    // A text that is not among the choices leaves the current text empty instead of keeping "a".
    a.setCurrent(QString("c"));
    EXPECT_EQ(a.currentQString(), "");
    kavro::Item source;
    source.setItems({"a", "b"});
    source.setCurrent(QString("b"));
    kavro::Item target;
    target.setItems({"a"});
    // "b" is missing from the target's old choices, so the assignment must bring the choices over
    // too, or the current text would be lost.
    target = source;
    EXPECT_EQ(target.currentQString(), "b");
    EXPECT_EQ(target.choices(), QStringList({"a", "b"}));
}

TEST(Values, RoundToNearestTakesHalvesDown)
{
    // Halves go towards minus infinity for both signs: 1.5 gives 1 and -2.5 gives -3. std::round
    // differs, taking 1.5 to 2.
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 1}, {-0.5, -1}, {2.4999, 2}, {2.5, 2}, {-2.5, -3}};
    for (const auto& [x, want] : cases)
        EXPECT_EQ(kavro::roundToNearest(x), want) << x;
}

TEST(Values, PointTextAndVariantRoundTrip)
{
    // The type lookups by name below find only registered names, so registration comes first.
    kavro::registerMetaTypes();
    EXPECT_EQ(kavro::UnnnnPoint().toString(), "<0.0 mm : 0.0 mm>");
    // The coordinates are given in metres and the unit only sets how they are shown: 0.01 reads as
    // 10.0 mm.
    EXPECT_EQ(kavro::UnnnnPoint("mm", 0.01, 0.0025).toString(), "<10.0 mm : 2.5 mm>");
    const QVariant real = QVariant::fromValue(kavro::Real(3));
    // A variant holding a type that does not convert yields a default-constructed Unit, here 0 in
    // metres, and no error.
    const Unit fromWrongType = qvariant_cast<Unit>(real);
    EXPECT_EQ(fromWrongType.value(), 0);
    EXPECT_EQ(fromWrongType.unit(), "m");
    EXPECT_EQ(QMetaType::type("kavro::Unit"), qMetaTypeId<Unit>());
    EXPECT_EQ(QMetaType::type("kavro::TString"), qMetaTypeId<kavro::TString>());
}

// What a project file keeps: the shortest text that reads back to the very same double.
TEST(NumberText, ShortestTextReadsBackToTheSameDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {15, "15"},
        {0.1, "0.1"},
        {1e-300, "1e-300"},
        {1.0 / 3, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {0, "0"},
        {1234567, "1234567"},
        {15.000000000000002, "15.000000000000002"},  // a different double keeps its digits
        {9007199254740993.0, "9007199254740992"},    // 2^53 + 1 is not a double
        {1e21, "1e+21"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {4.9406564584124654e-324, "5e-324"},
    };
    for (const Case& c : cases) {
        const QString text = kavro::shortestNumberText(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        bool ok = false;
        EXPECT_EQ(text.toDouble(&ok), c.value) << c.text;  // bit for bit
        EXPECT_TRUE(ok) << c.text;
    }
}

// A value with a unit: the shortest text that, read back in that unit, gives the same base value.
TEST(NumberText, UnitValueTextReadsBackToTheSameBaseValue)
{
    struct Case {
        const char* unit;
        double base;
        const char* text;
    };
    const Case cases[] = {
        {"GHz", 15e9, "15"},   {"GHz", 20e9, "20"}, {"MHz", 14250e6, "14250"}, {"GHz", 1e10 / 3, "3.3333333333333335"},
        {"mm", 0.0095, "9.5"}, {"m", 0.1, "0.1"},
    };
    for (const Case& c : cases) {
        Unit u(c.unit, 0);
        // setValue takes the base value, while the constructor takes a number in the given unit.
        // Setting the base directly keeps a unit conversion from rounding the input before the
        // text is made.
        u.setValue(c.base);
        const QString text = kavro::shortestValueText(u);
        EXPECT_EQ(text, c.text) << c.unit << " " << c.base;
        // The constructor repeats the conversion a reader would make, so the text must survive
        // that rounding too: "9.5" in mm has to give exactly 0.0095.
        EXPECT_EQ(Unit(c.unit, text.toDouble()).value(), c.base) << c.text;  // reads back exactly
    }
}

// Runs as its own test with GUI_TEST_LOCALE=de_DE.UTF-8; in the C locale there is nothing to show.
TEST(Locale, DisplayUsesTheSystemDecimalCommaAndExchangeKeepsThePoint)
{
    if (QLocale::system().decimalPoint() != ',')
        GTEST_SKIP() << "needs a locale with a decimal comma";
    RealFlyweight f;
    EXPECT_EQ(f.formatValue(12.5, 'G', false), "12,5");
    EXPECT_EQ(f.formatValue(5, 'G', false), "5,0");
    EXPECT_EQ(f.formatValue(0.000012345, 'G', false), "1,2345E-05");
    // The mode stays on for later calls, so the plain formats are checked before it.
    f.setEngineeringNotation(true);
    EXPECT_EQ(f.formatValue(1e-7, 0, false), "0,1E-06");
    EXPECT_EQ(kavro::Unit("mm", 12.5).toExchangeString(), "12.5 mm");
}
