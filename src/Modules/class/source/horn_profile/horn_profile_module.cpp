// horn_profile_module.cpp — the module's table, HORN_PROFILE_MESSAGE, create and delete.
#include "class_module.h"
#include "horn_profile.h"
#include "vstr.h"

namespace zoral {
namespace {

// Owns the horn profile records and handles their commands, passing words it does not know to the
// spline handler when the class is a spline profile. Creation fills a record in stages: slot,
// object number, tree, class path, then the shape of the kind. Deletion undoes this with the
// spline data first and the object number last. Other code reaches a record through
// horn_profile_record.
CLASS_POINTER_TABLE<HORN_PROFILE_RECORD>& table()
{
    static CLASS_POINTER_TABLE<HORN_PROFILE_RECORD> t;
    return t;
}

// A failure that ordinary input cannot cause carries the internal-error notice.
void report_internal(int number, std::string_view routine, const std::string& text)
{
    lsi().internal_error_pending = true;
    OM_OBJECT_MESSAGE(number, routine, "FATAL", text);
}

}  // namespace

// Gives nullptr when the lookup fails, the slot is empty or the slot belongs to another object.
// The pointer is valid only until the object is deleted.
HORN_PROFILE_RECORD* horn_profile_record(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    // Instance indices are per module: the slot must hold this object's record.
    HORN_PROFILE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    return rec && rec->number == number ? rec : nullptr;
}

void HORN_PROFILE_MESSAGE(int number, std::string_view name, std::string_view class_name,
                          std::string_view message, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_MESSAGE";
    status = 0;
    std::string family;
    int st = 0;
    CLASS_LEVEL_NAME(trimmed(class_name), 1, family, st);
    if (st != 0 || trimmed(family) != "horn_profile") {
        status = 1;
        return report_internal(number, routine, "Illegal class name");
    }
    const std::string word = DEFAULT_MESSAGE_FILTER(message);
    if (word == "create") {
        HORN_PROFILE_CREATE(name, class_name, number, status);
    } else if (word == "delete") {
        HORN_PROFILE_DEL(number, name, class_name, status);
    } else if (word == "set") {
        HORN_PROFILE_SET(number, name, class_name, status);
    } else if (word == "default") {
        HORN_PROFILE_RECORD* rec = horn_profile_record(number);
        if (!rec)
            status = 1;
        else
            OM_COMMON_MESSAGE(name, class_name, trimmed(message), rec->tree, status);
    } else {
        // A word outside the common set is legal only for level 2 spline_profile. A class with
        // another second level gets "Illegal message", and the return avoids a second report from
        // the closing check.
        std::string kind;
        CLASS_LEVEL_NAME(trimmed(class_name), 2, kind, st);
        if (st != 0) {
            status = 1;
            return report_internal(number, routine, "Illegal class name");
        }
        if (trimmed(kind) != "spline_profile") {
            status = 1;
            return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal message");
        }
        SPLINE_PROFILE_MESSAGE(number, message, status);
    }
    if (status != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Not able to execute message.");
    }
}

void HORN_PROFILE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "HORN_PROFILE_CREATE";
    // Sets the failure status and builds the report for the exits below. For example, "Illegal
    // class name" is reported as "Illegal class name - object not created".
    auto failed = [&](const std::string& text, bool internal) {
        status = 1;
        if (internal)
            lsi().internal_error_pending = true;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", text + " - object not created");
    };
    status = 0;
    const int slot = table().NEW_POINTER();
    OM_NEW(name, class_name, slot, number, status);
    if (status != 0) {
        // The release has its own status variable, and failed sets status to 1 whatever the
        // release returns.
        int st = 0;
        table().DEL_POINTER(slot, st);
        return failed("Object not created", true);
    }
    HORN_PROFILE_RECORD& rec = *table().at(slot);
    rec = HORN_PROFILE_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Object not created", true);
    OM_GET_CLASS_PATH(number, rec.class_path, status);
    if (status != 0)
        return failed("Object not created", true);
    rec.number = number;
    // Level 2 names the kind and sits at index 1 of the path. A class with fewer than two levels
    // skips this block and keeps the default shape and no spline record.
    if (rec.levels() >= 2) {
        const std::optional<int> kind = profile_kind_code(trimmed(rec.class_path[1]));
        if (!kind)
            return failed("Illegal class name", true);
        rec.shape = ProfileShape{};
        rec.shape.kind = *kind;  // kind parameters start at their defaults
        // Only spline profiles own this extra record; for other kinds the pointer stays null, so
        // test it before use.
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
    HORN_PROFILE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec) {
        status = 1;
        return report_internal(number, routine, "Illegal class name - object not deleted");
    }
    rec->spline.reset();  // the kind's data goes before the tree and the slot
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
    // The tree is part of the record and must go before DEL_POINTER frees the slot. A failed step
    // stops the later ones, so the object number is kept if the tree or slot could not be
    // released.
    OBJECT_DELETE(rec->tree, status);
    if (status == 0)
        table().DEL_POINTER(instance, status);
    if (status == 0)
        OM_DEL(number, status);
    if (status != 0) {
        status = 1;
        report_internal(number, routine, "Unable to delete object pointer - object not deleted");
    }
}

}  // namespace zoral
