// field_storage_module.cpp — the field_storage class module: the records, the router, create, set,
// delete, and the work block every run shares.
#include <new>

#include "base/strings/vstr.h"
#include "class/field_storage/field_storage.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

namespace {

// The record's fields beside its cut and grid parts, from one to the other.
void copy_fields(const FIELD_STORAGE_RECORD& from, FIELD_STORAGE_RECORD& to)
{
    // The record holds unique_ptr parts and cannot be copied whole, so its fields are listed by
    // hand. A field added to the record must be added here too, or a refused command would not
    // restore it.
    to.frequency = from.frequency;
    to.coor_sys = from.coor_sys;
    to.polarisation_code = from.polarisation_code;
    to.pol_mod_coor_sys = from.pol_mod_coor_sys;
    to.file_format = from.file_format;
    to.pol_mod_on = from.pol_mod_on;
    to.file_name = from.file_name;
    to.file_form = from.file_form;
    to.polarisation = from.polarisation;
    to.comment = from.comment;
    to.info_near_far = from.info_near_far;
    to.info_e_h = from.info_e_h;
    to.number = from.number;
    to.class_depth = from.class_depth;
    to.class_kinds = from.class_kinds;
    to.class_path = from.class_path;
    to.tree = from.tree;
    to.near_far = from.near_far;
    to.e_h = from.e_h;
}

}  // namespace

// Makes an independent record: the plain fields and the attribute tree go through copy_fields, and
// the two owned parts are duplicated separately. The live record is only read.
std::unique_ptr<FIELD_STORAGE_RECORD> kept_record(const FIELD_STORAGE_RECORD& live)
{
    auto made = std::make_unique<FIELD_STORAGE_RECORD>();
    FIELD_STORAGE_RECORD& kept = *made;
    copy_fields(live, kept);
    kept.cut = copied_part(live.cut);
    kept.grid = copied_part(live.grid);
    return made;
}

// Restores in place, so the live record keeps its address and pointers obtained from
// field_storage_record stay usable. The kept record is passed as non-const because its parts are
// handed to put_back_part.
void put_back_record(FIELD_STORAGE_RECORD& live, FIELD_STORAGE_RECORD& kept)
{
    copy_fields(kept, live);
    put_back_part(live.cut, kept.cut);
    put_back_part(live.grid, kept.grid);
}

namespace {

CLASS_POINTER_TABLE<FIELD_STORAGE_RECORD>& table()
{
    // Built on first use and kept for the life of the process, so it does not depend on the
    // initialisation order of other files.
    static CLASS_POINTER_TABLE<FIELD_STORAGE_RECORD> t;
    return t;
}

// Message words and the operations they start. Create works from the name and class name and fills
// in the number; the others work on the number of an existing object.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { FIELD_STORAGE_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"set", [](ClassMessage& m) { FIELD_STORAGE_SET(m.number, m.status); }},
    {"delete", [](ClassMessage& m) { FIELD_STORAGE_DEL(m.number, m.status); }},
    {"get_field", [](ClassMessage& m) { FIELD_STORAGE_GET_FIELD(m.number, m.status); }},
    {"add_field", [](ClassMessage& m) { FIELD_STORAGE_ADD_FIELD(m.number, m.status); }},
    {"subtract_field", [](ClassMessage& m) { FIELD_STORAGE_SUBTRACT_FIELD(m.number, m.status); }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    // A number that is not a field_storage object gives a null tree, so the record is tested
    // before its member's address is taken.
    FIELD_STORAGE_RECORD* rec = field_storage_record(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

FIELD_STORAGE_RECORD* field_storage_record(int number) { return table().record_of(number); }

void field_storage_reset_for_tests() { table().clear(); }

FIELD_BLOCK& field_work_block()
{
    // Every caller shares this one block, so its contents belong to the run in progress, and
    // references to it see later reallocations and refills.
    static FIELD_BLOCK block;
    return block;
}

FIELD_PARTITION_STATE& field_partition_state()
{
    // Also one instance for the process: the output routines read the row and column limits from
    // here, so it must describe the partition being written.
    static FIELD_PARTITION_STATE state;
    return state;
}

void FIELD_STORAGE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                           int& status)
{
    static constexpr ClassRouter router{
        .routine = "FIELD_STORAGE_MESSAGE",
        .family = "field_storage",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Error in subroutine called from FIELD_STORAGE_MESSAGE",
    };
    // The router holds only constants and function pointers; what differs between calls goes in
    // the arguments.
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

// Takes a slot in the table, resets its record, resolves the class path, attaches a cut or grid
// part and finally builds the attribute tree. The part is chosen by the second class name, and the
// third is handed to it as its kind.
void FIELD_STORAGE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_CREATE";
    auto failed = [&](std::string_view text) { fail_object(status, number, routine, text); };
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    if (slot == 0)
        return failed("Object not created");
    FIELD_STORAGE_RECORD& rec = *table().at(slot);
    // The slot's record is replaced by a default one, so nothing of an earlier object there shows
    // through. The number has to be written after this reset.
    rec = FIELD_STORAGE_RECORD{};
    rec.number = number;
    OM_GET_CLASS_PATH(number, rec.class_path, status);
    if (status != 0)
        return failed("Not able to initialize class path.");
    // Lower case without surrounding blanks, so that the comparisons with "cut" and "grid" below
    // are exact.
    for (std::string& c : rec.class_path)
        c = lower_trimmed(c);
    rec.class_depth = static_cast<int>(rec.class_path.size());
    // One entry for each level below field_storage, 0 until a kind is known: a path of three names
    // gives two entries. The max keeps an empty path from producing a negative size.
    rec.class_kinds.assign(static_cast<std::size_t>(std::max(rec.class_depth - 1, 0)), 0);
    const std::string kind = rec.class_path.size() >= 3 ? rec.class_path[2] : std::string();
    // Only a kind of cut or grid makes an object: its set reads the kind's attributes, so an object
    // of the class cut or grid itself could be written but never read back. It is not entered.
    if (kind.empty()) {
        const std::string level = rec.class_depth >= 2 ? rec.class_path[1] : std::string();
        // The removal has its own status so that it does not mix with the one reported. After a
        // successful removal the report goes out under number 0, as the object no longer exists;
        // otherwise it keeps the old number.
        int undo = 0;
        table().delete_object(slot, number, undo);
        const int reported = number;
        number = 0;
        const std::string what = level == "cut"    ? ": a cut is a spherical_cut or a planar_cut"
                                 : level == "grid" ? ": a grid is a spherical_grid"
                                                   : std::string();
        return fail_object(status, undo == 0 ? 0 : reported, routine,
                           "Object " + std::string(trimmed(name)) + " not created" + what);
    }
    // The kind is not empty here, so the path has at least three names and index 1 exists.
    if (rec.class_path[1] == "cut")
        CUT_CREATE(kind, rec);
    else if (rec.class_path[1] == "grid")
        GRID_CREATE(kind, rec);
    else
        return failed("Object not created");
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Object not created");
    OM_OUT_MESSAGE(number, "Object created");
}

// Reads the input into the attribute tree, then carries the changed attributes into the record,
// the common ones first and those of the cut or grid part last. A failure returns at once and
// leaves the earlier assignments in place; kept_record and put_back_record exist to undo them.
void FIELD_STORAGE_SET(int number, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_SET";
    auto failed = [&](std::string_view text, bool internal = false) {
        set_failed(status, number, routine, text, internal);
    };
    status = 0;
    FIELD_STORAGE_RECORD* rec = field_storage_record(number);
    std::string name;
    int st = 0;
    // The input is read only when the name was found, and one test below covers a missing record,
    // a failed name and a failed input.
    if (rec)
        OM_GET_NAME(number, name, st);
    if (rec && st == 0)
        OBJECT_INPUT(trimmed(name), rec->tree, st);
    if (!rec || st != 0)
        return failed("Illegal class name", true);
    OM_OUT_MESSAGE(number, "New values in object");
    ATTRIBUTE_TREE& tree = rec->tree;
    double value = 0.0;
    std::string text;
    if (ATT_CHANGED(tree, "frequency")) {
        GET_GEN_ATT(tree, "frequency", value, text, st);
        if (st != 0)
            return failed("Illegal class name", true);
        int f = 0;
        OM_GET_NO_CREATE(trimmed(text), f, st);
        if (st != 0)
            return failed("Frequency object could not be found or created");
        // Stored only after the lookup succeeded, so an unknown frequency name leaves the old
        // object number.
        rec->frequency = f;
        KAV_LSI_WRITE_OUT(" Frequency : " + std::string(trimmed(text)));
    }
    if (ATT_CHANGED(tree, "file_name")) {
        std::optional<std::string> file;
        GET_GEN_CP(tree, "file_name", 1, value, file, st);
        if (st != 0)
            return failed("Illegal class name", true);
        // From here the optional holds a string, so it can be dereferenced.
        VSTR_ENSURE(file);
        VSTR_ADJUSTL(file);
        if (trimmed(*file).empty())
            return failed("Missing value in attribute \"file_name\".");
        // Trailing blanks are not part of a file name.
        rec->file_name = std::string(file->substr(0, file->find_last_not_of(' ') + 1));
        KAV_LSI_WRITE_OUT(" File name : " + *rec->file_name);
    }
    if (ATT_CHANGED(tree, "file_format")) {
        GET_GEN_ATT(tree, "file_format", value, text, st);
        if (st != 0)
            return failed(" Invalid file_format attribute");
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" The file format is : " + std::string(trimmed(text)));
        // The word is compared without regard to case or outer blanks, so "EDI" is accepted as
        // "edi".
        const std::string word = lower_trimmed(text);
        if (word == "edi")
            rec->file_format = 1;
        else if (word == "kavro")
            rec->file_format = 2;
        else
            return failed("Wrong file_format definition");
    }
    if (ATT_CHANGED(tree, "comment")) {
        GET_GEN_ATT(tree, "comment", value, text, st);
        if (st != 0)
            return failed("Illegal specification of comment");
        rec->comment = fixed_text(text, 132);
    }
    // The kind code decides which part reads its attributes; a code that is neither cut nor grid
    // is reported as an internal error.
    if (rec->class_depth >= 2) {
        if (rec->kind(1) == kCutKind) {
            CUT_SET(*rec, st);
            if (st != 0)
                return fail_object(status, number, routine, "Error in CUT_SET");
        } else if (rec->kind(1) == kGridKind) {
            GRID_SET(*rec, st);
            if (st != 0)
                return fail_object(status, number, routine, "Error in GRID_SET");
        } else {
            return failed("Illegal class name", true);
        }
    }
}

void FIELD_STORAGE_DEL(int number, int& status)
{
    constexpr std::string_view routine = "FIELD_STORAGE_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    FIELD_STORAGE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    // The slot must hold this very number, which rejects a stale instance, and the record must be
    // a cut or a grid. The null test stands first because the others dereference rec.
    if (!rec || rec->number != number || rec->class_depth <= 1 ||
        (rec->kind(1) != kCutKind && rec->kind(1) != kGridKind)) {
        return fail_object(status, number, routine, "Object not deleted");
    }
    // The parts are released before the slot is given up, as rec is not to be used after
    // delete_object.
    rec->cut.reset();
    rec->grid.reset();
    rec->file_name.reset();
    OM_OUT_MESSAGE(number, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0) {
        fail_object(status, number, routine, "Object not deleted");
    }
}

// Makes room for n points in the shared block, and turns a failed allocation into status 1 and a
// report, so that no bad_alloc leaves this function.
void FIELD_STORAGE_ALLOCATE(int n, int& status)
{
    status = 0;
    FIELD_BLOCK& b = field_work_block();
    // A block that is large enough is kept with its contents, so callers must not expect cleared
    // values.
    if (b.capacity >= n && !b.points.empty())
        return;
    try {
        b.allocate(n);  // only grows: never called with fewer points than it holds
    } catch (const std::bad_alloc&) {
        // A default block replaces one that may have been only partly enlarged, so its sizes and
        // its tables agree again.
        b = FIELD_BLOCK{};
        status = 1;
        lsi().internal_error_pending = true;
        KAV_LSI_MESSAGE("FIELD_STORAGE_ALLOCATE", "FATAL", "Could not allocate enough memory for field values");
    }
}

}  // namespace zoral
