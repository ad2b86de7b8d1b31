// plot_output.h — the 3D plot stream: the 32-byte plot record sent to the GUI, its fixed-column text
// line in plot data files, the DXF form, the shared plot output state and frame, and the primitives
// (points, polylines, labels, faces, coloured faces and strips) every object plotter draws with.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/vector3.h"

namespace zoral {

// One point on the GUI channel: 32 bytes, little-endian, no padding.
struct PlotRecord {
    float x = 0, y = 0, z = 0;           // plot coordinates, metres
    float red = 0, green = 0, blue = 0;  // 0..1
    std::int32_t code = 0;               // 3/2 polyline, 13/12 alternate set, 33/32 face corners
    std::int32_t flag = 0;               // 0 ordinary, 1 see-through face, 2 black line
};
constexpr std::size_t kPlotRecordBytes = 32;
// The record's bytes as they travel.
std::array<char, kPlotRecordBytes> plot_record_bytes(const PlotRecord& r);
PlotRecord plot_record_from_bytes(const char* bytes);

// The colour and style flag of a colour index (-15..15, or -100 for the user colour) for a point
// code: codes below 30 take the line palette, 30 and above the face palette. Magnitudes above 15
// are taken as 15.
struct PlotColour {
    std::array<float, 3> rgb{};
    int flag = 0;
};
PlotColour plot_colour(int colour_index, int code);
// DXF colour number of a colour index (indexes 1..15 mapped, everything else 0).
int dxf_colour_number(int colour_index);

// The plot system of a plot_settings object and its working frame.
struct D3_PLOT_RECORD {
    double plot_accuracy = 0.0;   // metres; 0: the default 0.01
    std::string coor_sys_name;    // blank: the global system
    std::string file_name = " ";  // blank: no plot file
    int coor_sys = 0;             // resolved at the start of every plot; 0 global
    // Plot system origin and axes in the coordinates of the object being drawn.
    Vec3 origin{0, 0, 0}, a1{1, 0, 0}, a2{0, 1, 0}, a3{0, 0, 1};
};

// Which sinks and modes the running plot has; one per process, set by the collecting operation.
struct PLOT_OUTPUT_STATE {
    int first_code = 3, middle_code = 2, last_code = 1;
    int colour_index = 0;
    std::array<float, 3> user_colour{0, 0, 0};
    int break_flag = 0;           // -1 after a poll that heard "break"
    std::string* file = nullptr;  // text of the plot file being written; nullptr: none open
    bool dxf_mode = false;        // the plot file is a DXF file
    int dxf_colour = 0;
    double plot_accuracy = 0.01;  // metres
    double dxf_thickness = 0.0;
    std::string dxf_layer = "no_name";
    bool dxf_polyline_open = false;     // a POLYLINE entity awaits its SEQEND
    double marker_size = 0.01;          // metres: the length of each arm of a cross marker
    bool scratch_active = false;        // every plot data line also goes to the scratch store
    bool scratch_written = false;       // a line went to the scratch store during this plot
    D3_PLOT_RECORD* current = nullptr;  // the plot being collected; nullptr: identity frame
};
PLOT_OUTPUT_STATE& plot_output_state();

// The form of the request being collected, set by the plot_settings router.
struct PLOT_REQUEST_FLAGS {
    bool xyz = false, dxf = false, ogl = false, all = false;
};
PLOT_REQUEST_FLAGS& plot_request_flags();

// Object point -> plot point through the current frame.
Vec3 to_plot(const Vec3& p);

// ---- text forms ----------------------------------------------------------------------------------
// The 92-column line: x, y, z, r, g, b as E14.6, code and flag as I4.
std::string PLOT_DATA_LINE(const Vec3& p, const std::array<float, 3>& rgb, int code, int flag);
// The lines of a plot data file that open it, and the closing line of the ogl form.
inline constexpr std::string_view kXyzPlotHeader = "KAVRO-XYZ_PLOT-V2.0";
std::string dxf_opening_lines();
std::string dxf_closing_lines();

// ---- primitives ----------------------------------------------------------------------------------
// status arguments: 0, or 1 after a "Channel write error" report under the primitive's name.

// PLOT_CHECK_BREAK: in GUI mode polls the channel once; the break flag is -1 when "break" came.
void PLOT_CHECK_BREAK(int& status);
bool plot_break_requested();
void PLOT_LINE_CODES_ALT();
void PLOT_LINE_CODES_DEFAULT();

// PLOT_DATA_WRITE: the point's line (or label line pair) into the plot data file, when one is open
// and not in DXF mode. flag < -1: computed from the colour index.
void PLOT_DATA_WRITE(const Vec3& plot_point, int code, int colour_index, std::string_view name = {}, int flag = -2);
void PLOT_DATA_WRITE_COLOR(const Vec3& plot_point, const std::array<float, 3>& rgb, int code, int flag);
// One DXF vertex (keyword "START", "CONTINUE" or "END"; anything else a plain vertex). A polyline
// still open when the next one starts, or when the file closes, gets its SEQEND first, and a vertex
// outside any polyline starts one, so that every entity is complete.
void DXF_POINT_PLOT(const Vec3& plot_point, std::string_view keyword, int dxf_colour, std::string_view name,
                    std::string_view comment);
void dxf_close_polyline();
// One DXF group: the group code line, then the value line.
void dxf_group(std::string& out, std::string_view group, std::string_view value);
// A DXF comment or layer: the first 25 characters, trailing blanks removed.
std::string dxf_text25(std::string_view text);

// One polyline point in the current colour index; name labels it, comment goes to DXF.
void POINT_3D_PLOT(const Vec3& p, int code, std::string_view name, std::string_view comment, int& status);
// One polyline point in the given colour index; the label is the name's first 32 characters. A
// failed channel write is not looked at.
void LINE_POINT_3D_PLOT(const Vec3& p, int code, int colour_index, std::string_view name = {},
                        std::string_view comment = {});
// One point in the current colour index, sent at once.
void POINT_XYZ_PLOT(const Vec3& p, int code, int& status, std::string_view name = {});
// Points with their codes, in the current colour index; points become plot coordinates.
void POINTS_3D_PLOT(std::vector<Vec3>& points, const std::vector<int>& codes, int& status);
// Points with their own colours (flag 0); points become plot coordinates.
void POINTS_3D_COLOR_PLOT(std::vector<Vec3f>& points, const std::vector<int>& codes,
                          const std::vector<std::array<float, 3>>& colours, int& status);
// The object's name (with prefix) at p; object < 1: the prefix alone. An unknown object or a
// ghost draws nothing.
void LABEL_3D_PLOT(const Vec3& p, int object, std::string_view text = {}, std::string_view prefix = {});
// Quadrilaterals, four consecutive corners per face, in the current colour index; flag >= 0
// replaces the computed flag. corners become plot coordinates.
void OGL_3DFACES_PLOT(std::vector<Vec3>& corners, int& status, int flag = -1);
// Quadrilaterals with a colour per corner (4 corners, 4 colours per face); flag default 0.
void OGL_3D_COLOR_FACES_PLOT(std::vector<Vec3f>& corners, const std::vector<std::array<float, 3>>& colours, int& status,
                             int flag = 0);
// Faces between successive point pairs: (2j-1, 2j, 2j+2, 2j+1).
void OGL_3D_COLOR_STRIP_PLOT(const std::vector<Vec3f>& points, const std::vector<std::array<float, 3>>& colours,
                             int& status, int flag = 0);

// PLOT_COLOUR_SCALE: blue - cyan - green - yellow - red over [minimum, maximum]; maximum <= minimum
// gives blue.
std::array<float, 3> plot_colour_scale(float value, float minimum, float maximum);
void PLOT_COLOUR_SCALE(int count, const float* values, float minimum, float maximum, std::array<float, 3>* colours);

// ---- frame ---------------------------------------------------------------------------------------
// Frame for points given in coordinate system `coor_sys` (0: global). status 0, or 1 after a
// report; the frame is then unchanged.
void COOR_3D_PLOT(int coor_sys, int& status);
// The same for a system given by its origin and unit axes in global coordinates (not checked for
// orthonormality); a plot system that cannot be resolved is reported under `routine`, status then
// non-zero and the frame unchanged.
void COOR_3D_PLOT_SYS(const Vec3& origin, const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis, int& status,
                      std::string_view routine = "COOR_3D_PLOT_SYS");
// The frame's origin and axes out and in (a plotter saves the frame before it changes it). Without
// a plot being collected GET gives the identity and SET does nothing.
void PLOT_FRAME_GET(Vec3& origin, Vec3& a1, Vec3& a2, Vec3& a3);
void PLOT_FRAME_SET(const Vec3& origin, const Vec3& a1, const Vec3& a2, const Vec3& a3);
// Resets the current frame to the plot system's own global placement. status 0 or 1.
void plot_frame_reset(int& status);

// Faces and records sent, counted for tests of the batching.
struct PlotCounters {
    long long channel_writes = 0;
};
PlotCounters& plot_counters();

}  // namespace zoral
