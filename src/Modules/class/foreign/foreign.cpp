// foreign.cpp — FOREIGN_MESSAGE: objects whose family has no module, and FOREIGN_KEPT_MESSAGE: those
// of the defined classes the program keeps only for the GUI. Each holds only its attribute tree;
// "write" puts back what "set" read, attributes the class does not know included.
#include "class/foreign/foreign.h"

#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_input.h"
#include "framework/attributes/object_writer.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

struct ForeignRecord {
    ATTRIBUTE_TREE tree;
};

CLASS_POINTER_TABLE<ForeignRecord>& table()
{
    static CLASS_POINTER_TABLE<ForeignRecord> t;
    return t;
}

// The record of a defined object of this module, or nullptr.
ForeignRecord* record_of(int number)
{
    int instance = 0, st = 0;
    OM_GET_INSTANCE(number, instance, st);
    return st == 0 ? table().at(instance) : nullptr;
}

}  // namespace

int foreign_slot_count() { return table().size(); }

const ATTRIBUTE_TREE* foreign_tree(int number)
{
    const ForeignRecord* rec = record_of(number);
    return rec ? &rec->tree : nullptr;
}

void FOREIGN_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "FOREIGN_CREATE";
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    if (slot == 0)
        return fail(status, routine, "Object not created");
    OBJECT_STRUCTURE(trimmed(class_name), 1, table().at(slot)->tree, status);
    if (status != 0)
        return fail(status, routine, "Object not created");
    // Nothing in it is ever read, so nothing is missing from it: listed, it is complete.
    OM_SET_COMPLETE(number, true, status);
    if (status != 0)
        return fail(status, routine, "Object not created");
}

void FOREIGN_DEL(int number, int& status)
{
    constexpr std::string_view routine = "FOREIGN_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    ForeignRecord* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec)
        return fail(status, routine, "Object not deleted");
    table().delete_object(instance, number, status);
    if (status != 0)
        return fail(status, routine, "Object not deleted");
}

void FOREIGN_SET(int number, std::string_view name, int& status)
{
    constexpr std::string_view routine = "FOREIGN_SET";
    status = 0;
    ForeignRecord* rec = record_of(number);
    if (!rec)
        return fail(status, routine, "Object number does not exist");
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return fail(status, routine, "Object data not available");
}

void FOREIGN_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                     int& status)
{
    status = 0;
    const std::string_view word = trimmed(message);
    if (word == "create")
        return FOREIGN_CREATE(name, class_name, number, status);
    if (word == "delete")
        return FOREIGN_DEL(number, status);
    if (word == "set")
        return FOREIGN_SET(number, name, status);
    // Foreign objects answer "write", and give their tree to the object manager, which copies an
    // object through it: their content is not understood, just kept.
    ForeignRecord* rec = record_of(number);
    if (rec && word == "get_object_data") {
        OM_COMMON_MESSAGE(name, class_name, word, rec->tree, status);
        if (status == 0)
            return;
    }
    // Any other word was not done: refused as every class refuses a word it does not answer, on
    // behalf of the object and naming the command's line.
    if (!rec || word != "write")
        return OM_REFUSE_ILLEGAL_MESSAGE(status, number, "FOREIGN_MESSAGE", name, class_name, word, "Invalid message");
    status = OBJECT_OUTPUT(trimmed(name), trimmed(class_name), rec->tree, OM_GET_WRITE_UNIT());
    if (status == 0)
        OUT_OBJECT_MESSAGE(name, class_name, "Object written");
}

void FOREIGN_KEPT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status)
{
    status = 0;
    const std::string_view word = trimmed(message);
    if (word == "get_channel" || word == "set_channel" || word == "get_object_data") {
        // The GUI's mirror of the object writes and reads it one attribute at a time, and the object
        // manager reads the tree of every object of a defined class (for the files it names, to copy
        // it, to follow a rename of an object it refers to).
        if (ForeignRecord* rec = record_of(number)) {
            OM_COMMON_MESSAGE(name, class_name, word, rec->tree, status);
            if (status != 0)  // answered, and failed: the attribute store has said why
                fail_object(status, number, "FOREIGN_MESSAGE", "Invalid message");
            return;
        }
    }
    // Every other word, and these without the object's record, as a foreign object answers them.
    FOREIGN_MESSAGE(number, name, class_name, message, status);
}

}  // namespace zoral
