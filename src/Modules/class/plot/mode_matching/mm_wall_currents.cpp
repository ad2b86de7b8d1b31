// mm_wall_currents.cpp — the colour plot of the electric current on the walls of analysed horns,
// rebuilt from the current coefficients the last get_modes run stored (wall and subreflector).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/plot/d3_plot.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/plot_output.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Draws the wall currents as coloured faces by combining stored coefficients along the outline
// with their variation around the axis. The plot routine makes two passes over the objects: the
// first loads and checks each one and, unless the user gave limits, gathers the value range; the
// second builds faces and lines, so the colour scale is settled before the first face is sent.
// Faces and line points collect in separate buffers that are emptied whenever the next piece would
// not fit. The send helpers return false both for a failed send and for a requested break, and
// status tells the two apart.
constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_CUR_COLOR_PLOT";

// Region 1 (wall) or 2 (subreflector) of a run at frequency column f (0-based).
WallRegion region_of(const COR_HORN_MM_RUN& run, int region, int f)
{
    const int n = region == 1 ? run.ext_n_type0_pts : run.ext_n_type2_pts;
    const std::vector<double>& pts = region == 1 ? run.ext_type0_pts : run.ext_type2_pts;
    const std::vector<cplx>& val = region == 1 ? run.ext_type0_val : run.ext_type2_val;
    WallRegion r;
    for (int i = 0; i < n; ++i) {
        const std::size_t p = 2 * static_cast<std::size_t>(i);
        // Points are stored as (rho, z) pairs and values as coefficient pairs, with all points of
        // one frequency together. For n = 3, f = 1 and i = 2 the point starts at index 4 and the
        // value at 2 * (1 * 3 + 2) = 10.
        const std::size_t v = 2 * (static_cast<std::size_t>(f) * n + i);
        // Arrays shorter than the counts claim cut the region short. All four vectors then still
        // have equal length, which the face code relies on when it indexes them alike.
        if (p + 1 >= pts.size() || v + 1 >= val.size())
            break;
        r.rho.push_back(pts[p]);
        r.z.push_back(pts[p + 1]);
        r.a.push_back(val[v]);
        r.b.push_back(val[v + 1]);
    }
    return r;
}

bool has_currents(const COR_HORN_MM_RUN& run)
{
    return run.exterior_size > 0 && run.ext_n_type0_pts + run.ext_n_type2_pts > 0;
}

std::string scale_line(std::string_view text, float minimum, float maximum)
{
    return std::string(text) + fmt::e_field(minimum, 12, 4) + "   Max:" + fmt::e_field(maximum, 12, 4);
}

// Sends the faces collected so far; false when the request ends (failure or break).
bool send_faces(std::vector<Vec3f>& corners, std::vector<std::array<float, 3>>& colours, int& status)
{
    if (corners.empty())
        return true;
    OGL_3D_COLOR_FACES_PLOT(corners, colours, status);
    // Emptied before status is looked at, so corners and colours stay in step whatever the
    // outcome.
    corners.clear();
    colours.clear();
    if (status != 0)
        return false;
    int st = 0;
    PLOT_CHECK_BREAK(st);
    return !plot_break_requested();
}

bool send_points(std::vector<Vec3>& points, std::vector<int>& codes, int& status)
{
    if (points.empty())
        return true;
    POINTS_3D_PLOT(points, codes, status);
    points.clear();
    codes.clear();
    if (status != 0)
        return false;
    int st = 0;
    PLOT_CHECK_BREAK(st);
    return !plot_break_requested();
}

// The lines of one object: the rings at both ends of every region, then four lines along each
// region, collected in blocks of at most `room` points. False when the request ends.
bool wall_lines(const WallRegion (&regions)[2], int m, std::size_t room, std::vector<Vec3>& points,
                std::vector<int>& codes, int& status)
{
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    for (const WallRegion& r : regions) {
        const std::size_t n = r.rho.size();
        if (n < 2)
            continue;
        for (std::size_t at : {std::size_t{0}, n - 1}) {
            // Blocks are sent only between polylines, so each ring and each line begins with its
            // own first code and never continues from an earlier block.
            if (points.size() + static_cast<std::size_t>(m) + 1 > room && !send_points(points, codes, status))
                return false;
            for (int k = 0; k <= m; ++k) {
                // k % m makes the last point repeat the first exactly, which closes the ring: m =
                // 64 gives 65 points.
                const double phi = 2.0 * pi * (k % m) / m;
                points.push_back({r.rho[at] * std::cos(phi), r.rho[at] * std::sin(phi), r.z[at]});
                codes.push_back(k == 0 ? s.first_code : s.middle_code);
            }
        }
    }
    for (const WallRegion& r : regions) {
        const std::size_t n = r.rho.size();
        for (int i = 0; i < 4 && n > 0; ++i) {
            if (points.size() + n > room && !send_points(points, codes, status))
                return false;
            const double theta = 2.0 * pi * i / 4;
            bool pen_up = true;
            for (std::size_t j = 0; j < n; ++j) {
                // An outline point on the axis breaks the line unless the outline leaves the axis next.
                const bool on_axis = !(static_cast<float>(r.rho[j]) > 1e-12f);
                // For rho = 0.2, 0.1, 0, 0, 0.3 the first two points form one line, the third is
                // dropped, and the fourth starts a new line to the fifth. This keeps a stretch
                // along the axis from being drawn. A last point on the axis is kept, since nothing
                // follows it.
                if (on_axis && j + 1 < n && !(r.rho[j + 1] > 1e-12)) {
                    pen_up = true;
                    continue;
                }
                points.push_back({r.rho[j] * std::cos(theta), r.rho[j] * std::sin(theta), r.z[j]});
                codes.push_back(pen_up ? s.first_code : s.middle_code);
                pen_up = false;
            }
        }
    }
    return send_points(points, codes, status);
}

// The plotted value of a current vector (x, y, z): 0 total |J|, 1..3 one component's magnitude.
float current_value(const std::complex<float> (&J)[3], int component)
{
    if (component >= 1 && component <= 3)
        return std::abs(J[component - 1]);
    // std::norm is the squared magnitude, so components of magnitude 3, 4 and 0 give 5. A
    // component number outside 1..3 also ends here.
    return std::sqrt(std::norm(J[0]) + std::norm(J[1]) + std::norm(J[2]));
}

}  // namespace

// Each kind is its own pattern plus p times the opposite one: linear_x pairs with linear_y, rhc
// with lhc. At p = 0 linear_x gives ft = -cos(phi) and fphi = sin(phi), linear_y gives sin(phi)
// and cos(phi), and rhc is (linear_x - j linear_y) / sqrt(2), so its |ft| is 1/sqrt(2) at every
// phi.
void wall_current_factors(int kind, cplx p, double phi, cplx& ft, cplx& fphi)
{
    const double s = std::sin(phi), c = std::cos(phi);
    const cplx j{0.0, 1.0};
    switch (kind) {
    case 2:
        ft = s - p * c;
        fphi = c + p * s;
        return;
    case 3:
        ft = -((1.0 + p) * c + j * (1.0 - p) * s) / std::numbers::sqrt2;
        fphi = ((1.0 + p) * s - j * (1.0 - p) * c) / std::numbers::sqrt2;
        return;
    case 4:
        ft = -((1.0 + p) * c - j * (1.0 - p) * s) / std::numbers::sqrt2;
        fphi = ((1.0 + p) * s + j * (1.0 - p) * c) / std::numbers::sqrt2;
        return;
    // A kind other than 2, 3 or 4 is treated as linear_x.
    default:
        ft = p * s - c;
        fphi = p * c + s;
        return;
    }
}

void wall_current_faces(const WallRegion& r, std::size_t n, int m, int kind, cplx p, int component,
                        std::vector<Vec3f>& corners, std::vector<float>& values)
{
    // Segment n needs point n + 1, so the last outline point starts no faces; an outline of one
    // point has none.
    if (n + 1 >= r.rho.size() || m < 1)
        return;
    const float r1 = static_cast<float>(r.rho[n]), r2 = static_cast<float>(r.rho[n + 1]);
    const float z1 = static_cast<float>(r.z[n]), z2 = static_cast<float>(r.z[n + 1]);
    for (int k = 0; k < m; ++k) {
        // The modulo brings the last face back to angle 0 exactly, so its edge coincides with that
        // of the first face and leaves no seam.
        const double phi[2] = {2.0 * pi * k / m, 2.0 * pi * ((k + 1) % m) / m};
        const float c[2] = {static_cast<float>(std::cos(phi[0])), static_cast<float>(std::cos(phi[1]))};
        const float s[2] = {static_cast<float>(std::sin(phi[0])), static_cast<float>(std::sin(phi[1]))};
        const Vec3f q[4] = {{r1 * c[0], r1 * s[0], z1},
                            {r1 * c[1], r1 * s[1], z1},
                            {r2 * c[1], r2 * s[1], z2},
                            {r2 * c[0], r2 * s[0], z2}};
        // The outline direction on each side of the face; a segment of zero length has none.
        Vec3f t[2];
        for (int side = 0; side < 2; ++side) {
            const Vec3f& from = side == 0 ? q[0] : q[1];
            const Vec3f& to = side == 0 ? q[3] : q[2];
            const Vec3f d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (!(len > 0.0f))
                return;
            t[side] = {d[0] / len, d[1] / len, d[2] / len};
        }
        cplx ft[2], fphi[2];
        wall_current_factors(kind, p, phi[0], ft[0], fphi[0]);
        wall_current_factors(kind, p, phi[1], ft[1], fphi[1]);
        // Corner order 1..4: (n, k), (n, k'), (n+1, k'), (n+1, k).
        const int side_of[4] = {0, 1, 1, 0};
        const std::size_t point_of[4] = {n, n, n + 1, n + 1};
        for (int corner = 0; corner < 4; ++corner) {
            const int sd = side_of[corner];
            const std::size_t pt = point_of[corner];
            // J is along times the outline direction t plus around times the unit vector (-sin
            // phi, cos phi, 0). On a straight cylinder wall t = (0, 0, 1); for linear_x with p = 0
            // at phi = 0, ft is -1 and fphi is 0, so J = (0, 0, -a) and the total is |a|.
            const cplx along = ft[sd] * r.a[pt], around = fphi[sd] * r.b[pt];
            const std::complex<float> J[3] = {
                std::complex<float>(along * static_cast<double>(t[sd][0]) - around * static_cast<double>(s[sd])),
                std::complex<float>(along * static_cast<double>(t[sd][1]) + around * static_cast<double>(c[sd])),
                std::complex<float>(along * static_cast<double>(t[sd][2])),
            };
            // Corner and value are added together, so values always gains one entry per corner.
            corners.push_back(q[corner]);
            values.push_back(current_value(J, component));
        }
    }
}

// On success instances[i] belongs to objects[i], with repeated numbers kept; an empty list
// succeeds with no instances. status is written only on failure, so the caller has to clear it
// first.
bool corrugated_horn_instances(const std::vector<int>& objects, std::string_view routine, std::string_view refusal,
                               std::vector<int>& instances, int& status)
{
    instances.clear();
    for (int number : objects) {
        int instance = 0, st = 0;
        std::string class_name;
        OM_GET_INSTANCE(number, instance, st);
        if (st == 0)
            OM_GET_CLASS(number, class_name, st);
        if (st != 0) {
            fail_object(status, objects.front(), routine, "Object number does not exist");
            return false;
        }
        if (lower_trimmed(class_name) != "corrugated_horn_mode_matching") {
            fail_object(status, number, routine, std::string(refusal));
            return false;
        }
        instances.push_back(instance);
    }
    return true;
}

void MODE_MATCHING_COLOUR_PLOT(const std::vector<int>& objects, const SourcePlotSettings& set, int frequency_index,
                               int& status)
{
    constexpr std::string_view forward = "MODE_MATCHING_COLOUR_PLOT";
    status = 0;
    std::vector<int> instances;
    if (!corrugated_horn_instances(objects, forward,
                                   "Colour plot of currents is presently only available for corrugated horns",
                                   instances, status))
        return;
    // Placed after the class check, so unsuitable objects are still reported when nothing is going
    // to be drawn.
    if (!plot_request_flags().ogl)
        return;
    // A resolution below 1 counts as 1: 0 and 1 give 64 azimuth steps, 2 gives 128.
    const int m = 64 * std::max(set.resolution, 1);
    int current = 0;  // the object being processed, named by a failure
    auto failed = [&](const std::string& text) { fail_object(status, current, kRoutine, text); };

    float minimum = std::numeric_limits<float>::max(), maximum = -std::numeric_limits<float>::max();
    if (set.scaling == 1)
        OM_OBJECT_MESSAGE(0, kRoutine, "FATAL",
                          "Autoscaling selected components not supported in colour plot of currents.");
    if (set.scaling == 2) {
        minimum = set.scale_min;
        maximum = set.scale_max;
        KAV_LSI_WRITE_OUT(scale_line("        colour plot user-defined scale:   Min:", minimum, maximum));
    }
    // All objects are checked before any is drawn, so one that cannot be plotted stops the request
    // before a face is sent.
    for (std::size_t at = 0; at < instances.size(); ++at) {
        const int instance = instances[at];
        SOURCE_RECORD* source = source_record_at(instance);
        COR_HORN_MM_RUN* run = cor_horn_mm_run(instance);
        current = source ? source->number : 0;
        if (!run)
            return failed("Object number does not exist");
        if (set.beam_index >= 2)
            OM_OBJECT_MESSAGE(current, kRoutine, "WARNING",
                              "Beam index larger than one requested but mode matching objects only contains one beam.");
        if (set.current_type == 2)
            return failed(
                "Colour plot of magnetic currents requested but mode matching object only contains "
                "electric currents.");
        int st = 0;
        // The stored results are loaded first because the aperture radius, the frequency count and
        // the coefficients read below belong to them.
        COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(instance, st);
        if (st != 0)
            return failed("File name specified but file not found. Please run the get_modes command first");
        if (static_cast<float>(run->aperture_radius) == 0.0f)
            return failed("Mode-matching must be performed prior to plotting currents");
        if (frequency_index < 1 || frequency_index > run->n_freq_results)
            return failed("Requested frequency out of range");
        // User limits need no search for a range. Objects without currents add nothing to it
        // either, but they have passed the checks above.
        if (!has_currents(*run) || set.scaling == 2)
            continue;
        const cplx q = run->polarisation_ratio;
        // The range is estimated from the coefficients alone, without forming faces: each
        // magnitude is scaled by the larger and the smaller of |1 + q| and |1 - q|. For q = 0.2
        // these are 1.2 and 0.8; for q = 0 both are 1.
        const float u = static_cast<float>(std::abs(1.0 + q)), v = static_cast<float>(std::abs(1.0 - q));
        const float hi = std::max(u, v), lo = std::min(u, v);
        for (int region : {1, 2}) {
            const WallRegion r = region_of(*run, region, frequency_index - 1);
            for (std::size_t i = 0; i < r.a.size(); ++i)
                for (const cplx& c : {r.a[i], r.b[i]}) {
                    maximum = std::max(maximum, hi * static_cast<float>(std::abs(c)));
                    minimum = std::min(minimum, lo * static_cast<float>(std::abs(c)));
                }
        }
    }
    if (set.scaling != 2) {
        if (set.scale_type == 1) {
            // The maximum is converted first because the floor depends on it. A range of 0.001 to
            // 10 becomes -60 to 20 dB, and the minimum is then raised to -40. A minimum of zero
            // gives minus infinity and ends at the same floor.
            maximum = 20.0f * std::log10(maximum);
            minimum = std::max(20.0f * std::log10(minimum), maximum - 60.0f);
        }
        KAV_LSI_WRITE_OUT(scale_line("        colour plot autoscale values:   Min:", minimum, maximum));
    }

    // A ring of faces and the longest line must fit one buffer.
    std::size_t room = std::max<std::size_t>(1024, static_cast<std::size_t>(m) + 1);
    std::vector<Vec3f> corners;
    std::vector<std::array<float, 3>> colours;
    std::vector<Vec3> points;
    std::vector<int> codes;
    auto colour_of = [&](float value) {
        // Limits given by the user are compared with the converted value, so with scale_type 1
        // they act as decibels.
        return plot_colour_scale(set.scale_type == 1 ? 20.0f * std::log10(value) : value, minimum, maximum);
    };
    for (std::size_t at = 0; at < instances.size(); ++at) {
        const int instance = instances[at];
        const COR_HORN_MM_RUN& run = *cor_horn_mm_run(instance);
        current = source_record_at(instance)->number;
        if (!has_currents(run))
            continue;
        const WallRegion regions[2] = {region_of(run, 1, frequency_index - 1), region_of(run, 2, frequency_index - 1)};
        for (const WallRegion& r : regions) {
            // Grown as outlines are met, so that by the time wall_lines runs the longest line of
            // this object fits one block.
            room = std::max(room, r.rho.size() + 1);
            for (std::size_t n = 0; n + 1 < r.rho.size(); ++n) {
                // Counted in faces of four corners. One segment adds at most m faces, which is
                // below room, so an emptied buffer can take it.
                if (corners.size() / 4 + m > room && !send_faces(corners, colours, status))
                    return status != 0 ? failed("Channel write error") : void();
                std::vector<float> values;
                wall_current_faces(r, n, m, run.run_polarisation, run.run_polarisation_ratio, set.component, corners,
                                   values);
                // One colour per corner, in the order the corners were added; send_faces passes
                // the two lists on side by side.
                for (float v : values)
                    colours.push_back(colour_of(v));
            }
        }
        // The remaining faces go out before this object's lines. A break ends the whole request
        // here, not just this object, with status still 0.
        if (!send_faces(corners, colours, status))
            return status != 0 ? failed("Channel write error") : void();
        if (set.show_lines == 0 && !wall_lines(regions, m, room, points, codes, status))
            return status != 0 ? failed("Channel write error") : void();
    }
}

}  // namespace zoral
