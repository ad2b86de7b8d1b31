// object_manager.cpp — an object manager with empty tables: each request is reported, so that a
// command file shows what reached it, and every lookup finds nothing.
#include "object_manager.h"

#include "kav_lsi.h"
#include "vstr.h"

namespace zoral {

// Answers object and function-instance calls as a manager that holds nothing. Requests from the
// shell become information messages, lookups return number 0 with status 1, and counts are 0. The
// only state kept is the name of the object file last read, set by a "readall" request, and the
// flag for the foreign summary; both are handed out by reference, so callers can change them
// directly.
std::optional<std::string>& om_object_file_name()
{
    static std::optional<std::string> name;
    return name;
}

bool& foreign_summary_due()
{
    static bool due = false;
    return due;
}

void OBJECT_MANAGER(std::string_view word, const std::optional<std::string>& rest, int length)
{
    // length is held between 0 and the size of the word, so a negative value gives an empty
    // request and a too large one the whole word.
    const std::string_view request = word.substr(0, std::min<std::size_t>(word.size(), std::max(length, 0)));
    std::string text = "Object manager request " + std::string(trimmed(request));
    if (rest && trimmed_length(*rest) > 0)
        text += ": " + std::string(trimmed(*rest));
    KAV_LSI_MESSAGE("OBJECT_MANAGER", "INFORMATION", text);
    // A "readall" whose rest is blank still sets the name, to an empty text; without a rest the
    // earlier name stays.
    if (trimmed(request) == "readall" && rest)  // the object file last read
        om_object_file_name() = std::string(trimmed(*rest));
}

void OM_SHOW_FILE_ACCESS(const std::optional<std::string>&) {}

void OM_SHOW_FILES_USED(bool, bool)
{
    KAV_LSI_MESSAGE("OM_SHOW_FILES_USED", "INFORMATION", "Files accessed in current session -");
}

void OM_SHOW_FILES_USED(bool, bool, int& count, int& name_length, std::string& names)
{
    count = 0;
    // The entry width is given even with no entries, so a caller can cut names by it.
    name_length = 200;
    names.clear();
}

int OM_COUNT() { return 0; }

void OM_FIND(std::string_view, int& number, int& status)
{
    number = 0;
    status = 1;
}

void OM_GET_NAME(int, std::string& name, int& status)
{
    // The output keeps its full width of 132 blanks on failure, so code that reads it by position
    // stays within the text.
    name.assign(132, ' ');
    status = 1;
}

void OM_GET_CLASS(int, std::string& class_name, int& status)
{
    class_name.assign(132, ' ');
    status = 1;
}

// The state argument is left untouched, so a caller must look at status before using it.
void OM_GET_STATE(int, int&, int& status) { status = 1; }

void OM_GET_COMPLETE(int, bool& complete, int& status)
{
    complete = false;
    status = 1;
}

bool OM_IS_GHOST(int) { return false; }
bool OM_IS_DEFINED(int) { return false; }
void OM_SET_COMPLETE(int, bool, int& status) { status = 1; }

void OM_SET_REFERENCE(int, int, std::string_view, bool& ok, int& status)
{
    ok = false;
    status = 1;
}

// The trailing mark is ignored; the result is that of OM_SET_REFERENCE.
void GEN_REFERENCE(int owner, int slot, std::string_view name, bool& ok, int& status, int)
{
    OM_SET_REFERENCE(owner, slot, name, ok, status);
}

void OM_CLASS_MESSAGE(int, std::string_view, std::string_view, std::string_view, char, int& status)
{
    status = 1;
}

void OM_OBJECT_MESSAGE(int number, std::string_view routine, std::string_view severity, std::string_view text)
{
    // With no objects, every number is "no object": the first part is blank and the text follows.
    (void)number;
    // "start" opens the message and "flush" sends it, so both parts must keep this order and the
    // same routine and severity.
    KAV_LSI_MESSAGE_PART(routine, severity, " ", "start");
    KAV_LSI_MESSAGE_PART(routine, severity, text, "flush");
}

int OMFNCI_COUNT() { return 0; }

void OMFNCI_FIND(std::string_view, int& number, int& status)
{
    number = 0;
    status = 1;
}

void OMFNCI_GET_NAME(int, std::string& name, int& status)
{
    name.assign(132, ' ');
    status = 1;
}

void OMFNCI_GET_FUNCTION(int, std::string& function_name, int& status)
{
    function_name.assign(132, ' ');
    status = 1;
}

bool OMFNCI_GET_ACTIVE(int) { return false; }
void OMFNCI_SET_ACTIVE(int, bool, int& status) { status = 1; }

void OMFNCI_SET_REFERENCE(int, int, std::string_view, bool& ok, int& status)
{
    ok = false;
    status = 1;
}

// Forwards like GEN_REFERENCE, so ok comes back false and status 1.
void OMFNCI_REFERENCE(int number, int slot, std::string_view name, bool& ok, int& status, int)
{
    OMFNCI_SET_REFERENCE(number, slot, name, ok, status);
}

void OMFNCI_DROP_REFERENCE(int, int) {}

}  // namespace zoral
