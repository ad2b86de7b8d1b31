// coor_sys_message.cpp — COOR_SYS_MESSAGE: command word -> handler.
#include "class_module.h"
#include "coor_sys.h"
#include "vstr.h"

namespace zoral {

// Routes a command word to its coor_sys handler and folds the outcome into status 0 or 1. No
// handler runs unless level 1 of the class name is coor_sys. Words shared by all classes arrive as
// "default" and go to OM_COMMON_MESSAGE with the tree of the object's record. When a handler
// fails, a closing report is added here.
void COOR_SYS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status)
{
    constexpr std::string_view routine = "COOR_SYS_MESSAGE";
    status = 0;
    std::string family;
    int st = 0;
    CLASS_LEVEL_NAME(trimmed(class_name), 1, family, st);
    if (st != 0 || trimmed(family) != "coor_sys") {
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal class name");
    }
    const std::string word = DEFAULT_MESSAGE_FILTER(message);
    if (word == "create") {
        COOR_SYS_CREATE(name, class_name, number, status);
    } else if (word == "delete") {
        COOR_SYS_DEL(number, name, class_name, status);
    } else if (word == "set") {
        COOR_SYS_SET(number, name, class_name, status);
    } else if (word == "get_coor_sys") {
        COOR_SYS_GET(number, name, class_name, status);
    } else if (word == "coor_sys_change_base") {
        COOR_SYS_CHANGE_BASE(number, name, class_name, status);
    } else if (word == "default") {
        // A number without a live coor_sys record fails here. The unfiltered message is passed on,
        // since "default" no longer tells which common command was meant.
        COOR_SYS_RECORD* rec = coor_sys_record(number);
        if (!rec)
            status = 1;
        else
            OM_COMMON_MESSAGE(name, class_name, trimmed(message), rec->tree, status);
    } else {
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal message");
    }
    if (status != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Error in subroutine called from COOR_SYS_MESSAGE");
    }
}

}  // namespace zoral
