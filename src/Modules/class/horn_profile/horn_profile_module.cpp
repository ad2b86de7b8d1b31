// horn_profile_module.cpp — the module's table, HORN_PROFILE_MESSAGE, create and delete.
#include "base/strings/vstr.h"
#include "class/horn_profile/horn_profile.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Owns the table of horn profile records and carries an object through its life. Messages enter at
// the router, which picks create, delete, set or the spline reshape and reaches a record's
// attribute tree through tree_of. Creation takes a slot, builds the tree, then reads the class
// path to choose the kind; deletion goes from object number to slot to record. The keep and
// put-back pair copies a record and restores it, with the spline data duplicated because the
// record holds it by unique pointer.
std::unique_ptr<HORN_PROFILE_RECORD> kept_record(const HORN_PROFILE_RECORD& live)
{
    auto made = std::make_unique<HORN_PROFILE_RECORD>();
    HORN_PROFILE_RECORD& kept = *made;
    kept.input_radius_given = live.input_radius_given;
    kept.output_radius_given = live.output_radius_given;
    kept.length_given = live.length_given;
    kept.shape = live.shape;
    if (live.spline)
        kept.spline = std::make_unique<SPLINE_PROFILE_RECORD>(*live.spline);
    kept.complete = live.complete;
    kept.number = live.number;
    kept.class_path = live.class_path;
    kept.tree = live.tree;
    return made;
}

void put_back_record(HORN_PROFILE_RECORD& live, HORN_PROFILE_RECORD& kept)
{
    // Into the live spline record where both have one: other routines reach it through the record.
    if (live.spline && kept.spline) {
        *live.spline = std::move(*kept.spline);
        // The live spline record now holds the kept values. Parking its pointer in kept lets the
        // move below bring the same allocation back, so pointers to it held elsewhere stay valid.
        kept.spline = std::move(live.spline);
    }
    // Where just one side has a spline record, this move decides: live ends with whatever kept
    // held, possibly none. kept is left moved-from and must not be restored twice.
    live = std::move(kept);
}

namespace {

// The table is a function-local static, built on the first call, so it does not depend on the
// initialization order of other translation units.
CLASS_POINTER_TABLE<HORN_PROFILE_RECORD>& table()
{
    static CLASS_POINTER_TABLE<HORN_PROFILE_RECORD> t;
    return t;
}

// A failure that ordinary input cannot cause carries the internal-error notice.
void report_internal(int number, std::string_view routine, const std::string& text)
{
    // Raised before the message goes out, so the notice is already pending when the text is
    // reported.
    lsi().internal_error_pending = true;
    OM_OBJECT_MESSAGE(number, routine, "FATAL", text);
}

}  // namespace

HORN_PROFILE_RECORD* horn_profile_record(int number) { return table().record_of(number); }

namespace {

constexpr std::string_view kRouter = "HORN_PROFILE_MESSAGE";

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { HORN_PROFILE_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { HORN_PROFILE_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { HORN_PROFILE_SET(m.number, m.name, m.class_name, m.status); }},
};

// Gives null for a number without a record instead of dereferencing it.
ATTRIBUTE_TREE* tree_of(int number)
{
    HORN_PROFILE_RECORD* rec = horn_profile_record(number);
    return rec ? &rec->tree : nullptr;
}

// Words of one kind only: the spline profile's.
constexpr MessageRoute kSplineRoutes[] = {
    {"reshape_spline_profile", [](ClassMessage& m) { SPLINE_PROFILE_MESSAGE(m.number, m.status); }},
};
// Level 2 counts from 1 and is class_path[1], the same entry that creation turns into the kind
// code.
constexpr KindRouter kKinds[] = {
    {.kind = "spline_profile", .level = 2, .routine = "SPLINE_PROFILE_MESSAGE", .routes = kSplineRoutes},
};

}  // namespace

void HORN_PROFILE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status)
{
    static constexpr ClassRouter router{
        .routine = kRouter,
        .family = "horn_profile",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .kinds = kKinds,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void HORN_PROFILE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_CREATE";
    auto failed = [&](const std::string& text, bool internal) {
        fail_object(status, number, routine, text + " - object not created", internal);
    };
    status = 0;
    // The slot indexes the table and the number identifies the object to the rest of the program;
    // at() takes the first, record_of() the second. Slot 0 means that no slot was obtained.
    const int slot = table().new_object(name, class_name, number, status);
    if (slot == 0)
        return failed("Object not created", true);
    HORN_PROFILE_RECORD& rec = *table().at(slot);
    // The whole record is reset before use, so no given flags, shape or spline data from earlier
    // use of the slot can survive.
    rec = HORN_PROFILE_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Object not created", true);
    OM_GET_CLASS_PATH(number, rec.class_path, status);
    if (status != 0)
        return failed("Object not created", true);
    rec.number = number;
    // A plain horn_profile object has one level and no kind. It keeps the default shape without
    // spline data, and the queries turn it away by the same level test.
    if (rec.levels() >= 2) {
        const std::optional<int> kind = profile_kind_code(trimmed(rec.class_path[1]));
        if (!kind)
            return failed("Illegal class name", true);
        rec.shape = ProfileShape{};
        rec.shape.kind = *kind;  // kind parameters start at their defaults
        // Allocated here so that code which finds the spline kind can dereference rec.spline
        // without testing it.
        if (*kind == kSplineProfile)
            rec.spline = std::make_unique<SPLINE_PROFILE_RECORD>();
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void HORN_PROFILE_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    // The slot is looked up just when the instance was found, so a failed lookup and an empty slot
    // share the one failure path below.
    HORN_PROFILE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec) {
        status = 1;
        return report_internal(number, routine, "Illegal class name - object not deleted");
    }
    rec->spline.reset();  // the kind's data goes before the tree and the slot
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0) {
        status = 1;
        report_internal(number, routine, "Unable to delete object pointer - object not deleted");
    }
}

}  // namespace zoral
