// text_bounds.cpp — which texts are held in 132 characters, and the refusal of a longer one.
#include "framework/oscheck/text_bounds.h"

#include "framework/idl/class_tree.h"

namespace zoral {

namespace {

// The texts read whole, each by the class (or function) that reads it and its subclasses: the
// readers take them as varying strings (the getters' _CP forms) and use every character.
struct WholeText {
    std::string_view definition, attribute;
    int column = 0;  // of a table; 0: a text value
};
constexpr WholeText kWholeTexts[] = {
    {"field_storage", "file_name"},                 // the cut and grid files, of every kind of field storage
    {"spherical_grid", "beam_grid_file"},           // the beam grid file read
    {"swe", "file_name"},                           // the coefficient file
    {"plot_settings", "file_name"},                 // the plot file
    {"tabulated_circ_sym_reflector", "file_name"},  // the rotational surface file
    {"export_step", "output_file_name"},            // the CAD files written
    {"export_step_2d", "output_file_name"},
    {"export_iges", "output_file_name"},
    {"general", "command_string"},                          // a command file's line, held as it was read
    {"optimisation_variables", "dependent_parameters", 3},  // a transform: an expression of any length
};

}  // namespace

bool text_held_whole(std::string_view definition, std::string_view attribute, int column)
{
    for (const WholeText& w : kWholeTexts) {
        if (w.attribute != attribute || w.column != column)
            continue;
        if (w.definition == definition)
            return true;
        bool compatible = false;  // a subclass reads it as its class does
        IDL_CLASS_COMPATIBLE(w.definition, definition, compatible);
        if (compatible)
            return true;
    }
    return false;
}

std::size_t held_text_length(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? 0 : last + 1;
}

std::size_t comment_text_length(std::string_view text)
{
    const std::string_view typed = text.substr(0, held_text_length(text));
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"' && typed.find('"', 1) == typed.size() - 1)
        return held_text_length(typed.substr(1, typed.size() - 2));
    return typed.size();
}

std::string long_text_refusal(std::size_t length, std::string_view where)
{
    return "The text " + (where.empty() ? std::string() : std::string(where) + " ") + "has " + std::to_string(length) +
           " bytes, more than the " + std::to_string(kMaxHeldText) + " a text may have";
}

}  // namespace zoral
