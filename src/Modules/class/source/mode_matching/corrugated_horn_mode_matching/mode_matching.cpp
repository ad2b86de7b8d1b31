// mode_matching.cpp — the mode_matching level: creation and deletion of its record, its messages,
// the get_modes entry and the forwarders to the corrugated_horn_mode_matching level.
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "base/report/kav_progress.h"
#include "class/skeleton/class_module.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching_internal.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Attaches a new MODE_MATCHING_RECORD to the source first and only then checks the class path and
// calls the corrugated horn level. A nonzero status can therefore come back with the record
// already attached; only the null source and a failed allocation return before that.
void MODE_MATCHING_CREATE(int instance, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_CREATE";
    status = 0;
    SOURCE_RECORD* src = source_record_at(instance);
    // No source record means no object number to report, so 0 is passed; the later failures pass
    // src->number.
    if (!src)
        return mm_object_fail(status, routine, "Illegal class name", 0, true);
    try {
        // The new record is built before the assignment, so when the allocation throws, subclass
        // still holds what it held before. On success the previous content is replaced.
        src->subclass = std::make_unique<MODE_MATCHING_RECORD>();
    } catch (const std::bad_alloc&) {
        return mm_object_fail(status, routine, "Not able to allocate mode matching class data", src->number);
    }
    if (!src->class_code_path.empty())
        src->class_code_path[0] = 9;
    // The size test must come first: a path of two entries fails on it and class_path[2] is never
    // read. Only the third entry is compared here.
    if (src->class_path.size() < 3 || src->class_path[2] != "corrugated_horn_mode_matching")
        return mm_object_fail(status, routine, "Illegal class name", src->number);
    int st = 0;
    COR_HORN_MODE_MATCHING_CREATE(instance, st);
    if (st != 0)
        return mm_object_refail(status, routine, src->number);
}

// Runs in the reverse order of MODE_MATCHING_CREATE: the corrugated horn level is deleted first,
// while the record is still attached, and the record is released last.
void MODE_MATCHING_DEL(int instance, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_DEL";
    status = 0;
    SOURCE_RECORD* src = source_record_at(instance);
    if (!src || !src->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class name", src ? src->number : 0);
    int st = 0;
    COR_HORN_MODE_MATCHING_DEL(instance, st);
    if (st != 0)
        return mm_object_refail(status, routine, src->number);
    // Reached only when the lower level reported success; after a failure there the record stays
    // attached to the source.
    src->subclass.reset();
}

namespace {

// One word of the level: its routine, and a failure reported again under the level's router.
template <void (*Run)(int number, int& status)>
void level_word(ClassMessage& m)
{
    m.status = 0;
    int st = 0;
    // Run is a template argument, so each instantiation is a plain function that the route table
    // can hold. Its result goes into st, and m.status stays 0 unless st is nonzero.
    Run(m.number, st);
    if (st != 0)
        mm_object_refail(m.status, "MODE_MATCHING_MESSAGE", m.number);
}

// A new message needs a routine taking an object number and a status reference, wrapped in
// level_word like these.
constexpr MessageRoute kLevelRoutes[] = {
    {"get_modes", level_word<MODE_MATCHING_GET_MODES>},
    {"reset_freq_sub_set", level_word<MODE_MATCHING_FREQ_SUB_SET_RESET>},
    {"activate_freq_sub_set", level_word<MODE_MATCHING_FREQ_SUB_SET_ACTIVATE>},
    {"deactivate_freq_sub_set", level_word<MODE_MATCHING_FREQ_SUB_SET_DEACTIVATE>},
};

}  // namespace

// The routine text is the same one level_word reports failures under, so the two have to be
// changed together.
const KindRouter kModeMatchingLevel{
    .kind = "mode_matching",
    .level = 2,
    .routine = "MODE_MATCHING_MESSAGE",
    .routes = kLevelRoutes,
};

// Takes an object number and turns it into an instance itself, while the routines below are given
// the instance directly.
void MODE_MATCHING_GET_MODES(int number, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_GET_MODES";
    status = 0;
    const int instance = source_instance(number);
    const MmObject o = mm_object(instance);
    // Only mm is tested here, yet o.source is dereferenced further down: the code relies on
    // mm_object supplying a source whenever it supplies mm.
    if (!o.mm)
        return mm_object_fail(status, routine, "Object number does not exist", number, true);
    om_open_task("Get modes");
    if (lsi().compute_running)
        KAV_LSI_PROGRESS_LINE("Performing mode matching");
    // Sent before the class test, so a source of another class also gets this message ahead of its
    // failure.
    OM_OUT_MESSAGE(number, "Get_modes message received");
    if (!o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class", number, true);
    int st = 0;
    COR_HORN_MODE_MATCHING_GET_MODES(instance, st);
    if (st != 0)
        mm_object_refail(status, routine, number);
}

void MODE_MATCHING_FIELD(int instance, int frequency_object, int frequency_index, int beam, std::complex<double> factor,
                         FIELD_BLOCK& block, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_FIELD";
    status = 0;
    const MmObject o = mm_object(instance);
    // o.number() is evaluated even when o.source is null, so it has to give a value without a
    // source. The same holds for the routines below.
    if (!o.source || !o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class", o.number(), true);
    int st = 0;
    COR_HORN_MODE_MATCHING_FIELD(instance, frequency_object, frequency_index, beam, factor, block, st);
    if (st != 0)
        mm_object_refail(status, routine, o.number());
}

// The two reserved arguments are handed down unchanged. With an illegal class the routine returns
// before the call and coefficient keeps the caller's value.
void MODE_MATCHING_GET_REFL_COEF(int instance, int frequency_object, int frequency_index, int reserved,
                                 const std::array<double, 2>& reserved_pair, std::complex<double>& coefficient,
                                 int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_GET_REFL_COEF";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.source || !o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class", o.number(), true);
    int st = 0;
    COR_HORN_MODE_MATCHING_GET_REFL_COEF(instance, frequency_object, frequency_index, reserved, reserved_pair,
                                         coefficient, st);
    if (st != 0)
        mm_object_refail(status, routine, o.number());
}

// count is written by the lower level alone, so callers must look at status before using it.
void MODE_MATCHING_N_MODES(int instance, int& count, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_N_MODES";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.source || !o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class name", o.number());
    int st = 0;
    COR_HORN_MODE_MATCHING_N_MODES(instance, count, st);
    if (st != 0)
        mm_object_refail(status, routine, o.number());
}

// mode is passed on without a range check at this level. With an illegal class name none of the
// output references is touched.
void MODE_MATCHING_MODE_INFO(int instance, int mode, int& m, int& count, int& type, int& polarisation,
                             std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude,
                             int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_MODE_INFO";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.source || !o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class name", o.number());
    int st = 0;
    COR_HORN_MODE_MATCHING_MODE_INFO(instance, mode, m, count, type, polarisation, ratio, rotation, amplitude, st);
    if (st != 0)
        mm_object_refail(status, routine, o.number());
}

void MODE_MATCHING_HORN_SUMMARY(int instance, HORN_SUMMARY& summary, double& outer_radius, int& status)
{
    constexpr std::string_view routine = "MODE_MATCHING_HORN_SUMMARY";
    status = 0;
    const MmObject o = mm_object(instance);
    if (!o.source || !o.source->is_corrugated_horn())
        return mm_object_fail(status, routine, "Illegal class name", o.number());
    int st = 0;
    COR_HORN_MODE_MATCHING_HORN_SUMMARY(instance, summary, outer_radius, st);
    if (st != 0)
        mm_object_refail(status, routine, o.number());
}

// Has no status argument: 0 is returned when the instance has no mode matching record, and equally
// when the record's horn is 0, so a caller cannot tell the two apart.
int MODE_MATCHING_HORN(int instance)
{
    const MODE_MATCHING_RECORD* mm = mode_matching_record(instance);
    return mm ? mm->horn : 0;
}

}  // namespace zoral
