// section_geometry.cpp — modules of the section kinds and the wall outline of a mesh.
#include "class/horn_section/section_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "class/horn_section/segmentation_accuracy.h"
#include "util/constants.h"

namespace {

using namespace zoral;

// Turns section dimensions into an InteriorMesh with one column per module: rows 1 and 3 hold the
// radii before and after a junction, 2 and 4 the inner radius and length of a coaxial stub, 5 and
// 6 the guide lengths either side, 7 to 9 the permittivity and 10 the conductivity. Corrugated
// kinds take their depths from the depth helpers and need one more radius than slots. Smooth walls
// are first cut into points by smooth_walled_points, then paired into modules by
// smooth_walled_mesh. mesh_outline walks a finished mesh and gives its wall back as line segments.
void fill_medium(InteriorMesh& m, const SectionMedium& medium)
{
    for (int j = 1; j <= m.modules(); ++j) {
        m(7, j) = m(8, j) = m(9, j) = medium.eps;
        m(10, j) = medium.conductivity;
    }
}
// The empirical depth law is fitted with this exponent; it is held in single precision.
constexpr double kDepthExponent = static_cast<double>(1.134f);
constexpr double kDepthDivisor = 2.114;

// exp(X) of the design depth law.
double depth_growth(double lambda, double radius)
{
    // The radius must be positive. The factor falls towards 1 as the radius grows; where lambda
    // equals 2 pi a the ratio is 1 and the factor is exp(1 / 2.114), about 1.60, so the design
    // depth there is about 0.40 lambda instead of 0.25.
    return std::exp(std::pow(lambda / (two_pi * radius), kDepthExponent) / kDepthDivisor);
}

// Slot k fills columns 2k - 1 (widening into the slot) and 2k (narrowing onto the ridge), so k = 3
// writes columns 5 and 6. Rows 2, 4 and 5 are left alone, which lets the ring-loaded converter add
// its ring afterwards.
void slot_and_ridge(InteriorMesh& m, int k, double r, double depth, double r_next, double slot, double ridge)
{
    m(1, 2 * k - 1) = r;
    m(3, 2 * k - 1) = r + depth;
    m(6, 2 * k - 1) = slot;
    m(1, 2 * k) = r + depth;
    m(3, 2 * k) = r_next;
    m(6, 2 * k) = ridge;
}

}  // namespace

InteriorMesh zoral::waveguide_mesh(double radius, double length, const SectionMedium& medium)
{
    InteriorMesh m(1);
    fill_medium(m, medium);
    m(1, 1) = m(3, 1) = radius;
    m(5, 1) = length;
    return m;
}

InteriorMesh zoral::section_step_mesh(double input_radius, double output_radius, double l1, double l2,
                                      const SectionMedium& medium)
{
    InteriorMesh m(1);
    fill_medium(m, medium);
    m(1, 1) = input_radius;
    m(3, 1) = output_radius;
    m(5, 1) = l1;
    m(6, 1) = l2;
    return m;
}

InteriorMesh zoral::axial_corrugation_mesh(double input_radius, double slot_width, double slot_depth,
                                           double ridge_thickness, double axial_distance, int slots,
                                           const SectionMedium& medium)
{
    InteriorMesh m(slots);
    fill_medium(m, medium);
    for (int k = 1; k <= slots; ++k) {
        // Each later module starts at the previous output radius, so the radii meet exactly. With
        // input 10, ridge 1 and slot 3, module 1 runs 10, 11, 14 and module 2 runs 14, 15, 18.
        m(1, k) = k == 1 ? input_radius : m(3, k - 1);
        m(2, k) = m(1, k) + ridge_thickness;
        m(3, k) = m(2, k) + slot_width;
        m(4, k) = slot_depth;
        m(6, k) = axial_distance;
    }
    return m;
}

std::optional<CorrugationRowError> zoral::corrugation_list_error(const std::vector<CorrugationRow>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CorrugationRow& c = rows[i];
        const int row = static_cast<int>(i) + 1;
        auto error = [row](const char* reason) { return CorrugationRowError{row, reason}; };
        if (i >= 1) {
            // The previous row has passed its own checks, so p is positive and can be divided by.
            // The tolerance is relative: with p = 20 a mismatch of up to about 0.0002 passes. The
            // negated test also refuses NaN.
            const double p = rows[i - 1][2];
            if (!(std::abs(p - c[0]) / p <= 1e-5))
                return error("The input radius of a section must match the output radius of the prev. section");
        }
        if (c[0] < 0)
            return error("The input radius of section is negative");
        if (c[1] < 0)
            return error("The inner radius of the coaxial stub is negative");
        if (!(c[2] > 0))
            return error("The output radius must be positive");
        if (c[3] < 0)
            return error("The axial length of the coaxial stub is negative");
        if (c[4] < 0)
            return error("The shift of the input reference plane is negative");
        if (c[5] < 0)
            return error("The shift of the output reference plane is negative");
        // A stub of zero length does not exist, so its inner radius is ignored. Otherwise the
        // radius must lie between the two guide radii, ends included: for 10 and 14, 12 passes and
        // 9 does not.
        if (c[3] > 0 && (c[1] < std::min(c[0], c[2]) || c[1] > std::max(c[0], c[2])))
            return error("The value of the inner radius of the coaxial stub is illegal");
        if (c[6] < 1 || c[7] < 1 || c[8] < 1)
            return error("The dielectric constant is less than 1.0");
    }
    return std::nullopt;
}

InteriorMesh zoral::corrugation_list_mesh(const std::vector<CorrugationRow>& rows, double unit_factor,
                                          double conductivity)
{
    InteriorMesh m(static_cast<int>(rows.size()));
    for (int j = 1; j <= m.modules(); ++j) {
        // Nothing is checked here; the rows are expected to have passed corrugation_list_error.
        const CorrugationRow& c = rows[static_cast<std::size_t>(j - 1)];
        for (int r = 1; r <= 6; ++r)
            m(r, j) = c[static_cast<std::size_t>(r - 1)] * unit_factor;
        for (int r = 7; r <= 9; ++r)
            m(r, j) = c[static_cast<std::size_t>(r - 1)];
        m(10, j) = conductivity;
    }
    return m;
}

double zoral::corrugation_list_length(const std::vector<CorrugationRow>& rows)
{
    // The stub length c[3] is left out because a groove lies beside a guide and adds no axial
    // length.
    double sum = 0.0;
    for (const CorrugationRow& c : rows)
        sum += c[4] + c[5];
    return sum;
}

std::vector<double> zoral::slot_positions(double length, int slots)
{
    std::vector<double> z(static_cast<std::size_t>(slots) + 1);
    const double pitch = length / slots;
    for (int k = 1; k <= slots; ++k)
        z[static_cast<std::size_t>(k - 1)] = (k - 1) * pitch;
    // Stored as length itself, not as slots * pitch, so rounding cannot put the last sample beyond
    // the end of the profile.
    z[static_cast<std::size_t>(slots)] = length;
    return z;
}

InteriorMesh zoral::corrugated_mesh(double length, double width_to_pitch, const std::vector<double>& radii,
                                    const std::vector<double>& depths, const SectionMedium& medium)
{
    const int slots = static_cast<int>(depths.size());
    // The slot count comes from depths, and the last ridge ends at radii[slots], so radii must
    // hold one value more. A length of 0.1 with 10 depths and a ratio of 0.8 gives a pitch of
    // 0.01, slots of 0.008 and ridges of 0.002.
    const double pitch = length / slots;
    const double slot = pitch * width_to_pitch, ridge = pitch - slot;
    InteriorMesh m(2 * slots);
    fill_medium(m, medium);
    for (int k = 1; k <= slots; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        slot_and_ridge(m, k, radii[i], depths[i], radii[i + 1], slot, ridge);
    }
    return m;
}

std::vector<double> zoral::single_depth_depths(int slots, double start_depth, double end_depth,
                                               const std::vector<double>& distortion)
{
    // Positive when the depth falls along the section; the guard avoids dividing by zero for one
    // slot. Five slots from 8 to 6 give a slope of 0.5 and depths 8, 7.5, 7, 6.5, 6.
    const double slope = slots >= 2 ? (start_depth - end_depth) / (slots - 1) : 0.0;
    std::vector<double> d(static_cast<std::size_t>(slots));
    for (int k = 1; k <= slots; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        // Slots beyond the end of distortion get no correction, and extra values are ignored.
        d[i] = start_depth - slope * (k - 1) + (i < distortion.size() ? distortion[i] : 0.0);
    }
    return d;
}

std::vector<double> zoral::distortion_positions(int slots)
{
    std::vector<double> x(static_cast<std::size_t>(slots) + 1);
    const double step = 1.0 / slots;
    for (int j = 0; j < slots; ++j)
        x[static_cast<std::size_t>(j)] = j * step;
    // single_depth_depths reads only the first N distortion values, so the one sampled here at the
    // end does not reach a slot.
    x[static_cast<std::size_t>(slots)] = 1.0;
    return x;
}

std::vector<double> zoral::dual_depth_depths(int pairs, double deep_start, double deep_end, double shallow_start,
                                             double shallow_end, bool deep_first)
{
    const double gd = pairs >= 2 ? (deep_start - deep_end) / (pairs - 1) : 0.0;
    const double gs = pairs >= 2 ? (shallow_start - shallow_end) / (pairs - 1) : 0.0;
    std::vector<double> d(static_cast<std::size_t>(2 * pairs));
    for (int m = 1; m <= 2 * pairs; ++m) {
        // Index of the pair, shared by both of its slots: m = 1 and 2 give 0, m = 3 and 4 give 1.
        const int j = (m - 1) / 2;
        const double deep = deep_start - gd * j, shallow = shallow_start - gs * j;
        const bool odd = m % 2 == 1;
        // Odd slots are deep when deep_first is set and shallow otherwise. Three pairs, deep 9 to
        // 7 and shallow 4 to 2, deep first, give 9, 4, 8, 3, 7, 2.
        d[static_cast<std::size_t>(m - 1)] = (odd == deep_first) ? deep : shallow;
    }
    return d;
}

double zoral::design_slot_depth(double lambda, double radius) { return lambda / 4.0 * depth_growth(lambda, radius); }

InteriorMesh zoral::mode_converter_mesh(double length, double width_to_pitch, const std::vector<double>& radii,
                                        const ModeConverter& mc, const SectionMedium& medium)
{
    const int N = mc.slots, M = mc.converter_slots;
    const double pitch = length / N;
    const double w = pitch * width_to_pitch, t = pitch - w;
    // Both frequencies must be positive, as the wavelengths are found by dividing by them.
    const double lambda_d = c0 / mc.design_frequency;
    const double lambda_o = c0 / mc.output_frequency;
    auto R = [&radii](int k) { return radii[static_cast<std::size_t>(k - 1)]; };
    // The slots after the converter fall from the design depth towards the output-frequency depth.
    const double s =
        N > M + 1 ? (design_slot_depth(lambda_d, R(N + 1)) - design_slot_depth(lambda_o, R(N + 1))) / (N - M - 1) : 0.0;
    InteriorMesh m(2 * N);
    fill_medium(m, medium);
    const double P = mc.percentage;
    // The second bound matters when M exceeds N: the converter then takes up the whole section and
    // the loop for the regular slots does not run.
    for (int k = 1; k <= M && k <= N; ++k) {
        const double i = k - 1;
        switch (mc.type) {
        case ModeConverterType::variable_depth_slots: {
            // Starts at P * lambda_d and closes in on the design depth by i / M, which would be
            // complete at slot M + 1, the first regular one. With M = 4 the weights are 0, 0.25,
            // 0.5, 0.75.
            const double d = P * lambda_d - (i / M) * (P * lambda_d - design_slot_depth(lambda_d, R(k)));
            slot_and_ridge(m, k, R(k), d, R(k + 1), w, t);
            break;
        }
        case ModeConverterType::ring_loaded_slots: {
            // A ring of thickness d/3 continues the ridge top over the first w - g of the slot.
            const double d = design_slot_depth(lambda_d, R(k));
            // The gap opens from a tenth of the pitch towards the full slot width w. With pitch
            // 10, w = 8 and M = 4 it is 1, 2.75, 4.5, 6.25.
            const double g = 0.1 * pitch - (i / M) * (0.1 * pitch - w);
            slot_and_ridge(m, k, R(k), d, R(k + 1), g, t);
            m(2, 2 * k - 1) = R(k) + d / 3.0;
            m(4, 2 * k - 1) = w - g;
            // Guide and groove are both w - g long and side by side; with the g after the junction
            // the module still spans w, so the pitch is kept.
            m(5, 2 * k - 1) = w - g;
            break;
        }
        case ModeConverterType::variable_width_to_pitch_slot: {
            const double a0 = P * lambda_d / 1.15;
            const double w_min = mc.min_ratio * w, w_max = mc.max_ratio * w;
            const double E = depth_growth(lambda_d, R(k));
            // These values serve a single converter slot, for which the interpolation below would
            // divide by M - 1 = 0.
            double d = a0 * E, wk = w_min;
            if (M >= 2) {
                // Unlike the other two types, q reaches 1 at slot M itself, which gets the design
                // depth and the width w_max. Widths from 1.2 to 8 over M = 5 slots are 1.2, 2.9,
                // 4.6, 6.3, 8.
                const double q = i / (M - 1);
                d = E * (a0 - q * (a0 - lambda_d / 4.0));
                wk = w_min - q * (w_min - w_max);
            }
            slot_and_ridge(m, k, R(k), d, R(k + 1), wk, pitch - wk);
            break;
        }
        }
    }
    for (int k = M + 1; k <= N; ++k) {
        // The first regular slot keeps its design depth and the last loses the whole difference
        // held in s: with N = 10 and M = 4, slot 5 subtracts nothing and slot 10 subtracts 5 s.
        const double d = design_slot_depth(lambda_d, R(k)) - (k - M - 1) * s;
        slot_and_ridge(m, k, R(k), d, R(k + 1), w, t);
    }
    return m;
}

Segmentation zoral::smooth_walled_points(const std::function<double(double)>& rho, double length, double rho_min,
                                         double min_wavelength, double accuracy)
{
    Segmentation out;
    // An accuracy of 0 bounds no step (T would be infinite, the wall one step from end to end), and
    // a step that does not move forward would never reach the end of the profile.
    if (!segmentation_accuracy::taken(accuracy)) {
        out.error = segmentation_accuracy::refusal(segmentation_accuracy::kInteriorRefusal, accuracy);
        return out;
    }
    // With a wavelength of 30 mm, rho_min 10 mm and accuracy 10, T is min(30, 20) / 10 = 2 mm, so
    // tol is 1 mm and the trial step at most 0.5 mm.
    const double T = std::min(min_wavelength, 2.0 * rho_min) / accuracy;
    out.points.push_back({0.0, rho(0.0)});
    // A length of zero or less yields just the starting point and no error.
    if (!(length > 0))
        return out;
    const double s = std::min(length / 200.0, T / 4.0);  // trial step
    const double tol = T / 2.0;
    // The chord from the last point may leave the wall by tol; axial distance counts a third.
    while (out.points.back().z < length) {
        const ProfilePoint last = out.points.back();
        auto deviation = [&](double z, double r) { return std::hypot(r - last.rho, (z - last.z) / 3.0); };
        double z = last.z, r = last.rho, d = 0.0;
        // When tol or s is too small to advance, z stays at last.z and the test after this block
        // reports it instead of looping forever.
        if (tol > std::numeric_limits<double>::min() && s > 0) {
            for (long k = 1;; ++k) {
                // Multiplying k by s avoids accumulated rounding, and the cap puts the final point
                // exactly at length, which ends the outer loop. On a cylinder only the axial third
                // counts, so a tol of 1 mm gives steps of about 3 mm.
                z = std::min(last.z + static_cast<double>(k) * s, length);
                r = rho(z);
                d = deviation(z, r);
                if (d >= tol || z >= length)
                    break;
            }
            // The trial step overshoots tol, so the point is walked back in twentieths of it until
            // the deviation fits. Falling back to last.z means no acceptable step exists, which
            // becomes the error below.
            while (d > tol && z > last.z) {
                z -= s / 20.0;
                if (z <= last.z)
                    break;
                r = rho(z);
                d = deviation(z, r);
            }
        }
        if (z <= last.z) {
            out.error =
                "The horn profile changes faster than the segmentation allows at z = " + std::to_string(last.z) + " m";
            return out;
        }
        out.points.push_back({z, r});
    }
    return out;
}

InteriorMesh zoral::smooth_walled_mesh(const std::vector<ProfilePoint>& points, const SectionMedium& medium)
{
    const int np = static_cast<int>(points.size());
    // Neighbouring modules share a point: five points make modules 1-2-3 and 3-4-5, four make
    // 1-2-3 and 3-4. A single point gives zero modules.
    const int n = np / 2;
    InteriorMesh m(n);
    fill_medium(m, medium);
    auto P = [&points](int i) { return points[static_cast<std::size_t>(i - 1)]; };
    for (int k = 1; k <= n; ++k) {
        m(1, k) = P(2 * k - 1).rho;
        if (2 * k < np) {
            // Junction at the middle of three points; radii are exact profile radii.
            m(3, k) = P(2 * k + 1).rho;
            m(5, k) = P(2 * k).z - P(2 * k - 1).z;
            m(6, k) = P(2 * k + 1).z - P(2 * k).z;
        } else {
            m(3, k) = P(2 * k).rho;
            // An even count leaves the last module two points, so its junction goes halfway
            // between them.
            m(5, k) = m(6, k) = (P(2 * k).z - P(2 * k - 1).z) / 2.0;
        }
    }
    return m;
}

Outline zoral::mesh_outline(const InteriorMesh& m, double z0)
{
    Outline out;
    out.z = z0;
    if (m.modules() < 1)
        return out;
    out.rho = m(1, 1);
    auto to = [&out](double z, double rho) {
        // Moves that go nowhere, such as a guide of zero length or a flat junction, add no
        // segment.
        if (z != out.z || rho != out.rho)
            out.segments.push_back({out.z, out.rho, z, rho});
        out.z = z;
        out.rho = rho;
    };
    for (int i = 1; i <= m.modules(); ++i) {
        const double r1 = m(1, i), r2 = m(2, i), r3 = m(3, i), r4 = m(4, i), r5 = m(5, i), r6 = m(6, i);
        if (r5 > 0)
            to(out.z + r5, out.rho);
        const double zj = out.z, rho0 = out.rho;  // the junction plane
        if (r4 > 0 && r1 >= r3) {                 // groove beside the output guide, reaching forward
            // With the junction at z = 0, radii 14, 12, 10, a stub of 2 and an output guide of 5,
            // the walk visits (2, 14), (2, 12), (0, 12), (0, 10), (5, 10).
            to(zj + r4, rho0);
            to(zj + r4, r2);
            to(zj, r2);
            to(zj, r3);
            to(zj + r6, r3);
        } else if (r4 > 0) {  // widening: groove beside the input guide, reaching back
            // For radii 10, 12, 14 and the same lengths the walk visits (0, 12), (-2, 12), (-2,
            // 14), (5, 14), so z runs backwards for a while.
            to(zj, r2);
            to(zj - r4, r2);
            to(zj - r4, r3);
            to(zj + r6, r3);
        } else {
            to(zj, r3);
            to(zj + r6, r3);
        }
    }
    return out;
}
