// source_queries.cpp — what other modules ask a source: its field and reflection coefficient, its
// frequency, beams and coordinate system, its modes and the horn it analyses.
#include "base/strings/vstr.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "class/source/source_internal.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Answers the questions other modules put to a source by checking the object and then reading its
// record or forwarding to the mode_matching level. Two groups of checks are shared: field and
// reflection queries go through checked_source, which compares the frequency object and uses the
// stored class path, while most others go through checked_instance, which asks the object manager
// for the class levels. The queries first set status to 0, and a failed check reports the error
// itself, so the caller of a check simply returns. Successful checks yield the instance, which the
// mode_matching routines take instead of the object number.
bool mode_matching_level(const SOURCE_RECORD& rec)
{
    return rec.class_path.size() >= 2 && rec.class_path[1] == "mode_matching";
}

// Steps shared by the queries that check class levels: level 1 must be "source", the object must
// have a record, and (unless `need_level2` is false) level 2 must exist. Returns the instance, or
// 0 after the report. `level2` receives the level-2 class name.
int checked_instance(int number, std::string_view routine, bool need_level2, std::string& level2, int& status)
{
    std::string level1;
    int st = 0;
    OM_LEVEL_NAME(number, 1, level1, st);
    // This separates two cases: an object of another class is refused here, while a source without
    // a record gets "Invalid object no." below.
    if (st != 0 || lower_trimmed(level1) != "source") {
        fail_object(status, number, routine, "Illegal class name");
        return 0;
    }
    const int instance = source_instance(number);
    if (instance == 0) {
        fail_object(status, number, routine, "Invalid object no.");
        return 0;
    }
    // Cleared first, so that a caller that does not ask for level 2 gets an empty name and not an
    // old one.
    level2.clear();
    if (need_level2) {
        OM_LEVEL_NAME(number, 2, level2, st);
        if (st != 0) {
            fail_object(status, number, routine, "Illegal class name");
            return 0;
        }
        // Lower-cased here so that callers can compare with a plain literal.
        level2 = lower_trimmed(level2);
    }
    return instance;
}

// One text for both horn queries, so that they refuse a source of another kind in the same words.
constexpr std::string_view kNoHorn = "Not able to get object number of the referenced horn section.";

// The instance of a source whose level-2 class is mode_matching, the only one with modes and a
// horn; 0 after a report (refusal: the text for a source of another kind).
int mode_matching_instance(int number, std::string_view routine, std::string_view refusal, int& status)
{
    std::string level2;
    const int instance = checked_instance(number, routine, true, level2, status);
    // The report has already been made by checked_instance; a second one here would give the
    // caller two errors for one cause.
    if (instance == 0)
        return 0;
    if (level2 != "mode_matching") {
        fail_object(status, number, routine, refusal);
        return 0;
    }
    return instance;
}

// The steps FIELD and GET_REFL_COEF share: the record, the frequency check and the class check.
SOURCE_RECORD* checked_source(int number, int frequency_object, std::string_view routine, int& instance, int& status)
{
    // The instance is handed back as well as the record, because the callers forward it to the
    // mode_matching level.
    instance = source_instance(number);
    SOURCE_RECORD* rec = source_record_at(instance);
    if (!rec) {
        fail_object(status, number, routine, "Invalid object no.");
        return nullptr;
    }
    // These are object numbers, not frequencies. A source with no frequency object holds 0 and so
    // matches only a request made with 0.
    if (rec->frequency != frequency_object) {
        fail_object(status, number, routine, "Frequency inconsistency");
        return nullptr;
    }
    if (!mode_matching_level(*rec)) {
        fail_object(status, number, routine, "Illegal class name");
        return nullptr;
    }
    return rec;
}

}  // namespace

void FIELD(int number, int frequency_object, int frequency_index, int beam, std::complex<double> factor,
           FIELD_BLOCK& block, int& status)
{
    status = 0;
    int instance = 0;
    const SOURCE_RECORD* rec = checked_source(number, frequency_object, "FIELD", instance, status);
    if (!rec)
        return;
    // Both factors are multiplied once here, so the level below needs only one: a caller's factor
    // 2 and an own factor 0.5i arrive as i. After a failed check the block is left as it was.
    MODE_MATCHING_FIELD(instance, frequency_object, frequency_index, beam, factor * rec->factor, block, status);
}

void GET_REFL_COEF(int number, int frequency_object, int frequency_index, int reserved,
                   const std::array<double, 2>& reserved_pair, std::complex<double>& coefficient, int& status)
{
    status = 0;
    int instance = 0;
    if (!checked_source(number, frequency_object, "GET_REFL_COEF", instance, status))
        return;
    // The source's excitation factor is not applied here, unlike in FIELD. The coefficient keeps
    // the caller's value when a check fails.
    MODE_MATCHING_GET_REFL_COEF(instance, frequency_object, frequency_index, reserved, reserved_pair, coefficient,
                                status);
}

void SOURCE_INFO(int number, int& frequency, int& n_beams, int& ray_kind, int& coor_sys, int& status)
{
    status = 0;
    std::string level2;
    // The level-2 name itself is not used; asking for it only makes the query fail for a source
    // that has no second class level. On failure the four outputs stay unchanged.
    const int instance = checked_instance(number, "SOURCE_INFO", true, level2, status);
    if (instance == 0)
        return;
    const SOURCE_RECORD& rec = *source_record_at(instance);
    frequency = rec.frequency;
    n_beams = rec.n_beams;
    ray_kind = rec.ray_kind;
    coor_sys = rec.coor_sys;
}

void GET_BEAM_NAMES(int number, std::optional<std::vector<std::string>>& names, int element_length, int& status)
{
    constexpr std::string_view routine = "GET_BEAM_NAMES";
    status = 0;
    std::string level1;
    int st = 0;
    OM_LEVEL_NAME(number, 1, level1, st);
    if (st != 0 || lower_trimmed(level1) != "source") {
        return fail_object(status, number, routine, "Illegal class name", true);
    }
    const SOURCE_RECORD* rec = source_record(number);
    if (!rec) {
        return fail_object(status, number, routine, "Invalid object no.");
    }
    // Names are compared trimmed, so a list with another element width counts as equal and is
    // returned as it is, without being resized to element_length. An absent list skips the
    // comparison and is refused below.
    if (names && names->size() == rec->beam_names.size()) {
        bool same = true;
        for (std::size_t i = 0; i < names->size() && same; ++i)
            same = trimmed((*names)[i]) == trimmed(rec->beam_names[i]);
        if (same)
            return;
    }
    if (!names) {  // a list the caller never created cannot be released
        status = 1;
        lsi().internal_error_pending = true;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Deallocation not possible");
    }
    // A negative length becomes 0 before the unsigned conversion, which would otherwise ask for an
    // enormous string. With width 0 the list holds empty names.
    const std::size_t width = static_cast<std::size_t>(element_length > 0 ? element_length : 0);
    names->assign(static_cast<std::size_t>(rec->n_beams), std::string(width, ' '));
    // The list has one entry per beam, but names are copied only as far as both lists reach; a
    // beam without a stored name stays blank.
    for (std::size_t i = 0; i < names->size() && i < rec->beam_names.size(); ++i) {
        // Cut first, then padded: "feed_a" becomes "feed" for width 4 and "feed_a  " for width 8.
        std::string n = rec->beam_names[i].substr(0, width);
        n.resize(width, ' ');
        (*names)[i] = n;
    }
}

void SOURCE_N_MODES(int number, int& count, int& status)
{
    constexpr std::string_view routine = "SOURCE_N_MODES";
    status = 0;
    // Set before the check, so a refused query leaves 0 and not the caller's old count.
    count = 0;
    const int instance = mode_matching_instance(number, routine, "No mode info available.", status);
    if (instance == 0)
        return;
    MODE_MATCHING_N_MODES(instance, count, status);
}

void SOURCE_MODE_INFO(int number, int mode, int& m, int& count, int& type, int& polarisation,
                      std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude, int& status)
{
    constexpr std::string_view routine = "SOURCE_MODE_INFO";
    status = 0;
    m = count = polarisation = 0;  // the type keeps its value
    // The neutral values are in place before the check: ratio 1, and zero for rotation and
    // amplitude. A caller that reads them after a refusal finds these.
    ratio = {1.0, 0.0};
    rotation = 0;
    amplitude = {0.0, 0.0};
    const int instance = mode_matching_instance(number, routine, "No modes in source.", status);
    if (instance == 0)
        return;
    MODE_MATCHING_MODE_INFO(instance, mode, m, count, type, polarisation, ratio, rotation, amplitude, status);
}

void SOURCE_UPDATE_FREQ_SUB_SET(int number, int count, const std::vector<bool>& flags, int& status)
{
    constexpr std::string_view routine = "SOURCE_UPDATE_FREQ_SUB_SET";
    status = 0;
    const int instance = mode_matching_instance(number, routine, "No mode info available.", status);
    if (instance == 0)
        return;
    // The count and the flags are passed on as given; no check here compares the count with the
    // number of flags.
    MODE_MATCHING_UPDATE_FREQ_SUB_SET(instance, count, flags, status);
}

int SOURCE_HORN_SECTION(int number, int& status)
{
    constexpr std::string_view routine = "SOURCE_HORN_SECTION";
    status = 0;
    const int instance = mode_matching_instance(number, routine, kNoHorn, status);
    if (instance == 0)
        return 0;
    // MODE_MATCHING_HORN takes no status, so in this function only the check above can set it.
    return MODE_MATCHING_HORN(instance);
}

void SOURCE_HORN_SUMMARY(int number, HORN_SUMMARY& summary, double& outer_radius, int& status)
{
    constexpr std::string_view routine = "SOURCE_HORN_SUMMARY";
    status = 0;
    // Both outputs are zeroed before the check, so a refused query does not leave the summary of
    // an earlier horn in the caller's variables.
    summary.fill(0.0);
    outer_radius = 0;
    const int instance = mode_matching_instance(number, routine, kNoHorn, status);
    if (instance == 0)
        return;
    MODE_MATCHING_HORN_SUMMARY(instance, summary, outer_radius, status);
}

}  // namespace zoral
