// source_internal.h — the source module's own table, shared by its files.
#pragma once
#include "class/skeleton/class_module.h"
#include "class/source/source.h"

namespace zoral {

CLASS_POINTER_TABLE<SOURCE_RECORD>& source_table();

}  // namespace zoral
