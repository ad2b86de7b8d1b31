// wavelength_module.cpp — the module's table, WAVELENGTH_MESSAGE, create and delete.
#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "class/wavelength/frequency_values.h"
#include "class/wavelength/wavelength.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Owns the table of frequency and wavelength records and handles the messages that create, delete
// and set them. WAVELENGTH_MESSAGE checks the class name first and then lets the shared router
// pick a handler from kRoutes. Creating an object fills its slot with an empty record and the
// attribute tree of its class. The rest of the module reaches records by object number through
// frequency_record, which gives a pointer into this table.
CLASS_POINTER_TABLE<FREQUENCY_LIST>& table()
{
    static CLASS_POINTER_TABLE<FREQUENCY_LIST> t;
    return t;
}

// The same three routes serve all four classes. WAVELENGTH_CREATE takes the number by reference,
// so the new object's number is written back into the message.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { WAVELENGTH_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { WAVELENGTH_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { WAVELENGTH_SET(m.number, m.name, m.class_name, m.status); }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    // The tree lives inside the record, so the pointer is good only while the object exists.
    FREQUENCY_LIST* rec = table().record_of(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

FREQUENCY_LIST* frequency_record(int number) { return table().record_of(number); }

void WAVELENGTH_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                        int& status)
{
    static constexpr ClassRouter router{
        .routine = "WAVELENGTH_MESSAGE",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "invalid message",
        .failed_text = "invalid message",
    };
    if (!spectrum_kind(std::string(trimmed(class_name)))) {  // the frequency classes are not one family
        // Set by hand because OM_OBJECT_MESSAGE is not given the status; without it the caller
        // would take the refused message as handled.
        status = 1;
        return OM_OBJECT_MESSAGE(number, router.routine, "FATAL", "Invalid class name");
    }
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void WAVELENGTH_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "WAVELENGTH_CREATE";
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    // Slot 0 means that no object was made, so valid slots start at 1.
    if (slot == 0) {
        return fail_object(status, number, routine, "Object not created");
    }
    FREQUENCY_LIST& rec = *table().at(slot);
    // Clears whatever the slot held. The number has to be set afterwards, since this assignment
    // puts it back to 0.
    rec = FREQUENCY_LIST{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0) {
        return fail_object(status, number, routine, "Object not created");
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void WAVELENGTH_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "WAVELENGTH_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    // The table is consulted only if the object manager knew the number; an unknown number and an
    // empty slot end in the same report.
    FREQUENCY_LIST* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec) {
        return fail_object(status, number, routine, "Object not deleted");
    }
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");  // before anything is released
    table().delete_object(instance, number, status);
    if (status != 0) {
        fail_object(status, number, routine, "Object not deleted");
    }
}

}  // namespace zoral
