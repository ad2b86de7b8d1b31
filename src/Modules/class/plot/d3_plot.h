// d3_plot.h — plot_settings objects: the plot's coordinate system, accuracy and file, the nine
// plot requests ("get_ogl_plot" and its relatives) and the "create_plot_objects" command.
#pragma once
#include <string_view>

#include "class/plot/plot_output.h"
#include "framework/attributes/attribute_tree.h"

namespace zoral {

// One per plot_settings object.
struct D3_PLOT_INSTANCE {
    int number = 0;
    D3_PLOT_RECORD plot;
    ATTRIBUTE_TREE tree;
};
D3_PLOT_INSTANCE* d3_plot_instance(int number);  // nullptr when not a plot_settings object

// The router of the plot_settings family; status 0 or 1 after its reports.
void D3_PLOT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                     int& status);
void D3_PLOT_CREATE(std::string_view name, std::string_view class_name, int& number, int& status);
void D3_PLOT_DEL(int number, std::string_view name, std::string_view class_name, int& status);
void D3_PLOT_SET(int number, std::string_view name, std::string_view class_name, int& status);
// The plot requests; the form flags are set by the router.
void D3_PLOT_GET_D3_PLOT(int number, std::string_view name, bool add, int& status);
// "create_plot_objects": makes sure a plot_settings object "D3_PLOT" exists. 0 nothing to do or
// done, 1 not found and not created, 2 created but its accuracy could not be set.
void D3_PLOT_SET_OBJECT(int& status);

// The object whose drawing is running; plot kinds report their failures on its behalf.
int& current_plot_object();

// Installs what the plot family gives lower layers: the horn drawing's primitives and the
// "create_plot_objects" command.
void PLOT_INSTALL();

}  // namespace zoral
