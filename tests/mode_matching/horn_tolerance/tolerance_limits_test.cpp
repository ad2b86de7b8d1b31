// tolerance_limits_test.cpp — the tolerances a horn takes: the extent of an interior mesh, the
// refusals at and past its bounds, and a study refused before its first analysis.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "class/horn_section/tolerance_limits.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"

namespace zoral {
namespace {

// A 20 mm guide of radius 10 mm, then a 30 mm module narrowing to 6 mm with a 5 mm stub.
InteriorMesh two_modules()
{
    InteriorMesh m(2);
    for (int j = 1; j <= 2; ++j)
        for (int row = 7; row <= 9; ++row)
            m(row, j) = 1.0;
    m(1, 1) = m(3, 1) = 0.010;
    m(5, 1) = 0.020;
    m(1, 2) = 0.010;
    m(2, 2) = 0.008;
    m(3, 2) = 0.006;
    m(4, 2) = 0.005;
    m(5, 2) = 0.010;
    m(6, 2) = 0.015;
    return m;
}

TEST(ToleranceLimits, TheMeshsNarrowestRadiusAndLengthBoundTheTolerances)
{
    const ToleranceLimits limits = tolerance_limits(interior_extent(two_modules()));
    EXPECT_DOUBLE_EQ(limits.radial, 0.006);
    EXPECT_DOUBLE_EQ(limits.longitudinal, 0.050);
    EXPECT_EQ(tolerance_limits(interior_extent(InteriorMesh())).radial, 0.0);  // no horn: no bound

    const auto mm = [](double v) { return ToleranceEntry{v * 1e-3, v, "mm"}; };
    struct Case {
        ToleranceEntry longitudinal, radial;
        const char* refusal;  // "" when taken
    };
    const Case cases[] = {
        {mm(49.9), mm(5.99), ""},
        {mm(0.1), mm(6),
         "The radial_tolerance 6 mm is not below the horn's narrowest wall radius, 6 mm: a perturbed radius could "
         "reach zero or less."},
        {mm(0.1),
         {0.02, 2, "cm"},
         "The radial_tolerance 2 cm is not below the horn's narrowest wall radius, 0.6 cm: a perturbed radius could "
         "reach zero or less."},
        {mm(50), mm(20), "The longitudinal_tolerance 50 mm is not below the length of the horn's inside, 50 mm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        const std::optional<std::string> refusal = tolerance_refusal(limits, c.longitudinal, c.radial);
        EXPECT_EQ(refusal.value_or(""), c.refusal);
    }
}

TEST(ToleranceLimits, TheStudyRefusesBeforeItsFirstAnalysis)
{
    HornToleranceRecord record;
    record.longitudinal = 1e-4;
    record.longitudinal_user = 0.1;
    record.longitudinal_unit = "mm";
    record.radial = 0.02;
    record.radial_user = 20;
    record.radial_unit = "mm";
    record.samples = 3;
    int analyses = 0;
    const HornAnalysis analyse = [&](const InteriorMesh&, HornFigures&) {
        ++analyses;
        return 1;
    };
    int status = 0;
    HORN_TOLERANCE_STUDY(record, two_modules(), analyse, "", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(analyses, 0);
}

}  // namespace
}  // namespace zoral
