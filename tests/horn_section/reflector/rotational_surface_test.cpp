// The rotational surface file: both forms of its records, equally spaced and irregular tables, the
// tip point, the look-up against closed forms, and the files it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/report/kav_lsi.h"
#include "class/horn_section/reflector/rotational_surface.h"
#include "framework/name_aliases.h"
#include "module_harness.h"

namespace {

using namespace zoral;
namespace fs = std::filesystem;

class RotationalSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = h_.dir();
        object_ = h_.create("dish", "coor_sys");  // any object to report for
        ASSERT_GT(object_, 0);
        h_.out();
        h_.reports();
    }
    void TearDown() override { GUI_MODE_FLAG() = false; }
    ROTATIONAL_SURFACE_RECORD file(const std::string& text, const std::string& tip = "defined_in_file")
    {
        ROTATIONAL_SURFACE_RECORD r;
        r.file_name = (dir_ / "dish.txt").string();
        std::ofstream(r.file_name) << text;
        r.tip_option = tip;
        return r;
    }
    int read(ROTATIONAL_SURFACE_RECORD& r)
    {
        int status = -1;
        test::fresh_command();
        h_.capture([&] { ROTATIONAL_SURFACE_READ(r, object_, status); });
        return status;
    }
    int init(ROTATIONAL_SURFACE_RECORD& r)
    {
        int status = -1;
        test::fresh_command();
        h_.capture([&] { ROTATIONAL_SURFACE_INIT(r, object_, status); });
        return status;
    }
    test::ModuleHarness h_;
    fs::path dir_;
    int object_ = 0;
};

TEST_F(RotationalSurface, EquallySpacedFileWithTip)
{
    ROTATIONAL_SURFACE_RECORD r = file("test arc\n5 0 1\n0 0.5\n1 2 3 4 5\n");
    ASSERT_EQ(init(r), 0) << h_.reports();
    EXPECT_EQ(r.n, 5);
    EXPECT_EQ(r.tip, 1);
    EXPECT_DOUBLE_EQ(r.rs, 0.0);
    EXPECT_DOUBLE_EQ(r.re, 0.5);
    EXPECT_DOUBLE_EQ(r.dr, 0.125);
    const std::string out = h_.out();
    for (const char* line : {" Read tabulated data from data file named : ", " The title of the tabulated arc is:",
                             "     Number of equispaced points : 5\n",
                             "     Derivatives for a tip is generated on rotationally_symmetric axis",
                             "     End point   RE : 0.500000 m", "     Increment   DR : 0.125000 m"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // z = 1 + 8 rho is reproduced exactly, slope included, inside and beyond the table.
    for (double rho : {0.0, 0.05, 0.3, 0.44, 0.5, 0.6}) {
        double slope = 0;
        EXPECT_NEAR(ROTATIONAL_SURFACE_VALUE(r, rho, slope), 1 + 8 * rho, 1e-12) << rho;
        if (rho > 0) {
            EXPECT_NEAR(slope, 8.0, 1e-12) << rho;
        }
    }
}

TEST_F(RotationalSurface, ResamplingKeepsTheExtent)
{
    // Nine equal steps over the same radii: a straight arc stays straight, ends included.
    ROTATIONAL_SURFACE_RECORD r = file("test arc\n5 0 1\n0 0.5\n1 2 3 4 5\n");
    r.n_points = 9;
    ASSERT_EQ(read(r), 0) << h_.reports();
    EXPECT_EQ(r.n, 9);
    EXPECT_DOUBLE_EQ(r.dr, 0.0625);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(r.z[k], 1 + 0.5 * k, 1e-12) << k;
}

TEST_F(RotationalSurface, QuadraticSurfaceIsReproducedWithItsSlope)
{
    // z = rho^2 on 0..1 in 9 samples: both the end parabolas and the inner cubics are exact for it.
    std::string text = "bowl\n9 0 1\n0 1\n";
    for (int i = 0; i < 9; ++i)
        text += std::to_string(i * i / 64.0) + (i % 3 == 2 ? "\n" : ", ");
    ROTATIONAL_SURFACE_RECORD r = file(text + "\n");
    ASSERT_EQ(init(r), 0) << h_.reports();
    for (double rho : {0.0, 0.07, 0.26, 0.5, 0.81, 1.0, -0.3}) {
        double slope = 0;
        EXPECT_NEAR(ROTATIONAL_SURFACE_VALUE(r, rho, slope), rho * rho, 1e-12) << rho;
        EXPECT_NEAR(slope, 2 * std::fabs(rho), 1e-12) << rho;
    }
}

TEST_F(RotationalSurface, NoTipAddsTheMirroredPointInFront)
{
    ROTATIONAL_SURFACE_RECORD r = file("test arc\n5 0 0\n0 0.5\n1 2 3 4 5\n");
    ASSERT_EQ(init(r), 0) << h_.reports();
    EXPECT_EQ(r.n, 6);
    EXPECT_DOUBLE_EQ(r.rs, -0.125);
    EXPECT_DOUBLE_EQ(r.z[0], r.z[2]);
    EXPECT_NE(h_.out().find("   New radial arc with no tip generated"), std::string::npos);
    // The arc meets the axis flat: z is even in rho about it.
    double slope = 1;
    ROTATIONAL_SURFACE_VALUE(r, 0.0, slope);
    EXPECT_EQ(slope, 0.0);

    // Without a tip the start radius must not be negative.
    ROTATIONAL_SURFACE_RECORD bad = file("test arc\n5 0 0\n-0.1 0.5\n1 2 3 4 5\n");
    EXPECT_EQ(init(bad), 1);
    const std::string rep = h_.reports();
    for (const char* line : {"no Initialisation", "If no tip is defined the radial start value must be positive",
                             "The illegal value is -0.100000"})
        EXPECT_NE(rep.find(line), std::string::npos) << line << "\n" << rep;
    EXPECT_FALSE(bad.initialised);
}

TEST_F(RotationalSurface, UnitsAndFactorsScaleToMetres)
{
    ROTATIONAL_SURFACE_RECORD r = file("mm\n3 0 1\n0 100\n0 5 20\n");
    r.units_changed = true;
    r.r_unit_name = "mm", r.r_unit_factor = 1e-3, r.r_factor = 2.0;
    r.z_unit_factor = 1e-3, r.z_factor = 1.0;
    ASSERT_EQ(init(r), 0) << h_.reports();
    EXPECT_DOUBLE_EQ(r.re, 0.2);
    EXPECT_DOUBLE_EQ(r.dr, 0.1);
    EXPECT_DOUBLE_EQ(r.z[2], 0.02);
    EXPECT_NE(h_.out().find("     End point   RE : 0.200000 m"), std::string::npos);
}

TEST_F(RotationalSurface, FixedColumnsWhenTheFreeFormFails)
{
    // "3 0" needs three numbers in free form; in columns 1-4 it is the integer 30.
    std::string text = "fixed\n3 0\n0 2.9\n";
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + " ";
    ROTATIONAL_SURFACE_RECORD r = file(text + "\n");
    ASSERT_EQ(read(r), 0) << h_.reports();
    EXPECT_EQ(r.n, 30);
    EXPECT_DOUBLE_EQ(r.dr, 0.1);

    // Ten points in columns 3-4, KSPACE in column 8; the z values in four 18-column fields with
    // implied decimals where a field has no point.
    std::string z;
    // Field 3 runs into field 4 ("...0000+3.0"), which no free-form list accepts.
    z += "               0.0               1.0000000020000000000+3.0              \n";
    z += "               4.0               5.0               6.0               7.0\n";
    z += "               8.0      9.0E0\n";
    ROTATIONAL_SURFACE_RECORD f = file("fixed\n  10   0\n               0.0               0.9\n" + z, "on");
    ASSERT_EQ(read(f), 0) << h_.reports();
    EXPECT_EQ(f.n, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(f.z[i], i) << i;
}

TEST(RotationalSurfaceFields, FixedFieldsReadAsColumns)
{
    struct Case {
        const char* text;
        int first, width;
        bool ok;
        double value;
    };
    const Case reals[] = {
        {"   1.5", 1, 6, true, 1.5},   {"1 2 3 4", 1, 18, true, 1234e-10},
        {"1.5D2", 1, 18, true, 150.0}, {"  -2.5e-1", 1, 18, true, -0.25},
        {"      ", 1, 6, true, 0.0},   {"12345678901", 1, 18, true, 1.2345678901},
        {"1.0abc", 1, 18, false, 0.0}, {"x", 1, 18, false, 0.0},
        {"1.0E", 1, 18, false, 0.0},   {"1.0E+99999", 1, 18, false, 0.0},
    };
    for (const Case& c : reals) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(surface_fixed_real(c.text, c.first, c.width, v), c.ok);
        if (c.ok) {
            EXPECT_NEAR(v, c.value, 1e-15 * std::max(1.0, std::fabs(c.value)));
        }
    }
    long long i = 0;
    EXPECT_TRUE(surface_fixed_integer("  10   0", 1, 4, i));
    EXPECT_EQ(i, 10);
    EXPECT_TRUE(surface_fixed_integer("3 0", 1, 4, i));
    EXPECT_EQ(i, 30);
    EXPECT_FALSE(surface_fixed_integer("1.5 ", 1, 4, i));
    std::vector<double> v;
    EXPECT_TRUE(surface_free_numbers("5, 0 1 trailing words", 3, v));
    EXPECT_FALSE(surface_free_numbers("5 0", 3, v));
    EXPECT_FALSE(surface_free_numbers("5 x 1", 3, v));
}

TEST_F(RotationalSurface, IrregularPointsAreSortedDeduplicatedAndResampled)
{
    // z = 1 + 2 rho, given out of order with rho 0.2 twice.
    ROTATIONAL_SURFACE_RECORD r = file("irregular\n4 1 1\n0.3 1.6\n0.1 1.2\n0.2 1.4\n0.2 1.4\n");
    ASSERT_EQ(read(r), 0) << h_.reports();
    const std::string out = h_.out();
    EXPECT_NE(out.find("     Number of irregular spaced points : 4"), std::string::npos) << out;
    EXPECT_NE(out.find("  Duplicate rho value at 0.2000\n   The point is removed"), std::string::npos) << out;
    EXPECT_EQ(r.n, 4);
    EXPECT_DOUBLE_EQ(r.rs, 0.1);
    EXPECT_DOUBLE_EQ(r.re, 0.3);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(r.z[k], 1 + 2 * (0.1 + k * (0.2 / 3)), 1e-12) << k;
}

TEST_F(RotationalSurface, RefusedFiles)
{
    // The first report of a failed read names the fault; a data-file failure also echoes the
    // lines up to the bad one into the out file.
    struct Case {
        const char* name;
        const char* text;
        const char* report;
        const char* out;
    };
    const Case cases[] = {
        {"two points", "t\n2 0 1\n0 1\n1 2\n", " No input of tabulated data", ""},
        {"empty line 3", "t\n5 0 1\n\n1 2 3 4 5\n", "Error in reading the data file", " Error found in line : 3\n"},
        {"words for RS, RE", "t\n5 0 1\nstart end\n1 2 3 4 5\n", "The RS, RE values are not found in line :3",
         "  3 : start end\n"},
        {"words for NR", "t\nfive zero one\n", "The NR, KSPACE, TIP values are not found in line :2", "  2 : five"},
        {"list cut short", "t\n5 0 1\n0 1\n1 2 3\n", "Error in reading the data file", " Error found in line : 4\n"},
        {"fixed list cut short", "t\n5 0 1\n0 1\n1 2 x\n", "The Z values are not found in line :4", ""},
        {"no extent", "t\n5 0 1\n0.5 0.5\n1 2 3 4 5\n", "The radial step of the tabulated arc must be positive", ""},
        {"all radii equal", "t\n3 1 1\n0.2 1\n0.2 2\n0.2 3\n", "fewer than 3 distinct radii", ""},
        {"only a title", "t\n", "Error in reading the data file", ""},
        {"radius not a number", "t\n3 1 1\n0.1 1\n-nan 2\n0.3 3\n", "Error in reading the data file",
         " Error found in line : 4\n"},
        {"end radius not a number", "t\n5 0 1\n0 -nan\n1 2 3 4 5\n", "Error in reading the data file",
         " Error found in line : 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROTATIONAL_SURFACE_RECORD r = file(c.text);
        EXPECT_EQ(read(r), 1);
        const std::string rep = h_.reports(), out = h_.out();
        EXPECT_NE(rep.find(c.report), std::string::npos) << rep;
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
    }
    // A resampling to two points is refused before any table is made.
    ROTATIONAL_SURFACE_RECORD resampled = file("test arc\n5 0 1\n0 0.5\n1 2 3 4 5\n");
    resampled.n_points = 2;
    EXPECT_EQ(read(resampled), 1);
    EXPECT_NE(h_.reports().find("Number of radial points must be larger than 2"), std::string::npos);
    h_.out();
    // Under two points the report carries its explanation.
    ROTATIONAL_SURFACE_RECORD two = file("t\n2 0 1\n0 1\n1 2\n");
    read(two);
    const std::string rep = h_.reports();
    for (const char* line : {"The number of tabulated arc points must be larger than 2", "The illegal values are 2",
                             "Correct the data file with radial points"})
        EXPECT_NE(rep.find(line), std::string::npos) << line << "\n" << rep;
    ROTATIONAL_SURFACE_RECORD missing;
    missing.file_name = (dir_ / "nowhere.txt").string();
    EXPECT_EQ(read(missing), 1);
    const std::string missing_report = h_.reports();
    EXPECT_NE(missing_report.find("The tabulated surface file not found:"), std::string::npos) << missing_report;
}

// The stages of a read each refuse their own fault, in the order the file is read: the title, the
// counts (NR and KSPACE alone once the tip need not be in the file), the table's values. A file
// with two faults is refused for the first one only.
TEST_F(RotationalSurface, EachStageRefusesItsFaultInFileOrder)
{
    struct Case {
        const char* name;
        const char* text;
        const char* tip;
        const char* report;     // the stage's refusal
        const char* not_shown;  // a later stage's refusal that must not appear, or ""
    };
    const Case cases[] = {
        {"empty file", "", "defined_in_file", "The TEXT values are not found in line :1", "NR, KSPACE"},
        {"words for NR, KSPACE with the tip given", "t\nfive zero\n", "on",
         "The NR, KSPACE values are not found in line :2", "NR, KSPACE, TIP"},
        {"z not a number", "t\n5 0 1\n0 1\n1 2 -nan 4 5\n", "defined_in_file",
         "The tabulated arc holds a value that is not a number", ""},
        {"two points and no extent", "t\n2 0 1\n0.5 0.5\n1 2\n", "defined_in_file", " No input of tabulated data",
         "radial step"},
        {"few distinct radii and no extent", "t\n3 1 1\n0.2 1\n0.2 2\n0.2 3\n", "defined_in_file",
         "fewer than 3 distinct radii", "radial step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROTATIONAL_SURFACE_RECORD r = file(c.text, c.tip);
        EXPECT_EQ(read(r), 1);
        const std::string rep = h_.reports();
        h_.out();
        EXPECT_NE(rep.find(c.report), std::string::npos) << rep;
        if (*c.not_shown != '\0') {
            EXPECT_EQ(rep.find(c.not_shown), std::string::npos) << rep;
        }
    }
}

TEST_F(RotationalSurface, ChangedFileIsReadAgainInGuiModeOnly)
{
    ROTATIONAL_SURFACE_RECORD r = file("test arc\n5 0 1\n0 0.5\n1 2 3 4 5\n");
    ASSERT_EQ(init(r), 0);
    EXPECT_TRUE(ROTATIONAL_SURFACE_UP_TO_DATE(r, object_));
    fs::last_write_time(r.file_name, r.file_time + std::chrono::seconds(5));
    EXPECT_TRUE(ROTATIONAL_SURFACE_UP_TO_DATE(r, object_));  // console mode
    GUI_MODE_FLAG() = true;
    EXPECT_FALSE(ROTATIONAL_SURFACE_UP_TO_DATE(r, object_));
    r.initialised = false;
    EXPECT_FALSE(ROTATIONAL_SURFACE_UP_TO_DATE(r, object_));
}

}  // namespace
