// The binary results file: exact layout, bit-identical round trips, version-1 files, and refusal
// of foreign, corrupt or truncated files without touching the run record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"

namespace zoral {
namespace {

using Bytes = std::vector<unsigned char>;

// The name alone links a write to a later read, so each test uses names no other test here uses,
// and "no_such_file_anywhere" must stay unwritten. The files are left behind after a test.
std::string temp_path(const std::string& name) { return ::testing::TempDir() + "zoral_results_" + name + ".bin"; }

// A file that can't be opened comes back as an empty vector, so a vanished file shows up as a
// mismatch in the comparisons. The stream-buffer iterator keeps blanks, which an istream_iterator
// would skip, and the title is padded with them.
Bytes slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& path, const Bytes& b)
{
    // Truncating matters because one path is reused for contents of different lengths: without it
    // a shorter file would keep the tail of a longer one. The stream closes on return, before the
    // reader opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

template <class T>
T at(const Bytes& b, std::size_t offset)
{
    T v;
    // Copied instead of cast, because the doubles need not be aligned: the polarisation ratio
    // starts at byte 164, which is no multiple of 8. The caller must make sure that offset plus
    // size lies inside the buffer.
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// A run record of the given sizes whose every value is distinct.
COR_HORN_MM_RUN make_run(int nr, int nf, int nc = 0, int np = 0, int nq = 0)
{
    COR_HORN_MM_RUN r;
    double x = 0.5;
    auto next = [&x] { return x += 1.25; };
    r.n_modes_max = nr;
    r.n_freq_results = nf;
    r.exterior_size = nc;
    // One mode fewer than rows, so the two counts can't be swapped unnoticed. The header needs at
    // least 1 mode, so nr must be at least 2.
    r.n_modes = nr - 1;
    r.run_mode_m = 1;
    r.run_mode_type = 2;
    r.run_polarisation = 3;
    r.run_polarisation_ratio = {0.25, -0.5};
    r.aperture_radius = 0.021;
    r.aperture_wall = 5.8e7;
    r.run_mode_rotation = 0.125;
    for (Array2<cplx>* a :
         {&r.aperture_te_z, &r.aperture_tm_z, &r.aperture_te_beta, &r.aperture_tm_beta, &r.aperture_te_fwd,
          &r.aperture_tm_fwd, &r.aperture_te_bwd, &r.aperture_tm_bwd, &r.ext_current_a, &r.ext_current_b}) {
        const bool ext = a == &r.ext_current_a || a == &r.ext_current_b;
        // Without exterior rows the current arrays get no columns either, so they are empty as
        // after loading a file that has no exterior.
        a->assign(ext ? nc : nr, ext ? (nc > 0 ? nf : 0) : nf);
        for (cplx& v : a->data)
            v = {next(), -next()};
    }
    for (Array2<double>* a : {&r.aperture_te_kc, &r.aperture_tm_kc}) {
        a->assign(nr, nf);
        for (double& v : a->data)
            v = next();
    }
    for (std::vector<double>* v :
         {&r.mode_te_jm, &r.mode_tm_djm, &r.mode_te_roots, &r.mode_tm_roots, &r.mode_te_norm, &r.mode_tm_norm}) {
        v->resize(static_cast<std::size_t>(nr));
        for (double& e : *v)
            e = next();
    }
    // The counts must agree with each other or the file is refused: two current rows per basis
    // function, so nc is even, and nc + 3 nodes. For nc = 8 that is 4 basis functions and 11
    // nodes, and np may be at most 4.
    if (nc > 0) {
        r.ext_n_basis = nc / 2;
        r.ext_n_nodes = nc + 3;
        r.ext_n_pieces = 2 * nc;
        r.ext_node_rho.resize(static_cast<std::size_t>(nc + 3));
        r.ext_node_z.resize(static_cast<std::size_t>(nc + 3));
        for (double& e : r.ext_node_rho)
            e = next();
        for (double& e : r.ext_node_z)
            e = -next();
        r.ext_n_type0_pts = np;
        r.ext_n_type2_pts = nq;
        r.ext_type0_pts.resize(2 * static_cast<std::size_t>(np));
        r.ext_type2_pts.resize(2 * static_cast<std::size_t>(nq));
        r.ext_type0_val.resize(2 * static_cast<std::size_t>(np) * nf);
        r.ext_type2_val.resize(2 * static_cast<std::size_t>(nq) * nf);
        for (double& e : r.ext_type0_pts)
            e = next();
        for (double& e : r.ext_type2_pts)
            e = next();
        for (cplx& e : r.ext_type0_val)
            e = {next(), next()};
        for (cplx& e : r.ext_type2_val)
            e = {next(), next()};
    }
    r.radiated_power.resize(static_cast<std::size_t>(nf));
    r.refl_coef.resize(static_cast<std::size_t>(nf));
    for (double& e : r.radiated_power)
        e = next();
    for (cplx& e : r.refl_coef)
        e = {next(), next()};
    return r;
}

Bytes write(const COR_HORN_MM_RUN& r, const std::string& name)
{
    // Starts at -1 so that a call that never sets the status can't pass for success.
    int status = -1;
    // The call takes a record it may change, as reading does, so the const original is handed over
    // as a copy.
    COR_HORN_MM_RUN copy = r;
    COR_HORN_MODE_MATCH_FILE_RW(0, temp_path(name), 1, copy, status);
    // EXPECT instead of ASSERT, since gtest's fatal assertions can't be used in a function that
    // returns a value.
    EXPECT_EQ(status, 0);
    return slurp(temp_path(name));
}

int read(COR_HORN_MM_RUN& r, const std::string& name)
{
    int status = -1;
    COR_HORN_MODE_MATCH_FILE_RW(0, temp_path(name), 2, r, status);
    return status;
}

TEST(ResultsFile, LayoutOfARunWithoutExterior)
{
    const Bytes b = write(make_run(2, 1), "plain");
    // 216 header bytes, 144 per row and frequency (288), 48 per row (96) and 24 per frequency give
    // 624. Fatal, because the reads below don't check their offsets.
    ASSERT_EQ(b.size(), 624u);
    std::string title(b.begin(), b.begin() + 132);
    EXPECT_EQ(title, "ZORAL BINARY DATA VERSION" + std::string(107, ' '));
    EXPECT_EQ(at<std::int32_t>(b, 132), 2);
    EXPECT_EQ(at<std::int32_t>(b, 136), 2);  // rows
    EXPECT_EQ(at<std::int32_t>(b, 144), 1);  // frequencies
    EXPECT_EQ(at<double>(b, 164), 0.25);     // polarisation ratio
    EXPECT_EQ(at<double>(b, 192), 0.021);    // radius, conductivity, rotation
    EXPECT_EQ(at<double>(b, 200), 5.8e7);
    EXPECT_EQ(at<double>(b, 208), 0.125);
    // make_run is deterministic, so a second call gives the values that were written; the first
    // aperture value is 0.5 + 1.25 = 1.75.
    const COR_HORN_MM_RUN r = make_run(2, 1);
    EXPECT_EQ(at<double>(b, 216), r.aperture_te_z(0, 0).real());  // the aperture record
}

TEST(ResultsFile, RoundTripIsBitIdenticalWithAndWithoutExterior)
{
    for (int nq : {0, 2}) {
        const COR_HORN_MM_RUN original = make_run(3, 2, 8, 4, nq);
        const Bytes first = write(original, "trip");
        // Per frequency, an exterior row takes two complex currents (32 bytes) and a basis centre
        // two complex values (32). A node or a centre takes two doubles (16), and the two centre
        // counts take 8. The sum is 2288 bytes for nq = 0 and 2448 for nq = 2.
        EXPECT_EQ(first.size(),
                  216u + 144 * 3 * 2 + 48 * 3 + 24 * 2 + 32 * 8 * 2 + 16 * 11 + 8 + 16 * (4 + nq) + 32 * (4 + nq) * 2);
        COR_HORN_MM_RUN fresh;
        ASSERT_EQ(read(fresh, "trip"), 0);
        EXPECT_EQ(fresh.aperture_tm_bwd.data, original.aperture_tm_bwd.data);
        EXPECT_EQ(fresh.ext_current_b.data, original.ext_current_b.data);
        EXPECT_EQ(fresh.ext_type0_val, original.ext_type0_val);
        EXPECT_EQ(fresh.ext_type2_pts.size(), 2u * nq);
        EXPECT_EQ(fresh.refl_coef, original.refl_coef);
        EXPECT_EQ(fresh.aperture_wall, 5.8e7);
        // Writing the loaded record again also covers the fields not compared one by one above.
        EXPECT_EQ(write(fresh, "trip_again"), first);
    }
}

TEST(ResultsFile, VersionOneFileLoadsWithDefaults)
{
    Bytes v2 = write(make_run(2, 2), "v2");
    // Version 1: no polarisation ratio (164..179) and no conductivity (200..207).
    Bytes v1(v2.begin(), v2.begin() + 164);
    // Keeps bytes 180 to 199, the exterior counts and the radius. Dropping 16 and then 8 bytes
    // moves the aperture record from byte 216 to 192.
    v1.insert(v1.end(), v2.begin() + 180, v2.begin() + 200);
    v1.insert(v1.end(), v2.begin() + 208, v2.end());
    const std::int32_t one = 1;
    // The version lies before the first removed range, so its offset is the same in both versions.
    std::memcpy(v1.data() + 132, &one, 4);
    spit(temp_path("v1"), v1);
    COR_HORN_MM_RUN r;
    ASSERT_EQ(read(r, "v1"), 0);
    // The source run held 5.8e7 and a non-zero ratio, so these two values can only be the reader's
    // defaults.
    EXPECT_EQ(r.aperture_wall, 33000000.0);
    EXPECT_EQ(r.run_polarisation_ratio, cplx{});
    EXPECT_EQ(r.run_mode_rotation, 0.125);
    EXPECT_EQ(r.aperture_te_z.data, make_run(2, 2).aperture_te_z.data);
    EXPECT_EQ(r.refl_coef, make_run(2, 2).refl_coef);
}

TEST(ResultsFile, RefusesForeignCorruptAndTruncatedFilesLeavingTheRecord)
{
    const Bytes good = write(make_run(3, 2, 8, 4, 1), "good");
    std::vector<Bytes> bad;
    // Each variant starts from a fresh copy of the good file, so it is refused for this one
    // changed integer.
    auto with = [&](std::size_t offset, std::int32_t v) {
        Bytes b = good;
        std::memcpy(b.data() + offset, &v, 4);
        bad.push_back(b);
    };
    for (std::int32_t version : {0, -1, 3})
        with(132, version);
    Bytes lower = good;
    lower[0] = 'z';
    bad.push_back(lower);
    Bytes blank = good;
    blank[131] = 0;
    bad.push_back(blank);
    // The cuts fall at the very start, in the title, in the rest of the header, in the aperture
    // record (bytes 216 to 1223 here) and one byte before the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{200}, std::size_t{620}, good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    with(136, 0x7fffffff);  // counts far beyond the file: refused before any allocation
    with(144, 0x7fffffff);
    with(140, 0x7fffffff);
    with(184, 0x7fffffff);  // node count
    // Its sizes differ from the good file's 3 rows and 8 exterior rows, so a partial load would
    // show in the checks below.
    const COR_HORN_MM_RUN before = make_run(2, 1, 4, 1, 0);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        spit(temp_path("bad"), bad[i]);
        COR_HORN_MM_RUN r = before;
        EXPECT_EQ(read(r, "bad"), 1) << i;
        EXPECT_EQ(r.n_modes_max, 2) << i;
        EXPECT_EQ(r.exterior_size, 4) << i;
        EXPECT_EQ(r.aperture_te_z.data, before.aperture_te_z.data) << i;
        EXPECT_EQ(r.ext_current_a.data, before.ext_current_a.data) << i;
    }
    COR_HORN_MM_RUN r;
    EXPECT_EQ(read(r, "no_such_file_anywhere"), 1);
}

// A file the reader would refuse is not written: a run whose results hold a value that is not a
// number (in any record of reals) fails, and an earlier file of the name stays as it was.
TEST(ResultsFile, ARunHoldingAValueThatIsNoNumberWritesNoFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(COR_HORN_MM_RUN&)> damage;
    };
    // The cases reach the header, aperture, exterior and frequency data, at the front or back of
    // an array, in the real part, the imaginary part or both.
    const Case cases[] = {
        {"an aperture impedance",
         [&](COR_HORN_MM_RUN& r) {
             r.aperture_te_z.data.front() = {nan, 0};
         }},
        {"a cut-off wavenumber", [&](COR_HORN_MM_RUN& r) { r.aperture_tm_kc.data.back() = inf; }},
        {"an exterior current",
         [&](COR_HORN_MM_RUN& r) {
             r.ext_current_b.data.back() = {0, -inf};
         }},
        {"an exterior node", [&](COR_HORN_MM_RUN& r) { r.ext_node_z.front() = nan; }},
        {"a basis centre's value",
         [&](COR_HORN_MM_RUN& r) {
             r.ext_type0_val.back() = {nan, nan};
         }},
        {"a reflection coefficient",
         [&](COR_HORN_MM_RUN& r) {
             r.refl_coef.back() = {inf, 0};
         }},
        {"the aperture radius", [&](COR_HORN_MM_RUN& r) { r.aperture_radius = nan; }},
    };
    const Bytes earlier = write(make_run(3, 2, 8, 4, 1), "no_number");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COR_HORN_MM_RUN r = make_run(3, 2, 8, 4, 1);
        c.damage(r);
        // Starts at 0 so that the expected 1 must come from the call.
        int status = 0;
        COR_HORN_MODE_MATCH_FILE_RW(0, temp_path("no_number"), 1, r, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(slurp(temp_path("no_number")), earlier);
    }
}

TEST(ResultsFile, SecondLargerFileFitsArraysSizedForTheFirst)
{
    // Exterior arrays sized for 3 frequencies in a record that claims 10: a later file with
    // 5 frequencies and the same exterior size must get arrays that hold it.
    COR_HORN_MM_RUN r = make_run(4, 10);
    write(make_run(2, 3, 50, 2, 0), "first");
    ASSERT_EQ(read(r, "first"), 0);
    EXPECT_EQ(r.n_freq_results, 10);  // aperture arrays kept: they were larger
    // 5 frequencies are fewer than the 10 the record claims but more than the 3 last loaded, so
    // the claimed count can't tell whether the exterior arrays are large enough.
    const COR_HORN_MM_RUN second = make_run(2, 5, 50, 2, 0);
    write(second, "second");
    ASSERT_EQ(read(r, "second"), 0);
    ASSERT_GE(r.ext_current_a.cols, 5);
    // Compared element by element, since the loaded array may have more columns than the file has
    // frequencies.
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(r.ext_current_a(i, f), second.ext_current_a(i, f));
    ASSERT_GE(r.ext_type0_val.size(), 2u * 2 * 5);
    // 2 values for each of 2 centres at 5 frequencies make 20, so index 19 is the last one the
    // file holds.
    EXPECT_EQ(r.ext_type0_val[19], second.ext_type0_val[19]);
    // A file without exterior releases the exterior currents.
    write(make_run(2, 1), "plain_again");
    ASSERT_EQ(read(r, "plain_again"), 0);
    EXPECT_EQ(r.exterior_size, 0);
    EXPECT_TRUE(r.ext_current_a.empty());
    // The file has 2 rows, but the larger aperture arrays of 4 rows are kept.
    EXPECT_EQ(r.n_modes_max, 4);
}

}  // namespace
}  // namespace zoral
