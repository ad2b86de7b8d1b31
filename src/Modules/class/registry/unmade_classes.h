// unmade_classes.h — the classes of the definitions that no object is made of: the one list the
// dispatcher registers (class_modules.cpp), the manual names (commands.ms) and the tests walk.
#pragma once
#include <string_view>

namespace zoral {

struct UnmadeClass {
    std::string_view class_name;
    std::string_view reason;  // empty: it only gathers the classes derived from it
};

// Each gathers the classes derived from it, which are the objects' classes, or (with a reason) has
// no work behind it here. Their create is refused before the family's module is asked. The section
// kinds' gathering class circular_symmetric_horn_section is not among them: its objects are made,
// with no kind and an empty mesh, and a horn that names one is its other sections, with a warning.
inline constexpr UnmadeClass kUnmadeClasses[] = {
    {"source", {}},        {"mode_matching", {}},
    {"field_storage", {}}, {"cut", {}},
    {"grid", {}},          {"corrugated_circ_sym_section", {}},
    {"obj_plot", {}},      {"mom_plot", "this program has no drawing for it"},
};

}  // namespace zoral
