// horn_tolerance_sample_horns_e2e_test.cpp — zoral-analysis running tolerance studies from command
// files: each sample is analysed as the horn its draws describe. The test draws every sample itself,
// from the study's seed, with the generator and the order of draws that define the perturbation (the
// minimal standard generator, multiplier 16807, modulus 2^31 - 1, each draw uniform in (-t, t); per
// module of the horn's inside a radius, then per module a length; each radius shared by the two
// guides that meet at a step, a straight guide of one radius; each junction where its length draw
// puts it from the one before, or in the plane of the one before where that draw would take it
// behind), writes that horn out as a plain horn (a straight guide as one circular_waveguide_section
// of the drawn radius and length, a staircase as section_steps of its drawn radii and pieces),
// analyses it on its own, and holds the study's figures of the sample to that plain analysis.
// Samples whose draws put the last junction into the aperture plane stay beside the horn as designed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

// The minimal standard generator on an integer state: state := 16807 state mod (2^31 - 1), the
// draw u = state / (2^31 - 1) in (0, 1), and (2u - 1) t a draw of the tolerance t.
class Draws {
public:
    explicit Draws(long long seed) : m_state(seed) {}
    double next(double t)
    {
        m_state = m_state * 16807 % kModulus;
        return (2.0 * static_cast<double>(m_state) / static_cast<double>(kModulus) - 1.0) * t;
    }

private:
    static constexpr long long kModulus = 2147483647;
    long long m_state;
};

// A step of the wall as the analysis's outline shows it: its plane and the radii on either side,
// metres.
struct Step {
    double z, before, after;
};

// The staircase outline a plain analysis prints of the horn it analyses ("Profile (z,rho)-coordinates
// in SI-units."): the throat's plane and radius and the steps from the throat to the aperture at z = 0.
struct Staircase {
    double throat_z = 0, throat_radius = 0;
    std::vector<Step> steps;
};

std::optional<Staircase> staircase_of(const std::string& out)
{
    std::vector<std::pair<double, double>> points;
    bool in_profile = false;
    for (const std::string& line : zoral_test::lines(out)) {
        if (line.find("Profile (z,rho)-coordinates in SI-units.") != std::string::npos) {
            in_profile = true;
            continue;
        }
        if (!in_profile)
            continue;
        std::istringstream in(line);
        double z = 0, rho = 0;
        if (in >> z >> rho) {
            points.emplace_back(z, rho);
        } else if (line.find_first_not_of(' ') != std::string::npos && line.find('z') != std::string::npos) {
            continue;  // the column heads
        } else {
            break;
        }
    }
    if (points.size() < 2)
        return std::nullopt;
    Staircase s{points.front().first, points.front().second, {}};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [z0, r0] = points[i - 1];
        const auto [z1, r1] = points[i];
        if (z0 == z1 && r0 != r1)
            s.steps.push_back({z0, r0, r1});
        else if (r0 != r1)
            return std::nullopt;  // a sloping wall or a groove: no staircase of steps
    }
    return s;
}

// A sample: the radius of each guide from the throat to the aperture (one more than the steps) and
// the length of each, metres.
struct SampleHorn {
    std::vector<double> radii, lengths;
};

// The horn the next draws describe. Each module of the inside draws its output radius after its input
// radius (the first draw); a horn without a step is one module, a straight guide whose one radius is
// its input radius's. The second pass draws the length before the first junction, then the length
// after each junction: each junction lies where its draws put it from the one before, as drawn,
// unless that is behind the plane the one before was kept at (or the throat's), where it meets that
// plane; the aperture likewise. The pieces of a smooth wall are split between the modules on either
// side of their junctions, so that nothing of a draw is lost where a piece gives up more than it has.
// A guide drawn to no length is no horn to analyse: nothing.
std::optional<SampleHorn> sample_of(const Staircase& s, Draws& draws, double radial, double longitudinal)
{
    const std::size_t modules = std::max<std::size_t>(1, s.steps.size());
    std::vector<double> a(modules + 1), d(modules + 1);
    for (double& x : a)
        x = draws.next(radial);
    for (double& x : d)
        x = draws.next(longitudinal);
    SampleHorn h;
    if (s.steps.empty()) {
        h.radii = {s.throat_radius + a[0]};
        h.lengths = {-s.throat_z + d[0]};
        if (!(h.lengths[0] > 0))
            return std::nullopt;
        return h;
    }
    h.radii.push_back(s.steps.front().before + a[0]);
    for (std::size_t k = 0; k < s.steps.size(); ++k)
        h.radii.push_back(s.steps[k].after + a[k + 1]);
    std::vector<double> nominal = {s.throat_z};  // the throat, each junction, the aperture
    for (const Step& step : s.steps)
        nominal.push_back(step.z);
    nominal.push_back(0.0);
    double drawn = s.throat_z, kept = s.throat_z;
    for (std::size_t k = 1; k < nominal.size(); ++k) {
        drawn += nominal[k] - nominal[k - 1] + d[k - 1];
        const double plane = std::max(kept, drawn);
        h.lengths.push_back(plane - kept);
        kept = plane;
    }
    return h;
}

// The shortest piece of the staircase, metres.
double shortest_piece(const Staircase& s)
{
    Draws none(1);
    const SampleHorn nominal = *sample_of(s, none, 0.0, 0.0);
    return *std::min_element(nominal.lengths.begin(), nominal.lengths.end());
}

std::string mm(double metres)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g mm", metres * 1e3);
    return text;
}

const char* const kFrequencies =
    "command object f create frequency\n"
    "command object f set ( frequency_list : sequence(12 GHz, 14 GHz) )\n";

// A horn of the study: its sections (objects s0, s1, ... of the combined horn), the nodes of its
// outer wall, a subreflector's nodes or none, and whether its analysis solves the outside.
struct HornRow {
    const char* name;
    std::string sections;
    int section_count;
    const char* wall;
    const char* reflector;
    bool outside;
    int study_threads;  // the plain analyses run on the other count: the figures depend on neither
    // Its pieces are split between the modules on either side of their junctions (guides and smooth
    // walls; a corrugation's slot and tooth are each one module's): drawn longer than a piece too.
    bool split_pieces;
};

void PrintTo(const HornRow& row, std::ostream* os) { *os << row.name; }

std::string outside_objects(const HornRow& row)
{
    std::string text = std::string(
                           "command object outside create piecewise_linear_exterior\n"
                           "command object outside set ( length_unit : mm, snap_to_aperture : on, "
                           "nodes : table(") +
                       row.wall + ") )\n";
    if (row.reflector)
        text += std::string(
                    "command object disc create piecewise_linear_reflector\n"
                    "command object disc set ( length_unit : mm, nodes : table(") +
                row.reflector + ") )\n";
    return text;
}

// The combined horn `prefix`h of the sections named, with the row's outside, and its analysis
// `prefix`mm; the analysis runs when `run` is set.
std::string analysis_objects(const HornRow& row, const std::string& prefix, const std::vector<std::string>& sections,
                             bool run)
{
    std::string list;
    for (const std::string& s : sections)
        list += (list.empty() ? "ref(" : ", ref(") + s + ")";
    std::string text = "command object " + prefix + "h create combined_horn_section\n" + "command object " + prefix +
                       "h set ( horn_sections : sequence(" + list + "), horn_exterior : ref(outside)" +
                       (row.reflector ? ", reflector : ref(disc)" : "") + " )\n" + "command object " + prefix +
                       "mm create corrugated_horn_mode_matching\n" + "command object " + prefix +
                       "mm set ( frequency : ref(f), horn : ref(" + prefix +
                       "h), exterior_analysis : " + (row.outside ? "on" : "off") + ", output_file_name : \"" + prefix +
                       ".edi\" )\n";
    if (run)
        text += "command object " + prefix + "mm get_modes\n";
    return text;
}

// A sample as a plain horn of its own: one straight guide, or a staircase of steps, the first with
// the throat's guide before it, each with the guide after it.
std::string plain_horn(const HornRow& row, const std::string& prefix, const SampleHorn& h)
{
    std::string text;
    std::vector<std::string> names;
    if (h.radii.size() == 1) {
        names.push_back(prefix + "g");
        text += "command object " + names.back() + " create circular_waveguide_section\n" + "command object " +
                names.back() + " set ( radius : " + mm(h.radii[0]) + ", length : " + mm(h.lengths[0]) +
                ", conductivity : 5.8e7 S/m )\n";
    } else {
        for (std::size_t k = 0; k + 1 < h.radii.size(); ++k) {
            names.push_back(prefix + "j" + std::to_string(k));
            text += "command object " + names.back() + " create section_step\n" + "command object " + names.back() +
                    " set ( input_radius : " + mm(h.radii[k]) + ", output_radius : " + mm(h.radii[k + 1]) +
                    ", l1 : " + mm(k == 0 ? h.lengths[0] : 0.0) + ", l2 : " + mm(h.lengths[k + 1]) +
                    ", conductivity : 5.8e7 S/m )\n";
        }
    }
    return text + analysis_objects(row, prefix, names, true);
}

using Figures = zoral_test::BeamFigures;
using zoral_test::beam_figures;

// The return loss a run reports of each frequency of each analysis after the line `from`: the last
// module's with the outside off, the one with the outside joined ("+ext") with it on.
std::vector<double> reported_return_loss(const std::string& out, const std::string& from, bool outside)
{
    std::vector<double> found;
    const std::size_t start = out.find(from);
    for (const std::string& line : zoral_test::lines(start == std::string::npos ? "" : out.substr(start))) {
        int f = 0, nf = 0, m = 0, nm = 0, used = 0;
        double ghz = 0;
        if (std::sscanf(line.c_str(), " #%d/%d %lf GHz %d/%d%n", &f, &nf, &ghz, &m, &nm, &used) != 5)
            continue;
        const std::string rest = line.substr(static_cast<std::size_t>(used));
        const bool joined = rest.rfind("+ext", 0) == 0;
        if (outside != joined || (!outside && m != nm))
            continue;
        found.push_back(std::stod(rest.substr(joined ? 4 : 0)));
    }
    return found;
}

// The statistics file's rows of a block: per frequency nominal, mean, standard deviation, worst.
std::vector<std::vector<double>> statistics_block(const std::string& statistics, const std::string& title)
{
    std::vector<std::vector<double>> rows;
    const std::vector<std::string> l = zoral_test::lines(statistics);
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] != title)
            continue;
        for (std::size_t j = i + 3; j < l.size() && l[j].size() > 12; ++j) {
            std::istringstream in(l[j].substr(12));
            std::vector<double> v(4);
            if (!(in >> v[0] >> v[1] >> v[2] >> v[3]))
                break;
            rows.push_back(v);
        }
    }
    return rows;
}

// A matched guide reflects at the analysis's rounding (1e-16 and below, printed from 300 to its floor
// of 400 dB): no figure of the horn, and not compared.
constexpr double kMatched = 200.0;

// Printed with three decimals, figures of one horn agree to the last of them.
constexpr double kPrinted = 1.5e-3;

class HornToleranceSampleHorns : public ::testing::TestWithParam<HornRow> {};

// For each tolerance from 1e-5 mm to 0.1 mm (radial and longitudinal alike), a study of ten samples
// and the plain analyses of the ten horns its draws describe: the return loss the study reports of
// each sample is the plain analysis's of that horn, and the mean and worst return loss, cross-polar
// level and directivity of its statistics are those of the plain analyses. A horn whose aperture is
// a straight guide is one guide in every sample, of one radius and one length.
TEST_P(HornToleranceSampleHorns, EachSampleIsAnalysedAsTheHornItsDrawsDescribe)
{
    const HornRow& row = GetParam();
    constexpr int kSamples = 10;
    constexpr long long kSeed = 5;
    const std::string horn = std::string(kFrequencies) + outside_objects(row) + row.sections;
    std::vector<std::string> sections;
    for (int k = 0; k < row.section_count; ++k)
        sections.push_back("s" + std::to_string(k));
    const auto run = [](const std::string& commands, int threads) {
        const zoral_test::ScratchDir dir("zoral_e2e_sample_horns_");
        dir.write("t.kmd", commands + "quit\n");
        zoral_test::RunOptions options;
        options.err = zoral_test::Stderr::merge;
        options.feed_stdin = true;
        options.env = {"OMP_NUM_THREADS=" + std::to_string(threads)};
        const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
        EXPECT_EQ(r.exit_status, 0) << r.out;
        EXPECT_EQ(zoral_test::error_reports(r.out), "") << r.out;
        return std::pair<std::string, std::string>{dir.read("t.out"),
                                                   dir.exists("stats.txt") ? dir.read("stats.txt") : std::string()};
    };
    const int plain_threads = row.study_threads == 1 ? 8 : 1;
    struct Tolerances {
        double radial_mm, longitudinal_mm;
    };
    std::vector<Tolerances> tolerances = {{1e-5, 1e-5}, {1e-3, 1e-3}, {0.1, 0.1}};
    if (row.split_pieces)
        tolerances.push_back({0.01, 2.0});  // past the smooth wall's pieces of 0.7 to 1.7 mm
    for (const Tolerances& t : tolerances) {
        char radial[32], longitudinal[32];
        std::snprintf(radial, sizeof radial, "%g mm", t.radial_mm);
        std::snprintf(longitudinal, sizeof longitudinal, "%g mm", t.longitudinal_mm);
        SCOPED_TRACE(std::string(row.name) + ", radial " + radial + ", longitudinal " + longitudinal);
        // The horn as designed, analysed plainly (its outline printed), then the study.
        const auto [out, statistics] =
            run(horn + analysis_objects(row, "horn", sections, true) +
                    "command object study create horn_tolerance\n"
                    "command object study set ( source : ref(hornmm), longitudinal_tolerance : " +
                    longitudinal + ", radial_tolerance : " + radial + ", no_of_samples : " + std::to_string(kSamples) +
                    ", random_seed : " + std::to_string(kSeed) +
                    ", statistics_file : \"stats.txt\" )\n"
                    "command object study get_influence\n",
                row.study_threads);
        const std::optional<Staircase> stairs = staircase_of(out);
        ASSERT_TRUE(stairs) << out;
        if (!row.split_pieces)
            ASSERT_GT(shortest_piece(*stairs), t.longitudinal_mm * 1e-3);
        const std::vector<std::vector<Figures>> designed = beam_figures(out);
        ASSERT_EQ(designed.size(), 1u) << out;
        const std::size_t nf = designed[0].size();
        ASSERT_EQ(nf, 2u) << out;

        // The horn as its outline shows it, and each sample, as plain horns.
        Draws draws(kSeed), none(kSeed);
        std::string plain = std::string(kFrequencies) + outside_objects(row);
        plain += plain_horn(row, "n", *sample_of(*stairs, none, 0.0, 0.0));
        for (int s = 0; s < kSamples; ++s) {
            const std::optional<SampleHorn> sample =
                sample_of(*stairs, draws, t.radial_mm * 1e-3, t.longitudinal_mm * 1e-3);
            ASSERT_TRUE(sample) << "sample " << s + 1 << " is a guide of no length";
            plain += plain_horn(row, "p" + std::to_string(s), *sample);
        }
        const std::vector<std::vector<Figures>> figures = beam_figures(run(plain, plain_threads).first);
        ASSERT_EQ(figures.size(), static_cast<std::size_t>(kSamples + 1));
        for (std::size_t f = 0; f < nf; ++f) {
            // The outline read back is the horn.
            EXPECT_NEAR(figures[0][f].return_loss, designed[0][f].return_loss, kPrinted);
            EXPECT_NEAR(figures[0][f].directivity, designed[0][f].directivity, kPrinted);
            EXPECT_NEAR(figures[0][f].cross_polar, designed[0][f].cross_polar, kPrinted);
        }

        // Each sample's return loss as the study reports it: the nominal analysis's, then the samples'.
        const std::vector<double> reported = reported_return_loss(out, "*** Object name:  study", row.outside);
        ASSERT_EQ(reported.size(), (kSamples + 1) * nf) << out;
        for (int s = 0; s < kSamples; ++s)
            for (std::size_t f = 0; f < nf; ++f) {
                SCOPED_TRACE("sample " + std::to_string(s + 1) + ", frequency " + std::to_string(f + 1));
                const double study = reported[(s + 1) * nf + f];
                const double alone = figures[s + 1][f].return_loss;
                if (study > kMatched && alone > kMatched)
                    continue;
                EXPECT_NEAR(study, alone, kPrinted);
            }

        // The statistics: mean and worst of the plain analyses' figures (worst: the least return loss
        // and directivity, the most cross-polar level).
        ASSERT_FALSE(statistics.empty());
        struct Block {
            const char* title;
            double Figures::*figure;
            bool worst_is_most;
        };
        for (const Block& b : {Block{"Return loss performance", &Figures::return_loss, false},
                               Block{"CX polar performance", &Figures::cross_polar, true},
                               Block{"On Axis Directivity", &Figures::directivity, false}}) {
            SCOPED_TRACE(b.title);
            const std::vector<std::vector<double>> rows = statistics_block(statistics, b.title);
            ASSERT_EQ(rows.size(), nf) << statistics;
            for (std::size_t f = 0; f < nf; ++f) {
                if (b.figure == &Figures::return_loss && designed[0][f].return_loss > kMatched)
                    continue;
                double sum = 0, worst = figures[1][f].*b.figure;
                for (int s = 1; s <= kSamples; ++s) {
                    const double x = figures[static_cast<std::size_t>(s)][f].*b.figure;
                    sum += x;
                    worst = b.worst_is_most ? std::max(worst, x) : std::min(worst, x);
                }
                EXPECT_NEAR(rows[f][1], sum / kSamples, 1e-3) << statistics;
                EXPECT_NEAR(rows[f][3], worst, 1e-3) << statistics;
            }
        }
    }
}

// Copper sections: "s<k>" objects, in the order of the horn.
std::string section(int k, const std::string& kind, const std::string& attributes)
{
    const std::string name = "s" + std::to_string(k);
    return "command object " + name + " create " + kind + "\ncommand object " + name + " set ( " + attributes +
           ", conductivity : 5.8e7 S/m )\n";
}

std::string smooth_wall(int k, const std::string& profile)
{
    const std::string name = "s" + std::to_string(k);
    return "command object w" + std::to_string(k) + " create linear_profile\ncommand object w" + std::to_string(k) +
           " set ( " + profile + " )\ncommand object " + name + " create smooth_walled_section\ncommand object " +
           name + " set ( profile : ref(w" + std::to_string(k) + "), conductivity : 5.8e7 S/m )\n";
}

const std::string kGuide = section(0, "circular_waveguide_section", "radius : 10 mm, length : 20 mm");
const std::string kTwoGuides = section(0, "circular_waveguide_section", "radius : 10 mm, length : 12 mm") +
                               section(1, "circular_waveguide_section", "radius : 10 mm, length : 8 mm");
// The feed and a 5 mm cone out to 11 mm: the aperture is the cone's.
const std::string kGuideAndCone = kGuide + smooth_wall(1, "input_radius : 10 mm, output_radius : 11 mm, length : 5 mm");
// The feed, a 10 mm cone out to 12 mm and a 20 mm guide at the aperture.
const std::string kConeAndGuide = kGuide +
                                  smooth_wall(1, "input_radius : 10 mm, output_radius : 12 mm, length : 10 mm") +
                                  section(2, "circular_waveguide_section", "radius : 12 mm, length : 20 mm");
// The feed, four slots 3 mm deep on a taper from 10 to 12 mm, and a 10 mm guide at the aperture.
const std::string kSlotsAndGuide =
    kGuide +
    "command object w1 create linear_profile\n"
    "command object w1 set ( input_radius : 10 mm, output_radius : 12 mm, length : 8 mm )\n"
    "command object s1 create single_depth_corrugated_section\n"
    "command object s1 set ( profile : ref(w1), start_depth : 3 mm, end_depth : 3 mm, "
    "number_of_slots : 4, width_to_pitch_ratio : 0.5, conductivity : 5.8e7 S/m )\n" +
    section(2, "circular_waveguide_section", "radius : 12 mm, length : 10 mm");

// The open-ended guide and its neighbours, with the outside solved and without (a subreflector only
// with it), each study on one thread or on eight.
INSTANTIATE_TEST_SUITE_P(
    Horns, HornToleranceSampleHorns,
    ::testing::Values(
        HornRow{"a guide, outside", kGuide, 1, "0 11 -150 11", nullptr, true, 8, true},
        HornRow{"a guide", kGuide, 1, "0 11 -150 11", nullptr, false, 1, true},
        HornRow{"two guides, outside", kTwoGuides, 2, "0 11 -150 11", nullptr, true, 1, true},
        HornRow{"two guides", kTwoGuides, 2, "0 11 -150 11", nullptr, false, 8, true},
        HornRow{"a guide under a disc", kGuide, 1, "0 11 -150 11", "20 0 20 15 22 15 22 0", true, 8, true},
        HornRow{"a cone, outside", kGuideAndCone, 2, "0 12 -150 12", nullptr, true, 1, true},
        HornRow{"a cone", kGuideAndCone, 2, "0 12 -150 12", nullptr, false, 8, true},
        HornRow{"a cone ending in a guide, outside", kConeAndGuide, 3, "0 13 -150 13", nullptr, true, 8, true},
        HornRow{"a cone ending in a guide", kConeAndGuide, 3, "0 13 -150 13", nullptr, false, 1, true},
        HornRow{"slots ending in a guide, outside", kSlotsAndGuide, 3, "0 17 -150 17", nullptr, true, 1, false},
        HornRow{"slots ending in a guide", kSlotsAndGuide, 3, "0 17 -150 17", nullptr, false, 8, false}),
    [](const ::testing::TestParamInfo<HornRow>& info) {
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A step from 10 to 10.2 mm with 0.02 mm of guide after it, the outside solved: the samples of a
// longitudinal tolerance of 0.05 mm that draw that guide shorter than nothing put the junction into
// the aperture plane, where the outside is joined. As the guide shrinks the horn's figures move by
// a few thousandths of a dB: every sample, in the plane or not, stays within a tenth of a dB of
// return loss and a hundredth of a dB of directivity of the horn as designed.
TEST(HornToleranceSampleHorns, SamplesWhoseLastJunctionReachesTheAperturePlaneStayBesideTheHorn)
{
    constexpr int kSamples = 10;
    constexpr long long kSeed = 5;
    const zoral_test::ScratchDir dir("zoral_e2e_sample_plane_");
    dir.write("t.kmd",
              std::string(kFrequencies) +
                  "command object outside create piecewise_linear_exterior\n"
                  "command object outside set ( length_unit : mm, snap_to_aperture : on, "
                  "nodes : table(0 11 -150 11) )\n" +
                  section(0, "circular_waveguide_section", "radius : 10 mm, length : 20 mm") +
                  section(1, "section_step", "input_radius : 10 mm, output_radius : 10.2 mm, l1 : 5 mm, l2 : 0.02 mm") +
                  "command object h create combined_horn_section\n"
                  "command object h set ( horn_sections : sequence(ref(s0), ref(s1)), "
                  "horn_exterior : ref(outside) )\n"
                  "command object mm create corrugated_horn_mode_matching\n"
                  "command object mm set ( frequency : ref(f), horn : ref(h), exterior_analysis : on, "
                  "output_file_name : \"h.edi\" )\n"
                  "command object mm get_modes\n"
                  "command object study create horn_tolerance\n"
                  "command object study set ( source : ref(mm), longitudinal_tolerance : 0.05 mm, "
                  "radial_tolerance : 1e-6 mm, no_of_samples : " +
                  std::to_string(kSamples) + ", random_seed : " + std::to_string(kSeed) +
                  ", statistics_file : \"stats.txt\" )\n"
                  "command object study get_influence\n"
                  "quit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir.path(), {"t.kmd", "t.out", "t.log"}, options);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(zoral_test::error_reports(r.out), "") << r.out;
    const std::string out = dir.read("t.out");
    const std::optional<Staircase> stairs = staircase_of(out);
    ASSERT_TRUE(stairs) << out;
    Draws draws(kSeed);
    int in_the_plane = 0;
    for (int s = 0; s < kSamples; ++s) {
        const std::optional<SampleHorn> sample = sample_of(*stairs, draws, 1e-9, 5e-5);
        ASSERT_TRUE(sample);
        in_the_plane += sample->lengths.back() == 0.0 ? 1 : 0;
    }
    EXPECT_GT(in_the_plane, 0);
    EXPECT_LT(in_the_plane, kSamples);
    const std::vector<std::vector<Figures>> designed = beam_figures(out);
    ASSERT_FALSE(designed.empty()) << out;
    const std::vector<double> reported = reported_return_loss(out, "*** Object name:  study", true);
    const std::size_t nf = designed[0].size();
    ASSERT_EQ(reported.size(), (kSamples + 1) * nf) << out;
    for (std::size_t i = nf; i < reported.size(); ++i)
        EXPECT_NEAR(reported[i], designed[0][i % nf].return_loss, 0.1) << "sample " << i / nf;
    const std::string statistics = dir.read("stats.txt");
    const std::vector<std::vector<double>> directivity = statistics_block(statistics, "On Axis Directivity");
    ASSERT_EQ(directivity.size(), nf) << statistics;
    for (std::size_t f = 0; f < nf; ++f)
        EXPECT_NEAR(directivity[f][3], designed[0][f].directivity, 0.01) << statistics;  // the worst
}

}  // namespace
