// class_modules.cpp — the dispatcher's table of class families: each family's router, one line per
// family. Families without a line (and classes the class tree does not know) are foreign objects.
#include "class/skeleton/class_module.h"

#include "class/registry/unmade_classes.h"

#include "class/coor_sys/coor_sys.h"
#include "class/field_storage/field_storage.h"
#include "class/field_storage/swe/swe.h"
#include "class/foreign/foreign.h"
#include "class/function/function.h"
#include "class/horn_profile/horn_profile.h"
#include "class/horn_section/horn_section.h"
#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_manager.h"
#include "class/optimisation/optim_template.h"
#include "class/optimisation/optim_variables.h"
#include "class/plot/d3_plot.h"
#include "class/plot/obj_plot.h"
#include "class/source/mode_matching/horn_tolerance/horn_tolerance.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"

namespace zoral {

namespace {

struct FamilyEntry {
    std::string_view family;  // the class's level-1 ancestor
    ClassMessageRoutine router;
};

// One line per family with a module of its own, e.g. {"coor_sys", COOR_SYS_MESSAGE}.
constexpr FamilyEntry kFamilies[] = {
    {"coor_sys", COOR_SYS_MESSAGE},
    {"wavelength", WAVELENGTH_MESSAGE},
    {"horn_profile", HORN_PROFILE_MESSAGE},
    {"horn_section", HORN_SECTION_MESSAGE},
    {"horn_tolerance", HORN_TOLERANCE_MESSAGE},
    {"source", SOURCE_MESSAGE},
    {"field_storage", FIELD_STORAGE_MESSAGE},
    {"swe", SWE_MESSAGE},
    {"optimisation_manager", OPTIM_MANAGER_MESSAGE},
    {"optimisation_variables", OPTIM_VARIABLES_MESSAGE},
    {"optimisation_template", OPTIM_TEMPLATE_MESSAGE},
    {"optimisation_goals", OPTIM_GOALS_MESSAGE},
    {"plot_settings", D3_PLOT_MESSAGE},
    {"obj_plot", OBJ_PLOT_MESSAGE},
    {"plot_window", FOREIGN_KEPT_MESSAGE},  // kept for the GUI: listed, set and read, never used
};

}  // namespace

void CLASS_MODULES_REGISTER()
{
    OM_REGISTER_FOREIGN_MODULE(FOREIGN_MESSAGE);
    OM_REGISTER_FUNCTION_MODULE(FUNCTION_MESSAGE);
    for (const FamilyEntry& e : kFamilies)
        if (e.router)
            OM_REGISTER_CLASS_MODULE(e.family, e.router);
    for (const UnmadeClass& u : kUnmadeClasses)
        OM_REGISTER_UNMADE_CLASS(u.class_name, u.reason);
    COOR_SYS_INSTALL();        // a base that is no object is refused in the module's own words
    WAVELENGTH_EDX_INSTALL();  // stored fields take their frequency axis from frequency objects
    PLOT_INSTALL();            // the horn drawing's primitives and "create_plot_objects"
}

}  // namespace zoral
