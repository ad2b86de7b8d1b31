// coor_sys_table.cpp — the coor_sys module's table of records (its only state).
#include "class_module.h"
#include "coor_sys.h"

namespace zoral {
namespace {

CLASS_POINTER_TABLE<COOR_SYS_RECORD>& table()
{
    static CLASS_POINTER_TABLE<COOR_SYS_RECORD> t;
    return t;
}

}  // namespace

CLASS_POINTER_TABLE<COOR_SYS_RECORD>& coor_sys_table() { return table(); }

COOR_SYS_RECORD* coor_sys_record(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    // Instance indices are per module: the slot must hold this object's record, not another
    // module's object that happens to have the same index.
    COOR_SYS_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    return rec && rec->number == number ? rec : nullptr;
}

}  // namespace zoral
