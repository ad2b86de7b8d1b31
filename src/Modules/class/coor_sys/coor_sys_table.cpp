// coor_sys_table.cpp — the coor_sys module's table of records (its only state).
#include "class/coor_sys/coor_sys.h"
#include "class/skeleton/class_module.h"

namespace zoral {
namespace {

CLASS_POINTER_TABLE<COOR_SYS_RECORD>& table()
{
    static CLASS_POINTER_TABLE<COOR_SYS_RECORD> t;
    return t;
}

}  // namespace

CLASS_POINTER_TABLE<COOR_SYS_RECORD>& coor_sys_table() { return table(); }

COOR_SYS_RECORD* coor_sys_record(int number) { return table().record_of(number); }

}  // namespace zoral
