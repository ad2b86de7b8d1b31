// plot_output.cpp — the plot record, its palettes and text forms, the output state and the frame.
#include "class/plot/plot_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

static_assert(std::endian::native == std::endian::little, "plot records are sent in the machine's byte order");
// The byte offsets in the record conversions rest on this: six floats of 4 bytes put the code at
// 24 and the flag at 28.
static_assert(sizeof(float) == 4);

namespace {

// Line palette (codes below 30) and face palette (codes 30 and above), index 0..15.
constexpr float kLinePalette[16][3] = {
    {0, 0, 0},
    {0, 0, 0.5f},
    {0, 0.5f, 0},
    {0, 0.5f, 0.5f},
    {0.5f, 0, 0},
    {0.5f, 0, 0.5f},
    {0.5f, 0.5f, 0.5f},
    {0.63f, 0.63f, 0.63f},
    {0.76f, 0.76f, 0.76f},
    {0, 0, 1},
    {0, 1, 0},
    {0, 1, 1},
    {1, 0, 0},
    {1, 0, 1},
    {1, 1, 0},
    {1, 1, 1},
};
constexpr float kFacePalette[16][3] = {
    {0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.5f},   {0.2f, 0.5f, 0.2f}, {0.2f, 0.5f, 0.5f},
    {0.5f, 0.2f, 0.2f}, {0.5f, 0.2f, 0.5f},   {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f},
    {0.4f, 0.4f, 0.4f}, {0.2f, 0.2f, 0.8f},   {0.2f, 0.8f, 0.2f}, {0.2f, 0.65f, 0.65f},
    {0.8f, 0.2f, 0.2f}, {0.65f, 0.2f, 0.65f}, {0.8f, 0.8f, 0.0f}, {0.5f, 0.5f, 0.5f},
};
constexpr int kDxfColours[16] = {0, 0, 1, 3, 2, 5, 6, 4, 0, 5, 3, 4, 1, 6, 2, 0};

}  // namespace

// Fields are copied one by one, so padding or member order in PlotRecord cannot alter the layout.
// The fields end at byte 32, which kPlotRecordBytes must cover.
std::array<char, kPlotRecordBytes> plot_record_bytes(const PlotRecord& r)
{
    std::array<char, kPlotRecordBytes> b{};
    const float f[6] = {r.x, r.y, r.z, r.red, r.green, r.blue};
    std::memcpy(b.data(), f, sizeof f);
    std::memcpy(b.data() + 24, &r.code, 4);
    std::memcpy(b.data() + 28, &r.flag, 4);
    return b;
}

// Inverse of plot_record_bytes; needs 32 readable bytes. memcpy makes it work from an unaligned
// position in a buffer.
PlotRecord plot_record_from_bytes(const char* bytes)
{
    PlotRecord r;
    float f[6];
    std::memcpy(f, bytes, sizeof f);
    r.x = f[0], r.y = f[1], r.z = f[2], r.red = f[3], r.green = f[4], r.blue = f[5];
    std::memcpy(&r.code, bytes + 24, 4);
    std::memcpy(&r.flag, bytes + 28, 4);
    return r;
}

PlotColour plot_colour(int colour_index, int code)
{
    PlotColour c;
    // -100 selects the user's own colour and leaves the flag at its default. The test must precede
    // the clamp, which would turn -100 into entry 15.
    if (colour_index == -100) {
        c.rgb = plot_output_state().user_colour;
        return c;
    }
    // Indexes beyond the palettes would read past them; the brightest entry stands in for them.
    const int m = std::min(std::abs(colour_index), 15);
    // The code picks the palette and the magnitude picks the entry. Index -12 with code 33 gives
    // (0.8, 0.2, 0.2) and flag 1; with code 3 it gives (1, 0, 0) and flag 0.
    const float(&entry)[3] = code < 30 ? kLinePalette[m] : kFacePalette[m];
    c.rgb = {entry[0], entry[1], entry[2]};
    // The flag depends on the palette too: lines mark index 0 with 2, faces mark a negative index
    // with 1.
    if (code < 30)
        c.flag = m == 0 ? 2 : 0;
    else
        c.flag = colour_index < 0 ? 1 : 0;
    return c;
}

int dxf_colour_number(int colour_index)
{
    // Negative indexes give 0 as well, so a caller that wants the colour of the magnitude must
    // drop the sign first.
    return colour_index >= 1 && colour_index <= 15 ? kDxfColours[colour_index] : 0;
}

PLOT_OUTPUT_STATE& plot_output_state()
{
    // Built on first use and returned by reference, so a change to codes, colour or frame is seen
    // by the writers that run afterwards.
    static PLOT_OUTPUT_STATE s;
    return s;
}

PLOT_REQUEST_FLAGS& plot_request_flags()
{
    static PLOT_REQUEST_FLAGS f;
    return f;
}

PlotCounters& plot_counters()
{
    static PlotCounters c;
    return c;
}

Vec3 to_plot(const Vec3& p)
{
    const D3_PLOT_RECORD* f = plot_output_state().current;
    // Without a current plot the point passes through unchanged.
    if (!f)
        return p;
    Vec3 q{};
    VEC3_TRANSFORM(f->origin, f->a1, f->a2, f->a3, 2, p, q);
    return q;
}

std::string PLOT_DATA_LINE(const Vec3& p, const std::array<float, 3>& rgb, int code, int flag)
{
    std::string line;
    // Six numbers of 14 characters and two of 4 make 92.
    line.reserve(92);
    for (double v : p)
        line += fmt::e_field(v, 14, 6);
    for (float v : rgb)
        line += fmt::e_field(v, 14, 6);
    line += fmt::i_field(code, 4);
    line += fmt::i_field(flag, 4);
    return line;
}

std::string dxf_opening_lines()
{
    // Leaves the ENTITIES section open, so entities can be appended directly; dxf_closing_lines
    // must follow the last of them.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
}

std::string dxf_closing_lines() { return "  0\nENDSEC\n  0\nEOF\n"; }

void PLOT_CHECK_BREAK(int& status)
{
    status = 0;
    // Outside GUI mode the break flag keeps its value, as there is no reply to poll.
    if (!GUI_MODE_FLAG())
        return;
    plot_output_state().break_flag = reply_poll_break() ? -1 : 0;
}

bool plot_break_requested() { return plot_output_state().break_flag != 0; }

void PLOT_LINE_CODES_ALT()
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    // The default codes plus 10. They stay below 30, so plot_colour still uses the line palette.
    // Each use needs PLOT_LINE_CODES_DEFAULT afterwards, because the codes are shared.
    s.first_code = 13, s.middle_code = 12, s.last_code = 11;
}

void PLOT_LINE_CODES_DEFAULT()
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    s.first_code = 3, s.middle_code = 2, s.last_code = 1;
}

std::array<float, 3> plot_colour_scale(float value, float minimum, float maximum)
{
    float c = 0.0f;
    // An empty or reversed range skips the division and leaves c at 0, so it gets the minimum
    // colour.
    if (maximum > minimum) {
        c = (value - minimum) / (maximum - minimum);
        // NaN (a zero value in dB) and everything below the range take the minimum colour.
        if (!(c > 0.0f))
            c = 0.0f;
        if (c > 1.0f)
            c = 1.0f;
    }
    // Four linear pieces that meet at their borders: blue at 0, cyan at 0.25, green at 0.5, yellow
    // at 0.75 and red at 1. A value of 30 in the range 20 to 40 has c = 0.5 and comes out green.
    if (c < 0.25f)
        return {0.0f, 4.0f * c, 1.0f};
    if (c < 0.5f)
        return {0.0f, 1.0f, 2.0f - 4.0f * c};
    if (c < 0.75f)
        return {4.0f * c - 2.0f, 1.0f, 0.0f};
    return {1.0f, 4.0f - 4.0f * c, 0.0f};
}

void PLOT_COLOUR_SCALE(int count, const float* values, float minimum, float maximum, std::array<float, 3>* colours)
{
    for (int i = 0; i < count; ++i)
        colours[i] = plot_colour_scale(values[i], minimum, maximum);
}

namespace {

// The plot system (origin P, axes X, Y, Z, global) expressed in the system Q, U, V, W (global).
void set_frame(const Vec3& P, const Vec3& X, const Vec3& Y, const Vec3& Z, const Vec3& Q, const Vec3& U, const Vec3& V,
               const Vec3& W)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (!s.current)
        return;
    D3_PLOT_RECORD& f = *s.current;
    // The origin goes through with the same 2 that to_plot uses for points, the axes with 1. The
    // frame becomes the mapping that to_plot applies from then on.
    VEC3_TRANSFORM(Q, U, V, W, 2, P, f.origin);
    VEC3_TRANSFORM(Q, U, V, W, 1, X, f.a1);
    VEC3_TRANSFORM(Q, U, V, W, 1, Y, f.a2);
    VEC3_TRANSFORM(Q, U, V, W, 1, Z, f.a3);
}

// The plot system in global coordinates; false after the report under `routine`.
bool plot_system_global(std::string_view routine, Vec3& P, Vec3& X, Vec3& Y, Vec3& Z, int& status)
{
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    int st = 0;
    COOR_GLOBAL(s.current ? s.current->coor_sys : 0, P, X, Y, Z, st);
    if (st == 0)
        return true;
    // status is written on failure alone, so callers set it to 0 first.
    status = st;
    OM_OBJECT_MESSAGE(0, routine, "FATAL", " ");
    return false;
}

}  // namespace

void COOR_3D_PLOT(int coor_sys, int& status)
{
    status = 0;
    Vec3 P{}, X{}, Y{}, Z{}, Q{}, U{}, V{}, W{};
    int st = 0;
    COOR_GLOBAL(plot_output_state().current ? plot_output_state().current->coor_sys : 0, P, X, Y, Z, st);
    if (st == 0)
        COOR_GLOBAL(coor_sys, Q, U, V, W, st);
    // Both systems are fetched before the frame is touched, so a failure in either leaves the
    // previous frame in force.
    if (st != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(0, "COOR_3D_PLOT", "FATAL", " ");
        return;
    }
    set_frame(P, X, Y, Z, Q, U, V, W);
}

void COOR_3D_PLOT_SYS(const Vec3& origin, const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis, int& status,
                      std::string_view routine)
{
    status = 0;
    Vec3 P{}, X{}, Y{}, Z{};
    // The given axes must be in global coordinates, like the plot system they are compared with.
    // On failure the frame is unchanged and the report carries the caller's routine name.
    if (plot_system_global(routine, P, X, Y, Z, status))
        set_frame(P, X, Y, Z, origin, x_axis, y_axis, z_axis);
}

void PLOT_FRAME_GET(Vec3& origin, Vec3& a1, Vec3& a2, Vec3& a3)
{
    const D3_PLOT_RECORD* f = plot_output_state().current;
    // Stands in when no plot is current, so the caller still receives the default frame. The
    // results are copies that PLOT_FRAME_SET can later restore.
    const D3_PLOT_RECORD identity;
    const D3_PLOT_RECORD& r = f ? *f : identity;
    origin = r.origin, a1 = r.a1, a2 = r.a2, a3 = r.a3;
}

void PLOT_FRAME_SET(const Vec3& origin, const Vec3& a1, const Vec3& a2, const Vec3& a3)
{
    if (D3_PLOT_RECORD* f = plot_output_state().current) {
        f->origin = origin, f->a1 = a1, f->a2 = a2, f->a3 = a3;
    }
}

void plot_frame_reset(int& status)
{
    status = 0;
    D3_PLOT_RECORD* f = plot_output_state().current;
    if (!f)
        return;
    // Loads the plot system's own global origin and axes, replacing a frame set by COOR_3D_PLOT or
    // COOR_3D_PLOT_SYS.
    COOR_GLOBAL(f->coor_sys, f->origin, f->a1, f->a2, f->a3, status);
}

}  // namespace zoral
