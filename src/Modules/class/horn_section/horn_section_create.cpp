// horn_section_create.cpp — HORN_SECTION_CREATE and HORN_SECTION_DEL with the kinds' records.
#include "base/strings/vstr.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

namespace {

// Class names of the circular-symmetric kinds, in the order of their kind codes.
constexpr std::string_view kCircularKinds[] = {
    "smooth_walled_section", "corrugated_circ_sym_section", "corrugation_list",
    "section_step",          "circular_waveguide_section",  "simple_axial_corrugated_section",
};
// Position plus one is the kind code, and the same number is the alternative index in
// CORRUGATED_CIRC_SYM_SECTION_RECORD's variant, whose index 0 is the empty state. A new name
// therefore goes at the end here and in the variant, and the loop bound of 3 in corrugated_create
// grows with it.
constexpr std::string_view kCorrugatedKinds[] = {
    "single_depth_corrugated_section",
    "dual_depth_corrugated_section",
    "single_depth_mode_converter",
};

// The corrugated level (class path element 4); an empty text when the path is shorter.
std::string_view level_name(const HORN_SECTION_RECORD& rec, std::size_t element)
{
    // element counts from 1 with horn_section as element 1, so 3 is the circular-symmetric kind
    // and 4 the corrugated one. The view points into rec.class_path and holds only while that
    // vector is unchanged.
    return element <= rec.class_path.size() ? std::string_view(rec.class_path[element - 1]) : std::string_view();
}

// The record is built in a local and moved into c.kind as the last step, so a refused class name
// leaves c.kind in its empty state.
void corrugated_create(HORN_SECTION_RECORD& rec, CIRCULAR_SYM_SECTION_RECORD& c, int& status)
{
    constexpr std::string_view routine = "CORRUGATED_CIRC_SYM_SECTION_CREATE";
    CORRUGATED_CIRC_SYM_SECTION_RECORD corr;
    const std::string_view kind = level_name(rec, 4);
    int code = 0;
    for (int i = 0; i < 3; ++i)
        if (kind == kCorrugatedKinds[i])
            code = i + 1;
    // A path that ends at corrugated_circ_sym_section has 3 levels, hence an empty kind name, and
    // is refused. The levels test also guards the write below: kind_codes has levels - 1 elements,
    // so index 2 exists only from 4 levels on.
    if (rec.levels < 4 || code == 0)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    rec.kind_codes[2] = code;
    if (code == 1)
        corr.kind = SINGLE_DEPTH_CORRUGATED_RECORD{};
    else if (code == 2)
        corr.kind = DUAL_DEPTH_CORRUGATED_RECORD{};
    else
        corr.kind = SINGLE_DEPTH_MODE_CONVERTER_RECORD{};
    c.kind = std::move(corr);
}

}  // namespace

// Expects number, levels, class_path and kind_codes to be filled in already, as
// HORN_SECTION_CREATE does before calling; with fewer than 2 levels there would be no
// kind_codes[0] to write.
void CIRCULAR_SYM_SECTION_CREATE(int instance, int& status)
{
    constexpr std::string_view routine = "CIRCULAR_SYM_SECTION_CREATE";
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    rec.kind_codes[0] = 1;
    rec.circular = std::make_unique<CIRCULAR_SYM_SECTION_RECORD>();
    if (rec.levels < 3)
        return;  // the abstract class itself: no kind
    const std::string_view kind = level_name(rec, 3);
    int code = 0;
    for (int i = 0; i < 6; ++i)
        if (kind == kCircularKinds[i])
            code = i + 1;
    if (code == 0)
        return fail_object(status, rec.number, routine, "Illegal class name", true);
    rec.kind_codes[1] = code;
    CIRCULAR_SYM_SECTION_RECORD& c = *rec.circular;
    // Each case stores a default-constructed record, which also sets the *_given flags: required
    // attributes start as not given, optional ones as given.
    switch (code) {
    case kSmoothWalled:
        c.kind = SMOOTH_WALLED_RECORD{};
        break;
    case kCorrugated:
        corrugated_create(rec, c, status);
        break;
    case kCorrugationList:
        c.kind = CORRUGATION_LIST_RECORD{};
        break;
    case kSectionStep:
        c.kind = SECTION_STEP_RECORD{};
        break;
    case kCircularWaveguide:
        c.kind = CIRCULAR_WAVEGUIDE_SECTION_RECORD{};
        break;
    case kSimpleAxial:
        c.kind = SIMPLE_AXIAL_COR_RECORD{};
        break;
    }
    // Only the corrugated case can set status in the switch. Its own report has then been made,
    // and this one adds the failure at this level.
    if (status != 0)
        fail_object(status, rec.number, routine, "Not able to create object.");
}

void HORN_SECTION_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_CREATE";
    // number is captured by reference, so each report uses the value it has at that moment,
    // including one set by new_object.
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not created");
    };
    status = 0;
    const int slot = horn_section_table().new_object(name, class_name, number, status);
    if (slot == 0)
        return failed("Not able to register object");
    HORN_SECTION_RECORD& rec = *horn_section_table().at(slot);
    // The whole slot is overwritten before anything is filled in, so no kind data, flags or class
    // path from an earlier use of the slot can remain.
    rec = HORN_SECTION_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Error in IDL file");
    std::vector<std::string> path;
    OM_GET_CLASS_PATH(number, path, status);
    if (status != 0 || path.empty())
        return failed("Illegal class name");
    // The names are compared exactly with the class names further on, so surrounding blanks would
    // make a valid class look illegal.
    for (std::string& p : path)
        p = std::string(trimmed(p));
    rec.class_path = std::move(path);
    rec.levels = static_cast<int>(rec.class_path.size());
    // horn_section itself has no code, hence one element less than levels; the empty path was
    // refused above, so the size is never negative. A single_depth_corrugated_section has 4 levels
    // and ends up with the codes 1, 2, 1.
    rec.kind_codes.assign(static_cast<std::size_t>(rec.levels - 1), 0);
    // An object of horn_section itself has one level, skips the kind handlers and keeps an empty
    // kind_codes.
    if (rec.levels > 1) {
        int st = 0;
        if (rec.class_path[1] == "circular_symmetric_horn_section")
            CIRCULAR_SYM_SECTION_CREATE(slot, st);
        else if (rec.class_path[1] == "combined_horn_section")
            COMBINED_HORN_SECTION_CREATE(slot, st);
        else if (rec.class_path[1] == "piecewise_linear_exterior")
            PIECEWISE_LINEAR_EXTERIOR_CREATE(slot, st);
        else if (rec.class_path[1] == "circular_symmetric_reflector")
            CIRCULAR_SYM_REFLECTOR_CREATE(slot, st);
        else
            return failed("Illegal class name");
        if (st != 0)
            return failed("Not able to create object.");
    }
    OM_OUT_MESSAGE(number, "Object created");
}

void HORN_SECTION_DEL(int number, int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_DEL";
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not deleted");
    };
    status = 0;
    const int instance = horn_section_instance(number);
    // Instance 0 means that number is no defined horn_section, so there is no record to take
    // apart.
    if (instance == 0)
        return failed("Illegal class name");
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    rec.circular.reset();  // the kind records go with it
    // The kind handlers find their data through the instance, so they run while the record is
    // still in the table. Their status goes to a local and does not stop the deletion.
    if (rec.combined) {
        int st = 0;
        COMBINED_HORN_SECTION_DEL(instance, st);
    }
    if (rec.exterior) {
        int st = 0;
        PIECEWISE_LINEAR_EXTERIOR_DEL(instance, st);
    }
    if (rec.reflector) {
        int st = 0;
        CIRCULAR_SYM_REFLECTOR_DEL(instance, st);
    }
    rec.kind_codes.clear();
    OM_OUT_MESSAGE(number, "Object deleted");
    rec.class_path.clear();
    // The table entry goes last: everything above works through rec, which refers to that entry
    // and is not used after this call.
    horn_section_table().delete_object(instance, number, status);
    if (status != 0)
        return failed("Unable to delete object pointer");
}

}  // namespace zoral
