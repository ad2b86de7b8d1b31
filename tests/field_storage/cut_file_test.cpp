// cut_file_test.cpp — partitions and points of cuts, and the legacy cut file: its layout, adding to
// it, and the old file kept whenever an add run does not end well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "class/field_storage/cut_kinds/cut_record.h"
#include "class/field_storage/cut_kinds/legacy_cut_file.h"
#include "legacy_file_fixture.h"

namespace {

using namespace zoral;
namespace fs = std::filesystem;
using cplx = std::complex<double>;

TEST(CutPartitions, SplitAtTheLimitWithStartsInsideCuts)
{
    struct Case {
        int rows, columns, limit;
        int count, size;
        std::vector<std::array<int, 4>> parts;  // first, last, start row, start column
    };
    const Case cases[] = {
        {3, 181, 40401, 1, 543, {{1, 543, 1, 1}}},
        {3, 181, 200, 3, 200, {{1, 200, 1, 1}, {201, 400, 2, 20}, {401, 543, 3, 39}}},
        {3, 181, 0, 1, 543, {{1, 543, 1, 1}}},
        {3, 181, -5, 1, 543, {{1, 543, 1, 1}}},
        {2, 3, 3, 2, 3, {{1, 3, 1, 1}, {4, 6, 2, 1}}},
        {1, 1, 40401, 1, 1, {{1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        FIELD_PARTITION_STATE s;
        partition_rows(c.rows, c.columns, c.limit, s);
        const std::string what =
            std::to_string(c.rows) + "x" + std::to_string(c.columns) + " limit " + std::to_string(c.limit);
        EXPECT_EQ(s.point_count, c.rows * c.columns) << what;
        ASSERT_EQ(s.partition_count, c.count) << what;
        EXPECT_EQ(s.partition_size, c.size) << what;
        for (int k = 1; k <= c.count; ++k) {
            const auto& want = c.parts[static_cast<std::size_t>(k) - 1];
            const auto i = static_cast<std::size_t>(k);
            EXPECT_EQ((std::array{s.first_point[i], s.last_point[i], s.start_row[i], s.start_column[i]}), want)
                << what << " part " << k;
        }
        for (int r = 1; r <= c.rows; ++r) {
            EXPECT_EQ(s.row_first_column[static_cast<std::size_t>(r)], 1);
            EXPECT_EQ(s.row_last_column[static_cast<std::size_t>(r)], c.columns);
        }
    }
}

CUT_RECORD spherical(double t0, double t1, int nt, double p0, double p1, int np, int type = 1)
{
    CUT_RECORD c;
    c.theta_start = t0, c.theta_end = t1, c.theta_count = nt;
    c.phi_start = p0, c.phi_end = p1, c.phi_count = np;
    c.cut_type = type;
    return c;
}

TEST(CutGeometry, PolarConicalAndPlanarCuts)
{
    CutGeometry g = cut_geometry(spherical(0, 180, 181, 0, 90, 3), kSphericalCut, false);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.columns, 181);
    EXPECT_EQ(g.cut_angles, (std::vector<double>{0, 45, 90}));
    EXPECT_DOUBLE_EQ(g.file_start, 0.0);
    EXPECT_DOUBLE_EQ(g.file_step, 1.0);
    // One value: the step written for the file is end - start.
    g = cut_geometry(spherical(10, 30, 1, 0, 0, 1), kSphericalCut, false);
    EXPECT_DOUBLE_EQ(g.file_step, 20.0);
    EXPECT_EQ(g.cut_angles, std::vector<double>{0.0});

    // A conical cut at theta 90 runs round the unit circle; near field at radius 2.
    for (const bool near : {false, true}) {
        CUT_RECORD c = spherical(90, 90, 1, 0, 270, 4, 2);
        c.near_dist = 2.0;
        g = cut_geometry(c, kSphericalCut, near);
        FIELD_PARTITION_STATE s;
        partition_rows(g.rows, g.columns, 40401, s);
        FIELD_BLOCK b;
        b.allocate(4);
        cut_partition_points(g, s, 1, b);
        ASSERT_EQ(b.n_points, 4);
        const double r = near ? 2.0 : 1.0;
        const double want[4][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(b.point(i)[0], want[i][0], 1e-15);
            EXPECT_NEAR(b.point(i)[1], want[i][1], 1e-15);
            EXPECT_NEAR(b.point(i)[2], 0.0, 1e-15);
        }
    }

    // Planar radial: rho 0..100 mm in 11 points, phi 0 and 90, plane at 0.5 m.
    CUT_RECORD pc;
    pc.rho_start = 0, pc.rho_end = 100, pc.rho_count = 11, pc.rho_unit = "mm";
    pc.rho_start_m = 0, pc.rho_end_m = 0.1;
    pc.phi_start = 0, pc.phi_end = 90, pc.phi_count = 2;
    pc.near_dist = 0.5;
    pc.component_frame = 1;
    g = cut_geometry(pc, kPlanarCut, true);
    EXPECT_EQ(g.cut_angles, (std::vector<double>{0, 90}));
    EXPECT_DOUBLE_EQ(g.file_step, 10.0);
    FIELD_PARTITION_STATE s;
    partition_rows(g.rows, g.columns, 40401, s);
    FIELD_BLOCK b;
    b.allocate(22);
    cut_partition_points(g, s, 1, b);
    EXPECT_NEAR(b.point(10)[0], 0.1, 1e-15);
    EXPECT_NEAR(b.point(21)[1], 0.1, 1e-15);
    EXPECT_NEAR(b.point(21)[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(b.point(21)[2], 0.5);
}

TEST(CutGeometry, APartitionStartingInsideACutUsesEachCutsAzimuth)
{
    // Three polar cuts of 4 points at phi 0, 90, 180; partition 2 of size 5 holds cut 2 from point 2
    // and cut 3 from point 1 to 2. Kind theta_phi with the cut azimuth: at phi 90 theta = cross.
    CutGeometry g = cut_geometry(spherical(0, 90, 4, 0, 180, 3), kSphericalCut, false);
    FIELD_PARTITION_STATE s;
    partition_rows(g.rows, g.columns, 5, s);
    ASSERT_EQ(s.start_row[2], 2);
    ASSERT_EQ(s.start_column[2], 2);
    FIELD_BLOCK b;
    b.allocate(5);
    cut_partition_points(g, s, 2, b);
    ASSERT_EQ(b.n_points, 5);
    for (int i = 0; i < 5; ++i)
        b.e_at(i)[0] = 1.0, b.e_at(i)[1] = 2.0;
    cut_partition_polarisation(g, s, 2, 1, true, b);
    for (int i = 0; i < 3; ++i) {  // cut 2 at 90 degrees
        EXPECT_NEAR(b.e_at(i)[0].real(), 2.0, 1e-12) << i;
        EXPECT_NEAR(b.e_at(i)[1].real(), -1.0, 1e-12) << i;
    }
    for (int i = 3; i < 5; ++i) {  // cut 3 at 180 degrees, point 1 on the axis included
        EXPECT_NEAR(b.e_at(i)[0].real(), -1.0, 1e-12) << i;
        EXPECT_NEAR(b.e_at(i)[1].real(), -2.0, 1e-12) << i;
    }
}

TEST(CutFileLines, HeaderAndPointLayout)
{
    EXPECT_EQ(cut_header_line(0, 1, 181, 45, 1, 1, 2),
              "  0.0000000000E+00  0.1000000000E+01  181  0.4500000000E+02    1    1    2");
    EXPECT_EQ(cut_header_line(0, 1, 9999, 0, 3, 1, 2).size(), 74u);
    const std::string wide = cut_header_line(0, 180.0 / 9999, 10000, 0, 1, 1, 2);
    EXPECT_EQ(wide.size(), 81u);
    EXPECT_EQ(wide.substr(36, 12), "       10000");
    const cplx v[3] = {{1.5, -0.25}, {0, 1e-120}, {3, 4}};
    EXPECT_EQ(cut_point_line(v, 2), "  0.1500000000E+01 -0.2500000000E+00  0.0000000000E+00  0.1000000000-119");
    EXPECT_EQ(cut_point_line(v, 3).size(), 108u);
    std::vector<double> back;
    ASSERT_TRUE(free_form_numbers(cut_point_line(v, 3), back));
    ASSERT_EQ(back.size(), 6u);
    EXPECT_DOUBLE_EQ(back[0], 1.5);
    EXPECT_DOUBLE_EQ(back[3], 1e-120);
    back.clear();
    EXPECT_TRUE(free_form_numbers(" 1,2.5 ,  -3e2", back));
    EXPECT_EQ(back, (std::vector<double>{1, 2.5, -300}));
    back.clear();
    EXPECT_FALSE(free_form_numbers("1 x 2", back));
}

// A directory of its own with a legacy cut file written by the engine: two cuts of three points,
// far field, one partition per cut.
class LegacyCutFileTest : public legacy_file_test::ScratchTest {
protected:
    LegacyCutFileTest() : ScratchTest("zoral_cutfile_") {}
    void SetUp() override
    {
        ScratchTest::SetUp();
        rec.text_line = "Field data in cuts";
        rec.polarisation_code = 1;
        rec.cut_type = 1;
        rec.cut_angles = {0, 90};
        rec.start = 0;
        rec.increment = 45;
        rec.file_name = (dir / "c.cut").string();
        partition_rows(2, 3, 3, state);
    }

    // One run: every partition of the block values base + point number; change, when given, then
    // alters the components of each point (numbered from 1 over the run).
    std::string run(bool add, double base, const std::function<void(int, std::complex<double>*)>& change = {})
    {
        rec.add = add;
        LegacyCutFile f;
        std::string failure = f.open(rec, state, true);
        for (int p = 1; p <= state.partition_count && failure.empty(); ++p) {
            FIELD_BLOCK b;
            b.allocate(3);
            for (int i = 0; i < 3; ++i) {
                b.e_at(i)[0] = {base + 3 * (p - 1) + i, 0.5}, b.e_at(i)[1] = {-base, 0};
                if (change)
                    change(3 * (p - 1) + i + 1, b.e_at(i));
            }
            failure = f.write(p, state, b, true);
        }
        f.close(failure.empty());
        return failure;
    }
    std::string text() const { return text_of(rec.file_name); }

public:  // the refusal table changes them
    CUT_FILE_RECORD rec;
    FIELD_PARTITION_STATE state;
};

TEST_F(LegacyCutFileTest, NewFileHasOneBlockPerCut)
{
    ASSERT_EQ(run(false, 1.0), "");
    std::istringstream in(text());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Field data in cuts" + std::string(132 - 18, ' '));
    EXPECT_EQ(lines[1], "  0.0000000000E+00  0.4500000000E+02    3  0.0000000000E+00    1    1    2");
    EXPECT_EQ(lines[2], "  0.1000000000E+01  0.5000000000E+00 -0.1000000000E+01  0.0000000000E+00");
    EXPECT_EQ(lines[6], "  0.0000000000E+00  0.4500000000E+02    3  0.9000000000E+02    1    1    2");
    EXPECT_EQ(lines[9].substr(0, 18), "  0.6000000000E+01");
}

TEST_F(LegacyCutFileTest, AddingSumsEveryValueAndLeavesNoTemporaryFile)
{
    ASSERT_EQ(run(false, 1.0), "");
    ASSERT_EQ(run(true, 10.0), "");
    EXPECT_EQ(leftovers(), 0);
    std::istringstream in(text());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 10u);
    // (1 + 10) + 2 * index, imaginary 0.5 + 0.5, second component -1 - 10.
    EXPECT_EQ(lines[2], "  0.1100000000E+02  0.1000000000E+01 -0.1100000000E+02  0.0000000000E+00");
    EXPECT_EQ(lines[9].substr(0, 18), "  0.2100000000E+02");
}

TEST_F(LegacyCutFileTest, RefusedOrFailedAddRunsLeaveTheOldFileAsItWas)
{
    ASSERT_EQ(run(false, 1.0), "");
    const std::string before = text();
    struct Case {
        const char* name;
        std::function<void(LegacyCutFileTest&)> change;
        std::string want;
    };
    const Case cases[] = {
        {"polarisation", [](LegacyCutFileTest& t) { t.rec.polarisation_code = 3; },
         "Cannot add/subtract cut : Inconsistent polarisation"},
        {"cut type", [](LegacyCutFileTest& t) { t.rec.cut_type = 2; },
         "Cannot add/subtract cut : Inconsistent cut types"},
        {"start", [](LegacyCutFileTest& t) { t.rec.start = 1e-12; },
         "Cannot add/subtract cut : Inconsistent start values"},
        {"increment 2e-7", [](LegacyCutFileTest& t) { t.rec.increment = 45 + 2e-7; },
         "Cannot add/subtract cut : Inconsistent increment in cut"},
        {"angle 2e-7",
         [](LegacyCutFileTest& t) {
             t.rec.cut_angles = {2e-7, 90};
         },
         "Cannot add/subtract cut : Inconsistent cut angles"},
        {"points", [](LegacyCutFileTest& t) { partition_rows(2, 4, 4, t.state); },
         "Cannot add/subtract cut : Inconsistent number of points (3 in the file, 4 in the cut)"},
        {"more cuts than stored",
         [](LegacyCutFileTest& t) {
             partition_rows(3, 3, 3, t.state);
             t.rec.cut_angles = {0, 90, 180};
         },
         "Error while reading file: "},
    };
    for (const Case& c : cases) {
        const CUT_FILE_RECORD keep = rec;
        const FIELD_PARTITION_STATE keep_state = state;
        c.change(*this);
        const std::string failure = run(true, 5.0);
        // A refused header names the file first.
        const std::string want = c.want.rfind("Cannot add", 0) == 0 ? rec.file_name + ": " + c.want : c.want;
        EXPECT_EQ(failure.rfind(want, 0), 0u) << c.name << ": " << failure;
        EXPECT_EQ(text(), before) << c.name;
        EXPECT_EQ(leftovers(), 0) << c.name;
        rec = keep, state = keep_state;
    }
    // Increments and angles within 1e-7 pass.
    rec.increment = 45 + 5e-8;
    EXPECT_EQ(run(true, 0.0), "");

    // An add run the caller abandons after the opening puts the old file back.
    rec.increment = 45;
    const std::string now = text();
    rec.add = true;
    {
        LegacyCutFile f;
        ASSERT_EQ(f.open(rec, state, true), "");
        FIELD_BLOCK b;
        b.allocate(3);
        ASSERT_EQ(f.write(1, state, b, true), "");
        f.close(false);
    }
    EXPECT_EQ(text(), now);
    EXPECT_EQ(leftovers(), 0);

    // A far-field file cannot take a near field; a missing file cannot be added to.
    {
        LegacyCutFile f;
        EXPECT_EQ(f.open(rec, state, false),
                  rec.file_name + ": Cannot add/subtract cut : Inconsistent near/far field information");
    }
    EXPECT_EQ(text(), now);
    rec.file_name = (dir / "missing.cut").string();
    LegacyCutFile f;
    // The path is given whole, however long, with the reason after it.
    EXPECT_EQ(f.open(rec, state, true), "The file " + rec.file_name + " does not exist");
    EXPECT_FALSE(fs::exists(rec.file_name));
}

// A field value that is not a number would make a file no reader takes: the run is refused as the
// EDI writer refuses it, naming the file and the point, and no file is written (a new one is not
// made, one added to stays as it was).
TEST_F(LegacyCutFileTest, AFieldThatIsNoNumberWritesNoFile)
{
    struct Case {
        const char* name;
        int point, component;
        std::complex<double> value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"the first point's first component not a number", 1, 0, {nan, 0.5}},
        {"the last point's second component infinite in its imaginary part", 6, 1, {0, -inf}},
    };
    const auto poisoned = [](const Case& c) {
        return [c](int point, std::complex<double>* v) {
            if (point == c.point)
                v[c.component] = c.value;
        };
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = "cannot write " + rec.file_name + ": its point " + std::to_string(c.point) +
                                    " has a field component that is not a finite number (nan or an infinity)";
        fs::remove(rec.file_name);
        EXPECT_EQ(run(false, 1.0, poisoned(c)), refusal);
        EXPECT_FALSE(fs::exists(rec.file_name));
        ASSERT_EQ(run(false, 1.0), "");
        const std::string before = text();
        EXPECT_EQ(run(true, 1.0, poisoned(c)), refusal);
        EXPECT_EQ(text(), before);
        EXPECT_EQ(leftovers(), 0);
    }
}

TEST_F(LegacyCutFileTest, SurplusStoredCutsAreDroppedAndShortBlocksRefused)
{
    ASSERT_EQ(run(false, 1.0), "");
    // The same file with a shortened second block.
    std::string t = text();
    t = t.substr(0, t.rfind('\n', t.size() - 2) + 1);
    std::ofstream(rec.file_name) << t;
    EXPECT_EQ(run(true, 1.0).rfind("Unexpected end of cut file: ", 0), 0u);
    EXPECT_EQ(text(), t);
    // One cut of the two: the stored second cut is not carried over.
    ASSERT_EQ(run(false, 1.0), "");
    partition_rows(1, 3, 3, state);
    rec.cut_angles = {0};
    ASSERT_EQ(run(true, 1.0), "");
    std::istringstream in(text());
    int n = 0;
    for (std::string l; std::getline(in, l);)
        ++n;
    EXPECT_EQ(n, 5);
}

}  // namespace
