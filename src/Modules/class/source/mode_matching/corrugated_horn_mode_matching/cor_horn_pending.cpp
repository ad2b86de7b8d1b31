// cor_horn_pending.cpp — stand-ins for routines of the corrugated-horn level that are not written
// yet: each refuses with a report, so the program links and says plainly what it cannot do. An
// entry leaves this file when its routine lands.
#include "corrugated_horn_mode_matching.h"
#include "mode_matching_internal.h"

namespace zoral {
namespace {

[[maybe_unused]] void not_available(int instance, std::string_view routine, int& status)
{
    mm_object_fail(status, routine, "This analysis is not available in this version of the program.",
                   mm_object(instance).number());
}

}  // namespace

}  // namespace zoral
