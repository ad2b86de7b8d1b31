// obj_plot.h — plot objects: the obj_plot family (horn_section_plot, radiation_pattern_3d,
// corrugated_horn_mode_matching_plot, currents_colour_plot, mode_matching_field_plot, mom_plot),
// their shared record, the name-list protocol and the routing of create, delete, set and draw.
// The family's gaussian_beam_tube is the GUI's alone: its messages go to FOREIGN_KEPT_MESSAGE and
// nothing draws it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// The settings of the two result colour plots (wall currents, field inside the horn).
struct SourcePlotSettings {
    int resolution = 1;
    int component = 0;   // 0 total_current, 1 x_component, 2 y_component, 3 z_component
    int scaling = 0;     // 0 autoscale_all_components, 1 autoscale_selected_component, 2 user_defined
    int scale_type = 0;  // 0 linear, 1 db
    int show_lines = 0;  // 0 on, 1 off
    int beam_index = 1;
    int current_type = 1;  // 1 electric, 2 magnetic
    int component_coor_sys = 0;
    float scale_min = 0.0f, scale_max = 0.0f;
};

struct OBJ_PLOT_RECORD {
    int number = 0;
    std::string class_name;                 // the object's own class, lower case
    std::string plot_status = "on";         // "off": the object draws nothing
    std::vector<std::string> names{"all"};  // objects the kind draws, as given
    bool all = true;                        // every suitable object instead of names
    bool names_given = false;               // a set has given the names attribute a list
    int frequency_index = 1;                // shared by the result kinds
    // horn_section_plot
    int plot_selection = 4;  // 1 horn_interior, 2 ..._and_exterior, 3 reflector, 4 everything
    int upper_lower = 2;     // 1 upper, 2 upper_and_lower (also the mode-matching plot's)
    int accuracy_index = 1;
    // radiation_pattern_3d
    int resolution = 1, transparency = 1;
    double dynamic_range = 60.0, max_radius = 0.0;
    // currents_colour_plot, mode_matching_field_plot
    SourcePlotSettings source;
    ATTRIBUTE_TREE tree;
};
OBJ_PLOT_RECORD* obj_plot_record(int number);  // nullptr when not a plot object
OBJ_PLOT_RECORD* obj_plot_record_at(int instance);

void OBJ_PLOT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status);
// Draws the plot object of that class and instance into the running plot.
void OBJ_PLOT_GET_3D_PLOT(std::string_view class_name, int instance, int& status);

// The start of every kind's drawing: the frame set for global coordinates, and the objects the
// kind draws: its name list, or with the all flag every object of `all_class` (exact class, or
// with `derived` the class and its descendants). False after a report under `routine`.
bool plot_kind_objects(const OBJ_PLOT_RECORD& rec, std::string_view all_class, bool derived, std::string_view routine,
                       std::vector<int>& numbers, int& status);

// Kind routines (obj_plot_kinds.cpp); set routines read the tree OBJ_PLOT_SET has filled.
void HORN_SECTION_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status);
void HORN_SECTION_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status);
void RADIATION_PATTERN_3D_SET(OBJ_PLOT_RECORD& rec, int& status);
void RADIATION_PATTERN_3D_GET_PLOT(OBJ_PLOT_RECORD& rec, int& status);
void COR_HORN_MODE_MATCHING_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status);
void COR_HORN_MODE_MATCHING_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status);
void CURRENTS_COLOUR_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status);
void CURRENTS_COLOUR_PLOT_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status);
void MODE_MATCHING_FIELD_PLOT_SET(OBJ_PLOT_RECORD& rec, int& status);
void MODE_MATCHING_FIELD_PLOT_GET_3D_PLOT(OBJ_PLOT_RECORD& rec, int& status);

}  // namespace zoral
