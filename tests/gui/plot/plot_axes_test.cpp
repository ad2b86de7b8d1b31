// plot_axes_test.cpp — fixed-step ticks, the spectrogram grid lookup and the unit axes.
#include <gtest/gtest.h>
#include <qwt_scale_div.h>
#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "FixedScaleEngine.h"
#include "RealFlyweight.h"
#include "SpectrogramData.h"
#include "UnitScaleDraw.h"

using namespace zoral::plot;

namespace {

QList<double> ticks(const QwtScaleDiv& d, QwtScaleDiv::TickType t) { return d.ticks(t); }

TEST(FixedScaleEngine, TicksLieOnTheStartPlusWholeSteps)
{
    FixedScaleEngine engine(5, 10, 0);
    const QwtScaleDiv d = engine.divideScale(-3, 27, 8, 5, 0);
    EXPECT_EQ(ticks(d, QwtScaleDiv::MajorTick), QList<double>({0, 10, 20}));
    EXPECT_EQ(ticks(d, QwtScaleDiv::MinorTick), QList<double>({0, 5, 10, 15, 20, 25}));
    EXPECT_TRUE(ticks(d, QwtScaleDiv::MediumTick).isEmpty());

    FixedScaleEngine shifted(5, 10, 2.5);
    EXPECT_EQ(ticks(shifted.divideScale(0, 50, 8, 5, 0), QwtScaleDiv::MajorTick),
              QList<double>({2.5, 12.5, 22.5, 32.5, 42.5}));
    EXPECT_TRUE(ticks(engine.divideScale(-3, 27, 8, 0, 0), QwtScaleDiv::MinorTick).isEmpty());

    const QwtScaleDiv inverted = engine.divideScale(27, -3, 8, 5, 0);
    EXPECT_EQ(inverted.lowerBound(), 27);
    EXPECT_EQ(ticks(inverted, QwtScaleDiv::MajorTick), QList<double>({20, 10, 0}));
    EXPECT_TRUE(engine.divideScale(4, 4, 8, 5, 0).isEmpty());
}

TEST(FixedScaleEngine, ZeroStepLeavesTheModeOffWithDefaults)
{
    const FixedScaleEngine e(0, 10, 3);
    EXPECT_FALSE(e.useFixedStep());
    EXPECT_EQ(e.stepMinor(), 5);
    EXPECT_EQ(e.stepMajor(), 10);
    EXPECT_EQ(e.startAt(), 0);
    EXPECT_FALSE(FixedScaleEngine().useFixedStep());
}

TEST(FixedScaleEngine, TinyStepFallsBackToTheLibraryDivision)
{
    // A 1e-9 step on a 0..1e9 axis would ask for 1e18 ticks.
    FixedScaleEngine e(1e-9, 1e-9, 0);
    const QwtScaleDiv d = e.divideScale(0, 1e9, 8, 5, 0);
    EXPECT_GT(ticks(d, QwtScaleDiv::MajorTick).size(), 1);
    EXPECT_LT(ticks(d, QwtScaleDiv::MajorTick).size(), 20);
    QList<double> list;
    EXPECT_FALSE(FixedScaleEngine::fixedTicks(0, 1e9, 0, 1e-9, FixedScaleEngine::kMaxMinorTicks, list));
    EXPECT_TRUE(list.isEmpty());
}

// The axis page takes a step by the rule the engine draws by: a step that fits is drawn exactly
// (start plus whole steps on the axis), one with too many ticks is never drawn (the library's
// division is), one that puts no tick there draws none. The offered steps fit any axis.
TEST(FixedScaleEngine, DrawsAStepExactlyWhenTheRuleTakesIt)
{
    using Fit = FixedScaleEngine::StepFit;
    struct Row {
        const char* what;
        double lo, hi, start, minor, major;
        Fit minorFit, majorFit;
    };
    const Row rows[] = {
        {"offered on 14-16 GHz", 14e9, 16e9, 0, 0.1e9, 0.5e9, Fit::Fits, Fit::Fits},
        {"minor of 100 Hz", 14e9, 16e9, 0, 100, 0.5e9, Fit::TooMany, Fit::Fits},
        {"minor of 9 GHz", 14e9, 16e9, 0, 9e9, 0.5e9, Fit::NoTick, Fit::Fits},
        {"major of 10 GHz", 14e9, 16e9, 0, 5e9, 10e9, Fit::Fits, Fit::NoTick},
        {"inverted dB axis", 42.7, 25.1, 0, 1, 5, Fit::Fits, Fit::Fits},
        {"a start off the axis", 0, 10, 2.5, 0.5, 5, Fit::Fits, Fit::Fits},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(FixedScaleEngine::stepFit(r.lo, r.hi, r.start, r.minor, FixedScaleEngine::kMaxMinorTicks),
                  r.minorFit);
        EXPECT_EQ(FixedScaleEngine::stepFit(r.lo, r.hi, r.start, r.major, FixedScaleEngine::kMaxMajorTicks),
                  r.majorFit);
        const FixedScaleEngine engine(r.minor, r.major, r.start);
        const QwtScaleDiv drawn = engine.divideScale(r.lo, r.hi, 8, 5, 0);
        if (r.minorFit == Fit::TooMany || r.majorFit == Fit::TooMany) {
            const QwtScaleDiv library = QwtLinearScaleEngine().divideScale(r.lo, r.hi, 8, 5, 0);
            EXPECT_EQ(ticks(drawn, QwtScaleDiv::MajorTick), ticks(library, QwtScaleDiv::MajorTick));
            EXPECT_EQ(ticks(drawn, QwtScaleDiv::MinorTick), ticks(library, QwtScaleDiv::MinorTick));
            continue;
        }
        for (auto [type, step] :
             {std::pair{QwtScaleDiv::MajorTick, r.major}, std::pair{QwtScaleDiv::MinorTick, r.minor}}) {
            QList<double> expected;
            const double lo = std::min(r.lo, r.hi), hi = std::max(r.lo, r.hi);
            for (double k = std::ceil((lo - r.start) / step); r.start + k * step <= hi; ++k)
                expected.append(r.start + k * step);
            QList<double> got = ticks(drawn, type);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got.size(), expected.size()) << (type == QwtScaleDiv::MajorTick ? "major" : "minor");
            for (int i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i])));
        }
    }
    for (auto [lo, hi] :
         {std::pair{14e9, 16e9}, std::pair{25.06, 42.69}, std::pair{-1e-3, 2e-3}, std::pair{0.0, 1e9}}) {
        SCOPED_TRACE(std::to_string(lo) + " to " + std::to_string(hi));
        const FixedScaleEngine::Steps offered = FixedScaleEngine::offeredSteps(lo, hi);
        EXPECT_EQ(FixedScaleEngine::stepFit(lo, hi, offered.start, offered.major, FixedScaleEngine::kMaxMajorTicks),
                  Fit::Fits);
        EXPECT_EQ(FixedScaleEngine::stepFit(lo, hi, offered.start, offered.minor, FixedScaleEngine::kMaxMinorTicks),
                  Fit::Fits);
    }
}

TEST(SpectrogramData, NearestIndexWithQuarterStepShift)
{
    SpectrogramData data;
    data.x.set(0, 10, 11);
    data.y.set(0, 10, 11);
    QVector<QVector<double>> grid(11, QVector<double>(11));
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            grid[i][j] = 100 * i + j;
    data.setValues(grid);
    const struct {
        double x, y;
        double value;
    } cases[] = {{4.6, 0, 500}, {4.2, 0, 400}, {-3, 0, 0}, {12, 0, 1000}, {0, 5.2, 5}, {0, 5.8, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(data.value(c.x, c.y), c.value) << c.x << ", " << c.y;
}

TEST(SpectrogramData, RangeAndRasterHint)
{
    SpectrogramData data;
    EXPECT_EQ(data.valueRange.minValue(), 0);
    EXPECT_EQ(data.valueRange.maxValue(), -1);
    data.valueRange = QwtInterval(3, 3);
    EXPECT_DOUBLE_EQ(data.range().minValue(), 2.7);
    EXPECT_DOUBLE_EQ(data.range().maxValue(), 3.3);
    data.valueRange = QwtInterval(0, 0);
    EXPECT_EQ(data.range(), QwtInterval(-1, 1));
    data.x.step = 1;
    data.y.step = 0.5;
    EXPECT_EQ(data.rasterHint(QRectF(0, 0, 10, 4)), QSize(20, 16));
}

TEST(SpectrogramData, OneValueAxisUsesIndexZero)
{
    SpectrogramData data;
    data.x.set(7, 7, 1);  // one item: no step to divide by
    data.y.set(0, 1, 2);
    data.setValues({{1, 2}});
    EXPECT_EQ(data.x.step, 1);
    EXPECT_EQ(data.value(7, 0), 1);
    EXPECT_EQ(data.value(100, 1), 2);
}

TEST(UnitScaleDraw, LabelsInTheAxisUnit)
{
    UnitScaleDraw ghz("GHz");
    EXPECT_TRUE(ghz.hasUnit());
    EXPECT_EQ(ghz.baseUnit(), "Hz");
    EXPECT_EQ(ghz.titleWithUnit("Frequency"), "Frequency [GHz]");
    EXPECT_EQ(ghz.stripUnit("Frequency [GHz]"), "Frequency");
    EXPECT_EQ(ghz.stripUnit("Frequency [MHz]"), "Frequency [MHz]");
    // The number in the GUI's own number format, converted to GHz.
    const QString twelve = zoral::values::unitFlyweight()->formatValue(12.0, 0, false);
    EXPECT_TRUE(twelve.startsWith("12")) << twelve.toStdString();
    EXPECT_EQ(ghz.label(12e9).text(), twelve);
    ghz.setTickUnit(true);
    EXPECT_EQ(ghz.label(12e9).text(), twelve + " GHz");

    for (const char* none : {"N/A", "n/a"}) {
        UnitScaleDraw d(none);
        EXPECT_TRUE(d.unitSuffix().isEmpty()) << none;
        EXPECT_FALSE(d.isApplicable());
    }
    UnitScaleDraw empty("");
    EXPECT_FALSE(empty.hasUnit());
    EXPECT_FALSE(empty.isApplicable());
    EXPECT_EQ(empty.titleWithUnit("Gain"), "Gain");
    EXPECT_EQ(empty.label(2.5).text(), QwtScaleDraw().label(2.5).text());
    UnitScaleDraw unknown("furlongs");
    EXPECT_FALSE(unknown.hasUnit());
    EXPECT_EQ(unknown.titleWithUnit("Gain"), "Gain");
}

}  // namespace
