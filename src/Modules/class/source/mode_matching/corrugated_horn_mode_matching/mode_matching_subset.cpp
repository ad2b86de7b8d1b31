// mode_matching_subset.cpp — the frequency subset with which an optimisation limits a get_modes run
// to the frequencies its goals need: reset, activate, deactivate and the union-building update.
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "class/wavelength/wavelength.h"

namespace zoral {
namespace {

// The record of object `number`, with the subset made inactive (every operation starts so);
// nullptr after the report when the object has no instance.
MODE_MATCHING_RECORD* subset_of(int number, std::string_view routine, int& status)
{
    status = 0;
    MODE_MATCHING_RECORD* mm = mode_matching_record(source_instance(number));
    if (!mm) {
        mm_object_fail(status, routine, "Object number does not exist", number, true);
        return nullptr;
    }
    mm->freq_sub_set_active = false;
    return mm;
}

}  // namespace

void MODE_MATCHING_FREQ_SUB_SET_RESET(int number, int& status)
{
    MODE_MATCHING_RECORD* mm = subset_of(number, "MODE_MATCHING_FREQ_SUB_SET_RESET", status);
    if (mm && mm->freq_sub_set_count >= 1) {
        mm->freq_sub_set_count = 0;
        mm->freq_sub_set.clear();
    }
}

void MODE_MATCHING_FREQ_SUB_SET_DEACTIVATE(int number, int& status)
{
    subset_of(number, "MODE_MATCHING_FREQ_SUB_SET_DEACTIVATE", status);
}

void MODE_MATCHING_FREQ_SUB_SET_ACTIVATE(int number, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_FREQ_SUB_SET_ACTIVATE";
    MODE_MATCHING_RECORD* mm = subset_of(number, routine, status);
    const SOURCE_RECORD* src = source_record(number);
    if (!mm || mm->freq_sub_set_count < 1 || !src || src->frequency < 1)
        return;
    int st = 0;
    const int n = FREQ_N(src->frequency, st);
    if (st != 0)
        return mm_object_fail(status, routine, "Error in frequency handling.", number, true);
    // A subset made for another number of frequencies does not apply: every frequency is analysed.
    if (n == mm->freq_sub_set_count)
        mm->freq_sub_set_active = true;
}

void MODE_MATCHING_UPDATE_FREQ_SUB_SET(int instance, int count, const std::vector<bool>& flags, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_UPDATE_FREQ_SUB_SET";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.mm)
        return mm_object_fail(status, routine, "Illegal class name", o.number(), true);
    o.mm->freq_sub_set_active = false;
    if (o.source->frequency < 1)
        return;
    int st = 0;
    const int n = FREQ_N(o.source->frequency, st);
    if (st != 0 || n != count || static_cast<int>(flags.size()) < count)
        return mm_object_fail(status, routine, "Error in frequency handling.", o.number(), true);
    if (count != o.mm->freq_sub_set_count) {
        o.mm->freq_sub_set_count = count;
        o.mm->freq_sub_set.assign(static_cast<std::size_t>(count), false);
    }
    // Successive updates build the union of the marked frequencies.
    for (int i = 0; i < count; ++i)
        if (flags[static_cast<std::size_t>(i)])
            o.mm->freq_sub_set[static_cast<std::size_t>(i)] = true;
}

}  // namespace zoral
