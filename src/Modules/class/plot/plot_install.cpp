// plot_install.cpp — PLOT_INSTALL: what the plot family hands the lower layers at start-up.
#include "class/horn_section/horn_outline.h"
#include "class/plot/d3_plot.h"
#include "class/plot/plot_output.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

void PLOT_INSTALL()
{
    // The callbacks capture nothing and look up the plot state when they are called, so the sink
    // can be installed before a plot exists.
    HornPlotSink sink;
    sink.label = [](const PlotPoint& at, int object) { LABEL_3D_PLOT(at, object); };
    sink.faces = [](const std::vector<PlotPoint>& corners, int& status) {
        // The horn code has its own point type, so the corners are copied into Vec3 before the
        // face writer is called.
        std::vector<Vec3> c(corners.begin(), corners.end());
        OGL_3DFACES_PLOT(c, status);
    };
    sink.points = [](const std::vector<PlotPoint>& points, const std::vector<int>& codes, int& status) {
        std::vector<Vec3> p(points.begin(), points.end());
        POINTS_3D_PLOT(p, codes, status);
    };
    sink.check_break = [](int& status) { PLOT_CHECK_BREAK(status); };
    sink.break_requested = [] { return plot_break_requested(); };
    sink.line_codes = [](bool alternate) { alternate ? PLOT_LINE_CODES_ALT() : PLOT_LINE_CODES_DEFAULT(); };
    sink.colour_index = [](int index) { plot_output_state().colour_index = index; };
    sink.ogl_mode = [] { return plot_request_flags().ogl; };
    // Moves the sink away, so callbacks have to be assigned above this line.
    set_horn_plot_sink(std::move(sink));
    OM_REGISTER_PLOT_OBJECTS(D3_PLOT_SET_OBJECT);
}

}  // namespace zoral
