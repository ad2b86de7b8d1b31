// field_storage_e2e_test.cpp — zoral-analysis writes the pattern cuts of an analysed horn from
// command files: the legacy cut file's layout, EDI and legacy files alike, the physics of the stored
// pattern (on-axis level against the run's directivity, the power over the sphere), adding and
// subtracting, a field computed in a new process from the binary results file, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <sstream>

#include "get_modes_support.h"

#include "util/constants.h"

namespace {

using get_modes_test::EdiReader;
using get_modes_test::has;
using get_modes_test::run_commands;
using zoral::pi;
using cplx = std::complex<double>;
namespace fs = std::filesystem;

// The analysis road: 8 to 12 GHz, a 10 mm copper waveguide radiating TE11 (x-polarised), exterior off.
std::string horn(bool analyse)
{
    // Without get_modes the text only creates and sets the objects. A run on it then has field
    // values only if horn1.bin from an earlier analysis lies in the same directory; in an empty
    // one the horn counts as not analysed. The text ends with a line break, so callers append
    // further commands directly.
    return get_modes_test::frequencies(8.0, 12.0, 3) +
           "command object wg create circular_waveguide_section\n"
           "command object wg set ( conductivity : 58000000.0 S/m, radius : 10.0 mm, length : 50.0 mm )\n"
           "command object horn1 create corrugated_horn_mode_matching\n"
           "command object horn1 set ( frequency : ref(f1), horn : ref(wg), exterior_analysis : off, "
           "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n" +
           std::string(analyse ? "command object horn1 get_modes\n" : "");
}

// A far-field spherical polar cut object.
std::string cut(const std::string& name, const std::string& file, const std::string& format, const std::string& pol,
                const std::string& phi = "start: 0.0, end: 90.0, np: 3",
                const std::string& theta = "start: 0.0, end: 180.0, np: 181")
{
    // The phi and theta texts go unchanged into struct( ... ). The defaults give three cuts at 0,
    // 45 and 90 degrees with 181 theta values one degree apart; the counts 3 and 181 return in the
    // size checks and index formulas of the tests, so a change here must be made there too.
    return "command object " + name +
           " create spherical_cut\n"
           "command object " +
           name + " set ( file_name : \"" + file + "\", file_format : " + format + ", polarisation : " + pol +
           ", near_far : far, e_h : e_field, theta_range : struct(" + theta + "), phi_range : struct(" + phi +
           "), cut_type : polar )\n";
}

// Sends word (get_field, add_field or subtract_field) to the cut object. The source is fixed as
// horn1, so the commands from horn() must come before it.
std::string message(const std::string& name, const std::string& word)
{
    return "command object " + name + " " + word + " ( source : ref(horn1) )\n";
}

std::vector<std::string> file_lines(const zoral_test::ScratchDir& dir, const std::string& name)
{
    return zoral_test::lines(dir.read(name));
}

// The complex values of a legacy cut file's point lines, block after block.
struct CutBlock {
    // The second line of the block as it stands in the file; the title line before it is not kept.
    std::string header;
    // There are always three slots per point. In a file with two components the third stays zero.
    std::vector<std::array<cplx, 3>> points;
};
// A block is a title line, a header line and one line per point, so the caller must pass the
// number of points the file was written with: 1647 lines with 181 points give 9 blocks of 183
// lines. A file that ends early gives a short last block instead of a read past the end, which is
// why callers check the number of lines or blocks before they index the points.
std::vector<CutBlock> blocks(const std::vector<std::string>& lines, int points, int components)
{
    std::vector<CutBlock> out;
    for (std::size_t i = 0; i + 1 < lines.size();) {
        CutBlock b;
        b.header = lines[i + 1];
        i += 2;
        for (int k = 0; k < points && i < lines.size(); ++k, ++i) {
            std::array<cplx, 3> v{};
            // One component fills 36 columns, 18 for the real part and 18 for the imaginary part:
            // component 1 is read from columns 36 and 54. Asking for more components than the line
            // holds makes substr or stod throw.
            for (int c = 0; c < components; ++c)
                v[static_cast<std::size_t>(c)] = {std::stod(lines[i].substr(36 * c, 18)),
                                                  std::stod(lines[i].substr(36 * c + 18, 18))};
            b.points.push_back(v);
        }
        out.push_back(b);
    }
    return out;
}

// A figure for the test report (the XML output), in exponent form.
std::string figure(double v)
{
    // Exponent form keeps small deviations readable: 1e-12 becomes 1.000e-12, where std::to_string
    // would give 0.000000.
    std::ostringstream s;
    s.precision(3);
    s << std::scientific << v;
    return s.str();
}

// The variable of an EDI file that has the class; empty when none has.
std::string variable_of_class(const EdiReader& edi, const std::string& cls)
{
    // The name of the variable is not fixed in the tests, so it is looked up by class; the first
    // match in the reader's order is taken.
    for (const std::string& v : edi.variables())
        if (edi.class_of(v) == cls)
            return v;
    return {};
}

// How far the values an EDI file stores lie from the legacy file's cut blocks (frequency-major,
// then cut): the largest difference and the largest legacy value. stored(f, cut, point, component).
struct Agreement {
    // Both are absolute amounts. Callers set worst against largest, so that points near a null of
    // the pattern are not judged by their own tiny level.
    double worst = 0, largest = 0;
};
// The callback hides the order in which the EDI file stores its values, which differs between far
// and near fields. Nothing is checked for range here: b must hold frequencies times cuts blocks
// with the given points, which the callers ensure through the sizes they assert first.
Agreement compare(const std::vector<CutBlock>& b, int frequencies, int cuts, int points, int components,
                  const std::function<cplx(int, int, int, int)>& stored)
{
    Agreement a;
    for (int f = 0; f < frequencies; ++f)
        for (int k = 0; k < cuts; ++k)
            for (int i = 0; i < points; ++i)
                for (int c = 0; c < components; ++c) {
                    // Cuts run fastest in the legacy file: with 3 cuts, the third frequency (f =
                    // 2) and the second cut (k = 1) are block 7.
                    const cplx legacy = b[static_cast<std::size_t>(cuts * f + k)]
                                            .points[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
                    // The difference is taken between complex values, so an error in phase counts
                    // as much as one in amplitude.
                    a.worst = std::max(a.worst, std::abs(stored(f, k, i, c) - legacy));
                    a.largest = std::max(a.largest, std::abs(legacy));
                }
    return a;
}

// One get_modes run for the suite; the tests then start new processes in its directory, which
// reload the analysed horn from horn1.bin.
class FieldStorageRun : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It leaves horn1.bin, horn1.edi and cut1.cut in
    // the directory for the tests. The exit status is not checked here; the tests assert it
    // themselves, so a failed analysis is reported in each of them with its screen text.
    static void SetUpTestSuite()
    {
        dir_ = new zoral_test::ScratchDir("zoral_field_storage_", zoral_test::ScratchName::numbered);
        const auto r = run_commands(
            *dir_, horn(true) + cut("cut1", "cut1.cut", "kavro", "theta_phi") + message("cut1", "get_field"));
        first_ = new get_modes_test::Run(r);
    }
    static void TearDownTestSuite()
    {
        delete first_;
        delete dir_;
    }
    // Static because the framework makes a new fixture object for each test. The directory is
    // shared as well, so a test must not leave cut1.cut changed: the other tests write under other
    // names, and the refused additions to it check that it stayed as it was.
    static zoral_test::ScratchDir* dir_;
    static get_modes_test::Run* first_;
};
zoral_test::ScratchDir* FieldStorageRun::dir_ = nullptr;
get_modes_test::Run* FieldStorageRun::first_ = nullptr;

// Checks the file written by the suite's own run, first as text and then as numbers. Three
// frequencies times three cuts give nine blocks, with the cut angle changing fastest.
TEST_F(FieldStorageRun, LegacyCutFileLayoutAndThePolarCutsAzimuth)
{
    ASSERT_EQ(first_->exit_status, 0) << first_->screen << first_->log;
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(first_->out),
        {"  Source : horn1", "  Frequency No. :     1 Beam No. :     1", "  Frequency No. :     2 Beam No. :     1",
         "  Frequency No. :     3 Beam No. :     1"}))
        << first_->out;
    // A horn radiates one beam: every block of the file is beam 1.
    EXPECT_FALSE(has(first_->out, "Beam No. :     2")) << first_->out;
    const std::vector<std::string> lines = file_lines(*dir_, "cut1.cut");
    // 3 frequencies x 3 cuts x (2 heading lines + 181 points) = 1647 lines. This must hold before
    // the fixed line positions below are used.
    ASSERT_EQ(lines.size(), 3u * 3u * (2u + 181u));
    const std::vector<CutBlock> b = blocks(lines, 181, 2);
    ASSERT_EQ(b.size(), 9u);
    // The angles 0, 45 and 90 degrees as the file writes them, with a mantissa below one: 45 is
    // 0.45E+02.
    const char* angles[] = {"  0.0000000000E+00", "  0.4500000000E+02", "  0.9000000000E+02"};
    for (std::size_t k = 0; k < b.size(); ++k) {
        // Index of the block's title line: block 4, the 45-degree cut of the second frequency,
        // starts at line index 732.
        const std::size_t first = k * 183;
        // The title has 18 characters and is filled with blanks to 132, so the trailing blanks are
        // part of the layout.
        EXPECT_EQ(lines[first], "Field data in cuts" + std::string(132 - 18, ' '));
        // The header opens with the start angle, the step and the number of points: 180 degrees
        // over 180 intervals gives a step of 1. Within a frequency only the cut angle differs,
        // hence angles[k % 3].
        EXPECT_EQ(b[k].header,
                  std::string("  0.0000000000E+00  0.1000000000E+01  181") + angles[k % 3] + "    1    1    2");
        for (std::size_t i = 2; i < 183; ++i)
            ASSERT_EQ(lines[first + i].size(), 72u) << first + i;
        // x-polarised TE11: no E_phi in the phi = 0 plane, no E_theta in the phi = 90 plane.
        double largest = 0, theta_part = 0, phi_part = 0;
        // The largest value is taken over both components of the block, so the component that
        // should vanish is measured against the one that carries the field.
        for (const auto& p : b[k].points) {
            largest = std::max({largest, std::abs(p[0]), std::abs(p[1])});
            theta_part = std::max(theta_part, std::abs(p[0]));
            phi_part = std::max(phi_part, std::abs(p[1]));
        }
        // Blocks 0, 3 and 6 are the phi = 0 cuts, blocks 2, 5 and 8 the phi = 90 cuts. At 45
        // degrees both components are present, so neither is tested there.
        if (k % 3 == 0) {
            EXPECT_LE(phi_part, 1e-10 * largest) << "block " << k;
        } else if (k % 3 == 2) {
            EXPECT_LE(theta_part, 1e-10 * largest) << "block " << k;
        }
    }
}

// Writes the same cut in both formats from one process, compares them value by value, then uses
// the EDI values for the axis level and for adding to the file. The steps build on each other: the
// values read before add_field are the reference for the doubled file.
TEST_F(FieldStorageRun, EdiAndLegacyAgreeAndTheAxisLevelIsTheDirectivity)
{
    ASSERT_EQ(first_->exit_status, 0) << first_->screen;
    const auto r = run_commands(*dir_, horn(false) + cut("ce", "cut1.edi", "edi", "linear") +
                                           cut("ck", "cut1k.cut", "kavro", "linear") + message("ce", "get_field") +
                                           message("ck", "get_field"));
    ASSERT_EQ(r.exit_status, 0) << r.screen << r.log;
    EdiReader edi((dir_->path() / "cut1.edi").string());
    ASSERT_TRUE(edi.ok());
    const std::string pattern = variable_of_class(edi, "Field:RadiationPattern");
    ASSERT_FALSE(pattern.empty());
    // Frequency, theta, phi and component, 3258 values in all. The index formula below is valid
    // for exactly these sizes.
    EXPECT_EQ(edi.sizes(pattern), (std::vector<int>{3, 181, 3, 2}));
    const std::vector<cplx> values = edi.complexes(pattern);
    const std::vector<CutBlock> b = blocks(file_lines(*dir_, "cut1k.cut"), 181, 2);
    // Nine blocks must be there before compare() indexes them without a range check.
    ASSERT_EQ(b.size(), 9u);
    // EDI order: frequency fastest, then theta, phi, component.
    auto at = [&](int f, int t, int p, int c) {
        // For f = 1, t = 2, p = 1, c = 0 the index is 1 + 3 * (2 + 181) = 550; the second
        // component lies 3 * 181 * 3 = 1629 further on.
        return values[static_cast<std::size_t>(f + 3 * (t + 181 * (p + 3 * c)))];
    };
    // compare() hands over the cut before the point, while at() wants theta before phi, so the
    // lambda swaps the two.
    const Agreement a = compare(b, 3, 3, 181, 2, [&](int f, int p, int t, int c) { return at(f, t, p, c); });
    const double worst = a.worst, largest = a.largest;
    // The legacy file holds decimal text, so the two files can agree only to within rounding, not
    // exactly.
    EXPECT_LE(worst, 1e-9 * largest);
    RecordProperty("edi_legacy_worst_relative", figure(worst / largest));

    // On axis the co-polar |E|^2 is the directivity that get_modes wrote, and the cross-polar vanishes.
    EdiReader result((dir_->path() / "horn1.edi").string());
    const std::vector<double> directivity = result.doubles("horn1_OnAxisDirectivity");
    ASSERT_EQ(directivity.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        // Theta index 0 is the axis, and component 0 is the co-polar one. std::norm is already the
        // squared magnitude, hence the factor 10 and not 20: a magnitude of 10 gives 100 and so 20
        // dB.
        const double level = 10 * std::log10(std::norm(at(f, 0, 0, 0)));
        // A difference of 0.01 dB is about 0.23 percent in power.
        EXPECT_NEAR(level, directivity[static_cast<std::size_t>(f)], 0.01) << "frequency " << f + 1;
        RecordProperty("axis_level_minus_directivity_dB_" + std::to_string(f + 1),
                       figure(level - directivity[static_cast<std::size_t>(f)]));
        EXPECT_LE(std::abs(at(f, 0, 0, 1)), 1e-8 * std::abs(at(f, 0, 0, 0)));
    }

    // add_field doubles every value of the EDI file; a changed phi range is refused, the file kept.
    const auto add =
        run_commands(*dir_, horn(false) + cut("ce", "cut1.edi", "edi", "linear") + message("ce", "add_field"));
    ASSERT_EQ(add.exit_status, 0) << add.screen << add.log;
    {
        EdiReader doubled((dir_->path() / "cut1.edi").string());
        // Read under the variable name found before the addition, so this also requires add_field
        // to keep the name.
        const std::vector<cplx> twice = doubled.complexes(pattern);
        // Equal sizes keep the loop below inside both arrays.
        ASSERT_EQ(twice.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_LE(std::abs(twice[i] - 2.0 * values[i]), 1e-12 * largest) << i;
    }
    // Taken after the addition, so the refused run must leave the doubled values in place. Its phi
    // range, 0 to 180 with 3 cuts, has the same number of points as the stored one; only the
    // angles differ, so a comparison of sizes alone would not refuse it.
    const std::string before = dir_->read("cut1.edi");
    const auto refused =
        run_commands(*dir_, horn(false) + cut("ce", "cut1.edi", "edi", "linear", "start: 0.0, end: 180.0, np: 3") +
                                message("ce", "add_field"));
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_TRUE(has(refused.log, "Scan range of field in file differs from scan range of field to be added"))
        << refused.log;
    EXPECT_EQ(dir_->read("cut1.edi"), before);
}

// Directivity integrated over all directions gives 4 pi, and the far field is scaled so that its
// squared magnitude is the directivity. The sum over the sphere therefore tests that scaling away
// from the axis too.
TEST_F(FieldStorageRun, PowerOverAFullSphereOfCutsIsFourPi)
{
    ASSERT_EQ(first_->exit_status, 0) << first_->screen;
    // 180 polar cuts 2 degrees apart, theta in 1 degree steps: 32580 points in one partition.
    const auto r = run_commands(
        *dir_, horn(false) + cut("sphere", "sphere.edi", "edi", "linear", "start: 0.0, end: 358.0, np: 180") +
                   message("sphere", "get_field"));
    ASSERT_EQ(r.exit_status, 0) << r.screen << r.log;
    EdiReader edi((dir_->path() / "sphere.edi").string());
    const std::string pattern = variable_of_class(edi, "Field:RadiationPattern");
    const std::vector<cplx> v = edi.complexes(pattern);
    // 97740 values per component, twice. The check keeps the index in the sum within the array.
    ASSERT_EQ(v.size(), 3u * 181u * 180u * 2u);
    // The steps must match the ranges in the command. The phi range stops at 358 degrees because a
    // cut at 360 would count the phi = 0 half-plane twice. For a constant squared magnitude of 1
    // the sum comes to nearly 2 * 2 pi = 4 pi.
    const double d_theta = pi / 180, d_phi = 2 * pi / 180;
    for (int f = 0; f < 3; ++f) {
        double sum = 0;
        for (int p = 0; p < 180; ++p)
            for (int t = 0; t < 181; ++t) {
                // Both polarisation components carry power, so both are added. The phi dimension
                // is 180 here, which makes the second component start at 3 * 181 * 180 = 97740.
                double e2 = 0;
                for (int c = 0; c < 2; ++c)
                    e2 += std::norm(v[static_cast<std::size_t>(f + 3 * (t + 181 * (p + 180 * c)))]);
                // The sine is the area weight of the sphere and vanishes at both poles, so the end
                // points need no half weight.
                sum += e2 * std::sin(t * d_theta) * d_theta * d_phi;
            }
        EXPECT_NEAR(sum / (4 * pi), 1.0, 0.01) << "frequency " << f + 1;
        RecordProperty("sphere_power_over_4pi_" + std::to_string(f + 1), figure(sum / (4 * pi)));
    }
}

// Works on cut1b.cut as a chain: get_field writes it, add_field doubles it, subtract_field brings
// it back. The steps cannot be reordered. cut1.cut stays the untouched reference and is then the
// target of additions that must be refused.
TEST_F(FieldStorageRun, NewProcessAddSubtractAndRefusedAddsOnTheLegacyFile)
{
    ASSERT_EQ(first_->exit_status, 0) << first_->screen;
    const std::string original = dir_->read("cut1.cut");
    // A new process reloads the horn from horn1.bin and writes the same file byte for byte.
    const auto again = run_commands(
        *dir_, horn(false) + cut("cut1", "cut1b.cut", "kavro", "theta_phi") + message("cut1", "get_field"));
    ASSERT_EQ(again.exit_status, 0) << again.screen << again.log;
    EXPECT_EQ(dir_->read("cut1b.cut"), original);

    // rfind with position 0 matches only at the start of a name, so this is a prefix test. It is
    // used after the addition and after each refusal, to show that neither path leaves a tmp_ file
    // behind.
    auto no_temporary_files = [&] {
        for (const auto& e : fs::directory_iterator(dir_->path()))
            EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
    };
    const auto add = run_commands(
        *dir_, horn(false) + cut("cut1", "cut1b.cut", "kavro", "theta_phi") + message("cut1", "add_field"));
    ASSERT_EQ(add.exit_status, 0) << add.screen << add.log;
    // The original can stand for the content of cut1b.cut before the addition, because the two
    // were just found equal.
    const std::vector<CutBlock> once = blocks(zoral_test::lines(original), 181, 2);
    const std::vector<CutBlock> twice = blocks(file_lines(*dir_, "cut1b.cut"), 181, 2);
    ASSERT_EQ(twice.size(), once.size());
    for (std::size_t k = 0; k < once.size(); ++k) {
        // Adding may change only the values; angles, counts and codes in the header must stay as
        // they were.
        EXPECT_EQ(twice[k].header, once[k].header);
        // The tolerance is relative to the single value, which is stricter than relative to the
        // largest one. The small constant lets values that are zero pass.
        for (std::size_t i = 0; i < 181; ++i)
            for (std::size_t c = 0; c < 2; ++c)
                ASSERT_LE(std::abs(twice[k].points[i][c] - 2.0 * once[k].points[i][c]),
                          1e-9 * std::abs(once[k].points[i][c]) + 1e-20)
                    << k << " " << i;
    }
    no_temporary_files();
    const auto subtract = run_commands(
        *dir_, horn(false) + cut("cut1", "cut1b.cut", "kavro", "theta_phi") + message("cut1", "subtract_field"));
    ASSERT_EQ(subtract.exit_status, 0) << subtract.screen;
    const std::vector<CutBlock> back = blocks(file_lines(*dir_, "cut1b.cut"), 181, 2);
    // Doubling and subtracting must give the first values again. The constant part of the
    // tolerance is larger than after the addition, since these values have gone through two rounds
    // of being written and read.
    for (std::size_t k = 0; k < once.size(); ++k)
        for (std::size_t i = 0; i < 181; ++i)
            for (std::size_t c = 0; c < 2; ++c)
                ASSERT_LE(std::abs(back[k].points[i][c] - once[k].points[i][c]),
                          1e-9 * std::abs(once[k].points[i][c]) + 1e-15);

    // The setup, when given, must succeed and makes the file. The commands must then fail with the
    // text in the log and leave the file as it was; an empty file name means that there is no file
    // to compare.
    struct Refusal {
        const char* name;
        std::string setup, commands, text, file;
    };
    // In the case of other frequencies, f2 has the same 8 to 12 GHz and the same count of 3 as the
    // horn's own object. The refusal therefore rests on which object is named, not on the
    // frequency values.
    const Refusal refusals[] = {
        {"other polarisation", "", cut("cut1", "cut1.cut", "kavro", "linear") + message("cut1", "add_field"),
         "Cannot add/subtract cut : Inconsistent polarisation", "cut1.cut"},
        // The object says its stored field belongs to another frequency object than the source's.
        {"other frequencies", "",
         "command object f2 create frequency_range\n"
         "command object f2 set ( frequency_range : struct(start_frequency: 8 GHz, end_frequency: 12 GHz, "
         "number_of_frequencies: 3) )\n" +
             cut("cut1", "cut1.cut", "kavro", "theta_phi") + "command object cut1 set ( frequency : ref(f2) )\n" +
             message("cut1", "add_field"),
         "Frequency inconsistency of fields", "cut1.cut"},
        {"missing file", "", cut("cut1", "missing.cut", "kavro", "theta_phi") + message("cut1", "add_field"),
         "The file missing.cut does not exist", ""},
        {"missing file, subtracted", "",
         cut("cut1", "missing.cut", "kavro", "theta_phi") + message("cut1", "subtract_field"),
         "The file missing.cut does not exist", ""},
        // The codes of the file match, so the refusal comes after the opening; the file stays.
        {"power", cut("pw", "power.cut", "kavro", "power") + message("pw", "get_field"),
         cut("pw", "power.cut", "kavro", "power") + message("pw", "add_field"),
         "Field addition is not allowed with the specified polarisation components", "power.cut"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        if (!c.setup.empty()) {
            ASSERT_EQ(run_commands(*dir_, horn(false) + c.setup).exit_status, 0);
        }
        // Read after the setup and before the refused run, since the setup may be what creates the
        // file.
        const std::string kept = c.file.empty() ? "" : dir_->read(c.file);
        const auto r = run_commands(*dir_, horn(false) + c.commands);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_TRUE(has(r.log, c.text)) << r.log;
        if (!c.file.empty()) {
            // Without this, an empty file before and after would count as kept.
            EXPECT_FALSE(kept.empty());
            EXPECT_EQ(dir_->read(c.file), kept);
        }
        no_temporary_files();
    }
    // A refused addition or subtraction must not create its target as an empty file.
    EXPECT_FALSE(dir_->exists("missing.cut"));
}

// A planar cut in the aperture plane: the near field of the analysed horn.
std::string planar(const std::string& name, const std::string& file, const std::string& format,
                   const std::string& rho = "start: 0.0, end: 10.0, np: 11, rho_unit: mm")
{
    // The distance 0 puts the cut in the aperture plane. The default rho range ends at 10 mm,
    // exactly the radius of the waveguide in horn(), so its last point lies on the rim; a larger
    // end is outside and is refused.
    return "command object " + name +
           " create planar_cut\n"
           "command object " +
           name + " set ( file_name : \"" + file + "\", file_format : " + format +
           ", polarisation : linear, e_h : e_field, rho_range : struct(" + rho +
           "), phi_range : struct(start: 0.0, end: 90.0, np: 2), near_dist : 0.0 m, cut_type : radial )\n";
}

// Compares both formats for a near field, which has three components instead of two and another
// order of dimensions in the EDI file than the far-field pattern.
TEST_F(FieldStorageRun, ApertureFieldOnAPlanarCutInBothFormats)
{
    ASSERT_EQ(first_->exit_status, 0) << first_->screen;
    const auto r = run_commands(*dir_, horn(false) + planar("pc", "pc.cut", "kavro") + planar("pe", "pc.edi", "edi") +
                                           message("pc", "get_field") + message("pe", "get_field"));
    ASSERT_EQ(r.exit_status, 0) << r.screen << r.log;
    const std::vector<std::string> lines = file_lines(*dir_, "pc.cut");
    // 3 frequencies x 2 cuts x (2 heading lines + 11 points) = 78 lines.
    ASSERT_EQ(lines.size(), 3u * 2u * 13u);
    // Header of the first block. The rho range of 0 to 10 mm in 11 points gives the step 1; the
    // header of the second block, 13 lines later, differs only in its phi of 90 degrees.
    EXPECT_EQ(lines[1], "  0.0000000000E+00  0.1000000000E+01   11  0.0000000000E+00    3    1    3");
    EXPECT_EQ(lines[14], "  0.0000000000E+00  0.1000000000E+01   11  0.9000000000E+02    3    1    3");
    // Three components of 36 columns.
    EXPECT_EQ(lines[2].size(), 108u);
    const std::vector<CutBlock> b = blocks(lines, 11, 3);
    // Near field, Cartesian components: frequency, phi, Z (1), rho, component in the file's order.
    EdiReader edi((dir_->path() / "pc.edi").string());
    const std::string field = variable_of_class(edi, "FieldComponents:E");
    ASSERT_FALSE(field.empty());
    EXPECT_EQ(edi.sizes(field), (std::vector<int>{3, 2, 1, 11, 3}));
    const std::vector<cplx> v = edi.complexes(field);
    // Phi comes before rho here, and the Z dimension of length 1 drops out of the formula. For f =
    // 2, p = 1, rho = 0, c = 1 the index is 2 + 3 * (1 + 2 * 11) = 71.
    const Agreement a = compare(b, 3, 2, 11, 3, [&](int f, int p, int rho, int c) {
        return v[static_cast<std::size_t>(f + 3 * (p + 2 * (rho + 11 * c)))];
    });
    const double worst = a.worst, largest = a.largest;
    // Guards the comparison below: two files full of zeros would agree as well.
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(worst, 1e-9 * largest);
    // x-polarised TE11 on the axis: E is along x in both cuts.
    for (int k = 0; k < 6; ++k)
        EXPECT_LE(std::abs(b[static_cast<std::size_t>(k)].points[0][1]),
                  1e-9 * std::abs(b[static_cast<std::size_t>(k)].points[0][0]));

    // The last point, at 11 mm, lies 1 mm outside the aperture; that one point is enough to refuse
    // the run.
    const auto outside = run_commands(
        *dir_, horn(false) + planar("po", "po.cut", "kavro", "start: 0.0, end: 11.0, np: 11, rho_unit: mm") +
                   message("po", "get_field"));
    EXPECT_EQ(outside.exit_status, 1);
    EXPECT_TRUE(has(outside.log, "The aperture field is attempted evaluated outside the horn aperture."))
        << outside.log;
}

// The example command file as shipped: the corrugated horn with its outside analysed, and its pattern
// in the E-, 45-degree and H-planes written as a legacy cut file and an EDI field file; then a new
// process on the binary results file.
TEST(ExampleHornPattern, CutsAgreeMatchTheDirectivityAndCarryThePowerOfTheSphere)
{
    // Runs in a directory of its own, since the shipped example analyses its own horn and writes
    // its own horn1 files. The later process in this test depends on the files this first run
    // leaves here.
    const zoral_test::ScratchDir dir("zoral_example_pattern_");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    // The command file is named by its full path in the source tree, while the output files are
    // given relative to the scratch directory.
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    const zoral_test::RunResult run = zoral_test::run_in(dir.path(), {kmd, "e.out", "e.log"}, options);
    ASSERT_EQ(run.exit_status, 0) << run.out;

    EdiReader edi((dir.path() / "pattern.edi").string());
    const std::string pattern = variable_of_class(edi, "Field:RadiationPattern");
    // The same sizes as the default cut() ranges, which the index formula and the byte comparison
    // with again.cut both rely on.
    ASSERT_EQ(edi.sizes(pattern), (std::vector<int>{3, 181, 3, 2}));
    const std::vector<cplx> v = edi.complexes(pattern);
    auto at = [&](int f, int t, int p, int c) { return v[static_cast<std::size_t>(f + 3 * (t + 181 * (p + 3 * c)))]; };
    const std::vector<CutBlock> b = blocks(zoral_test::lines(dir.read("pattern.cut")), 181, 2);
    ASSERT_EQ(b.size(), 9u);
    const Agreement a = compare(b, 3, 3, 181, 2, [&](int f, int p, int t, int c) { return at(f, t, p, c); });
    const double worst = a.worst, largest = a.largest;
    EXPECT_LE(worst, 1e-9 * largest);
    RecordProperty("example_edi_legacy_worst_relative", figure(worst / largest));

    EdiReader result((dir.path() / "horn1.edi").string());
    const std::vector<double> directivity = result.doubles("horn1_OnAxisDirectivity");
    ASSERT_EQ(directivity.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const double level = 10 * std::log10(std::norm(at(f, 0, 0, 0)));
        // With the outside of the horn included in the analysis, the axis level must still match
        // the directivity in the results file.
        EXPECT_NEAR(level, directivity[static_cast<std::size_t>(f)], 0.01) << "frequency " << f + 1;
        RecordProperty("example_axis_level_minus_directivity_dB_" + std::to_string(f + 1),
                       figure(level - directivity[static_cast<std::size_t>(f)]));
        // The E- and H-plane cuts share the axis point: the same co-polar value there.
        EXPECT_LE(std::abs(at(f, 0, 0, 0) - at(f, 0, 2, 0)), 1e-9 * std::abs(at(f, 0, 0, 0)));
    }

    // A new process reloads the analysed horn from horn1.bin and samples the whole sphere.
    const auto sphere = zoral_test::run_on_objects(
        dir, "horn.kob", dir.read("horn.kob"),
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
        "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n" +
            cut("sphere", "sphere.edi", "edi", "linear", "start: 0.0, end: 358.0, np: 180") +
            message("sphere", "get_field") + cut("again", "again.cut", "kavro", "linear") +
            message("again", "get_field"),
        zoral_test::Stderr::merge);
    ASSERT_EQ(sphere.exit_status, 0) << sphere.screen;
    // The cut named again uses the default ranges and linear polarisation, the same as the
    // example's own cut. Its object name differs, so this holds only as long as the name does not
    // enter the file.
    EXPECT_EQ(dir.read("again.cut"), dir.read("pattern.cut")) << "the reloaded horn gives the same file byte for byte";
    EdiReader all((dir.path() / "sphere.edi").string());
    const std::vector<cplx> s = all.complexes(variable_of_class(all, "Field:RadiationPattern"));
    ASSERT_EQ(s.size(), 3u * 181u * 180u * 2u);
    const double d_theta = pi / 180, d_phi = 2 * pi / 180;
    for (int f = 0; f < 3; ++f) {
        // The same sum over the sphere as for the plain waveguide, with the two components written
        // out: p + 180 steps over the whole first component.
        double sum = 0;
        for (int p = 0; p < 180; ++p)
            for (int t = 0; t < 181; ++t)
                sum += (std::norm(s[static_cast<std::size_t>(f + 3 * (t + 181 * p))]) +
                        std::norm(s[static_cast<std::size_t>(f + 3 * (t + 181 * (p + 180)))])) *
                       std::sin(t * d_theta) * d_theta * d_phi;
        EXPECT_NEAR(sum / (4 * pi), 1.0, 0.01) << "frequency " << f + 1;
        RecordProperty("example_sphere_power_over_4pi_" + std::to_string(f + 1), figure(sum / (4 * pi)));
    }
}

// Each case runs alone in an empty directory and must end with exit status 1 and its text in the
// log. Some fail while an attribute is set, the others when the message is handled.
TEST(FieldStorageRefusals, SetAndMessageFailuresFromCommandFiles)
{
    struct Case {
        const char* name;
        std::string commands, text;
    };
    // Created but not set, so a case built on it adds just the attributes it needs.
    const std::string c2 = "command object c2 create spherical_cut\n";
    // A complete cut object, for the messages.
    const std::string c3 = cut("c3", "c3.cut", "kavro", "linear");
    // Cases with horn(false) have no horn1.bin to load. Apart from the one about the missing
    // analysis, they expect a text about the cut or its file, although the horn has no results.
    // The magnetic field case uses horn(true), so that its refusal cannot come from a missing
    // analysis.
    const Case cases[] = {
        {"format", c2 + "command object c2 set ( file_format : xml )\n", "Wrong file_format definition"},
        {"blank file name", c2 + "command object c2 set ( file_name : \" \" )\n",
         "Missing value in attribute \"file_name\"."},
        {"no source", c3 + "command object c3 get_field ( )\n", "Invalid message"},
        {"word of another class", c3 + "command object c3 get_modes\n", "Illegal message"},
        // The log shows texts without their leading blank.
        {"theta end below start", c2 + "command object c2 set ( theta_range : struct(start: 10.0, end: 5.0, np: 3) )\n",
         "The end theta-value must larger than or equal to the start theta-value."},
        {"np rounds to 0", c2 + "command object c2 set ( theta_range : struct(start: 0.0, end: 5.0, np: 0.4) )\n",
         "Invalid theta range"},
        {"negative near_dist", c2 + "command object c2 set ( near_dist : -1.0 m )\n", "Near_dist must not be negative"},
        {"near sphere of radius 0",
         horn(false) + c2 +
             "command object c2 set ( file_name : \"n.cut\", near_far : near, near_dist : 0.0 m, "
             "theta_range : struct(start: 0.0, end: 10.0, np: 3), phi_range : struct(start: 0.0, end: 0.0, np: 1) )\n" +
             message("c2", "get_field"),
         "Near-field sphere has zero or negative radius"},
        {"not analysed", horn(false) + c3 + message("c3", "get_field"),
         "Mode-matching must be performed prior to field evaluation"},
        {"magnetic far field of a horn",
         horn(true) +
             "command object c6 create spherical_cut\ncommand object c6 set ( file_name : \"h.cut\", "
             "file_format : kavro, e_h : h_field, theta_range : struct(start: 0.0, end: 10.0, np: 3), "
             "phi_range : struct(start: 0.0, end: 0.0, np: 1) )\n" +
             message("c6", "get_field"),
         "Only electric field can be computed"},
        // A file that is not there holds no field to add to: named as missing, and none is made.
        {"add to a missing EDI file", horn(false) + cut("c5", "none.edi", "edi", "linear") + message("c5", "add_field"),
         "The file none.edi does not exist"},
        {"subtract from a missing EDI file",
         horn(false) + cut("c5", "none.edi", "edi", "linear") + message("c5", "subtract_field"),
         "The file none.edi does not exist"},
        {"power in EDI", horn(false) + cut("c4", "c4.edi", "edi", "power") + message("c4", "get_field"),
         "Selected polarization not available for"},
        {"rho_phi of a planar cut in EDI",
         horn(false) +
             "command object pc create planar_cut\ncommand object pc set ( file_name : \"pc.edi\", "
             "polarisation : rho_phi, rho_range : struct(start: 0.0, end: 10.0, np: 3, rho_unit: mm), "
             "phi_range : struct(start: 0.0, end: 90.0, np: 2) )\n" +
             message("pc", "get_field"),
         "Selected polarization not available for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zoral_test::ScratchDir dir("zoral_field_refusal_");
        const auto r = run_commands(dir, c.commands);
        EXPECT_EQ(r.exit_status, 1) << r.screen;
        EXPECT_TRUE(has(r.log, c.text)) << r.log;
        // Checked for all cases, but it matters for the two that name none.edi: the refusal must
        // not create the file.
        EXPECT_FALSE(dir.exists("none.edi"));
        // A missing argument is warned about first; get_modes warns of the feed's cut-off.
        if (std::string(c.name) != "no source" && std::string(c.name) != "magnetic far field of a horn") {
            EXPECT_FALSE(has(r.log, "WARNING")) << r.log;
        }
    }
}

// Sets attributes only, with no source and no field run, and checks what the program prints for
// them.
TEST(FieldStorageSet, EchoLinesOfTheCutKinds)
{
    const zoral_test::ScratchDir dir("zoral_field_echo_");
    const auto r = run_commands(
        dir,
        "command object c1 create spherical_cut\n"
        "command object c1 set ( file_format : KAVRO, near_far : FAR, near_dist : 2.5 m, "
        "theta_range : struct(start: 0.0, end: 180.0, np: 181), phi_range : struct(start: 0.0, end: 90.0, np: 3) )\n"
        "command object p1 create planar_cut\n"
        "command object p1 set ( rho_range : struct(start: 10.0, end: 100.0, np: 11, rho_unit: mm) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen << r.log;
    // The order is that of the printout, not of the command: near_dist is set before the ranges
    // but printed after them. FAR comes back in lower case while KAVRO stays as typed, and the rho
    // values stay in the given unit, so 10 mm is printed as 0.100000E+02 mm and not in metres.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.out),
        {" ", "  The file format is : KAVRO", "  Near_far :far",
         "  Theta range : start   0.00000    end 180.00000    points   181",
         "  Phi range : start   0.00000    end  90.00000    points     3", "  Near_dist :  0.250000E+01 m",
         "  Rho range : start  0.100000E+02 mm  end  0.100000E+03 mm  points    11"}))
        << r.out;
}

}  // namespace
