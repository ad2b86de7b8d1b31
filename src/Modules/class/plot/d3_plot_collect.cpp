// d3_plot_collect.cpp — D3_PLOT_GET_D3_PLOT: which plot objects a request draws, the sinks it opens
// (GUI channel, plot data file or DXF file), the drawing loop with its break poll, and the close.
#include <cerrno>
#include <cstring>
#include <sstream>

#include "base/platform/atomic_file.h"
#include "base/platform/file_faults.h"
#include "base/platform/text_input.h"
#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "class/plot/d3_plot.h"
#include "class/plot/obj_plot.h"
#include "class/plot/plot_shapes.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "D3_PLOT_GET_D3_PLOT";

// The argument tree of the plot requests, built from the function get_xyz_plot on first use.
ATTRIBUTE_TREE* request_tree()
{
    static ATTRIBUTE_TREE tree;
    static bool built = false;
    if (!built) {
        int st = 0;
        OBJECT_STRUCTURE("get_xyz_plot", att::tree_message, tree, st);
        if (st != 0)
            return nullptr;
        built = true;
    }
    return &tree;
}

// The text of an existing plot file an add request appends to. Empty optional: refused, with
// the reason in `error`.
std::optional<std::string> file_to_extend(const std::string& file, bool dxf, std::string& error)
{
    // A file that cannot be read is told apart from a file of the wrong form; the second line of
    // the report names the file and the reason. A binary file reads, and fails the form check. The
    // file is opened once: what was looked at is what is read.
    const auto refused = [&](const FileFault& fault) {
        KAV_LSI_ADD_LINE(file_fault_text("the plot file", file, fault));
        error = fault.error == ENOENT ? std::string("file does not exist")
                                      : "The file cannot be opened to read on, ICODE=" + std::to_string(fault.error);
        return std::nullopt;
    };
    TextInputFile in;
    if (const FileFault fault = in.open(file); fault.error != 0)
        return refused(fault);
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.read_error() != 0)
        return refused({in.read_error(), std::strerror(in.read_error())});
    std::string text = buffer.str();
    const std::vector<std::string> first = [&] {
        std::vector<std::string> l;
        std::istringstream s(text);
        std::string line;
        while (l.size() < 2 && std::getline(s, line))
            l.push_back(trim_right(line, " \r"));
        return l;
    }();
    if (dxf) {
        if (first.size() < 2 || first[0] != "  0" || first[1] != "SECTION") {
            error = "The file is not a dxf formatted 3d plot file";
            return std::nullopt;
        }
        // The new entities replace the closing lines "  0", "ENDSEC", "  0", "EOF".
        std::size_t end = text.size();
        for (int k = 0; k < 4 && end > 0; ++k) {
            if (text[end - 1] == '\n')
                --end;
            const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
            end = start == std::string::npos ? 0 : start + 1;
        }
        text.resize(end);
    } else if (first.empty() || first[0] != kXyzPlotHeader) {
        error = "The file is not a xyz_plot file";
        return std::nullopt;
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

// Which objects the request draws, with the out-file listing. False after a report.
bool choose_objects(int number, std::vector<std::string>& names, int& status)
{
    ATTRIBUTE_TREE* args = request_tree();
    if (!args) {
        fail_object(status, number, kRoutine, "Object structure not found");
        return false;
    }
    int st = 0;
    std::string name;
    OM_GET_NAME(number, name, st);
    OBJECT_INPUT(trimmed(name), *args, st);
    if (st != 0) {
        fail_object(status, number, kRoutine, "Object data does not exist");
        return false;
    }
    bool all = plot_request_flags().all;
    std::vector<std::string> given;
    if (ATT_INDEX(*args, "plot_objects")) {
        std::vector<double> values;
        int n = 0;
        GET_SEQ_ATT(*args, "plot_objects", values, given, n, st);
        if (st != 0)
            n = 0;
        given.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT(" number of plotter objects : " + fmt::i_field(n, 4));
        if (n == 0)
            return true;  // an empty list draws nothing, also for a get_all word
        for (const std::string& g : given)
            if (lower_trimmed(g) == "all")
                all = true;
    } else {
        all = true;
    }
    if (all) {
        std::vector<int> numbers;
        int count = 0;
        OM_OBJECTS_OF_CLASS_TREE("obj_plot", numbers, count, st);
        if (st != 0 || count == 0)
            return true;
        given.clear();
        for (int i = 0; i < count; ++i) {
            std::string n;
            OM_GET_NAME(numbers[static_cast<std::size_t>(i)], n, st);
            if (st != 0) {
                fail_object(status, number, kRoutine, "Plotter object does not exist");
                return false;
            }
            given.push_back(trim_right(n));
        }
    }
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT("   No.  Plot objects  ");
    for (std::size_t i = 0; i < given.size(); ++i) {
        int found = 0;
        OM_FIND(trimmed(given[i]), found, st);
        if (st != 0) {
            fail_object(status, number, kRoutine, "Plotter object does not exist");
            return false;
        }
        names.push_back(trim_right(given[i]));
        KAV_LSI_WRITE_OUT(fmt::i_field(static_cast<long long>(i) + 1, 5) + "   " + names.back());
    }
    return true;
}

// Clears the output state's sinks whatever way the request ends.
struct SinkGuard {
    ~SinkGuard()
    {
        PLOT_OUTPUT_STATE& s = plot_output_state();
        s.file = nullptr;
        s.dxf_mode = false;
        s.dxf_polyline_open = false;
        s.scratch_active = false;
        PLOT_LINE_CODES_DEFAULT();
    }
};

// The drawing loop; false after a report (the request then fails).
bool draw_objects(int number, const std::vector<std::string>& names, int& status)
{
    for (const std::string& entry : names) {
        int object = 0, st = 0;
        OM_FIND(trimmed(entry), object, st);
        if (st != 0) {
            fail_object(status, number, kRoutine, "Invalid object name.");
            return false;
        }
        current_plot_object() = object;
        plot_output_state().scratch_active = false;  // a plotter that keeps its lines turns it on
        std::string class_name;
        int instance = 0;
        OM_GET_CLASS(object, class_name, st);
        if (st == 0)
            OM_GET_INSTANCE(object, instance, st);
        if (st != 0) {
            fail_object(status, number, kRoutine, "Invalid object no.");
            return false;
        }
        plot_frame_reset(st);
        if (st != 0) {
            fail_object(status, number, kRoutine, "Eror in generating plotter def coor sys");
            return false;
        }
        OBJ_PLOT_GET_3D_PLOT(lower_trimmed(class_name), instance, st);
        if (st != 0) {
            fail_object(status, number, kRoutine, " Error in plot");
            return false;
        }
        // A "break" from the GUI ends the request early, as a success with what was drawn.
        if (GUI_MODE_FLAG() && (plot_break_requested() || reply_poll_break()))
            break;
    }
    return true;
}

}  // namespace

void D3_PLOT_GET_D3_PLOT(int number, std::string_view name, bool add, int& status)
{
    status = 0;
    OUT_OBJECT_MESSAGE(name, "plot_settings", "Get_d3_plot message received");
    auto failed = [&](const std::string& text) {
        fail_object(status, number, kRoutine, text);
        int st = 0;
        if (GUI_MODE_FLAG())
            CHAN_BUF_END(st);  // records of a failed plot are not sent
    };
    if (OM_DEFINED_COUNT() == 0)
        return failed("No objects found!");
    PLOT_OUTPUT_STATE& s = plot_output_state();
    s.break_flag = 0;
    PLOT_LINE_CODES_DEFAULT();
    SinkGuard guard;
    if (const std::string error = plot_scratch_open(); !error.empty())
        return failed(error);

    std::vector<std::string> names;
    if (!choose_objects(number, names, status)) {
        int st = 0;
        if (GUI_MODE_FLAG())
            CHAN_BUF_END(st);
        return;
    }
    D3_PLOT_INSTANCE* rec = d3_plot_instance(number);
    if (!rec)
        return failed("Invalid object no.");
    s.current = &rec->plot;
    s.plot_accuracy = rec->plot.plot_accuracy > 0 ? rec->plot.plot_accuracy : ROUND_NICE_NUMBER(0.01 * 1.0);
    const bool dxf = plot_request_flags().dxf;
    if (dxf)
        s.dxf_thickness = s.plot_accuracy / 100.0;

    // The plot file is built in memory and written whole at the end, so a failed request leaves
    // an earlier file as it was.
    const std::string file_name = GUI_MODE_FLAG() ? std::string() : std::string(trimmed(rec->plot.file_name));
    std::string file_text;
    if (!file_name.empty()) {
        if (add) {
            std::string error;
            std::optional<std::string> old = file_to_extend(file_name, dxf, error);
            if (!old)
                return failed(error);
            file_text = std::move(*old);
        } else {
            file_text = dxf ? dxf_opening_lines() : std::string(kXyzPlotHeader) + "\n";
        }
        s.file = &file_text;
        s.dxf_mode = dxf;
        s.dxf_polyline_open = false;
    }

    rec->plot.coor_sys = 0;
    if (!trimmed(rec->plot.coor_sys_name).empty()) {
        int st = 0;
        OM_FIND(trimmed(rec->plot.coor_sys_name), rec->plot.coor_sys, st);
        if (st != 0) {
            rec->plot.coor_sys = 0;
            KAV_LSI_ADD_LINE("Object " + std::string(trimmed(rec->plot.coor_sys_name)) + " does not exist!");
            return failed("Not able to set coordinate base in object: " + std::string(trimmed(name)));
        }
    }
    if (!draw_objects(number, names, status)) {
        int st = 0;
        if (GUI_MODE_FLAG())
            CHAN_BUF_END(st);
        return;
    }

    if (!file_name.empty()) {
        if (dxf) {
            dxf_close_polyline();
            file_text += dxf_closing_lines();
        } else if (plot_request_flags().ogl) {
            const Vec3& o = rec->plot.origin;
            file_text +=
                trim_right(PLOT_DATA_LINE(
                    o, {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])}, 50, 0)) +
                "\n";
        }
        s.file = nullptr;
        std::string error;
        if (const int code = write_file_atomically(file_name, file_text, error); code != 0) {
            KAV_LSI_ADD_LINE(error);
            return failed(add ? "The file cannot be opened, ICODE=" + std::to_string(code)
                              : std::string("The file cannot be opened for writing"));
        }
    }
    if (GUI_MODE_FLAG()) {
        int st = 0;
        CHAN_BUF_FLUSH(st);
        status = st == 0 ? 0 : 1;
    }
    plot_scratch_swap();  // the lines of this plot are what a replay reads next
}

}  // namespace zoral
