// source_table.cpp — the source module's table of SOURCE_RECORDs (its only state).
#include "class/skeleton/class_module.h"
#include "class/source/source.h"
#include "class/source/source_internal.h"

namespace zoral {

CLASS_POINTER_TABLE<SOURCE_RECORD>& source_table()
{
    static CLASS_POINTER_TABLE<SOURCE_RECORD> t;
    return t;
}

SOURCE_RECORD* source_record_at(int instance) { return source_table().at(instance); }

SOURCE_RECORD* source_record(int number) { return source_table().record_of(number); }

int source_instance(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    const SOURCE_RECORD* rec = status == 0 ? source_table().at(instance) : nullptr;
    return rec && rec->number == number ? instance : 0;
}

MODE_MATCHING_RECORD* mode_matching_record(int instance)
{
    SOURCE_RECORD* rec = source_record_at(instance);
    return rec ? rec->subclass.get() : nullptr;
}

void source_reset_for_tests() { source_table().clear(); }

}  // namespace zoral
