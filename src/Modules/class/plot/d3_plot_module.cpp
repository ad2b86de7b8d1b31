// d3_plot_module.cpp — the plot_settings class module: its table, router, create, delete and set,
// and the standard plot object of "create_plot_objects".
#include <cmath>

#include "base/strings/vstr.h"
#include "class/plot/d3_plot.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"
#include "util/units.h"

namespace zoral {
namespace {

// Create, delete and lookup in this module all go through this one table. It is built on first
// use, so no other static object's start-up order matters to it.
CLASS_POINTER_TABLE<D3_PLOT_INSTANCE>& d3_plot_table()
{
    static CLASS_POINTER_TABLE<D3_PLOT_INSTANCE> t;
    return t;
}

// A plot request: its form and whether it plots every plot object or appends to the file.
struct PlotWord {
    // The word is the message text that selects the route; the task is the text handed to
    // om_open_task when the request starts.
    std::string_view word, task;
    char form;  // 'x' xyz, 'd' DXF, 'o' ogl
    bool all, add;
};
// The position of a row is its identity: kRoutes and plot_route pick rows by index, so a row
// inserted in the middle shifts the ones after it, while word and action still come from the same
// row.
constexpr PlotWord kPlotWords[] = {
    {"get_all_xyz_plot", "Get_all_xyz_plot", 'x', true, false},
    {"get_xyz_plot", "Get_xyz_plot", 'x', false, false},
    {"add_xyz_plot", "add_xyz_plot", 'x', false, true},
    {"obsolete_get_all_dxf_plot", "Obsolete_get_all_dxf_plot", 'd', true, false},
    {"obsolete_get_dxf_plot", "Obsolete_get_dxf_plot", 'd', false, false},
    {"obsolete_add_dxf_plot", "Obsolete_add_dxf_plot", 'd', false, true},
    {"get_all_ogl_plot", "Get_all_ogl_plot", 'o', true, false},
    {"get_ogl_plot", "Get_ogl_plot", 'o', false, false},
    {"add_ogl_plot", "add_ogl_plot", 'o', false, true},
};

// A number of an echo line: fixed point with 6 decimals in 14 columns, leading blanks cut.
std::string echo_number(double v) { return std::string(trimmed(fmt::f_field(v, 14, 6))); }

// DEF_PLOT_SET: the given attributes into the record.
void DEF_PLOT_SET(int number, std::string_view name, D3_PLOT_INSTANCE& rec, int& status)
{
    constexpr std::string_view routine = "DEF_PLOT_SET";
    auto failed = [&](const std::string& text) { set_failed(status, number, routine, text); };
    status = 0;
    OUT_OBJECT_MESSAGE(name, "plot_settings", "Definition of plot_settings");
    KAV_LSI_WRITE_OUT("Definition of plot_settings");
    OBJECT_INPUT(name, rec.tree, status);
    if (status != 0)
        return failed("Object data does not exist");
    // An attribute that ATT_INDEX does not find is skipped, and the record keeps the value it had
    // for it.
    int st = 0;
    if (ATT_INDEX(rec.tree, "plot_accuracy")) {
        double written = 0.0, metres = 0.0;
        std::string unit, text;
        // The accuracy is read twice: first as the user wrote it, with its unit, for the echo,
        // then in metres. The metres go into the record, so 5 mm is echoed as 5.000000 mm and
        // stored as 0.005.
        GET_GEN_UN(rec.tree, "plot_accuracy", written, unit, st);
        if (st == 0)
            GET_GEN_ATT(rec.tree, "plot_accuracy", metres, text, st);
        if (st != 0)
            return failed("Object not set");
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT(" Accuracy of plot         : " + echo_number(written) + " " + trim_right(trimmed(unit)));
        KAV_LSI_WRITE_OUT("  and in SI units         : " + echo_number(metres) + " meter");
        // The test comes before the assignment, so a negative accuracy never reaches the record.
        // Zero passes, and D3_PLOT_GET_D3_PLOT then puts its own default in place of any value not
        // above zero.
        if (metres < 0)
            return failed(" Accuracy must not be lesser than zero in object: " + std::string(trimmed(name)));
        rec.plot.plot_accuracy = metres;
    }
    if (ATT_INDEX(rec.tree, "coor_sys")) {
        double value = 0.0;
        std::string base;
        GET_GEN_ATT(rec.tree, "coor_sys", value, base, st);
        if (st != 0)
            return failed("Object not set");
        KAV_LSI_WRITE_OUT(" Base name : " + trim_right(base));
        // Just the name is kept here. D3_PLOT_GET_D3_PLOT looks the object up at each request, so
        // a name without an object fails there and not in the set.
        rec.plot.coor_sys_name = trim_right(base);
    }
    if (ATT_INDEX(rec.tree, "file_name")) {
        double value = 0.0;
        std::optional<std::string> file;
        GET_GEN_CP(rec.tree, "file_name", 1, value, file, st);
        if (st != 0)
            return failed("Object not set");
        std::string text = file ? std::string(trimmed(*file)) : std::string();
        // Leading blanks are no part of a file name.
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        // A blank stands for "no file": D3_PLOT_GET_D3_PLOT trims the name, finds it empty and
        // neither builds nor writes a plot file.
        if (text.empty())
            text = " ";
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT(" File name : " + text);
        rec.plot.file_name = text;
    }
    // Reached when every attribute given was accepted; the error returns above leave before the
    // object is marked complete.
    OM_SET_COMPLETE(number, true, st);
    if (st != 0)
        return failed("Not able to set object status as complete: " + std::string(trimmed(name)));
}

// Form and scope travel to D3_PLOT_GET_D3_PLOT in the shared request flags, append as an argument.
// All four flags are assigned because they outlive a request: "add_ogl_plot" sets ogl true, xyz,
// dxf and all false, and passes add = true.
void run_plot_word(ClassMessage& m, const PlotWord& w)
{
    om_open_task(w.task);
    PLOT_REQUEST_FLAGS& f = plot_request_flags();
    f.xyz = w.form == 'x';
    f.dxf = w.form == 'd';
    f.ogl = w.form == 'o';
    f.all = w.all;
    D3_PLOT_GET_D3_PLOT(m.number, m.name, w.add, m.status);
}

// A plot request's route: the request of kPlotWords[I].
template <std::size_t I>
void plot_route(ClassMessage& m)
{
    // With the index as template argument, each instantiation has the same plain signature as the
    // lambdas in kRoutes and needs no captured state.
    run_plot_word(m, kPlotWords[I]);
}

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { D3_PLOT_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { D3_PLOT_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { D3_PLOT_SET(m.number, m.name, m.class_name, m.status); }},
    {kPlotWords[0].word, plot_route<0>},
    {kPlotWords[1].word, plot_route<1>},
    {kPlotWords[2].word, plot_route<2>},
    {kPlotWords[3].word, plot_route<3>},
    {kPlotWords[4].word, plot_route<4>},
    {kPlotWords[5].word, plot_route<5>},
    {kPlotWords[6].word, plot_route<6>},
    {kPlotWords[7].word, plot_route<7>},
    {kPlotWords[8].word, plot_route<8>},
};
// A tenth row in kPlotWords stops the build here until a route for it is added and the number
// raised.
static_assert(std::size(kPlotWords) == 9, "each plot request has its route");

ATTRIBUTE_TREE* tree_of(int number)
{
    D3_PLOT_INSTANCE* rec = d3_plot_instance(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

D3_PLOT_INSTANCE* d3_plot_instance(int number) { return d3_plot_table().record_of(number); }

int& current_plot_object()
{
    // draw_objects assigns this before it draws an object and does not reset it afterwards, so
    // between requests it still holds the last object drawn.
    static int number = 0;
    return number;
}

void D3_PLOT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                     int& status)
{
    status = 0;
    if (lower_trimmed(class_name) != "plot_settings")
        return fail_object(status, number, "D3_PLOT_MESSAGE", "Incorrect class");
    // A "get_all" request leaves this flag true. It is cleared before routing so that messages
    // that do not pass through run_plot_word do not inherit it.
    plot_request_flags().all = false;
    static constexpr ClassRouter router{
        .routine = "D3_PLOT_MESSAGE",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "invalid message",
        .failed_text = "invalid message",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void D3_PLOT_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "D3_PLOT_CREATE";
    status = 0;
    // Two numbers come back: the slot in this table, where 0 means nothing was created, and the
    // object number, through which the object manager knows the object.
    const int slot = d3_plot_table().new_object(name, class_name, number, status);
    if (slot == 0)
        return fail_object(status, number, routine, "Object not created");
    D3_PLOT_INSTANCE& rec = *d3_plot_table().at(slot);
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return fail_object(status, number, routine, "Object not initialised");
    OM_SET_COMPLETE(number, true, status);
    if (status != 0)
        return fail_object(status, number, "DEF_PLOT_CREATE",
                           "Not able to set object status as complete: " + std::string(trimmed(name)));
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void D3_PLOT_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "D3_PLOT_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    if (status != 0 || !d3_plot_table().at(instance))
        return fail_object(status, number, routine, "Object pointer not found");
    // The output state points into the record of the last plot and keeps that pointer after the
    // request ends. It has to be dropped while the record still exists, or it would dangle after
    // delete_object.
    if (plot_output_state().current == &d3_plot_table().at(instance)->plot)
        plot_output_state().current = nullptr;
    d3_plot_table().delete_object(instance, number, status);
    if (status != 0)
        return fail_object(status, number, routine, "Object not deleted");
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
}

void D3_PLOT_SET(int number, std::string_view name, std::string_view /*class_name*/, int& status)
{
    status = 0;
    D3_PLOT_INSTANCE* rec = d3_plot_instance(number);
    if (!rec)
        return set_failed(status, number, "DEF_PLOT_SET", "Object number does not exist");
    // DEF_PLOT_SET reports the exact cause itself; the report below adds that the set as a whole
    // failed.
    DEF_PLOT_SET(number, name, *rec, status);
    if (status != 0)
        set_failed(status, number, "D3_PLOT_SET", "Object not set");
}

void D3_PLOT_SET_OBJECT(int& status)
{
    constexpr std::string_view name = "D3_PLOT";
    status = 0;
    // With no objects defined there is nothing to plot, so this counts as success and creates
    // nothing.
    if (OM_DEFINED_COUNT() == 0)
        return;
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 0)
        return;  // it exists: its settings stay as the user left them
    OM_CREATE_OBJECT(name, "plot_settings", st);
    if (st == 0)
        OM_FIND(name, number, st);
    // A failed creation, a failed second lookup and a number without a plot record all end as a
    // null pointer here, so one report covers them.
    D3_PLOT_INSTANCE* rec = st == 0 ? d3_plot_instance(number) : nullptr;
    if (!rec) {
        fail_object(status, number, "D3_PLOT_CREATE_OBJECT", "Unable to create " + std::string(name));
        return;
    }
    // The accuracy for a scene of 1 metre, written in the attribute's own unit.
    const double accuracy = ROUND_NICE_NUMBER(0.01 * 1.0);
    double written = 0.0;
    std::string unit;
    GET_GEN_UN(rec->tree, "plot_accuracy", written, unit, st);
    double factor = 1.0;
    if (st == 0 && !trimmed(unit).empty()) {
        // The factor is metres per unit, so dividing by it turns metres into the attribute's unit:
        // with mm the factor is 0.001, and 0.01 m is written as 10. A blank unit keeps factor 1.
        // An unknown unit or a factor not above zero sets st, which skips the write.
        factor = UNIT_FACTOR("length", trimmed(unit), st);
        if (st != 0 || factor <= 0)
            factor = 1.0, st = 1;
    }
    if (st == 0)
        ATT_SET_FROM_TEXT(name, rec->tree, "plot_accuracy", accuracy / factor, trimmed(unit).empty() ? " " : unit, st);
    if (st != 0) {
        fail_object(status, number, "D3_PLOT_SET_OBJECT", "Update failed " + std::string(name));
        // Set after fail_object, which also takes status, so that the caller can tell 2, object
        // created but accuracy not set, from 1.
        status = 2;
        return;
    }
    // No set message is sent here, so the record is given the value in metres directly, to match
    // what was just written to the tree.
    rec->plot.plot_accuracy = accuracy;
}

}  // namespace zoral
