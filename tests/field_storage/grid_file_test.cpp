// grid_file_test.cpp — the legacy grid file: text header, beam centres, rectangular and elliptically
// truncated blocks written in partitions, adding to a file and the old file kept on every refusal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "class/field_storage/cut_kinds/legacy_grid_file.h"
#include "legacy_file_fixture.h"

namespace {

using namespace zoral;
namespace fs = std::filesystem;

// The partition state of rows with the given column ranges (0 and -1 for an empty row), cut into
// partitions of `limit` points in running order.
FIELD_PARTITION_STATE rows_state(const std::vector<int>& first, const std::vector<int>& last, int columns, int limit)
{
    FIELD_PARTITION_STATE s;
    s.row_count = static_cast<int>(first.size());
    s.column_count = columns;
    s.row_first_column = {0}, s.row_last_column = {0};
    std::vector<std::pair<int, int>> points;  // (row, column) in running order
    for (std::size_t u = 0; u < first.size(); ++u) {
        s.row_first_column.push_back(first[u]);
        s.row_last_column.push_back(last[u]);
        for (int c = first[u]; c <= last[u]; ++c)
            points.emplace_back(static_cast<int>(u) + 1, c);
    }
    s.point_count = static_cast<int>(points.size());
    s.partition_size = std::min(limit, s.point_count);
    s.partition_count = (s.point_count - 1) / s.partition_size + 1;
    for (int k = 1; k <= s.partition_count; ++k) {
        const int a = (k - 1) * s.partition_size;
        s.first_point.push_back(a + 1);
        s.last_point.push_back(std::min(k * s.partition_size, s.point_count));
        s.start_row.push_back(points[static_cast<std::size_t>(a)].first);
        s.start_column.push_back(points[static_cast<std::size_t>(a)].second);
    }
    return s;
}

TEST(GridTextHeader, EntriesOfNewAndAddedFiles)
{
    EXPECT_EQ(grid_text_header(false, "Field data in grid   ", std::string("horn1"), "f1", "8.0000 GHz - 12.000 GHz",
                               std::nullopt),
              "VERSION: KAVRO-EM-FIELD-V0.1$Field data in grid$SOURCE_FIELD_NAME: horn1$FREQUENCY_NAME: f1"
              "$FREQUENCY: 8.0000 GHz - 12.000 GHz");
    EXPECT_EQ(grid_text_header(true, "ignored", std::nullopt, "w1", "0.02 m", std::string("pc")),
              "$SOURCE FIELD NAME IS UNKNOWN$WAVELENGTH_NAME: w1$WAVELENGTH: 0.02 m$POLARIZATION_COOR_SYS_NAME: pc");
    // Long names and texts are kept whole.
    const std::string long_text(200, 'x');
    EXPECT_NE(grid_text_header(false, "", std::string(150, 's'), "f", long_text + " Hz", std::nullopt)
                  .find(long_text + " Hz"),
              std::string::npos);
}

class LegacyGridFileTest : public legacy_file_test::ScratchTest {
protected:
    LegacyGridFileTest() : ScratchTest("zoral_gridfile_") {}
    void SetUp() override
    {
        ScratchTest::SetUp();
        rec.file_name = (dir / "g.grd").string();
        rec.frequencies = 3, rec.beams = 1;
        rec.beam_x_steps = {0}, rec.beam_y_steps = {0};
        rec.polarisation_code = 3, rec.grid_type = 1, rec.components = 2;
    }

    // A whole run: every partition of every beam and frequency, values base + running slot; change,
    // when given, then alters the components of each point of the last partition of the last beam
    // of the last frequency (numbered from 1 over the partition's points).
    std::string run(bool add, double base, const std::function<void(int, std::complex<double>*)>& change = {})
    {
        rec.add = add;
        rec.text_header =
            grid_text_header(add, "Field data in grid", std::string("horn1"), "f1", "8 GHz", std::nullopt);
        LegacyGridFile f;
        std::string failure = f.open(rec, true);
        for (int fr = 0; fr < rec.frequencies && failure.empty(); ++fr)
            for (int b = 0; b < rec.beams && failure.empty(); ++b)
                for (int g = 1; g <= state.partition_count && failure.empty(); ++g) {
                    FIELD_BLOCK blk;
                    blk.allocate(state.partition_size);
                    for (int i = 0; i < state.partition_size; ++i) {
                        blk.e_at(i)[0] = {base + i, 0}, blk.e_at(i)[1] = {0, base};
                        if (change && fr == rec.frequencies - 1 && b == rec.beams - 1 && g == state.partition_count)
                            change(i + 1, blk.e_at(i));
                    }
                    failure = f.write(g, state, blk, true);
                }
        f.close(failure.empty());
        return failure;
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(rec.file_name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    std::string text() const { return text_of(rec.file_name); }

public:
    GRID_FILE_RECORD rec;
    FIELD_PARTITION_STATE state;
};

TEST_F(LegacyGridFileTest, EllipticalGridInPartitionsStartingInsideRows)
{
    // The 5 x 5 uv grid over -1..1 cut by the circle: 13 points, rows 3,1 / 2,3 / 1,5 / 2,3 / 3,1;
    // partitions of 4 start at (1,3), (3,1), (3,5) and (5,3).
    state = rows_state({3, 2, 1, 2, 3}, {3, 4, 5, 4, 3}, 5, 4);
    ASSERT_EQ(state.partition_count, 4);
    EXPECT_EQ((std::vector<int>(state.start_row.begin() + 1, state.start_row.end())), (std::vector<int>{1, 3, 3, 5}));
    EXPECT_EQ((std::vector<int>(state.start_column.begin() + 1, state.start_column.end())),
              (std::vector<int>{3, 1, 5, 3}));
    rec.x_start = rec.y_start = -1, rec.x_end = rec.y_end = 1;
    rec.truncation = 1;
    ASSERT_EQ(run(false, 1.0), "");
    const std::vector<std::string> l = lines();
    const std::vector<std::string> head = {"VERSION: KAVRO-EM-FIELD-V0.1",
                                           "Field data in grid",
                                           "SOURCE_FIELD_NAME: horn1",
                                           "FREQUENCY_NAME: f1",
                                           "FREQUENCY: 8 GHz",
                                           "++++",
                                           " 1",
                                           "           3           3           2           1",
                                           "           0           0",
                                           "           0           0",
                                           "           0           0"};
    ASSERT_GE(l.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + static_cast<long>(head.size())), head);
    // Three blocks: limits, counts, then row lines each followed by its points.
    const std::vector<std::string> rows = {"           3           1", "           2           3",
                                           "           1           5", "           2           3",
                                           "           3           1"};
    std::size_t i = head.size();
    for (int block = 0; block < 3; ++block) {
        EXPECT_EQ(l[i++], " -0.1000000000E+01 -0.1000000000E+01  0.1000000000E+01  0.1000000000E+01");
        EXPECT_EQ(l[i++], "           5           5           1");
        int points = 0;
        for (const std::string& row : rows) {
            ASSERT_EQ(l[i++], row) << "block " << block;
            const int n = std::stoi(row.substr(12));
            for (int k = 0; k < n; ++k, ++points)
                EXPECT_EQ(l[i++].size(), 72u);
        }
        EXPECT_EQ(points, 13);
    }
    EXPECT_EQ(i, l.size());

    // Adding walks the same rows: every value doubles, the rows stay as they were.
    const std::string point = l[head.size() + 3];
    ASSERT_EQ(run(true, 1.0), "");
    const std::vector<std::string> twice = lines();
    ASSERT_EQ(twice.size(), l.size() + 3);  // the new source and frequency lines join the head
    EXPECT_EQ(point, "  0.1000000000E+01  0.0000000000E+00  0.0000000000E+00  0.1000000000E+01");
    EXPECT_EQ(twice[head.size() + 6], "  0.2000000000E+01  0.0000000000E+00  0.0000000000E+00  0.2000000000E+01");
    EXPECT_EQ(twice[twice.size() - 2], "           3           1");
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(LegacyGridFileTest, RectangularGridAddAndRefusals)
{
    state = rows_state({1, 1}, {3, 3}, 3, 4);
    rec.x_start = -0.5, rec.x_end = 0.5, rec.y_start = -0.2, rec.y_end = 0.2;
    rec.frequencies = 1, rec.beams = 2;
    rec.beam_x_steps = {0, 1}, rec.beam_y_steps = {0, -1};
    ASSERT_EQ(run(false, 1.0), "");
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 5u + 3u + 2u + 2u * (2u + 6u));
    EXPECT_EQ(l[7], "           2           3           2           1");
    EXPECT_EQ(l[8], "           0           0");
    EXPECT_EQ(l[9], "           1          -1");
    EXPECT_EQ(l[11], "           3           2           0");

    // Adding: sums, and the new source lines after the old head; the version line stays single.
    ASSERT_EQ(run(true, 2.0), "");
    l = lines();
    EXPECT_EQ(std::count(l.begin(), l.end(), "VERSION: KAVRO-EM-FIELD-V0.1"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "SOURCE_FIELD_NAME: horn1"), 2);
    const std::size_t first_point = l.size() - 2 * 8 + 2;
    EXPECT_EQ(l[first_point], "  0.3000000000E+01  0.0000000000E+00  0.0000000000E+00  0.3000000000E+01");
    EXPECT_EQ(leftovers(), 0);

    const std::string before = text();
    struct Case {
        const char* name;
        std::function<void(LegacyGridFileTest&)> change;
        std::string want;
    };
    const Case cases[] = {
        {"beams", [](LegacyGridFileTest& t) { t.rec.beams = 1; },
         "Cannot add/subtract grid : Inconsistent number of beams"},
        {"centre moved",
         [](LegacyGridFileTest& t) {
             t.rec.beam_x_steps = {0, 2};
         },
         "Cannot add/subtract grid : Inconsistent beam centers"},
        {"polarisation", [](LegacyGridFileTest& t) { t.rec.polarisation_code = 1; },
         "Cannot add/subtract grid : Inconsistent polarisation"},
        {"grid type", [](LegacyGridFileTest& t) { t.rec.grid_type = 7; },
         "Cannot add/subtract grid : Inconsistent grid types"},
        {"x end 2e-7", [](LegacyGridFileTest& t) { t.rec.x_end = 0.5 + 2e-7; },
         "Cannot add/subtract grid : Inconsistent end value for x"},
        {"rows",
         [](LegacyGridFileTest& t) {
             t.state = rows_state({1, 1, 1}, {3, 3, 3}, 3, 4);
         },
         "Cannot add/subtract grid : Inconsistent number of points along second coordinate (2 in the file, 3 in the "
         "grid)"},
        {"truncation", [](LegacyGridFileTest& t) { t.rec.truncation = 1; },
         "Cannot add/subtract grid : Inconsistent truncation type"},
    };
    for (const Case& c : cases) {
        const GRID_FILE_RECORD keep = rec;
        const FIELD_PARTITION_STATE keep_state = state;
        c.change(*this);
        // A refused header names the file first.
        EXPECT_EQ(run(true, 5.0), rec.file_name + ": " + c.want) << c.name;
        EXPECT_EQ(text(), before) << c.name;
        EXPECT_EQ(leftovers(), 0) << c.name;
        rec = keep, state = keep_state;
    }
    rec.x_end = 0.5 + 5e-8;
    EXPECT_EQ(run(true, 0.0), "") << "within 1e-7";

    // A file without "++++" is refused and back under its name; the message is whole, past 80
    // characters, so that the name is not cut.
    std::ofstream(rec.file_name) << "VERSION: KAVRO-EM-FIELD-V0.1\nno data\n";
    EXPECT_EQ(run(true, 1.0), "Unexpected end of grid file: " + rec.file_name);
    EXPECT_EQ(text(), "VERSION: KAVRO-EM-FIELD-V0.1\nno data\n");
    EXPECT_EQ(leftovers(), 0);
}

// A field value that is not a number is refused as the EDI writer refuses it, naming the file and
// the point; no file is made, and one added to stays as it was. The grid's last partition starts
// at its point 5, inside its second row.
TEST_F(LegacyGridFileTest, AFieldThatIsNoNumberWritesNoFile)
{
    state = rows_state({1, 1}, {3, 3}, 3, 4);
    rec.x_start = -0.5, rec.x_end = 0.5, rec.y_start = -0.2, rec.y_end = 0.2;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto poisoned = [&](int point, std::complex<double>* v) {
        if (point == 2)
            v[1] = {0, nan};
    };
    const std::string refusal = "cannot write " + rec.file_name +
                                ": its point 6 has a field component that is not a finite number (nan or an infinity)";
    EXPECT_EQ(run(false, 1.0, poisoned), refusal);
    EXPECT_FALSE(fs::exists(rec.file_name));
    ASSERT_EQ(run(false, 1.0), "");
    const std::string before = text();
    EXPECT_EQ(run(true, 1.0, poisoned), refusal);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(LegacyGridFileTest, HeaderLinesSplitAtDollarsAndTabsAndABlankCommentGivesNone)
{
    state = rows_state({1}, {1}, 1, 1);
    rec.frequencies = 1;
    rec.text_header = grid_text_header(false, "two$parts\tthree", std::string("s"), "f", "1 GHz", std::nullopt);
    {
        LegacyGridFile f;
        ASSERT_EQ(f.open(rec, true), "");
        f.close(true);
    }
    std::vector<std::string> l = lines();
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 4),
              (std::vector<std::string>{"VERSION: KAVRO-EM-FIELD-V0.1", "two", "parts", "three"}));
    rec.text_header = grid_text_header(false, "   ", std::string("s"), "f", "1 GHz", std::nullopt);
    {
        LegacyGridFile f;
        ASSERT_EQ(f.open(rec, true), "");
        f.close(true);
    }
    l = lines();
    EXPECT_EQ(l[1], "SOURCE_FIELD_NAME: s");
}

}  // namespace
