// corrugated_horn_mode_matching.cpp — creation and deletion of the corrugated_horn_mode_matching
// level's run record, and the record by instance.
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"

namespace zoral {

COR_HORN_MM_RUN* cor_horn_mm_run(int instance) { return mm_object(instance).run; }

void COR_HORN_MODE_MATCHING_CREATE(int instance, int& status)
{
    constexpr std::string_view routine = "COR_HORN_MODE_MATCHING_CREATE";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.mm)
        return mm_object_fail(status, routine, "Not able to allocate class data", o.number());
    try {
        o.mm->subclass_record = std::make_unique<COR_HORN_MM_RUN>();  // the creation values of the record
    } catch (const std::bad_alloc&) {
        return mm_object_fail(status, routine, "Not able to allocate class data", o.number());
    }
    if (o.source->class_code_path.size() >= 2)
        o.source->class_code_path[1] = 1;  // routes this object to the corrugated-horn level
}

void COR_HORN_MODE_MATCHING_DEL(int instance, int& status)
{
    status = 0;
    MODE_MATCHING_RECORD* mm = mode_matching_record(instance);
    if (mm)
        mm->subclass_record.reset();  // the record owns every result array
}

}  // namespace zoral
