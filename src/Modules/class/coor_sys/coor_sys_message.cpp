// coor_sys_message.cpp — COOR_SYS_MESSAGE: command word -> handler.
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

constexpr std::string_view kRouterName = "COOR_SYS_MESSAGE";
constexpr std::string_view kFailedText = "Error in subroutine called from COOR_SYS_MESSAGE";

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { COOR_SYS_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { COOR_SYS_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { COOR_SYS_SET(m.number, m.name, m.class_name, m.status); }},
    {"get_coor_sys", [](ClassMessage& m) { COOR_SYS_GET(m.number, m.name, m.class_name, m.status); }},
    {"coor_sys_change_base", [](ClassMessage& m) { COOR_SYS_CHANGE_BASE(m.number, m.name, m.class_name, m.status); }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    COOR_SYS_RECORD* rec = coor_sys_record(number);
    return rec ? &rec->tree : nullptr;
}

// A base that names no defined object (an unknown name, a ghost, "Global_coor_sys" when no object
// has that name) is refused as the handler refuses a base it cannot use, on behalf of the object.
void refuse_base(int object, std::string_view message, std::string_view)
{
    const std::string_view routine = trimmed(message) == "get_coor_sys" ? "COOR_SYS_GET" : "COOR_SYS_CHANGE_BASE";
    OM_OBJECT_MESSAGE(object, routine, "FATAL", "Error in base of coordinate system");
    lsi().fatal_state = false;  // the router's own line follows the handler's, as after any failure
    OM_OBJECT_MESSAGE(object, kRouterName, "FATAL", kFailedText);
}

}  // namespace

void COOR_SYS_INSTALL()
{
    OM_REGISTER_REFERENCE_REFUSAL("get_coor_sys", refuse_base);
    OM_REGISTER_REFERENCE_REFUSAL("coor_sys_change_base", refuse_base);
}

void COOR_SYS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status)
{
    static constexpr ClassRouter router{
        .routine = kRouterName,
        .family = "coor_sys",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "Illegal message",
        .failed_text = kFailedText,
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

}  // namespace zoral
