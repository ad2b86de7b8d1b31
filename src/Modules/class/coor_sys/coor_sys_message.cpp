// coor_sys_message.cpp — COOR_SYS_MESSAGE: command word -> handler.
#include "class/coor_sys/coor_sys.h"
#include "class/skeleton/class_module.h"

namespace zoral {
namespace {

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

}  // namespace

void COOR_SYS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status)
{
    static constexpr ClassRouter router{
        .routine = "COOR_SYS_MESSAGE",
        .family = "coor_sys",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "Illegal message",
        .failed_text = "Error in subroutine called from COOR_SYS_MESSAGE",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

}  // namespace zoral
