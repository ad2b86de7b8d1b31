// coor_sys_get.cpp — get_coor_sys (a coordinate system seen from another) and coor_sys_change_base
// (the same placement re-expressed in a new base).
#include "class/coor_sys/coor_sys.h"
#include "class/coor_sys/coor_sys_text.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/units.h"

namespace zoral {
namespace {

// The argument tree of a class function, built on its first use and kept for the run.
ATTRIBUTE_TREE* function_tree(std::string_view function, ATTRIBUTE_TREE& tree, bool& built)
{
    if (!built) {
        int status = 0;
        OBJECT_STRUCTURE(function, att::tree_message, tree, status);
        if (status != 0)
            return nullptr;
        // Set only after a successful build, so a failed one is tried again at the next call
        // instead of handing out an unusable tree.
        built = true;
    }
    return &tree;
}

bool is_coor_sys_family(std::string_view class_name)
{
    std::string family;
    int st = 0;
    // Compares the first level of the class name, so a class derived from coor_sys is accepted as
    // well as coor_sys itself.
    CLASS_LEVEL_NAME(trimmed(class_name), 1, family, st);
    return st == 0 && trimmed(family) == "coor_sys";
}

// The base named by the call's optional argument: the global system when not given or blank.
// Writes the " Base name : " line when given. False: the name designates no defined object.
bool read_base(ATTRIBUTE_TREE& args, int& base, std::string& base_name)
{
    // Both outputs get the global system first, so a call without the argument returns true with a
    // usable pair and no echo.
    base = 0;
    base_name = kGlobalCoorSysName;
    if (!ATT_INDEX(args, "base"))
        return true;
    double value = 0.0;
    int status = 0;
    GET_GEN_ATT(args, "base", value, base_name, status);
    if (status != 0)
        return false;
    if (!trimmed(base_name).empty()) {
        // Looks the name up without creating anything, unlike COOR_SYS_SET, where an unknown base
        // becomes a ghost. A base used here must have a record now, because its placement is
        // needed at once.
        OM_FIND(trimmed(base_name), base, status);
        if (status != 0 || !coor_sys_record(base))  // unknown, ghost, or not a coordinate system
            return false;
    }
    KAV_LSI_WRITE_OUT(base_name_line(base_name));
    // Done after the echo, which gets the name as it was given; callers then receive the name of
    // the global system for a blank one.
    if (trimmed(base_name).empty())
        base_name = kGlobalCoorSysName;
    return true;
}

Frame global_frame(int number, int& status)
{
    // COOR_GLOBAL leaves its outputs alone on failure, so the returned frame has a meaning only
    // when status is 0.
    Frame f;
    COOR_GLOBAL(number, f.origin, f.x, f.y, f.z, status);
    return f;
}

}  // namespace

void COOR_SYS_GET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_GET";
    static ATTRIBUTE_TREE args_store;
    static bool built = false;
    auto failed = [&](const std::string& text) { fail_object(status, number, routine, text); };
    status = 0;
    // Tree and flag are static in the handler, so get_coor_sys and coor_sys_change_base each keep
    // a tree of their own.
    ATTRIBUTE_TREE* args = function_tree("get_coor_sys", args_store, built);
    if (!args)
        return failed("Error in idl file");
    OUT_OBJECT_MESSAGE(name, class_name, "Get coordinate system parameters");
    if (!is_coor_sys_family(class_name))
        return failed("Illegal class name");
    om_open_task("Get_coor_sys");
    OBJECT_INPUT(name, *args, status);
    if (status != 0)
        return failed("Object data does not exist");
    int base = 0;
    std::string base_name;
    if (!read_base(*args, base, base_name))
        return failed("Error in base of coordinate system");
    // Object and base may hang on different chains, so both are first brought to global
    // coordinates and only then compared. With parallel axes, an object at global (5,0,0) seen
    // from a base at (2,0,0) has origin (3,0,0). The record itself is not changed.
    const Frame object = global_frame(number, status);
    if (status != 0)
        return failed("Unable to get coordinate system definition in global coordinates");
    const Frame base_frame = global_frame(base, status);
    if (status != 0)
        return failed("Unable to get base coordinate system definition in global coordinates");

    const CoorSysReport report = coor_sys_report(std::string(name), base_name, express_in(object, base_frame));
    KAV_LSI_WRITE_OUT(" ");
    // The message is built in parts: START opens it, the report lines are appended and FLUSH
    // closes it. A return between the two would leave it open, so whatever can fail comes before
    // this point.
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", " ", "START");
    KAV_LSI_WRITE_OUT(report.message_lines[0]);
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", report.message_lines[0], "APPEND");
    for (std::size_t i = 0; i < 4; ++i) {
        KAV_LSI_WRITE_OUT(report.out_lines[i]);
        KAV_LSI_MESSAGE_PART(routine, "INFORMATION", report.message_lines[i + 1], "APPEND");
    }
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", " ", "FLUSH");
    KAV_LSI_WRITE_OUT(" ");
}

void COOR_SYS_CHANGE_BASE(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_CHANGE_BASE";
    static ATTRIBUTE_TREE args_store;
    static bool built = false;
    auto failed = [&](const std::string& text) { fail_object(status, number, routine, text); };
    status = 0;
    ATTRIBUTE_TREE* args = function_tree("coor_sys_change_base", args_store, built);
    if (!args)
        return failed("Error in idl file");
    if (!is_coor_sys_family(class_name))
        return failed("Illegal class name");
    COOR_SYS_RECORD* rec = coor_sys_record(number);
    if (!rec)
        return failed("Object number does not exist");
    // Checked before the arguments are read, so an unusable record is refused without touching the
    // new base. The result of COOR_SYS_INIT goes to st, as its report is all that is wanted from
    // it.
    if (!rec->initialised) {
        int st = 0;
        COOR_SYS_INIT(number, 0, st);
        return failed("Unable to initialize coordinate system");
    }
    OBJECT_INPUT(name, *args, status);
    if (status != 0)
        return failed("Object data does not exist");
    int base = 0;
    std::string base_name;
    if (!read_base(*args, base, base_name))
        return failed("Error in base of coordinate system");

    // Nothing is computed while the object or the new base depends on an undefined object.
    for (int searched : {number, base}) {
        // Number 0 is the global system, which is no object and has no references to search.
        if (searched <= 0)
            continue;
        const int ghost = OM_FIND_UNDEFINED_REFERENCE(searched);
        if (ghost == 0)
            continue;
        std::string ghost_name, searched_name;
        int st = 0;
        OM_GET_NAME(ghost, ghost_name, st);
        OM_GET_NAME(searched, searched_name, st);
        OM_MESSAGE_LINE(lsi().gui_mode ? "'Coor.sys. Xbase' command is missing (ghost)."
                                       : "'coor_sys_change_base' command is missing (ghost).");
        OM_MESSAGE_LINE("The missing object is : " + std::string(trimmed(ghost_name)) + ",");
        OM_MESSAGE_LINE("referenced from object: " + std::string(trimmed(searched_name)) + ".");
        OM_MESSAGE_LINE("The ghost may be referenced indirectly through other objects.");
        return failed("No calculations - one of the objects needed in the");
    }

    // A trial with the new base: a base that has this object on its own chain fails here (the
    // resolution reports it) and the object stays as it was.
    const int old_base = rec->base;
    // COOR_GLOBAL reads the base from the record, so the new one has to be put there for the
    // trial. If object 7 is to get base 9, whose own base is 7, the walk goes 7, 9, 7 and never
    // reaches 0. The resulting frame is dropped; only status counts.
    rec->base = base;
    global_frame(number, status);
    // Put back before status is looked at, so the early return leaves the old base, and the
    // resolution below yields the placement that must be preserved.
    rec->base = old_base;
    // Returns without a message of its own, because COOR_GLOBAL has already reported the failure;
    // the two checks below do the same.
    if (status != 0)
        return;
    const Frame object = global_frame(number, status);
    if (status != 0)
        return;
    const Frame base_frame = global_frame(base, status);
    if (status != 0)
        return;
    // This must be computed while the record still has its old base and axes: global_frame reads
    // them, and any earlier assignment would move the object.
    const Frame local = express_in(object, base_frame);

    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");
    // The record keeps metres; the conversion below serves only the echo and the attribute tree.
    rec->origin = local.origin;
    // The origin is written back in the unit each component was written in.
    std::vector<double> written;
    std::vector<std::string> units;
    int n = 0;
    // Only the units are used from this call; the values are those of the old base.
    GET_SEQ_UN(rec->tree, "origin", written, units, n, status);
    // Unit and shown value start as metres and are changed together in the loop, so each pair
    // written back agrees, even when a component has no usable unit.
    std::array<std::string, 3> unit3{"m", "m", "m"};
    Vec3 shown = local.origin;
    for (std::size_t i = 0; status == 0 && i < 3 && i < units.size(); ++i) {
        int flag = 0;
        const double factor = UNIT_FACTOR("length", trimmed(units[i]), flag);
        // The factor is metres per unit, hence the division: 2.5 m with "mm" and factor 0.001 is
        // shown as 2500. An unknown unit or a zero factor leaves the component in metres.
        if (flag == 0 && factor != 0.0) {
            unit3[i] = std::string(trimmed(units[i]));
            shown[i] = local.origin[i] / factor;
        }
    }
    // Failing to read the old units is no failure of the command: the metre defaults stand, and
    // the status must not stop the tree updates below.
    status = 0;
    KAV_LSI_WRITE_OUT(origin_echo_line(shown, unit3));
    rec->x_axis = local.x;
    rec->y_axis = local.y;
    rec->z_axis = local.z;
    // The base changes together with origin and axes, since these numbers are meaningful only
    // relative to it.
    rec->base = base;
    KAV_LSI_WRITE_OUT(axis_echo_line(" X_axis : ", local.x, 10, 5));
    KAV_LSI_WRITE_OUT(axis_echo_line(" Y_axis : ", local.y, 10, 5));
    KAV_LSI_WRITE_OUT(axis_echo_line(" Z_axis : ", local.z, 10, 5));
    KAV_LSI_WRITE_OUT(base_name_line(base_name));

    // The attribute tree follows the record, so the object is written back as it now stands.
    ATT_SET_FROM_TEXT(name, rec->tree, "origin", std::vector<double>(shown.begin(), shown.end()),
                      std::vector<std::string>(unit3.begin(), unit3.end()), 3, status);
    // Each write runs only if the one before succeeded, so status keeps the first failure. The
    // record is already updated by then. The z axis has no write of its own: it follows from x and
    // y.
    if (status == 0)
        ATT_SET_FROM_TEXT(name, rec->tree, "x_axis", std::vector<double>(local.x.begin(), local.x.end()),
                          std::vector<std::string>(3, " "), 3, status);
    if (status == 0)
        ATT_SET_FROM_TEXT(name, rec->tree, "y_axis", std::vector<double>(local.y.begin(), local.y.end()),
                          std::vector<std::string>(3, " "), 3, status);
    // The global system is written as a blank, not by name, because COOR_SYS_SET takes a blank
    // base as 0 and would look any other name up as an object.
    if (status == 0)
        ATT_SET_FROM_TEXT(name, rec->tree, "base", 0.0, base == 0 ? std::string(" ") : base_name, status);
}

}  // namespace zoral
