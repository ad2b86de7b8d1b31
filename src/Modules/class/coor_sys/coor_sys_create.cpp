// coor_sys_create.cpp — COOR_SYS_CREATE and COOR_SYS_DEL.
#include "base/strings/vstr.h"
#include "class/coor_sys/coor_sys.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

void COOR_SYS_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_CREATE";
    // Captures number by reference, so a report made after new_object carries the number that call
    // handed out, not the one the caller passed in.
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not created.");
    };
    status = 0;
    const int slot = coor_sys_table().new_object(name, class_name, number, status);
    if (slot == 0)
        return failed("Object not created");
    COOR_SYS_RECORD& rec = *coor_sys_table().at(slot);
    // Overwrites the whole record before use: origin zero, unit axes, base 0 and a fresh attribute
    // tree for OBJECT_STRUCTURE to fill. The number must be set after this, as the assignment
    // clears it.
    rec = COOR_SYS_RECORD{};
    rec.number = number;
    int levels = 0;
    OM_GET_LEVELS(number, levels, status);
    if (status != 0 || levels > 1)
        return failed("Illegal class name");
    OM_SET_COMPLETE(number, true, status);
    if (status != 0)
        return failed("Not able to set object status as complete: " + std::string(trimmed(name)));
    // COOR_GLOBAL refuses a record without this flag, so a system that was created but not yet set
    // can already serve as a base.
    rec.initialised = true;  // until it is set, it stands for the global coordinate system
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Error returned from subroutine");
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void COOR_SYS_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "COOR_SYS_DEL";
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not deleted.");
    };
    status = 0;
    int instance = 0, levels = 0;
    OM_GET_INSTANCE(number, instance, status);
    // The table is indexed by instance, not by object number, so the number is translated first
    // and the table is left alone when that fails.
    COOR_SYS_RECORD* rec = status == 0 ? coor_sys_table().at(instance) : nullptr;
    if (rec)
        OM_GET_LEVELS(number, levels, status);
    // Levels is asked for only when a record was found; otherwise it stays 0. This one test
    // therefore covers a failed lookup, a missing record and a class with further levels below
    // coor_sys.
    if (!rec || status != 0 || levels != 1)
        return failed("Illegal class name");
    coor_sys_table().delete_object(instance, number, status);
    if (status != 0)
        return failed("Unable to delete object");
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
}

}  // namespace zoral
