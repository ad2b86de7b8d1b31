// wavelength_module.cpp — the module's table, WAVELENGTH_MESSAGE, create and delete.
#include "class_module.h"
#include "frequency_values.h"
#include "vstr.h"
#include "wavelength.h"

namespace zoral {
namespace {

// Owns the frequency records and carries out the create, delete, set and default commands on them.
// Creation takes a slot first and hands its index to OM_NEW; later calls go from the object number
// back to the slot through OM_GET_INSTANCE. The router turns a failure of any handler into status
// 1 and adds its own report.
CLASS_POINTER_TABLE<FREQUENCY_LIST>& table()
{
    static CLASS_POINTER_TABLE<FREQUENCY_LIST> t;
    return t;
}

}  // namespace

FREQUENCY_LIST* frequency_record(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    // Instance indices are per module: the slot must hold this object's record.
    FREQUENCY_LIST* rec = status == 0 ? table().at(instance) : nullptr;
    return rec && rec->number == number ? rec : nullptr;
}

void WAVELENGTH_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                        int& status)
{
    constexpr std::string_view routine = "WAVELENGTH_MESSAGE";
    status = 0;
    if (!spectrum_kind(std::string(trimmed(class_name)))) {
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Invalid class name");
    }
    const std::string word = DEFAULT_MESSAGE_FILTER(message);
    if (word == "create") {
        WAVELENGTH_CREATE(name, class_name, number, status);
    } else if (word == "delete") {
        WAVELENGTH_DEL(number, name, class_name, status);
    } else if (word == "set") {
        WAVELENGTH_SET(number, name, class_name, status);
    } else if (word == "default") {
        FREQUENCY_LIST* rec = frequency_record(number);
        if (!rec)
            status = 1;
        else
            OM_COMMON_MESSAGE(name, class_name, trimmed(message), rec->tree, status);
    } else {
        // Returning here skips the closing check, so an unknown word is reported once.
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "invalid message");
    }
    if (status != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "invalid message");
    }
}

void WAVELENGTH_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "WAVELENGTH_CREATE";
    status = 0;
    const int slot = table().NEW_POINTER();
    OM_NEW(name, class_name, slot, number, status);
    // The slot was taken before the object existed. If OM_NEW refuses, the slot must be given
    // back, or it would stay occupied with no object leading to it.
    if (status != 0) {
        int st = 0;
        table().DEL_POINTER(slot, st);
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Object not created");
    }
    FREQUENCY_LIST& rec = *table().at(slot);
    rec = FREQUENCY_LIST{};
    // frequency_record compares this number with the one it is asked for, so the object cannot be
    // found through it until the number is set.
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0) {
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Object not created");
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void WAVELENGTH_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "WAVELENGTH_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    FREQUENCY_LIST* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec) {
        status = 1;
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Object not deleted");
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");  // before anything is released
    // The tree belongs to the record, so it is released before DEL_POINTER destroys the record;
    // rec must not be used after that. Each step runs only if the one before it succeeded, and
    // OM_DEL comes last.
    OBJECT_DELETE(rec->tree, status);
    if (status == 0)
        table().DEL_POINTER(instance, status);
    if (status == 0)
        OM_DEL(number, status);
    if (status != 0) {
        status = 1;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", "Object not deleted");
    }
}

}  // namespace zoral
