// mode_matching_internal.h — what the files of the mode_matching and corrugated-horn levels share:
// the object's records by instance and their failure reports.
#pragma once
#include <string>
#include <string_view>

#include "base/report/kav_lsi.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/source.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Status 1 and a FATAL report of the text on behalf of the object, under the routine's name; the
// text stays in the shared message text for callers that report again. `internal`: input cannot
// cause it, so the report carries the internal-error notice.
inline void mm_object_fail(int& status, std::string_view routine, const std::string& text, int object,
                           bool internal = false)
{
    if (internal)
        lsi().internal_error_pending = true;
    mm_fail(status, routine, text, object);
}

// A failed set: the report, and the object left incomplete; what was stored before stays.
inline void mm_set_failed(int& status, std::string_view routine, const std::string& text, int object,
                          bool internal = false)
{
    mm_object_fail(status, routine, text, object, internal);
    int st = 0;
    OM_SET_COMPLETE(object, false, st);
}

// A caller's report of a failure a called routine has already reported: the same text, its name.
inline void mm_object_refail(int& status, std::string_view routine, int object)
{
    const std::string text = mm_core().MM_MESSAGE.empty() ? std::string("Error in subroutine") : mm_core().MM_MESSAGE;
    mm_fail(status, routine, text, object);
}

// The mode-matching level's record of the source at instance, with the source record.
struct MmObject {
    SOURCE_RECORD* source = nullptr;
    MODE_MATCHING_RECORD* mm = nullptr;
    COR_HORN_MM_RUN* run = nullptr;
    int number() const { return source ? source->number : 0; }
};
inline MmObject mm_object(int instance)
{
    MmObject o;
    o.source = source_record_at(instance);
    o.mm = o.source ? o.source->subclass.get() : nullptr;
    o.run = o.mm ? o.mm->subclass_record.get() : nullptr;
    return o;
}

}  // namespace zoral
