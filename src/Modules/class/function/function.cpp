// function.cpp — FUNCTION_MESSAGE: the argument records of function instances. The object manager
// holds name, target, flags and comment; this module holds the argument values as an attribute tree
// of the class function's definition.
#include "class/function/function.h"

#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"

namespace zoral {
namespace {

// Message words for function instances are routed to creation, deletion, argument input or the
// shared attribute-tree handler. Operations on an existing instance first turn its number into a
// slot of one table, the state they share. Creation has to come first: it takes the slot and
// builds the tree's structure, which input then works on and FUNCTION_SET turns back into text.
struct FunctionRecord {
    ATTRIBUTE_TREE tree;
};

CLASS_POINTER_TABLE<FunctionRecord>& table()
{
    static CLASS_POINTER_TABLE<FunctionRecord> t;
    return t;
}

FunctionRecord* record_of(int number)
{
    int instance = 0, st = 0;
    OMFNCI_GET_INSTANCE(number, instance, st);
    // The lookup status stays local, so callers learn of a failure only through nullptr and must
    // report it themselves.
    return st == 0 ? table().at(instance) : nullptr;
}

void function_set_arguments(int number, std::string_view name, int& status)
{
    constexpr std::string_view routine = "FUNCTION_SET";
    status = 0;
    FunctionRecord* rec = record_of(number);
    if (!rec)
        return fail(status, routine, "Object number does not exist");
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return fail(status, routine, "Object data not available");
}

}  // namespace

void FUNCTION_CREATE(std::string_view name, std::string_view function, int& number, int& status)
{
    constexpr std::string_view routine = "FUNCTION_CREATE";
    status = 0;
    const int slot = table().new_object(name, function, number, status, OM_NEW_FNCI);
    // Slot 0 means that no record was made, so the table may be indexed only after this test.
    if (slot == 0)
        return fail(status, routine, "Function instance not created");
    OBJECT_STRUCTURE(trimmed(function), 2, table().at(slot)->tree, status);
    if (status != 0)
        return fail(status, routine, "Function instance not created");
}

void FUNCTION_DEL(int number, int& status)
{
    constexpr std::string_view routine = "FUNCTION_DEL";
    status = 0;
    int instance = 0;
    OMFNCI_GET_INSTANCE(number, instance, status);
    // The lookup is written out instead of using record_of because delete_object also needs the
    // slot, and the lookup's status goes to the caller.
    FunctionRecord* rec = status == 0 ? table().at(instance) : nullptr;
    if (!rec)
        return fail(status, routine, "Function instance not deleted");
    // The tree's reference arguments are dropped by OMFNCI_DEL with the rest of the instance.
    attribute_owner() = AttributeOwner{};
    table().delete_object(instance, number, status, OMFNCI_DEL);
    if (status != 0)
        return fail(status, routine, "Function instance not deleted");
}

void FUNCTION_SET(int number, std::optional<std::string>& text, int& status)
{
    status = 0;
    FunctionRecord* rec = record_of(number);
    std::string name, function;
    int st = 0;
    if (rec)
        OMFNCI_GET_NAME(number, name, st);
    // Both getters share st, so the second runs only if the first succeeded; otherwise its success
    // could hide the earlier failure.
    if (rec && st == 0)
        OMFNCI_GET_FUNCTION(number, function, st);
    if (!rec || st != 0)
        return fail(status, "FUNCTION_SET", "Object number does not exist");
    FNCI_ARG_TEXT(trimmed(name), trimmed(function), rec->tree, text);
    // Past the lookup the caller finds a value in text, empty if none was produced; a failed
    // lookup leaves text as it was.
    if (!text)
        text = std::string();
}

void FUNCTION_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status)
{
    status = 0;
    const std::string_view word = trimmed(message);
    if (word == "create")
        return FUNCTION_CREATE(name, class_name, number, status);
    if (word == "delete")
        return FUNCTION_DEL(number, status);
    if (word == "set")
        return function_set_arguments(number, name, status);
    // The data-mode, comment and data-record words work on the argument tree; "write" and "get" do not.
    FunctionRecord* rec = record_of(number);
    if (rec && (word == "get_channel" || word == "set_channel" || word == "get_comment" || word == "set_comment" ||
                word == "get_object_data")) {
        OM_COMMON_MESSAGE(name, class_name, word, rec->tree, status);
        // A listed word whose handler fails drops through to the same "Invalid message" as an
        // unknown word or a number without a record.
        if (status == 0)
            return;
    }
    fail(status, "FUNCTION_MESSAGE", "Invalid message");
}

}  // namespace zoral
