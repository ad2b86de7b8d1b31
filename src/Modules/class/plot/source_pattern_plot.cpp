// source_pattern_plot.cpp — SOURCE_3D_PATTERN_PLOT: the far-field pattern of one beam of a source as
// a surface whose radius and colour follow the level in dB above a floor, with a coarse black grid.
#include <algorithm>
#include <cmath>
#include <new>

#include "class/coor_sys/coor_sys.h"
#include "class/plot/mode_matching/mm_plots.h"
#include "class/plot/plot_output.h"
#include "class/source/field_block.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"

namespace zoral {

// Samples the beam's field over a full sphere of directions, turns it into levels in dB and draws
// the sphere's grid cell by cell, each vertex pushed out from the source's origin in proportion to
// its level above the floor. Directions, field points and levels share one index, i * (k + 1) + j,
// so the drawing pass can look up what the sampling pass stored. Faces and grid segments collect
// in separate batches, and a failed write or a requested break ends the drawing at the next flush.
void SOURCE_3D_PATTERN_PLOT(int source, int frequency_index, int beam_index, double dynamic_range, double max_radius,
                            int resolution, int transparency, int& status)
{
    constexpr std::string_view routine = "SOURCE_3D_PATTERN_PLOT";
    constexpr int kBatch = 200;
    status = 0;
    // Resolution 1, or anything below it, gives steps of 2 degrees in both angles (180 / 90 and
    // 360 / 180); resolution 2 gives 1 degree.
    const int m = 90 * std::max(resolution, 1), k = 180 * std::max(resolution, 1);
    const SOURCE_RECORD* rec = source_record(source);
    if (!rec)
        return fail_object(status, source, routine, "Invalid object no.");
    FIELD_BLOCK block;
    std::vector<Vec3> directions;
    try {
        block.near_far = 2;
        block.e_h = 1;
        // Both ends of each angle are sampled, 91 * 181 = 16471 points at resolution 1. Column k
        // repeats column 0, so the last cell of a row closes the surface without wrapping its
        // index.
        block.allocate((m + 1) * (k + 1));
        directions.resize(static_cast<std::size_t>(block.n_points));
    } catch (const std::bad_alloc&) {
        return fail_object(status, source, routine, "Insufficient memory");
    }
    Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    int st = 0;
    if (rec->coor_sys != 0) {
        COOR_GLOBAL(rec->coor_sys, o, x, y, z, st);
        if (st != 0)
            return fail_object(status, source, routine, "Invalid coordinate system");
    }
    for (int i = 0; i <= m; ++i) {
        const double theta = pi * i / m;
        for (int j = 0; j <= k; ++j) {
            const double phi = two_pi * j / k;
            const Vec3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
            Vec3 u{};
            VEC3_TRANSFORM(o, x, y, z, 3, local, u);  // a direction: rotated, not moved
            const std::size_t p = static_cast<std::size_t>(i) * (k + 1) + j;
            directions[p] = u;
            std::copy(u.begin(), u.end(), block.point(static_cast<int>(p)));
        }
    }
    FIELD(source, rec->frequency, frequency_index, beam_index, {1.0, 0.0}, block, st);
    if (st != 0) {
        status = 1;
        return;  // FIELD has reported why
    }
    std::vector<float> level(static_cast<std::size_t>(block.n_points));
    // The smallest normal double keeps the logarithm for lmax finite when the field is zero
    // everywhere.
    double largest = 2.2250738585072014e-308;
    for (int p = 0; p < block.n_points; ++p) {
        const std::complex<double>* e = block.e_at(p);
        const double v = std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2]));
        largest = std::max(largest, v);
        const float vf = static_cast<float>(v);
        // The cut joins the curve without a jump, since 20 log10(1e-20) is -400, and it keeps a
        // zero field from giving minus infinity.
        level[static_cast<std::size_t>(p)] = vf < 1e-20f ? -400.0f : 20.0f * std::log10(vf);
    }
    const float lmax = static_cast<float>(20.0 * std::log10(largest));
    const float lmin = static_cast<float>(lmax - dynamic_range);
    COOR_3D_PLOT(0, st);
    if (st != 0)
        return fail_object(status, source, routine, "Error in generating new plotter def coor sys");

    std::vector<Vec3f> faces, lines;
    std::vector<std::array<float, 3>> face_colours, line_colours;
    std::vector<int> codes;
    auto vertex = [&](std::size_t p) {
        // Linear in dB: with a peak of 30 and a range of 40 the floor is -10, so a level of 10
        // gives t = 0.5 and half of max_radius.
        float t = (level[p] - lmin) / (lmax - lmin);
        // Written as a negated test so that a NaN, such as 0 / 0 from a zero range, also falls to
        // the origin.
        if (!(t > 0.0f))
            t = 0.0f;
        const double r = t * max_radius;
        return Vec3f{static_cast<float>(o[0] + r * directions[p][0]), static_cast<float>(o[1] + r * directions[p][1]),
                     static_cast<float>(o[2] + r * directions[p][2])};
    };
    auto flush_faces = [&]() {
        OGL_3D_COLOR_FACES_PLOT(faces, face_colours, status, transparency);
        faces.clear();
        face_colours.clear();
        // The break check gets its own status, so it cannot overwrite the result of the write.
        int s = 0;
        PLOT_CHECK_BREAK(s);
        return status == 0 && !plot_break_requested();
    };
    auto flush_lines = [&]() {
        POINTS_3D_COLOR_PLOT(lines, codes, line_colours, status);
        lines.clear();
        codes.clear();
        line_colours.clear();
        int s = 0;
        PLOT_CHECK_BREAK(s);
        return status == 0 && !plot_break_requested();
    };
    const PLOT_OUTPUT_STATE& state = plot_output_state();
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= k; ++j) {
            if (faces.size() >= 4 * kBatch && !flush_faces())
                return;
            // A cell adds at most two segments, four points, so flushing at 196 keeps the batch
            // within kBatch.
            if (lines.size() >= kBatch - 4 && !flush_lines())
                return;
            const std::size_t c1 = static_cast<std::size_t>(i - 1) * (k + 1) + (j - 1);
            // The corners run round the cell, not row by row, or the quadrilateral would cross
            // itself: for i = j = 1 and k = 180 they are 0, 1, 182, 181.
            const std::size_t corner[4] = {c1, c1 + 1, static_cast<std::size_t>(i) * (k + 1) + j,
                                           static_cast<std::size_t>(i) * (k + 1) + j - 1};
            for (std::size_t c : corner) {
                faces.push_back(vertex(c));
                face_colours.push_back(plot_colour_scale(level[c], lmin, lmax));
            }
            auto segment = [&](std::size_t a, std::size_t b) {
                lines.push_back(vertex(a));
                lines.push_back(vertex(b));
                codes.push_back(state.first_code);
                codes.push_back(state.middle_code);
                line_colours.push_back({0, 0, 0});
                line_colours.push_back({0, 0, 0});
            };
            // This edge lies on row i - 1, so at resolution 1 the rings fall at theta 8, 18, 28
            // degrees and so on.
            if (i % 5 == 0)
                segment(corner[0], corner[1]);
            // This edge lies on column j, giving meridians every 16 degrees at resolution 1.
            if (j % 8 == 0)
                segment(corner[1], corner[2]);
        }
    if (!faces.empty() && !flush_faces())
        return;
    if (!lines.empty())
        flush_lines();
    if (status != 0)
        fail_object(status, source, routine, "Channel write error");
}

}  // namespace zoral
