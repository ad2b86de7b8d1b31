// plot_primitives.cpp — the emission step shared by every point writer, and the point, label,
// point-set and face primitives built on it.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/plot/plot_output.h"
#include "class/plot/plot_shapes.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Channel blocks: point sets leave in blocks of at most 10,000 bytes (312 records), faces in
// blocks of at most 100,000 bytes (781 faces of four records).
constexpr std::size_t kPointBlockRecords = 312;
constexpr std::size_t kFaceBlockFaces = 781;

// A batch of records handed to the channel a block at a time.
class RecordBlock {
public:
    // The routine name is held as a view, so the text passed in must outlive the block; the
    // callers here pass string literals. Nothing is sent on destruction, so a caller that leaves a
    // block partly filled must finish with send().
    RecordBlock(std::string_view routine, std::size_t room_records) : m_routine(routine), m_room(room_records)
    {
        m_bytes.reserve(room_records * kPlotRecordBytes);
    }
    // Appends; sends when the block is full. False after a failed send (reported).
    bool add(const PlotRecord& r, int& status)
    {
        const auto b = plot_record_bytes(r);
        m_bytes.append(b.data(), b.size());
        // The send happens only once the block is full. With room for one record every add goes
        // out at once; with room for 312, the 312th add triggers the write.
        return m_bytes.size() < m_room * kPlotRecordBytes || send(status);
    }
    bool send(int& status)
    {
        // An empty block counts as success, so the closing send after exactly 312 points makes no
        // second, empty write.
        if (m_bytes.empty())
            return true;
        int st = 0;
        CHAN_BUF_WRITE(m_bytes.data(), m_bytes.size(), st);
        ++plot_counters().channel_writes;
        // Emptied before the result is looked at, so a block that failed is dropped and not sent
        // again.
        m_bytes.clear();
        if (st != 0) {
            // status is only ever raised here, never cleared, so the calling primitive has to zero
            // it before the first add.
            status = 1;
            OM_OBJECT_MESSAGE(0, m_routine, "FATAL", "Channel write error");
            return false;
        }
        return true;
    }

private:
    std::string_view m_routine;
    std::size_t m_room;
    std::string m_bytes;
};

// The end codes exist only for DXF. Plot data lines and GUI records carry 1 as 2 and 11 as 12, and
// other codes pass unchanged.
int emitted_code(int code) { return code == 1 || code == 11 ? code + 1 : code; }

// Needs the caller's raw code: after emitted_code a 1 has become 2, and the polyline would get
// CONTINUE where END was meant.
std::string_view dxf_keyword(int code)
{
    switch (code) {
    case 3:
    case 13:
        return "START";
    case 2:
    case 12:
        return "CONTINUE";
    case 1:
    case 11:
        return "END";
    default:
        return "";
    }
}

// Expects a point already in plot coordinates; the only conversion left is the narrowing to float
// that the record's layout requires.
PlotRecord make_record(const Vec3& q, const std::array<float, 3>& rgb, int code, int flag)
{
    PlotRecord r;
    r.x = static_cast<float>(q[0]), r.y = static_cast<float>(q[1]), r.z = static_cast<float>(q[2]);
    r.red = rgb[0], r.green = rgb[1], r.blue = rgb[2];
    r.code = code;
    r.flag = flag;
    return r;
}

// One plot data line to the scratch store (when active) and the plot data file (when open).
void write_file_line(std::string_view line)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    // The two sinks are independent: the scratch store receives the line even while a DXF file is
    // being written. Only the plot file's copy loses its trailing blanks here.
    if (s.scratch_active)
        plot_scratch_store(line);
    if (s.file && !s.dxf_mode) {
        *s.file += trim_right(line);
        *s.file += '\n';
    }
}

// Lets the writers skip colour lookup and formatting when a line would go nowhere. The condition
// has to match the two tests in write_file_line, or lines would be lost without notice.
bool data_sink_open()
{
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    return s.scratch_active || (s.file && !s.dxf_mode);
}

// Emission of one point: DXF, plot data line, then the GUI record. status is set only by the
// channel write; with check false a failed write goes unreported.
void emit_point(std::string_view routine, const Vec3& p, int code, int colour_index, std::string_view name,
                std::string_view comment, bool check, int& status)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    const Vec3 q = to_plot(p);
    const int code_out = emitted_code(code);
    if (s.dxf_mode && s.file) {
        s.dxf_colour = dxf_colour_number(colour_index);
        // The DXF form gets the raw code so that END survives, while the two sinks below it get
        // code_out.
        DXF_POINT_PLOT(q, dxf_keyword(code), s.dxf_colour, name, comment);
    }
    PLOT_DATA_WRITE(q, code_out, colour_index, name);
    // Without a GUI the function ends here and status keeps the value the caller gave it.
    if (!GUI_MODE_FLAG())
        return;
    const PlotColour c = plot_colour(colour_index, code_out);
    const auto b = plot_record_bytes(make_record(q, c.rgb, code_out, c.flag));
    int st = 0;
    CHAN_BUF_WRITE(b.data(), b.size(), st);
    ++plot_counters().channel_writes;
    if (st != 0 && check) {
        status = 1;
        OM_OBJECT_MESSAGE(0, routine, "FATAL", "Channel write error");
    }
}

}  // namespace

// Both texts are written exactly as given, so callers supply group codes already padded to three
// columns, such as "  0" or " 62".
void dxf_group(std::string& out, std::string_view group, std::string_view value)
{
    out += group;
    out += '\n';
    out += value;
    out += '\n';
}

std::string dxf_text25(std::string_view text)
{
    return trim_right(text.substr(0, std::min<std::size_t>(text.size(), 25)));
}

void PLOT_DATA_WRITE(const Vec3& q, int code, int colour_index, std::string_view name, int flag)
{
    if (!data_sink_open())
        return;
    // A label becomes two consecutive lines: a black point line with flag -1, then the name.
    // REUSE_OF_PLOT_DATA recognises an object's block by that -1 and reads the next record as its
    // name, so nothing may come between the two.
    if (!trimmed(name).empty()) {
        write_file_line(PLOT_DATA_LINE(q, {0, 0, 0}, code, -1));
        write_file_line(name);
        return;
    }
    const PlotColour c = plot_colour(colour_index, code);
    // -1 is a real flag value here, so only values below it ask for the computed one: the default
    // -2 yields c.flag, while 0 or 1 is written as given.
    write_file_line(PLOT_DATA_LINE(q, c.rgb, code, flag >= -1 ? flag : c.flag));
}

void PLOT_DATA_WRITE_COLOR(const Vec3& q, const std::array<float, 3>& rgb, int code, int flag)
{
    if (data_sink_open())
        write_file_line(PLOT_DATA_LINE(q, rgb, code, flag));
}

void DXF_POINT_PLOT(const Vec3& q, std::string_view keyword, int dxf_colour, std::string_view name,
                    std::string_view comment)
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (!s.file)
        return;
    std::string& out = *s.file;
    // The layer stays in the shared state: a vertex without a name is written on the layer of the
    // last named one, even across polylines.
    if (!trimmed(name).empty())
        s.dxf_layer = dxf_text25(name);
    const std::string colour = fmt::i_field(dxf_colour, 3);
    if (keyword == "START")
        dxf_close_polyline();
    // Covers both a START and a vertex that arrives with no polyline open. START, CONTINUE, END
    // thus gives one POLYLINE, three VERTEX entities and one SEQEND. The comment text is used only
    // here, so comments passed with later vertices of the same polyline are not written.
    if (!s.dxf_polyline_open) {
        dxf_group(out, "999", dxf_text25(comment));
        dxf_group(out, "  0", "POLYLINE");
        dxf_group(out, "  8", s.dxf_layer);
        dxf_group(out, " 39", fmt::plain(s.dxf_thickness));
        dxf_group(out, " 62", colour);
        dxf_group(out, " 66", "  1");
        dxf_group(out, " 70", "  8");
        s.dxf_polyline_open = true;
    }
    dxf_group(out, "  0", "VERTEX");
    dxf_group(out, "  8", s.dxf_layer);
    dxf_group(out, " 62", colour);
    dxf_group(out, " 10", fmt::plain(q[0]));
    dxf_group(out, " 20", fmt::plain(q[1]));
    dxf_group(out, " 30", fmt::plain(q[2]));
    dxf_group(out, " 70", " 32");
    // Closed after the vertex is written, because the END point itself belongs to the polyline.
    if (keyword == "END")
        dxf_close_polyline();
}

void dxf_close_polyline()
{
    PLOT_OUTPUT_STATE& s = plot_output_state();
    if (s.file && s.dxf_polyline_open)
        dxf_group(*s.file, "  0", "SEQEND");
    // Cleared even when no file is open, so that the next vertex written begins with its own
    // POLYLINE header.
    s.dxf_polyline_open = false;
}

void POINT_3D_PLOT(const Vec3& p, int code, std::string_view name, std::string_view comment, int& status)
{
    status = 0;
    emit_point("POINT_3D_PLOT", p, code, plot_output_state().colour_index, name, comment, true, status);
}

void LINE_POINT_3D_PLOT(const Vec3& p, int code, int colour_index, std::string_view name, std::string_view comment)
{
    // emit_point requires a status argument, but with check false it never writes to it.
    int unchecked = 0;
    emit_point("LINE_POINT_3D_PLOT", p, code, colour_index, name.substr(0, std::min<std::size_t>(name.size(), 32)),
               comment, false, unchecked);
}

void POINT_XYZ_PLOT(const Vec3& p, int code, int& status, std::string_view name)
{
    status = 0;
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    const Vec3 q = to_plot(p);
    const int code_out = emitted_code(code);
    PLOT_DATA_WRITE(q, code_out, s.colour_index, name);
    if (!GUI_MODE_FLAG())
        return;
    const PlotColour c = plot_colour(s.colour_index, code_out);
    // Room for a single record makes add send immediately, so no closing send is needed.
    RecordBlock block("POINT_XYZ_PLOT", 1);
    block.add(make_record(q, c.rgb, code_out, c.flag), status);
}

void POINTS_3D_PLOT(std::vector<Vec3>& points, const std::vector<int>& codes, int& status)
{
    status = 0;
    PLOT_OUTPUT_STATE& s = plot_output_state();
    // Points beyond the shorter of the two vectors are neither drawn nor converted.
    const std::size_t n = std::min(points.size(), codes.size());
    if (n == 0)
        return;
    // Converted in place before any sink is served, so the loops below must not call to_plot
    // again. A caller that passes the same vector a second time would have it transformed twice.
    for (std::size_t i = 0; i < n; ++i)
        points[i] = to_plot(points[i]);
    for (std::size_t i = 0; i < n; ++i)
        PLOT_DATA_WRITE(points[i], emitted_code(codes[i]), s.colour_index);
    if (s.file && s.dxf_mode) {
        s.dxf_colour = dxf_colour_number(s.colour_index);
        // A code without a keyword of its own reuses the keyword of the point before it; START
        // applies until the first mapped code.
        std::string_view keyword = "START";
        for (std::size_t i = 0; i < n; ++i) {
            if (const std::string_view k = dxf_keyword(codes[i]); !k.empty())
                keyword = k;
            DXF_POINT_PLOT(points[i], keyword, s.dxf_colour, "", "");
        }
    }
    if (!GUI_MODE_FLAG())
        return;
    // One colour and flag serve the whole GUI batch, chosen by the last point's code. The early
    // return for an empty set keeps codes[n - 1] valid.
    const PlotColour c = plot_colour(s.colour_index, emitted_code(codes[n - 1]));
    RecordBlock block("POINTS_3D_PLOT", kPointBlockRecords);
    for (std::size_t i = 0; i < n; ++i)
        if (!block.add(make_record(points[i], c.rgb, emitted_code(codes[i]), c.flag), status))
            return;
    // Sends the remainder: 313 points make one write of 312 records inside the loop and one of a
    // single record here.
    block.send(status);
}

void POINTS_3D_COLOR_PLOT(std::vector<Vec3f>& points, const std::vector<int>& codes,
                          const std::vector<std::array<float, 3>>& colours, int& status)
{
    status = 0;
    const std::size_t n = std::min({points.size(), codes.size(), colours.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 q = to_plot({points[i][0], points[i][1], points[i][2]});
        // The caller's vector receives the float values, and the GUI records below are built from
        // them; the plot data line is formatted from the double result q.
        points[i] = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
        PLOT_DATA_WRITE_COLOR(q, colours[i], emitted_code(codes[i]), 0);
    }
    if (!GUI_MODE_FLAG() || n == 0)
        return;
    RecordBlock block("POINTS_3D_COLOR_PLOT", kPointBlockRecords);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 q{points[i][0], points[i][1], points[i][2]};
        if (!block.add(make_record(q, colours[i], emitted_code(codes[i]), 0), status))
            return;
    }
    block.send(status);
}

void LABEL_3D_PLOT(const Vec3& p, int object, std::string_view text, std::string_view prefix)
{
    std::string name;
    if (object >= 1) {
        int st = 0;
        OM_GET_NAME(object, name, st);
        // Checked before anything is emitted, so an unknown object or a ghost leaves no trace in
        // any sink.
        if (st != 0 || OM_IS_GHOST(object))
            return;
    }
    // Trailing blanks go from both parts and no separator is added: "AB " and "C " give "ABC".
    if (!prefix.empty())
        name = trim_right(prefix) + trim_right(name);
    // REUSE_OF_PLOT_DATA compares at most 132 characters of a stored label, so the two limits have
    // to stay equal.
    if (name.size() > 132)
        name.resize(132);
    int st = 0;
    POINT_3D_PLOT(p, 3, name, text, st);
    // In DXF mode code 3 has just opened a polyline for the label; a second point at the same
    // place with code 1 adds the END vertex and its SEQEND.
    if (plot_output_state().dxf_mode)
        POINT_3D_PLOT(p, 1, name, text, st);
}

void OGL_3DFACES_PLOT(std::vector<Vec3>& corners, int& status, int flag)
{
    status = 0;
    const PLOT_OUTPUT_STATE& s = plot_output_state();
    // Integer division drops an incomplete last face: 10 corners give 2 faces, and the last two
    // corners stay unconverted.
    const std::size_t faces = corners.size() / 4;
    for (std::size_t i = 0; i < 4 * faces; ++i)
        corners[i] = to_plot(corners[i]);
    // The first corner of each face carries 33 and the other three 32. The default flag -1 has to
    // be turned into -2, because PLOT_DATA_WRITE would take -1 literally and write it into the
    // line.
    for (std::size_t i = 0; i < 4 * faces; ++i)
        PLOT_DATA_WRITE(corners[i], i % 4 == 0 ? 33 : 32, s.colour_index, {}, flag >= 0 ? flag : -2);
    send_face_records("OGL_3DFACES_PLOT", corners, status, flag);
}

// Takes corners that are already plot coordinates and does not reset status; OGL_3DFACES_PLOT does
// both before calling.
void send_face_records(std::string_view routine, const std::vector<Vec3>& corners, int& status, int flag)
{
    const std::size_t faces = corners.size() / 4;
    if (!GUI_MODE_FLAG() || faces == 0)
        return;
    // Code 33 selects the face palette, and the one colour then holds for all four corners of
    // every face.
    PlotColour c = plot_colour(plot_output_state().colour_index, 33);
    if (flag >= 0)
        c.flag = flag;
    // The room is a multiple of four records, so a face is never split between two blocks.
    RecordBlock block(routine, 4 * kFaceBlockFaces);
    for (std::size_t i = 0; i < 4 * faces; ++i)
        if (!block.add(make_record(corners[i], c.rgb, i % 4 == 0 ? 33 : 32, c.flag), status))
            return;
    block.send(status);
}

void OGL_3D_COLOR_FACES_PLOT(std::vector<Vec3f>& corners, const std::vector<std::array<float, 3>>& colours, int& status,
                             int flag)
{
    status = 0;
    // Rounded down to whole faces that have both corners and colours: 10 corners with 9 colours
    // give n = 8.
    const std::size_t n = 4 * (std::min(corners.size(), colours.size()) / 4);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 q = to_plot({corners[i][0], corners[i][1], corners[i][2]});
        corners[i] = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])};
        PLOT_DATA_WRITE_COLOR({corners[i][0], corners[i][1], corners[i][2]}, colours[i], i % 4 == 0 ? 33 : 32, flag);
    }
    if (!GUI_MODE_FLAG() || n == 0)
        return;
    RecordBlock block("OGL_3D_COLOR_FACES_PLOT", 4 * kFaceBlockFaces);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 q{corners[i][0], corners[i][1], corners[i][2]};
        if (!block.add(make_record(q, colours[i], i % 4 == 0 ? 33 : 32, flag), status))
            return;
    }
    block.send(status);
}

void OGL_3D_COLOR_STRIP_PLOT(const std::vector<Vec3f>& points, const std::vector<std::array<float, 3>>& colours,
                             int& status, int flag)
{
    status = 0;
    const std::size_t pairs = std::min(points.size(), colours.size()) / 2;
    std::vector<Vec3f> face(4);
    std::vector<std::array<float, 3>> face_colours(4);
    // Each cell needs two neighbouring pairs, so 6 points give 3 pairs and 2 faces, with indexes
    // 0, 1, 3, 2 and 2, 3, 5, 4. Writing the test as j + 1 < pairs avoids the unsigned wrap of
    // pairs - 1 when there are no pairs.
    for (std::size_t j = 0; j + 1 < pairs; ++j) {
        // Points 2j+1, 2j+2, 2j+4, 2j+3 (1-based): around the cell between two neighbouring pairs.
        const std::size_t order[4] = {2 * j, 2 * j + 1, 2 * j + 3, 2 * j + 2};
        for (int k = 0; k < 4; ++k) {
            // Refilled for every cell, because the call below overwrites face with plot
            // coordinates.
            face[k] = points[order[k]];
            face_colours[k] = colours[order[k]];
        }
        OGL_3D_COLOR_FACES_PLOT(face, face_colours, status, flag);
        // The next call would reset status to 0, so a failure has to end the strip at once to
        // reach the caller.
        if (status != 0)
            return;
    }
}

}  // namespace zoral
