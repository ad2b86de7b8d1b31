// swe_e2e_test.cpp — zoral-analysis on the example horn from command files: its field expanded into
// spherical waves (the coefficient file re-synthesises the directly computed far field, the EDI form
// holds the same coefficients conjugated) and sampled on spherical grids of the uv, theta_phi and
// elevation_and_azimuth kinds; the set, get_swe and get_field refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>

#include "get_modes_support.h"

#include "class/field_storage/swe_numerics/swe_numerics.h"
#include "util/constants.h"

namespace {

using cplx = std::complex<double>;
using get_modes_test::EdiReader;
using get_modes_test::has;
using zoral::pi;

// One frequency's block of a Q coefficient file.
struct SphBlock {
    // Counts from the block's third line. circle is the number of theta samples round a full
    // circle, 240 for n_theta = 121.
    int circle = 0, n_phi = 0, nmax = 0, mmax = 0;
    // Coefficients in file order, two per row: m = 0 first, then for each m above 0 the rows of -m
    // and +m together.
    std::vector<cplx> q;
};
// Reads one block per frequency and relies on a well-formed file: a number that does not parse
// makes std::stod throw and so fails the test.
std::vector<SphBlock> sph_blocks(const std::vector<std::string>& lines)
{
    std::vector<SphBlock> out;
    std::size_t i = 0;
    // A block is recognised by its first line. Any other text ends the reading, so a malformed
    // start shows up as too few blocks in the caller's size check.
    while (i < lines.size() && lines[i].rfind("File created by ORBA2 on ", 0) == 0) {
        SphBlock b;
        std::istringstream counts(lines[i + 2]);
        counts >> b.circle >> b.n_phi >> b.nmax >> b.mmax;
        // Eight header lines come before the line of m = 0.
        i += 8;
        for (int m = 0; m <= b.mmax; ++m) {
            ++i;  // the m line
            // n runs from max(1, m) to NMAX. For m above 0 both signs are stored, which doubles
            // the rows: NMAX 120 and m = 3 give 2 * 118 = 236.
            const int rows = m == 0 ? b.nmax : 2 * (b.nmax - m + 1);
            // A row has four fields of 24 characters, the real and imaginary parts of two
            // coefficients, starting at columns 0, 24, 48 and 72.
            for (int r = 0; r < rows; ++r, ++i)
                for (int k = 0; k < 2; ++k)
                    b.q.emplace_back(std::stod(lines[i].substr(48 * k, 24)),
                                     std::stod(lines[i].substr(48 * k + 24, 24)));
        }
        out.push_back(b);
    }
    return out;
}

// The polar cut blocks of a legacy cut file, far field, two components per point.
std::vector<std::vector<std::array<cplx, 2>>> cut_blocks(const std::vector<std::string>& lines, int points)
{
    // The two lines that head each cut are skipped, then each point's line gives four fields of 18
    // characters: real and imaginary part of both components. The caller has to know the number of
    // points. A file that ends early yields a short last block.
    std::vector<std::vector<std::array<cplx, 2>>> out;
    for (std::size_t i = 0; i + 1 < lines.size();) {
        i += 2;
        std::vector<std::array<cplx, 2>> b;
        for (int k = 0; k < points && i < lines.size(); ++k, ++i)
            b.push_back({cplx{std::stod(lines[i].substr(0, 18)), std::stod(lines[i].substr(18, 18))},
                         cplx{std::stod(lines[i].substr(36, 18)), std::stod(lines[i].substr(54, 18))}});
        out.push_back(b);
    }
    return out;
}

// Lines as the out file holds them: every line starts with one blank (its carriage-control column).
std::vector<std::string> out_lines(std::vector<std::string> lines)
{
    // The list was taken by value, so the blank goes into a copy and expected lines can be written
    // as plain literals.
    for (std::string& l : lines)
        l.insert(0, 1, ' ');
    return lines;
}

// Three decimals in scientific form for the test report: 0.000123456 becomes 1.235e-04.
std::string figure(double v)
{
    std::ostringstream s;
    s.precision(3);
    s << std::scientific << v;
    return s.str();
}

// The example horn analysed once; every test runs new processes on its horn1.bin.
class ExampleHorn : public ::testing::Test {
protected:
    // The analysis runs once for the suite because all tests share its result. Its success is only
    // recorded here, and each test asserts analysed_ first, so a failed analysis is reported there
    // and not as a puzzling later error.
    static void SetUpTestSuite()
    {
        dir_ = new zoral_test::ScratchDir("zoral_swe_", zoral_test::ScratchName::numbered);
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_WAIT_POLICY=passive"};
        const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
        analysed_ = zoral_test::run_in(dir_->path(), {kmd, "e.out", "e.log"}, options).exit_status == 0;
    }
    static void TearDownTestSuite() { delete dir_; }

    // Runs the given commands in a new process. horn1 is declared again with the names of the
    // files the analysis wrote, so that the commands can use it as their source without a new
    // analysis.
    static zoral_test::CommandRun run(const std::string& commands)
    {
        // The objects are read back from horn.kob in the scratch directory, so the suite's set-up
        // has to come first.
        return zoral_test::run_on_objects(*dir_, "horn.kob", dir_->read("horn.kob"),
                                          "command object horn1 create corrugated_horn_mode_matching\n"
                                          "command object horn1 set ( frequency : ref(f15), horn : ref(horn), "
                                          "exterior_analysis : on, output_file_name : \"horn1.edi\", "
                                          "coef_file_name : \"horn1.bin\" )\n" +
                                              commands,
                                          zoral_test::Stderr::merge);
    }
    // Static because gtest makes a new fixture object for each test, while the directory and the
    // flag must last for the whole suite.
    static zoral_test::ScratchDir* dir_;
    static bool analysed_;
};
zoral_test::ScratchDir* ExampleHorn::dir_ = nullptr;
bool ExampleHorn::analysed_ = false;

// Commands that create an expansion, set it and run get_swe on horn1. The settings are joined
// after the frequency, so they must be a comma-separated list without a leading comma.
std::string swe(const std::string& name, const std::string& settings)
{
    return "command object " + name + " create swe\ncommand object " + name + " set ( frequency : ref(f15), " +
           settings + " )\ncommand object " + name + " get_swe ( source : ref(horn1) )\n";
}

// Checks the expansion against an independent path: the field is summed from the coefficients in
// horn.sph and compared with a cut computed directly from horn1. A second expansion, written as
// EDI, is then compared with the first.
TEST_F(ExampleHorn, CoefficientsResynthesiseTheDirectFarField)
{
    ASSERT_TRUE(analysed_);
    // These repeat the numbers in the sphere_sample text below and must be changed together with
    // it.
    constexpr int n_theta = 121, n_phi = 8;
    const auto r = run(swe("s1",
                           "sphere_sample : struct( n_phi : 8, n_theta : 121 ), obsolete_near_far : far, "
                           "obsolete_sphere_radius : 10 m, power_norm : off, file_name : \"horn.sph\", "
                           "obsolete_file_coef : Q, file_format : KAVRO, list : on, comment : \"example horn\"") +
                       "command object c1 create spherical_cut\n"
                       "command object c1 set ( file_name : \"c1.cut\", file_format : kavro, polarisation : "
                       "theta_phi, near_far : far, theta_range : struct(start: 3.0, end: 165.0, np: 10), "
                       "phi_range : struct(start: 7.0, end: 331.0, np: 10), cut_type : polar )\n"
                       "command object c1 get_field ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    // Pins the echo of the settings and then the headings of the power tables, in the order they
    // are printed.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.out), out_lines({" Frequency : f15",
                                             "",
                                             " number of phi values  : 8",
                                             " number of theta values: 121",
                                             "",
                                             " Near_far : far",
                                             "",
                                             " Near field sphere_radius:    10.0000 m",
                                             "        and in SI units  :    10.0000 meter",
                                             "",
                                             " Power normalisation is : off",
                                             " File name : horn.sph",
                                             "",
                                             " The file coefficients are: Q",
                                             "",
                                             " The file format is : KAVRO",
                                             "",
                                             " The list of swe values: on",
                                             " Source: horn1",
                                             "",
                                             " No power normalisation of spherical modes",
                                             "",
                                             " Power of spherical wave expansion modes",
                                             "",
                                             "      Power/(4*pi watt) in each Azimuthal mode",
                                             "       M       Power        Accumulated",
                                             "",
                                             "      Power in each Polar mode",
                                             "       N       Power        Accumulated    Total-Accumulated",
                                             "",
                                             "    M   N   P0WER   REL.POWER          Q1+                   Q2+"})));
    EXPECT_FALSE(has(r.screen, "greater than 0.1% of the total power")) << "the sphere is sampled densely enough";

    const std::vector<SphBlock> blocks = sph_blocks(zoral_test::lines(dir_->read("horn.sph")));
    // f15 holds three frequencies, and each has a block of its own.
    ASSERT_EQ(blocks.size(), 3u);
    const auto cuts = cut_blocks(zoral_test::lines(dir_->read("c1.cut")), 10);
    // Three frequencies times ten phi values give 30 cuts of ten points.
    ASSERT_EQ(cuts.size(), 30u);
    double worst = 0, largest = 0, power_error = 0;
    for (int f = 0; f < 3; ++f) {
        const SphBlock& b = blocks[static_cast<std::size_t>(f)];
        EXPECT_EQ(b.circle, 2 * (n_theta - 1));
        EXPECT_EQ(b.n_phi, n_phi);
        // 121 theta values give NMAX = 120.
        EXPECT_EQ(b.nmax, n_theta - 1);
        // Eight phi samples carry m up to 3. At |m| = 4 the waves +m and -m have equal values at
        // samples 45 degrees apart and could not be told apart.
        EXPECT_EQ(b.mmax, n_phi / 2 - 1);
        // The file holds the coefficients of the conjugated samples: the field is that of their conjugates.
        zoral::SWE_COEFFICIENTS c;
        // The values in q are packed for NMAX of the file, so the layout size is the same as the
        // number of modes in use.
        c.nmax = c.layout_nmax = b.nmax;
        c.mmax = b.mmax;
        for (const cplx& q : b.q)
            c.q.push_back(std::conj(q));
        double power = 0;
        for (const cplx& q : c.q)
            power += std::norm(q);
        // A radiation pattern normalised to directivity carries 4 pi over the sphere: power 1.
        power_error = std::max(power_error, std::abs(power - 1.0));
        for (int p = 0; p < 10; ++p)
            for (int t = 0; t < 10; ++t) {
                std::array<cplx, 3> e, h;
                int st = 0;
                // The angles retrace the cut: theta in steps of (165 - 3) / 9 = 18 degrees from 3,
                // phi in steps of (331 - 7) / 9 = 36 degrees from 7.
                zoral::SWE_COEF_FIELD(0, c, 0.0, (3.0 + 18.0 * t) * pi / 180, (7.0 + 36.0 * p) * pi / 180, 2, 1, e, h,
                                      st);
                ASSERT_EQ(st, 0);
                // Cuts are ordered by frequency and then by phi: f = 2, p = 3 is block 23.
                const auto& direct = cuts[static_cast<std::size_t>(10 * f + p)][static_cast<std::size_t>(t)];
                // Elements 1 and 2 of e are compared with the two components in the cut. Element 0
                // has no counterpart in the file.
                worst = std::max({worst, std::abs(e[1] - direct[0]), std::abs(e[2] - direct[1])});
                largest = std::max({largest, std::abs(direct[0]), std::abs(direct[1])});
            }
    }
    // The bound is relative to the largest amplitude met, since a relative error at each point
    // would blow up where the pattern is close to zero.
    EXPECT_LT(worst, 1e-6 * largest);
    EXPECT_LT(power_error, 0.01);
    // Records the margins in gtest's report, so that a slow loss of accuracy can be seen while the
    // test still passes.
    RecordProperty("swe_resynthesis_worst_relative", figure(worst / largest));
    RecordProperty("swe_power_minus_one", figure(power_error));

    // The same expansion in EDI: its variables and the conjugates of the file's coefficients.
    const auto e = run(swe("s2",
                           "sphere_sample : struct( n_phi : 8, n_theta : 121 ), file_name : \"s2.edi\", "
                           "power_norm : on"));
    ASSERT_EQ(e.exit_status, 0) << e.screen;
    const std::string text = dir_->read("s2.edi");
    // The order in the file is part of the check, so a variable that is added or moved makes this
    // fail.
    EXPECT_EQ(get_modes_test::variables_in_written_order(text),
              (std::vector<std::string>{"s2_Field", "s2_Frequency", "s2_RadialModes", "s2_AngularModes", "s2_WaveType",
                                        "s2_ModalType", "s2_PowerNormalisation", "s2_SphericalModeParameters",
                                        "s2_SphericalModeCoefficient"}));
    EdiReader edi((dir_->path() / "s2.edi").string());
    EXPECT_EQ(edi.class_of("s2_Field"), "Field:SphericalWaveExpansion");
    EXPECT_EQ(edi.class_of("s2_SphericalModeCoefficient"), "SphericalModeCoefficient");
    EXPECT_EQ(edi.class_of("s2_PowerNormalisation"), "PowerReference");
    EXPECT_TRUE(has(text, "<Value> 12.56637061435917</Value>")) << "Radiated: 4 pi";
    // MMAX = 3 gives the seven values from -3 to 3, and their order fixes the m index used below.
    EXPECT_EQ(edi.ints("s2_AngularModes"), (std::vector<std::int32_t>{-3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(edi.ints("s2_WaveType"), (std::vector<std::int32_t>{4}));
    // Frequency, n, m, wave type and s, with the first index running fastest in the flat list of
    // values.
    EXPECT_EQ(edi.sizes("s2_SphericalModeCoefficient"), (std::vector<int>{3, 120, 7, 1, 2}));
    const std::vector<cplx> v = edi.complexes("s2_SphericalModeCoefficient");
    // Element (f, n, m, s); power_norm on scales by the inverse root of the power, which is 1 here
    // to within the pattern's normalisation.
    for (int f = 0; f < 3; ++f) {
        const SphBlock& b = blocks[static_cast<std::size_t>(f)];
        double scale = 0;
        for (const cplx& q : b.q)
            scale += std::norm(q);
        // horn.sph was written with power_norm off and s2.edi with it on, so the file's values
        // need this factor before the comparison. A power of 1.004 would give about 0.998.
        scale = 1 / std::sqrt(scale);
        // Q(2, +1, 1) of the list: block of m = 1 starts after 2 NMAX values.
        const cplx listed = b.q[static_cast<std::size_t>(2 * b.nmax + 3)] * scale;
        // n = 1 is index 0, m = +1 is index 4 and s = 2 is index 1, so the position is f + 3 * 120
        // * (4 + 7) = f + 3960.
        const std::size_t at = static_cast<std::size_t>(f + 3 * (0 + 120 * ((1 + 3) + 7 * (0 + 1 * 1))));
        EXPECT_NEAR(std::abs(v[at] - std::conj(listed)), 0.0, 1e-12 * std::max(1.0, std::abs(listed)));
    }
}

// Uses the smallest sample counts the set command accepts, which keeps both output forms short
// enough to check line by line.
TEST_F(ExampleHorn, SmallestSphereInEdiAndInTheABForm)
{
    ASSERT_TRUE(analysed_);
    // n_theta 3, n_phi 4: NMAX 2, MMAX 1 at every frequency.
    const auto r = run(swe("s3", "sphere_sample : struct( n_phi : 4, n_theta : 3 ), file_name : \"s3.edi\""));
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    const std::string text = dir_->read("s3.edi");
    EdiReader edi((dir_->path() / "s3.edi").string());
    // Three frequencies, two n, three m, one wave type and two s.
    EXPECT_EQ(edi.sizes("s3_SphericalModeCoefficient"), (std::vector<int>{3, 2, 3, 1, 2}));
    // The text lists the sizes with the last index first, the reverse of what EdiReader returns.
    EXPECT_TRUE(has(text, "<Sizes> 2 1 3 2 3</Sizes>"));
    EXPECT_EQ(edi.ints("s3_AngularModes"), (std::vector<std::int32_t>{-1, 0, 1}));
    EXPECT_EQ(edi.ints("s3_RadialModes"), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(edi.ints("s3_ModalType"), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(has(text, "s3_PowerNormalisation")) << "power_norm off: seven references";
    // The sphere that holds NMAX 2 at the shortest wavelength (16 GHz): r = NMAX lambda / (2 pi).
    const double radius = 2 * (299792458.0 / 16e9) / (2 * pi);
    // Other variables have a <Value> too, so the search for the number starts at the name of the
    // wanted variable.
    const std::size_t at = text.find("<Variable Name=\"s3_SphericalModeParameters\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t value = text.find("<Value> ", at);
    ASSERT_NE(value, std::string::npos);
    // The tag and its blank are 8 characters long, and std::stod stops at the first character
    // after the number.
    EXPECT_NEAR(std::stod(text.substr(value + 8, 30)), radius, 1e-15);

    // The same sphere in the older A/B form: per frequency the comment, MMAX, N(m) and 2 + 4 lines.
    const auto ab = run(swe("s4",
                            "sphere_sample : struct( n_phi : 4, n_theta : 3 ), file_name : \"s4.sph\", "
                            "file_format : KAVRO, obsolete_file_coef : ab, list : on, comment : \"feed\""));
    ASSERT_EQ(ab.exit_status, 0) << ab.screen;
    const std::vector<std::string> lines = zoral_test::lines(dir_->read("s4.sph"));
    // Nine lines per frequency: comment, MMAX, N(m), two rows for m = 0 and four for m = 1 with
    // both signs.
    ASSERT_EQ(lines.size(), 27u);
    for (std::size_t f = 0; f < 3; ++f) {
        // The comment line is padded with blanks to 80 characters: 4 for "feed" and 76 more.
        EXPECT_EQ(lines[9 * f], "feed" + std::string(76, ' '));
        EXPECT_EQ(lines[9 * f + 1], "   1");
        // N(0) = 2 and N(1) = 2, one number for each m from 0 to MMAX.
        EXPECT_EQ(lines[9 * f + 2], "   2   2");
    }
    // This form has its own heading for the list, different from the Q1+ and Q2+ columns of the Q
    // form.
    EXPECT_TRUE(has(ab.out, "    M   N  R.R.P.M  REL.POWER        A(M,N)"));
}

// Separates settings refused by the set command from combinations that are refused only once
// get_swe runs.
TEST_F(ExampleHorn, Refusals)
{
    ASSERT_TRUE(analysed_);
    struct Case {
        std::string settings, message;
        bool get;  // the refusal comes from get_swe
    };
    // The two n_phi cases need different values: 3 is odd, while 2 is even but below the minimum
    // of 4. The near-field case gives no sphere radius, which leads to the zero radius message.
    const Case cases[] = {
        {"sphere_sample : struct( n_phi : 3, n_theta : 3 )", " Nnumber of phi values must be even", false},
        {"sphere_sample : struct( n_phi : 2, n_theta : 3 )", " Number of phi values must be at least 4", false},
        {"sphere_sample : struct( n_phi : 4, n_theta : 2 )", " Number of theta values must be at least 3", false},
        {"file_format : edi", "Wrong file_format definition", false},
        {"obsolete_file_coef : q", "Wrong obsolete_file_coef definition", false},
        {"sphere_sample : struct( n_phi : 4, n_theta : 5 ), file_name : \"x.sph\", obsolete_near_far : near",
         "Near-field sphere has zero or negative radius", true},
        {"sphere_sample : struct( n_phi : 4, n_theta : 5 ), file_name : \"x.edi\", obsolete_file_coef : ab",
         "Only Q coefficients allowed in EDI format", true},
        // A coefficient file that cannot be opened is named with the system's reason.
        {"sphere_sample : struct( n_phi : 4, n_theta : 5 ), file_name : \"nodir/x.sph\", obsolete_file_coef : Q, "
         "file_format : KAVRO",
         "Cannot open file nodir/x.sph: No such file or directory", true},
    };
    // A refusal ends the command file: one run per case.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "r" + std::to_string(i);
        std::string commands = "command object " + name + " create swe\ncommand object " + name +
                               " set ( frequency : ref(f15), " + cases[i].settings + " )\n";
        // For the other cases no get_swe is sent, so the failing exit status can only come from
        // the create and set commands.
        if (cases[i].get)
            commands += "command object " + name + " get_swe ( source : ref(horn1) )\n";
        const auto r = run(commands);
        EXPECT_TRUE(has(r.screen, cases[i].message)) << cases[i].message << "\n" << r.screen;
        // A path that cannot be opened must be reported with its own reason and not as a shortage
        // of file units.
        EXPECT_FALSE(has(r.screen, "No file units available")) << r.screen;
        EXPECT_NE(r.exit_status, 0);
    }
    // x.sph belongs to the near-field case and x.edi to the case with A/B coefficients. Neither
    // refusal may leave an output file behind.
    EXPECT_FALSE(dir_->exists("x.sph"));
    EXPECT_FALSE(dir_->exists("x.edi"));
}

// The counterpart of swe() for grids: create, set and get_field on horn1. It sets no frequency, so
// the settings are the whole list.
std::string grid(const std::string& name, const std::string& settings)
{
    return "command object " + name + " create spherical_grid\ncommand object " + name + " set ( " + settings +
           " )\ncommand object " + name + " get_field ( source : ref(horn1) )\n";
}

// Each grid kind is checked in its own way: uv against the directivity from the analysis,
// theta_phi against polar cuts, and elevation_and_azimuth by its header line.
TEST_F(ExampleHorn, SphericalGridsOfThreeKinds)
{
    ASSERT_TRUE(analysed_);
    dir_->write("beams.bgf", "beam centres\n++++\n  UV\nhorn1 0.1 0.0\n");
    // One run writes all four files. For theta_phi the x range is phi and the y range theta, so
    // tp.edi and tp.cut cover the same 3 by 19 directions.
    const auto r =
        run(grid("uv",
                 "file_name : \"uv.grd\", file_format : kavro, grid_type : uv, near_far : far, polarisation : "
                 "linear, truncation : elliptical, x_range : struct(start: -0.5, end: 0.5, np: 5), "
                 "y_range : struct(start: -0.5, end: 0.5, np: 5)") +
            grid("tp",
                 "file_name : \"tp.edi\", grid_type : theta_phi, near_far : far, polarisation : theta_phi, "
                 "x_range : struct(start: 0, end: 90, np: 3), y_range : struct(start: 0, end: 180, np: 19)") +
            grid("ea",
                 "file_name : \"ea.grd\", file_format : kavro, grid_type : elevation_and_azimuth, near_far : "
                 "far, x_range : struct(start: -10, end: 10, np: 3), y_range : struct(start: 0, end: 10, np: 2)") +
            "command object c1 create spherical_cut\n"
            "command object c1 set ( file_name : \"tp.cut\", file_format : kavro, polarisation : theta_phi, near_far : "
            "far, theta_range : struct(start: 0, end: 180, np: 19), phi_range : struct(start: 0, end: 90, np: 3), "
            "cut_type : polar )\ncommand object c1 get_field ( source : ref(horn1) )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    EXPECT_TRUE(zoral_test::has_in_order(zoral_test::lines(r.out),
                                         out_lines({" Polarisation : linear", " Near_far :far",
                                                    " X range : start  -0.50000    end   0.50000    points     5",
                                                    " Grid truncation : elliptical", " Grid type : uv"})));

    // The elliptical uv grid: 13 points of 25 in rows of 1, 3, 5, 3, 1, for each of three frequencies.
    const std::vector<std::string> uv = zoral_test::lines(dir_->read("uv.grd"));
    // Each row begins with its first column and its number of points: the first row of the ellipse
    // is column 3 with 1 point.
    ASSERT_TRUE(zoral_test::has_in_order(
        uv, {"VERSION: KAVRO-EM-FIELD-V0.1", "Field data in grid", "SOURCE_FIELD_NAME: horn1", "FREQUENCY_NAME: f15",
             "++++", " 1", "           3           3           2           1", "           0           0",
             "           0           0", "           0           0", "           5           5           1",
             "           3           1"}));
    std::size_t rows = 0;
    // Only the middle row starts at column 1 with 5 points, so this line appears once per
    // frequency.
    for (const std::string& line : uv)
        rows += line == "           1           5" ? 1 : 0;
    EXPECT_EQ(rows, 3u);  // the middle row of each frequency's block
    // Its centre (u = v = 0) is the axis: the level there is the directivity the analysis found.
    EdiReader result((dir_->path() / "horn1.edi").string());
    const std::vector<double> directivity = result.doubles("horn1_OnAxisDirectivity");
    ASSERT_EQ(directivity.size(), 3u);
    const auto centre = std::find(uv.begin(), uv.end(), "           1           5");
    ASSERT_NE(centre, uv.end());
    // The row's points follow its header line, so the third one, u = 0, is three lines further on.
    // find() stops at the first match, hence the first frequency and directivity[0].
    const std::string& point = *(centre + 3);
    const cplx co{std::stod(point.substr(0, 18)), std::stod(point.substr(18, 18))};
    // The squared amplitude is a power ratio, so 100 would be 20 dB. The two levels may differ by
    // 0.01 dB.
    EXPECT_NEAR(10 * std::log10(std::norm(co)), directivity[0], 0.01);

    // The theta_phi grid in EDI holds what the polar cuts through the same directions hold.
    EdiReader edi((dir_->path() / "tp.edi").string());
    // The variable is looked up by its class, so the test does not depend on the name it was
    // given.
    std::string pattern;
    for (const std::string& v : edi.variables())
        if (edi.class_of(v) == "Field:RadiationPattern")
            pattern = v;
    // Frequency, theta, phi and component, again with the first index running fastest.
    ASSERT_EQ(edi.sizes(pattern), (std::vector<int>{3, 19, 3, 2}));
    const std::vector<cplx> v = edi.complexes(pattern);
    const auto cuts = cut_blocks(zoral_test::lines(dir_->read("tp.cut")), 19);
    ASSERT_EQ(cuts.size(), 9u);
    double worst = 0, largest = 0;
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 3; ++p)
            for (int t = 0; t < 19; ++t)
                for (int c = 0; c < 2; ++c) {
                    // For f = 1, t = 2, p = 1, c = 1 the index is 1 + 3 * (2 + 19 * (1 + 3)) =
                    // 235.
                    const cplx stored = v[static_cast<std::size_t>(f + 3 * (t + 19 * (p + 3 * c)))];
                    const cplx cut = cuts[static_cast<std::size_t>(3 * f + p)][static_cast<std::size_t>(t)]
                                         [static_cast<std::size_t>(c)];
                    worst = std::max(worst, std::abs(stored - cut));
                    largest = std::max(largest, std::abs(cut));
                }
    EXPECT_LE(worst, 1e-6 * largest);
    // The last number of this header line is 5, where the uv file above has 1.
    EXPECT_TRUE(has(dir_->read("ea.grd"), "           3           3           2           5"));
}

TEST_F(ExampleHorn, SphericalGridEchoesAndRefusals)
{
    ASSERT_TRUE(analysed_);
    // Both beam files must exist before the runs below. The second one has a grid type but no
    // beams.
    dir_->write("b.bgf", "x\n++++\n  UV\nb1 0.1 0.2\n");
    dir_->write("none.bgf", "x\n++++\nuv\n");
    const auto r =
        run("command object e create spherical_grid\n"
            "command object e set ( file_name : \"e.grd\", x_range : struct(start: 0, end: 10, np: 2.5), "
            "near_dist : 2 m, near_far : far, beam_grid_file : \"b.bgf\" )\n");
    ASSERT_EQ(r.exit_status, 0) << r.screen;
    // np : 2.5 is echoed as 3 points, and near_dist is echoed although near_far is far.
    EXPECT_TRUE(zoral_test::has_in_order(
        zoral_test::lines(r.out),
        out_lines({" Near_far :far", " X range : start   0.00000    end  10.00000    points     3",
                   " Near_dist :  0.200000E+01 m", " File name : b.bgf", " Beam grid file : b.bgf"})));
    const std::string create = "command object e create spherical_grid\n";
    // With these limits the first uv corner has u*u + v*v = 2, which the c.grd case relies on.
    const std::string ranges = "x_range : struct(start: -1, end: 1, np: 3), y_range : struct(start: -1, end: 1, np: 3)";
    struct Case {
        std::string commands, message;
    };
    // Cases built from create end with the set command, so the refusal comes from there. Those
    // built with grid() also send get_field. The near-field case keeps its corners at 0.02, inside
    // the unit circle, so that the radius is what gets refused.
    const Case cases[] = {
        {create + "command object e set ( x_range : struct(start: 0, end: 10, np: 0.4) )\n",
         " Too few points in x_range"},
        {create + "command object e set ( grid_type : theta_phi, beam_grid_file : \"b.bgf\" )\n",
         "The grid type in the beam grid file does not match the grid type in the object"},
        {create + "command object e set ( beam_grid_file : \"none.bgf\" )\n", "No beams in beam grid file"},
        {grid("e", "file_name : \"c.grd\", " + ranges), "UV grid point where U*U+V*V > 1"},
        {grid("e",
              "file_name : \"z.grd\", near_far : near, x_range : struct(start: -0.1, end: 0.1, np: 3), "
              "y_range : struct(start: -0.1, end: 0.1, np: 3)"),
         "Near-field sphere has zero or negative radius"},
        {grid("e", "file_name : \"ea.edi\", grid_type : elevation_and_azimuth, " + ranges),
         "Can't save the type of field storage in EDI format"},
        // The source's one beam has no name, so no beam centre can be its.
        {grid("e", "file_name : \"b.grd\", file_format : kavro, beam_grid_file : \"b.bgf\", " + ranges),
         "The id of some beams do not match any of the beams in the source"},
    };
    // A refusal ends the command file: one run per case.
    for (const Case& c : cases) {
        const auto refused = run(c.commands);
        EXPECT_TRUE(has(refused.screen, c.message)) << c.message << "\n" << refused.screen;
        EXPECT_NE(refused.exit_status, 0);
    }
    // The kind of grid that EDI cannot hold must be refused without leaving a file.
    EXPECT_FALSE(dir_->exists("ea.edi"));
}

}  // namespace
