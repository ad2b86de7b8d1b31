// mm_field_plot.cpp — the colour plot of |E| inside the horn: two longitudinal half-planes and the
// two end faces of a cut-away view, sampled on fixed grids, with the horn's outline and a black
// wall over the same 270 degrees.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/plot_output.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_PLOT_FIELD_IN_HORN";
// The grid has 24 radial steps, 9 axial steps per region and 90 steps of 3 degrees. Those step
// counts stand as plain numbers in the sampling and drawing loops, so a change here has to be made
// there too.
constexpr int kRadii = 25, kAxial = 10, kAngles = 91;
constexpr double kDeg = pi / 180.0;

struct Samples {
    // half[h][j][r][l]: half-plane h (0 at 90 degrees, 1 at -180), region j, radius r, axial l.
    std::vector<float> half;
    // face[f][r][q]: face f (0 input, 1 aperture), radius r, angle q (90 - 3q degrees).
    std::vector<float> face;
    // Must be set before v() is used, because it is the stride between the two half-planes.
    int regions = 0;
    float& v(int h, int j, int r, int l)
    {
        // The axial index runs fastest. With 4 regions, h = 1, j = 2, r = 3 and l = 5 give ((4 +
        // 2) * 25 + 3) * 10 + 5 = 1535.
        return half[((static_cast<std::size_t>(h) * regions + j) * kRadii + r) * kAxial + l];
    }
    // The angle runs fastest, so f = 1, r = 2, q = 3 is at (25 + 2) * 91 + 3 = 2460.
    float& u(int f, int r, int q) { return face[(static_cast<std::size_t>(f) * kRadii + r) * kAngles + q]; }
};

// Region 0 has no module before it and gets 0. Together with shift_in this gives the length of
// region j.
double shift_out(const HornFieldSolution& s, int j)  // s_out of the module before region j
{
    return j >= 1 ? s.mesh[static_cast<std::size_t>(j) - 1].output_shift : 0.0;
}
double shift_in(const HornFieldSolution& s, int j)  // s_in of the module after region j
{
    return j < static_cast<int>(s.mesh.size()) ? s.mesh[static_cast<std::size_t>(j)].input_shift : 0.0;
}
double radius(const HornFieldSolution& s, int j)
{
    return j == 0 ? s.mesh.front().input_radius : s.mesh[static_cast<std::size_t>(j) - 1].output_radius;
}

// std::norm is the squared modulus, so the phases of the three components drop out.
float magnitude(const std::array<cplx, 3>& e)
{
    return static_cast<float>(std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2])));
}

// |E| on the grids; false after "Inconsistent permittivity", left in failure.
bool sample_field(const HornFieldSolution& s, Samples& out, int object, std::string& failure, int& status)
{
    const int n = static_cast<int>(s.mesh.size());
    out.regions = n + 1;
    out.half.assign(static_cast<std::size_t>(2) * out.regions * kRadii * kAxial, 0.0f);
    out.face.assign(static_cast<std::size_t>(2) * kRadii * kAngles, 0.0f);
    // A region has a single permittivity, taken from the module before it, so both sides of each
    // inner junction must agree to within 1e-4. This is checked before any field is computed.
    for (int j = 1; j < n; ++j)
        if (std::abs(s.mesh[static_cast<std::size_t>(j) - 1].eps_output -
                     s.mesh[static_cast<std::size_t>(j)].eps_input) > 1e-4) {
            failure = "Inconsistent permittivity";
            fail_object(status, object, kRoutine, failure, true);
            return false;
        }
    for (int h = 0; h < 2; ++h) {
        // The angles 90 and -180 degrees bound the 270-degree sector that the end faces and the
        // wall cover.
        const double phi = h == 0 ? 90.0 * kDeg : -180.0 * kDeg;
        for (int j = 0; j <= n; ++j) {
            // The ten axial samples include both ends of the region. With a shift of 1 before the
            // plane and 2 after it, dz is 1/3, so l = 0 is z = -1, l = 3 the plane itself and l =
            // 9 z = 2. A region of zero length gives ten equal samples.
            const double dz = (shift_out(s, j) + shift_in(s, j)) / 9.0, a = radius(s, j);
            for (int r = 0; r < kRadii; ++r)
                for (int l = 0; l < kAxial; ++l)
                    out.v(h, j, r, l) = magnitude(horn_field_at(s, j, r * a / 24.0, phi, l * dz - shift_out(s, j)));
        }
    }
    for (int f = 0; f < 2; ++f) {
        // Local z = 0 is the input plane in region 0 and the aperture plane in region n, so both
        // faces are sampled there.
        const int j = f == 0 ? 0 : n;
        const double a = radius(s, j);
        for (int r = 0; r < kRadii; ++r)
            for (int q = 0; q < kAngles; ++q)
                out.u(f, r, q) = magnitude(horn_field_at(s, j, r * a / 24.0, (90.0 - 3.0 * q) * kDeg, 0.0));
    }
    return true;
}

std::string range_line(std::string_view text, float minimum, float maximum)
{
    return std::string(text) + fmt::e_field(minimum, 12, 4) + ", Max:" + fmt::e_field(maximum, 12, 4);
}

Vec3f at(double rho, double phi, double z)
{
    return {static_cast<float>(rho * std::cos(phi)), static_cast<float>(rho * std::sin(phi)), static_cast<float>(z)};
}

// The plot of one analysis; status 0, or 1 after a report whose text is left in failure (empty
// when a drawing primitive failed: it reported its own).
void field_in_horn(int instance, int frequency_index, const SourcePlotSettings& set, std::string& failure, int& status)
{
    status = 0;
    SOURCE_RECORD* source = source_record_at(instance);
    MODE_MATCHING_RECORD* mm = mode_matching_record(instance);
    const int object = source ? source->number : 0;
    auto failed = [&](const std::string& text) {
        failure = text;
        fail_object(status, object, kRoutine, text);
    };
    HornFieldSolution s;
    cor_horn_field_solution(instance, frequency_index, s, failure, status);
    // A successful solution also proves that the mode matching record exists, so mm is used below
    // without a test.
    if (status != 0)
        return;
    Samples samples;
    if (!sample_field(s, samples, object, failure, status))
        return;

    // Colour range: from the data (at most 60 dB in dB) or the user's.
    if (set.scale_type == 1)
        for (std::vector<float>* a : {&samples.half, &samples.face})
            for (float& v : *a)
                v = static_cast<float>(20.0 * std::log10(std::max<double>(v, 1e-50)));
    // The limits start reversed so that the first sample replaces both. In dB a zero field has
    // become -1000 through the floor of 1e-50, and the minimum reported here can show that value.
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    for (const std::vector<float>* a : {&samples.half, &samples.face})
        for (float v : *a)
            lo = std::min(lo, v), hi = std::max(hi, v);
    KAV_LSI_WRITE_OUT(range_line("    Calculated field values:          Min:", lo, hi));
    if (set.scaling == 2) {
        lo = set.scale_min;
        hi = set.scale_max;
        KAV_LSI_WRITE_OUT(range_line("    User-defined scale in clour plot: Min:", lo, hi));
    } else {
        // In dB the automatic range reaches at most 60 below the maximum: data from -1000 to 45 is
        // drawn from -15 to 45. A linear scale keeps the true minimum.
        if (set.scale_type == 1)
            lo = std::max(lo, hi - 60.0f);
        KAV_LSI_WRITE_OUT(range_line("    Autoscale used in colour plot:    Min:", lo, hi));
    }

    int st = 0;
    const double length = HORN_SECTION_LENGTH(mm->horn, st);
    if (st != 0)
        return failed("Not able to get horn section length.");
    const int n = static_cast<int>(s.mesh.size());
    std::vector<Vec3f> points;
    std::vector<std::array<float, 3>> colours;
    // Draws the collected points as one strip and empties both lists for the next one. On false
    // the caller returns with status set and failure empty, and the entry point then supplies a
    // general text.
    auto send_strip = [&]() {
        OGL_3D_COLOR_STRIP_PLOT(points, colours, status);
        points.clear();
        colours.clear();
        return status == 0;
    };
    // Two points at a time go in, one from each edge of the strip, so successive pairs bound its
    // cells. Points and colours must stay equal in number.
    auto pair = [&](const Vec3f& p1, float v1, const Vec3f& p2, float v2) {
        points.push_back(p1);
        points.push_back(p2);
        colours.push_back(plot_colour_scale(v1, lo, hi));
        colours.push_back(plot_colour_scale(v2, lo, hi));
    };
    // Half-planes x = 0, y >= 0 (h = 0) and y = 0, x <= 0 (h = 1).
    for (int h = 0; h < 2; ++h) {
        // With x = -rho cos(theta) and y = rho sin(theta), 90 degrees gives the half-plane x = 0
        // and 0 degrees gives negative x. These are the planes sampled at 90 and -180 degrees.
        const double theta = h == 0 ? 90.0 * kDeg : 0.0;
        // Drawing uses the horn's own axis, with the input at -length and the aperture at 0, while
        // the samples use each region's local z.
        double z0 = -length;
        for (int j = 0; j <= n; ++j) {
            const double dz = (shift_out(s, j) + shift_in(s, j)) / 9.0, dr = radius(s, j) / 24.0;
            // Ten samples make nine strips per region, each running from the axis to the wall
            // between samples l and l + 1.
            for (int l = 0; l < 9; ++l) {
                const float z1 = static_cast<float>(z0 + l * dz), z2 = static_cast<float>(z1 + dz);
                for (int r = 0; r < kRadii; ++r) {
                    const double rho = r * dr;
                    const Vec3f p1{static_cast<float>(-rho * std::cos(theta)),
                                   static_cast<float>(rho * std::sin(theta)), z1};
                    const Vec3f p2{p1[0], p1[1], z2};
                    pair(p1, samples.v(h, j, r, l), p2, samples.v(h, j, r, l + 1));
                }
                if (!send_strip())
                    return;
            }
            // The start moves on by the full region length, so the next region begins where this
            // one ended even though its radius may differ.
            z0 += shift_out(s, j) + shift_in(s, j);
        }
    }
    // End faces: 270-degree sectors at the input (z = -L) and the aperture (z = 0).
    for (int f = 0; f < 2; ++f) {
        const double z = f == 0 ? -length : 0.0, dr = radius(s, f == 0 ? 0 : n) / 24.0;
        for (int q = 0; q < 90; ++q) {
            // The second angle is that of sample q + 1, so the last sector, q = 89, uses the last
            // stored column, 90.
            const double phi1 = (90.0 - 3.0 * q) * kDeg, phi2 = phi1 - 3.0 * kDeg;
            for (int r = 0; r < kRadii; ++r) {
                // At a radius of exactly zero the two innermost points of a sector would coincide;
                // the tiny radius keeps them apart.
                const double rho = std::max(r * dr, 1e-9);
                pair(at(rho, phi1, z), samples.u(f, r, q), at(rho, phi2, z), samples.u(f, r, q + 1));
            }
            if (!send_strip())
                return;
        }
    }

    // The interior outline, first point at the input.
    InteriorMesh interior;
    // Each column is read from consecutive values starting at input_radius, so the order of the
    // fields in HornModule matters here. Taking the solution's mesh makes the outline match the
    // sampled regions.
    for (const HornModule& m : s.mesh)
        interior.append_column(&m.input_radius);
    int segments = 0;
    std::vector<WallPoint> outline;
    HORN_SECTION_INTERIOR_ZRHO_MESH(mm->horn, n, interior, segments, outline, false, st);
    // The lines below read the first and last outline points, so an empty outline has to end the
    // plot here.
    if (st != 0 || outline.empty())
        return failed("Not able to get the (z,rho)-mesh of the horn interior.");
    if (set.show_lines == 0) {
        const PLOT_OUTPUT_STATE& out = plot_output_state();
        COR_HORN_MODE_MATCHING_PLOT(object, true, false, st, 90.0 * kDeg, true);
        COR_HORN_MODE_MATCHING_PLOT(object, true, false, st, -180.0 * kDeg, true);
        // The first point starts a new line and later ones continue it. The status of each point
        // stays local, so a line that fails does not stop the plot.
        auto line_point = [&](const Vec3& p, bool first) {
            int s2 = 0;
            POINT_3D_PLOT(p, first ? out.first_code : out.middle_code, "", "", s2);
        };
        // Every outline point gets a ring of 91 points over the 270 degrees.
        for (const WallPoint& p : outline) {
            line_point({0.0, p.rho, p.z}, true);
            for (int q = 0; q <= 90; ++q) {
                const double phi = (90.0 - 3.0 * q) * kDeg;
                line_point({p.rho * std::cos(phi), p.rho * std::sin(phi), p.z}, false);
            }
        }
        // At both ends, radial lines from the axis to the wall mark the edges of the cut.
        for (const WallPoint& p : {outline.front(), outline.back()})
            for (double angle : {90.0 * kDeg, -180.0 * kDeg}) {
                line_point({0.0, 0.0, p.z}, true);
                line_point({p.rho * std::cos(angle), p.rho * std::sin(angle), p.z}, false);
            }
        // The last line runs along the axis, where the two half-planes meet.
        line_point({0.0, 0.0, outline.front().z}, true);
        line_point({0.0, 0.0, outline.back().z}, false);
    }
    // The wall, black, over the same 270 degrees.
    for (std::size_t p = 0; p + 1 < outline.size(); ++p) {
        for (int q = 0; q <= 90; ++q) {
            const double phi = (90.0 - 3.0 * q) * kDeg;
            points.push_back(at(outline[p].rho, phi, outline[p].z));
            points.push_back(at(outline[p + 1].rho, phi, outline[p + 1].z));
            // Black is set directly instead of through the colour scale, so the wall does not
            // depend on the field range.
            colours.push_back({0, 0, 0});
            colours.push_back({0, 0, 0});
        }
        if (!send_strip())
            return;
    }
}

}  // namespace

// Checks the objects first, then plots them one by one and stops at the first failure, leaving
// later objects undrawn.
void MODE_MATCHING_FIELD_PLOT(const std::vector<int>& objects, const SourcePlotSettings& settings, int frequency_index,
                              int& status)
{
    constexpr std::string_view forward = "MODE_MATCHING_FIELD_PLOT";
    status = 0;
    std::vector<int> instances;
    if (!corrugated_horn_instances(objects, forward,
                                   "3D-plot of the field is presently only available for corrugated horns", instances,
                                   status))
        return;
    // Without the OGL output there is nothing to draw, so the costly field solution is not started
    // and status stays 0.
    if (!plot_request_flags().ogl)
        return;
    for (int instance : instances) {
        // The entry names the object that failed with the reason the field routine gave; a drawing
        // primitive that failed reported its own reason first.
        std::string failure;
        field_in_horn(instance, frequency_index, settings, failure, status);
        if (status != 0) {
            SOURCE_RECORD* source = source_record_at(instance);
            return fail_object(status, source ? source->number : 0, "COR_HORN_MODE_MATCHING_FIELD_PLOT",
                               failure.empty() ? "The field inside the horn could not be plotted" : failure);
        }
        // A break is looked for only between objects, after a finished plot, and it ends the loop
        // without an error.
        if (plot_break_requested())
            return;
    }
}

}  // namespace zoral
