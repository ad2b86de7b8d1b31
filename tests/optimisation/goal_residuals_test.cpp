// The residuals of every goal class against what the field-storage code and the analysis wrote for
// the example horn (examples/horn_analysis.kmd): its reflection coefficients (horn1.edi), its
// pattern in the E-, 45-degree and H-planes (pattern.edi) and a finer 45-degree cut. The goals are
// evaluated in this process on the analysis reloaded from horn1.bin; each residual is recomputed
// here with a short code of its own from the files and must agree to 1e-9 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "class/optimisation/optim_goals.h"
#include "get_modes_support.h"
#include "goal_recompute.h"
#include "module_harness.h"

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

using goal_test::interpolate;

// The smallest value of f on [a, b] by golden sections down to 1e-12 of a step, and where.
double golden_minimum(const std::function<double(double)>& f, double a, double b, double& at)
{
    const double r = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - r * (b - a), x2 = a + r * (b - a), f1 = f(x1), f2 = f(x2);
    while (b - a > 1e-12) {
        if (f1 <= f2) {
            b = x2, x2 = x1, f2 = f1, x1 = b - r * (b - a), f1 = f(x1);
        } else {
            a = x1, x1 = x2, f1 = f2, x2 = a + r * (b - a), f2 = f(x2);
        }
    }
    at = f1 <= f2 ? x1 : x2;
    return std::min(f1, f2);
}

// The extremum of the interpolant over the intervals [from, from+1] ... [n-1, n]: its value, and
// its 1-based position.
struct Extremum {
    double value = 0, at = 0;
};
Extremum interpolated_extremum(const std::vector<double>& y, int from, bool largest)
{
    const int n = static_cast<int>(y.size());
    Extremum best{largest ? -1e300 : 1e300, 0};
    const double sign = largest ? -1.0 : 1.0;
    for (int i = from; i < n; ++i) {
        double at = 0;
        const double v = sign * golden_minimum([&](double u) { return sign * interpolate(y, u); }, i, i + 1, at);
        if (largest ? v > best.value : v < best.value)
            best = {v, at};
    }
    return best;
}

// How far a search that resolves the position to its tolerance (1e-6 of a step, and the square
// root of the machine epsilon relative to the position) can leave a level g(u) in dB from the
// extremum found at u: nothing beyond rounding inside an interval, where the slope vanishes; the
// slope times twice that tolerance at an end of the searched range.
double resolution_db(const std::vector<double>& y, const Extremum& e, double scale_db)
{
    const double step = 2 * (1.0536712127723509e-8 * e.at + 1e-6 / 3);
    const double h = 1e-7, slope = (interpolate(y, e.at) - interpolate(y, e.at - h)) / h;
    return scale_db / std::log(10.0) * std::abs(slope / e.value) * step * 1.5;
}

double residual(int action, double goal, double value, double weight)
{
    return action == 2 ? -weight * (goal - value) : weight * (goal - value);
}

// The phase centre of a cut v sampled every half degree from the axis: the unwrapped phase against
// cos(theta), weighted four ways, over the first half of the cut down to the first sample 3 dB
// below its peak.
double phase_centre(const std::vector<cplx>& v, double k, double step_deg = 0.5, double taper_db = -3.0)
{
    const int n = static_cast<int>(v.size()), mid = (n + 1) / 2;
    int peak = 0;
    for (int i = 1; i < mid; ++i)
        if (std::abs(v[i]) >= std::abs(v[peak]))
            peak = i;
    int last = mid - 2;  // 0-based index of the last sample inside the taper (none below it: mid - 1)
    for (int i = peak; i < mid - 1; ++i)
        if (std::abs(v[i]) < std::abs(v[peak]) * std::pow(10.0, taper_db / 20)) {
            last = i - 1;
            break;
        }
    if (peak >= mid - 1)
        last = mid - 1;
    std::vector<double> phase;
    for (int i = 0; i <= last + 1; ++i) {
        double ph = std::arg(v[i]);
        while (i > 0 && ph - phase.back() >= kPi)
            ph -= 2 * kPi;
        while (i > 0 && ph - phase.back() <= -kPi)
            ph += 2 * kPi;
        phase.push_back(ph);
    }
    double slopes = 0;
    for (int method = 1; method <= 4; ++method) {
        double s0 = 0, sx = 0, sxx = 0, sp = 0, sxp = 0;
        for (int i = 0; i <= last + 1; ++i) {
            const double t = i == n - 1 && step_deg * (n - 1) == 180 ? kPi : step_deg * i * kPi / 180,
                         c = i == 0 ? 1.0 : std::cos(t), a = std::abs(v[i]);
            const double w = i == 0        ? (method == 4 ? 1e-6 * a : a)
                             : method == 1 ? a
                             : method == 2 ? c * a
                             : method == 3 ? a / std::sqrt((1 + c) / 2)
                                           : a * (1 - c) / std::sin(t);
            s0 += w, sx += w * c, sxx += w * c * c, sp += w * phase[i], sxp += w * c * phase[i];
        }
        slopes += (s0 * sxp - sx * sp) / (s0 * sxx - sx * sx) / (2 * kPi);
    }
    return 2 * kPi / k * slopes / 4;
}

// A number as the command file carries it, to the last bit.
std::string exact_text(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

class GoalResiduals : public zoral::test::ClassModuleTest {
protected:
    GoalResiduals() : ClassModuleTest("zoral_goal_residuals_") {}

    // The goal object's residuals and achieved values as the optimisation manager gets them.
    void evaluate(const std::string& name, std::vector<double>& r, std::vector<double>& a)
    {
        int st = 0;
        const int n = zoral::OPTIM_GOALS_N_RESIDUALS(number(name), st);
        ASSERT_EQ(st, 0) << name;
        r.assign(static_cast<std::size_t>(n), 0.0);
        a = r;
        zoral::OPTIM_GOALS_GET_ALL_RESIDUALS(number(name), 1, n, r, a, st);
        ASSERT_EQ(st, 0) << name;
    }
    // Every residual within 1e-9 relative of the one recomputed here, plus the search's resolution
    // where one is given.
    void expect_agree(const std::string& name, const std::vector<double>& want, std::vector<double> resolution = {})
    {
        std::vector<double> r, a;
        evaluate(name, r, a);
        ASSERT_EQ(r.size(), want.size()) << name;
        resolution.resize(want.size(), 0.0);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(r[i], want[i], 1e-9 * std::abs(want[i]) + 1e-14 + resolution[i])
                << name << " residual " << i + 1;
            RecordProperty(name + "_residual_" + std::to_string(i + 1), std::to_string(r[i]));
            char difference[32];
            std::snprintf(difference, sizeof difference, "%.3e", r[i] - want[i]);
            RecordProperty(name + "_difference_" + std::to_string(i + 1), difference);
        }
    }
};

TEST_F(GoalResiduals, EveryGoalClassAgreesWithTheFilesOfTheExampleHorn)
{
    const zoral_test::ScratchDir run("zoral_goal_example_");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
    const zoral_test::RunResult example = zoral_test::run_in(run.path(), {kmd, "e.out", "e.log"}, options);
    ASSERT_EQ(example.exit_status, 0) << example.out;
    const std::string at = run.path().string() + "/";
    const std::string horn1 =
        "horn1 corrugated_horn_mode_matching ( frequency : ref(f15), horn : ref(horn), "
        "exterior_analysis : on, output_file_name : \"" +
        at + "horn1.edi\", coef_file_name : \"" + at + "horn1.bin\" )\n";
    // The E-, 45-degree and H-planes every half degree out to 30 degrees, from the stored analysis.
    const auto fine = zoral_test::run_on_objects(
        run, "horn.kob", run.read("horn.kob"),
        "command object horn1 create corrugated_horn_mode_matching\n"
        "command object horn1 set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : on, "
        "output_file_name : \"horn1.edi\", coef_file_name : \"horn1.bin\" )\n"
        "command object fine create spherical_cut\n"
        "command object fine set ( file_name : \"fine.edi\", polarisation : linear, near_far : far, "
        "theta_range : struct( start : 0.0, end : 30.0, np : 61 ), phi_range : struct( start : 0.0, end : 90.0, "
        "np : 3 ) )\n"
        "command object fine get_field ( source : ref(horn1) )\n"
        // The range rows of the radiation-pattern goal, 2 to 29.7 degrees: 56 steps of 27.7/56.
        "command object range create spherical_cut\n"
        "command object range set ( file_name : \"range.edi\", polarisation : linear, near_far : far, "
        "theta_range : struct( start : 2.0, end : " +
            exact_text(2.0 + 55 * 27.7 / 56) +
            ", np : 56 ), phi_range : struct( start : 45.0, end : 45.0, np : 1 ) )\n"
            "command object range get_field ( source : ref(horn1) )\n"
            // The ripple row: the cone at 20 degrees every 22.5 degrees round.
            "command object ring create spherical_cut\n"
            "command object ring set ( file_name : \"ring.edi\", polarisation : linear, near_far : far, "
            "cut_type : conical, theta_range : struct( start : 20.0, end : 20.0, np : 1 ), "
            "phi_range : struct( start : 0.0, end : 360.0, np : 17 ) )\n"
            "command object ring get_field ( source : ref(horn1) )\n"
            // The phase-centre variation: the E-, 45-degree and H-planes every quarter degree.
            "command object full create spherical_cut\n"
            "command object full set ( file_name : \"full.edi\", polarisation : linear, near_far : far, "
            "theta_range : struct( start : 0.0, end : 180.0, np : 721 ), phi_range : struct( start : 0.0, "
            "end : 90.0, np : 3 ) )\n"
            "command object full get_field ( source : ref(horn1) )\n"
            // The tracking patterns of the horn's interior: in TE21 turned by 30 degrees, its three
            // cuts 22.5 degrees apart from there; in TM01, its cut at 0 degrees; every half degree
            // out to 40 degrees.
            "command object trk create corrugated_horn_mode_matching\n"
            "command object trk set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
            "excitation : tracking_mode, tracking_mode : struct(mode : TE21, rotation : 30.0), "
            "output_file_name : \"trk.edi\", coef_file_name : \"trk.bin\" )\n"
            "command object trk get_modes\n"
            "command object tcut create spherical_cut\n"
            "command object tcut set ( file_name : \"tcut.edi\", polarisation : theta_phi, near_far : far, "
            "theta_range : struct( start : 0.0, end : 40.0, np : 81 ), phi_range : struct( start : 30.0, "
            "end : 75.0, np : 3 ) )\n"
            "command object tcut get_field ( source : ref(trk) )\n"
            "command object tm create corrugated_horn_mode_matching\n"
            "command object tm set ( frequency : ref(f15), horn : ref(horn), exterior_analysis : off, "
            "excitation : tracking_mode, tracking_mode : struct(mode : TM01, rotation : 0.0), "
            "output_file_name : \"tm.edi\", coef_file_name : \"tm.bin\" )\n"
            "command object tm get_modes\n"
            "command object tmcut create spherical_cut\n"
            "command object tmcut set ( file_name : \"tmcut.edi\", polarisation : theta_phi, near_far : far, "
            "theta_range : struct( start : 0.0, end : 40.0, np : 81 ), phi_range : struct( start : 0.0, "
            "end : 0.0, np : 1 ) )\n"
            "command object tmcut get_field ( source : ref(tm) )\n",
        zoral_test::Stderr::merge);
    ASSERT_EQ(fine.exit_status, 0) << fine.screen;

    get_modes_test::EdiReader result((run.path() / "horn1.edi").string());
    std::vector<cplx> gamma;
    for (const std::string& v : result.variables())
        if (v.find("ReflectionCoefficient") != std::string::npos)
            gamma = result.complexes(v);
    ASSERT_EQ(gamma.size(), 3u);
    auto pattern_of = [](const get_modes_test::EdiReader& edi) {
        for (const std::string& v : edi.variables())
            if (edi.class_of(v) == "Field:RadiationPattern")
                return edi.complexes(v);
        return std::vector<cplx>{};
    };
    get_modes_test::EdiReader pattern_edi((run.path() / "pattern.edi").string());
    const std::vector<cplx> pattern = pattern_of(pattern_edi);
    ASSERT_EQ(pattern.size(), 3u * 181u * 3u * 2u);
    // (frequency, theta in degrees, cut 0/1/2 for phi 0/45/90, component 0 co / 1 cx)
    auto e = [&](int f, int t, int p, int c) {
        return pattern[static_cast<std::size_t>(f + 3 * (t + 181 * (p + 3 * c)))];
    };
    get_modes_test::EdiReader fine_edi((run.path() / "fine.edi").string());
    const std::vector<cplx> cut45 = pattern_of(fine_edi);
    ASSERT_EQ(cut45.size(), 3u * 61u * 3u * 2u);
    // (frequency, theta in half degrees, cut 0/1/2 for phi 0/45/90, component)
    auto fine_e = [&](int f, int i, int p, int c) {
        return cut45[static_cast<std::size_t>(f + 3 * (i + 61 * (p + 3 * c)))];
    };
    auto e45 = [&](int f, int i, int c) { return fine_e(f, i, 1, c); };

    read_objects(
        run.read("horn.kob") + horn1 +
        "rc optimisation_goals_reflection_coefficient ( source : ref(horn1), "
        "goals : table(-1 -25 1 minimise 2 -30 2 target), frequency_weights : table(3 0.5), "
        "super_weight : 0.7 )\n"
        "rl goals_source_return_loss ( source : ref(horn1), goal_spec : table(-1 25 1.5 maximise) )\n"
        "axis goals_beam_dir_on_axis ( source : ref(horn1), goal_spec : table(-1 17 1 maximise) )\n"
        "eff goals_beam_efficiency ( source : ref(horn1), goal_spec : table(-1 75 1 target) )\n"
        "dir goals_beam_directivity ( source : ref(horn1), "
        "goal_spec : table(-1 20 90 co -6 1 maximise 2 12 45 cx -60 1 maximise) )\n"
        "cx goals_beam_cx_max ( source : ref(horn1), goal_spec : table(-1 30 -30 1 minimise) )\n"
        "xpd goals_beam_xpd_min ( source : ref(horn1), goal_spec : table(-1 10 30 2 maximise), "
        "frequency_weights : table(-1 1.5) )\n"
        "pc goals_beam_phase_centre ( source : ref(horn1), goal_spec : table(-1 20 -0.01 2 target) )\n"
        "mask pattern_template ( template : table(0 0 10 -4 20 -15) )\n"
        "rp optimisation_goals_radiation_pattern ( source : ref(horn1), "
        "goals_on_axis_directivity : table(-1 17 1 maximise), goals_aperture_efficiency : table(2 75 1 target), "
        "goals_directivity : table(-1 20 90 co -6 1 maximise), "
        "goals_cross_polar : table(-1 2 29.7 -30 1 minimise), co_polar_template : table(1 \"mask\" 1 minimise), "
        "cx_polar_template : table(3 \"mask\" 0.5 minimise), goals_xpd : table(-1 2 29.7 30 2 maximise), "
        "goals_phase_centre : table(2 20 -0.01 1 target), goals_ripple : table(-1 20 0.5 1 minimise), "
        "frequency_weights : table(3 0.5), super_weight : 1.5 )\n"
        "pcv goals_beam_phase_centre_var ( source : sequence(ref(horn1)), "
        "goal_spec : table(-12 0.002 2 target -6 0.001 1 maximise), super_weight : 0.5 )\n");
    for (const char* name : {"rc", "rl", "axis", "eff", "dir", "cx", "xpd", "pc", "rp", "pcv"})
        ASSERT_TRUE(complete(name)) << name;

    auto db = [](double power) { return 10 * std::log10(power); };
    std::vector<double> axis(3), rl(3);
    for (int f = 0; f < 3; ++f) {
        axis[f] = db(std::norm(e(f, 0, 0, 0)));
        rl[f] = -db(std::norm(gamma[static_cast<std::size_t>(f)]));
    }
    // 20 log10 |Gamma| = -rl: minimise -25 at every frequency, target -30 at frequency 2 with weight 2;
    // frequency 3 weighs 0.5, and all of it 0.7.
    expect_agree("rc", {0.7 * residual(2, -25, -rl[0], 1), 0.7 * residual(2, -25, -rl[1], 1),
                        0.7 * residual(2, -25, -rl[2], 0.5), 0.7 * residual(1, -30, -rl[1], 2),
                        -0.7 * residual(1, -30, -rl[1], 2)});
    expect_agree("rl", {residual(1, 25, rl[0], 1.5), residual(1, 25, rl[1], 1.5), residual(1, 25, rl[2], 1.5)});
    expect_agree("axis", {17 - axis[0], 17 - axis[1], 17 - axis[2]});
    std::vector<double> eff;
    for (int f = 0; f < 3; ++f) {
        const double k = 2 * kPi * (14e9 + 1e9 * f) / 299792458.0, ka = k * 0.025;
        const double v = 100 * std::norm(e(f, 0, 0, 0)) / (ka * ka);
        eff.push_back(75 - v);
        eff.push_back(-(75 - v));
    }
    expect_agree("eff", eff);
    expect_agree("dir",
                 {-6 - (db(std::norm(e(0, 20, 2, 0))) - axis[0]), -6 - (db(std::norm(e(1, 20, 2, 0))) - axis[1]),
                  -6 - (db(std::norm(e(2, 20, 2, 0))) - axis[2]), -60 - (db(std::norm(e(1, 12, 1, 1))) - axis[1])});
    // The cross-polar peak lies between samples; the smallest XPD of this horn within 10 degrees
    // lies on the cone's edge, where the search stops within its tolerance of the last sample.
    std::vector<double> cx, cx_resolution, xpd, xpd_resolution;
    for (int f = 0; f < 3; ++f) {
        std::vector<double> a(61), ratio(21);
        for (int i = 0; i < 61; ++i)
            a[static_cast<std::size_t>(i)] = std::max(std::abs(e45(f, i, 1)), 1e-50);
        const Extremum peak = interpolated_extremum(a, 1, true);
        cx.push_back(-(-30 - (20 * std::log10(peak.value) - axis[f])));
        cx_resolution.push_back(resolution_db(a, peak, 20));
        for (int i = 0; i < 21; ++i) {
            const double b = std::abs(e45(f, i, 1));
            ratio[static_cast<std::size_t>(i)] = std::max(b <= 1e-50 ? 1e6 : std::abs(e45(f, i, 0)) / b, 1e-50);
        }
        const Extremum least = interpolated_extremum(ratio, 3, false);
        xpd.push_back(2 * 1.5 * (30 - 20 * std::log10(least.value)));
        xpd_resolution.push_back(2 * 1.5 * resolution_db(ratio, least, 20));
        RecordProperty("cx_peak_position_" + std::to_string(f + 1), std::to_string(peak.at));
        RecordProperty("xpd_least_position_" + std::to_string(f + 1), std::to_string(least.at));
    }
    // The phase centre: per cut, the unwrapped co-polar phase against cos(theta), weighted four ways,
    // over the first half of the cut down to the first sample 3 dB below its peak; the mean of the
    // three cuts; the residual is the weighted difference over the wavenumber.
    std::vector<double> pc;
    for (int f = 0; f < 3; ++f) {
        const double k = 2 * kPi * (14e9 + 1e9 * f) / 299792458.0;
        double mean = 0;
        for (int cut = 0; cut < 3; ++cut) {
            std::vector<cplx> v(41);
            for (int i = 0; i < 41; ++i)
                v[static_cast<std::size_t>(i)] = fine_e(f, i, cut, 0);
            mean += phase_centre(v, k) / 3;
        }
        pc.push_back(2 * (-0.01 - mean) / k);
        pc.push_back(-2 * (-0.01 - mean) / k);
        RecordProperty("phase_centre_mm_" + std::to_string(f + 1), std::to_string(1000 * mean));
    }
    expect_agree("pc", pc);
    expect_agree("cx", cx, cx_resolution);
    expect_agree("xpd", xpd, xpd_resolution);

    // The radiation-pattern goal, table after table, instance after instance; frequency 3 weighs
    // 0.5 and everything 1.5.
    get_modes_test::EdiReader range_edi((run.path() / "range.edi").string());
    const std::vector<cplx> range = pattern_of(range_edi);
    ASSERT_EQ(range.size(), 3u * 56u * 2u);
    get_modes_test::EdiReader ring_edi((run.path() / "ring.edi").string());
    const std::vector<cplx> ring = pattern_of(ring_edi);
    ASSERT_EQ(ring.size(), 3u * 17u * 2u);
    const double fw[3] = {1.0, 1.0, 0.5}, sw = 1.5;
    std::vector<double> rp, rp_resolution;
    auto add = [&](int action, double goal, double v, double w, double scale = 1.0, double resolution = 0.0) {
        rp.push_back(sw * residual(action, goal, v, w) / scale);
        rp_resolution.push_back(resolution);
        if (action == 3) {
            rp.push_back(-rp.back());
            rp_resolution.push_back(resolution);
        }
    };
    for (int f = 0; f < 3; ++f)
        add(1, 17, axis[static_cast<std::size_t>(f)], fw[f]);
    {
        const double k = 2 * kPi * 15e9 / 299792458.0, ka = k * 0.025;
        add(3, 75, 100 * std::norm(e(1, 0, 0, 0)) / (ka * ka), 1.0);
    }
    for (int f = 0; f < 3; ++f)
        add(1, -6, db(std::norm(e(f, 20, 2, 0))) - axis[static_cast<std::size_t>(f)], fw[f]);
    auto range_e = [&](int f, int i, int c) { return range[static_cast<std::size_t>(f + 3 * (i + 56 * c))]; };
    for (int f = 0; f < 3; ++f) {
        std::vector<double> a(56);
        for (int i = 0; i < 56; ++i)
            a[static_cast<std::size_t>(i)] = std::max(std::abs(range_e(f, i, 1)), 1e-50);
        const Extremum peak = interpolated_extremum(a, 1, true);
        add(2, -30,
            20 * std::log10(std::max(peak.value, *std::max_element(a.begin(), a.end()))) -
                axis[static_cast<std::size_t>(f)],
            fw[f], 1.0, sw * fw[f] * resolution_db(a, peak, 20));
    }
    // The mask: 0 dB at 0 degrees, -4 dB at 10, -15 dB at 20, linear between; every half degree.
    auto mask = [](int i) { return i <= 20 ? -4.0 * i / 20 : -4.0 - 11.0 * (i - 20) / 20; };
    for (int cut = 0; cut < 3; ++cut)
        for (int i = 0; i <= 40; ++i)
            add(2, mask(i), db(std::norm(fine_e(0, i, cut, 0))) - axis[0], 1.0);
    for (int i = 0; i <= 40; ++i)
        add(2, mask(i), db(std::norm(fine_e(2, i, 1, 1))) - axis[2], 0.5 * fw[2]);
    for (int f = 0; f < 3; ++f) {
        std::vector<double> ratio(56);
        for (int i = 0; i < 56; ++i) {
            const double b = std::abs(range_e(f, i, 1));
            ratio[static_cast<std::size_t>(i)] = b > 1e-50 ? std::max(std::abs(range_e(f, i, 0)) / b, 1e-50) : 1e6;
        }
        const Extremum least = interpolated_extremum(ratio, 1, false);
        add(1, 30, 20 * std::log10(std::min(least.value, *std::min_element(ratio.begin(), ratio.end()))), 2 * fw[f],
            1.0, sw * 2 * fw[f] * resolution_db(ratio, least, 20));
    }
    {
        const double k = 2 * kPi * 15e9 / 299792458.0, lambda = 2 * kPi / k;
        for (int cut = 0; cut < 3; ++cut) {
            std::vector<cplx> v(41);
            for (int i = 0; i < 41; ++i)
                v[static_cast<std::size_t>(i)] = fine_e(1, i, cut, 0);
            add(3, -0.01, phase_centre(v, k), 1.0, lambda);
        }
    }
    for (int f = 0; f < 3; ++f) {
        std::vector<double> a(17);
        for (int i = 0; i < 17; ++i)
            a[static_cast<std::size_t>(i)] =
                std::max(std::abs(ring[static_cast<std::size_t>(f + 3 * i)]), 1e-50);  // co-polar
        const Extremum high = interpolated_extremum(a, 1, true), low = interpolated_extremum(a, 1, false);
        add(2, 0.5, 20 * std::log10(high.value) - 20 * std::log10(low.value), fw[f], 1.0,
            sw * fw[f] * (resolution_db(a, high, 20) + resolution_db(a, low, 20)));
    }
    expect_agree("rp", rp, rp_resolution);

    // The phase-centre variation: the spread of the positions fitted on the three planes at every
    // frequency, each row down to its own taper; residuals in wavelengths of the shortest one.
    get_modes_test::EdiReader full_edi((run.path() / "full.edi").string());
    const std::vector<cplx> full = pattern_of(full_edi);
    ASSERT_EQ(full.size(), 3u * 721u * 3u * 2u);
    const double lambda_min = 299792458.0 / 16e9;
    std::vector<double> pcv;
    for (const auto& [taper, goal, weight, action] :
         {std::tuple{-12.0, 0.002, 2.0, 3}, std::tuple{-6.0, 0.001, 1.0, 1}}) {
        double low = 1e300, high = -1e300;
        for (int f = 0; f < 3; ++f) {
            const double k = 2 * kPi * (14e9 + 1e9 * f) / 299792458.0;
            for (int cut = 0; cut < 3; ++cut) {
                std::vector<cplx> v(721);
                for (int i = 0; i < 721; ++i)
                    v[static_cast<std::size_t>(i)] = full[static_cast<std::size_t>(f + 3 * (i + 721 * cut))];
                const double p = phase_centre(v, k, 0.25, taper);
                low = std::min(low, p);
                high = std::max(high, p);
            }
        }
        pcv.push_back(0.5 * residual(action, goal, high - low, weight) / lambda_min);
        if (action == 3)
            pcv.push_back(-pcv.back());
        RecordProperty("phase_centre_spread_mm_taper_" + std::to_string(static_cast<int>(-taper)),
                       std::to_string(1000 * (high - low)));
    }
    expect_agree("pcv", pcv);

    // The tracking patterns, levels over the on-axis co-polar level of horn1 at frequency 2. TE21
    // (its lobe in E_phi) on three cuts, searched as one sequence; the direction is half a degree per
    // sample position from the axis (position 1); the phase centre is the mean over the cuts that
    // carry the lobe (E_phi vanishes on the third, 45 degrees from the first), in metres, its
    // residual over the wavenumber (a cut 60 dB below the strongest counts as the null). TM01 (E_theta) on one cut
    // against a mask. Frequency 2 weighs 0.5, everything 1.5.
    get_modes_test::EdiReader tcut_edi((run.path() / "tcut.edi").string()),
        tmcut_edi((run.path() / "tmcut.edi").string());
    const std::vector<cplx> tcut = pattern_of(tcut_edi), tmcut = pattern_of(tmcut_edi);
    ASSERT_EQ(tcut.size(), 3u * 81u * 3u * 2u);
    ASSERT_EQ(tmcut.size(), 3u * 81u * 2u);
    auto e_phi = [&](int f, int i, int cut) {
        return tcut[static_cast<std::size_t>(f + 3 * (i + 81 * (cut + 3 * 1)))];
    };
    auto e_theta = [&](int f, int i) { return tmcut[static_cast<std::size_t>(f + 3 * i)]; };
    auto analysis = [&](const std::string& name, const std::string& mode) {
        return name + " corrugated_horn_mode_matching ( frequency : ref(f15), horn : ref(horn), " +
               "exterior_analysis : off, excitation : tracking_mode, tracking_mode : struct(mode : " + mode +
               "), output_file_name : \"" + at + name + ".edi\", coef_file_name : \"" + at + name + ".bin\" )\n";
    };
    read_objects(analysis("trk", "TE21, rotation : 30.0") + analysis("tm", "TM01, rotation : 0.0") +
                 "tmask pattern_template ( template : table(2 -20 10 -3 20 -10) )\n"
                 "tp optimisation_goals_tracking_pattern ( source : ref(trk), "
                 "ref_beam_source : struct(source : ref(horn1), frequency_index : 2), "
                 "lobe_level : table(-1 40 -5 1 maximise), lobe_direction : table(1 40 20 1 target), "
                 "goals_phase_centre : table(2 20 -0.01 2 target), frequency_weights : table(2 0.5), "
                 "super_weight : 1.5 )\n"
                 "tp0 optimisation_goals_tracking_pattern ( source : ref(tm), "
                 "ref_beam_source : struct(source : ref(horn1), frequency_index : 2), "
                 "lobe_template : table(3 \"tmask\" 0.5 minimise), goals_phase_centre : table(-1 20 0.02 1 maximise) "
                 ")\n");
    ASSERT_TRUE(complete("tp"));
    ASSERT_TRUE(complete("tp0"));
    const double reference = axis[1], tw[3] = {1.0, 0.5, 1.0};
    std::vector<double> tp, tp_resolution;
    double tsw = 1.5;
    auto put = [&](int action, double goal, double v, double w, double scale = 1.0, double resolution = 0.0) {
        tp.push_back(tsw * residual(action, goal, v, w) / scale);
        tp_resolution.push_back(resolution);
        if (action == 3) {
            tp.push_back(-tp.back());
            tp_resolution.push_back(resolution);
        }
    };
    std::vector<double> lobe[3];
    for (int f = 0; f < 3; ++f)
        for (int cut = 0; cut < 3; ++cut)
            for (int i = 0; i < 81; ++i)
                lobe[f].push_back(std::abs(e_phi(f, i, cut)));
    for (int f = 0; f < 3; ++f) {
        const std::vector<double>& y = lobe[f];
        const Extremum peak = interpolated_extremum(y, 1, true);
        const double a = std::max(peak.value, *std::max_element(y.begin(), y.end()));
        put(1, -5, 20 * std::log10(a) - reference, tw[f], 1.0, 1.5 * tw[f] * resolution_db(y, peak, 20));
        RecordProperty("tracking_lobe_level_dB_" + std::to_string(f + 1),
                       std::to_string(20 * std::log10(a) - reference));
    }
    {
        const std::vector<double>& y = lobe[0];
        const Extremum peak = interpolated_extremum(y, 1, true);
        const int top = static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin()) + 1;
        const double at_max = peak.value > y[static_cast<std::size_t>(top) - 1] ? peak.at : top;
        // The position is resolved to the search's tolerance (1e-6 of a step and the relative
        // square root of the machine epsilon).
        put(3, 20, 0.5 * (at_max - 1), 1.0, 1.0, 1.5 * 0.5 * 2 * (1.0536712127723509e-8 * at_max + 1e-6 / 3));
        RecordProperty("tracking_lobe_direction_deg", std::to_string(0.5 * (at_max - 1)));
    }
    auto k_of = [](int f) { return 2 * kPi * (14e9 + 1e9 * f) / 299792458.0; };
    {
        double sum = 0, strongest = 0;
        double peaks[3] = {0, 0, 0};
        for (int cut = 0; cut < 3; ++cut)
            for (int i = 0; i < 41; ++i)
                peaks[cut] = std::max(peaks[cut], std::abs(e_phi(1, i, cut)));
        strongest = std::max({peaks[0], peaks[1], peaks[2]});
        int fitted = 0;
        for (int cut = 0; cut < 3; ++cut) {
            if (peaks[cut] <= 1e-3 * strongest)
                continue;
            std::vector<cplx> v(41);
            for (int i = 0; i < 41; ++i)
                v[static_cast<std::size_t>(i)] = e_phi(1, i, cut);
            sum += phase_centre(v, k_of(1));
            ++fitted;
        }
        EXPECT_EQ(fitted, 2) << "the third cut of TE21 lies on the null of E_phi";
        put(3, -0.01, sum / fitted, 2 * tw[1], k_of(1));
        RecordProperty("tracking_phase_centre_mm", std::to_string(1000 * sum / fitted));
    }
    expect_agree("tp", tp, tp_resolution);

    // TM01 against the mask from 2 to 20 degrees, every half degree, at frequency 3; its phase centre
    // on its one cut at every frequency.
    tp.clear();
    tp_resolution.clear();
    tsw = 1.0;
    auto tmask = [](int i) { return i <= 20 ? -20.0 + 17.0 * (i - 4) / 16 : -3.0 - 7.0 * (i - 20) / 20; };
    for (int i = 4; i <= 40; ++i)
        put(2, tmask(i), std::max(10 * std::log10(std::norm(e_theta(2, i))) - reference, -1000.0), 0.5);
    for (int f = 0; f < 3; ++f) {
        std::vector<cplx> v(41);
        for (int i = 0; i < 41; ++i)
            v[static_cast<std::size_t>(i)] = e_theta(f, i);
        put(1, 0.02, phase_centre(v, k_of(f)), 1.0, k_of(f));
    }
    expect_agree("tp0", tp, tp_resolution);
}

}  // namespace
