// object_manager.h — the object manager's routines as the shell and the class framework call them.
// This layer holds an empty object table and an empty table of function instances: requests are
// reported and logged, lookups find nothing. The full object manager replaces the bodies.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// Carries out one request of the command interface ("readall", "writekmd", "browseclass", ...)
// with the rest of the command line. Failures are reported through KAV_LSI_MESSAGE.
void OBJECT_MANAGER(std::string_view word, const std::optional<std::string>& rest, int length);

// The object file last read or written; unallocated before the first.
std::optional<std::string>& om_object_file_name();
// Set when an object file starts being read; the foreign-object summary clears it.
bool& foreign_summary_due();

// Files read or written by one object, or by all objects / function instances.
void OM_SHOW_FILE_ACCESS(const std::optional<std::string>& rest);
void OM_SHOW_FILES_USED(bool objects, bool functions);
// The files in use, reported nothing: their count, the name length 200 and the names one after
// the other, 200 characters each.
void OM_SHOW_FILES_USED(bool objects, bool functions, int& count, int& name_length, std::string& names);

// Objects: numbers run from 1 to OM_COUNT(). Names are compared without regard to case.
// Name outputs are blank-padded to 132 characters.
int OM_COUNT();
void OM_FIND(std::string_view name, int& number, int& status);           // status 0 found, 1 not
void OM_GET_NAME(int number, std::string& name, int& status);           // 0 defined, -1 ghost, 1 none
void OM_GET_CLASS(int number, std::string& class_name, int& status);    // 0 defined, -1 ghost, 1 none
void OM_GET_STATE(int number, int& state, int& status);                 // 0 defined, -1 ghost, 1 none
void OM_GET_COMPLETE(int number, bool& complete, int& status);          // 0 defined, 1 otherwise
bool OM_IS_GHOST(int number);
bool OM_IS_DEFINED(int number);
void OM_SET_COMPLETE(int number, bool complete, int& status);
// Records that the owner's attribute (reference slot) refers to the object of that name.
void OM_SET_REFERENCE(int owner, int slot, std::string_view name, bool& ok, int& status);
void GEN_REFERENCE(int owner, int slot, std::string_view name, bool& ok, int& status, int extra = 0);
// Routes a message word to the class module of the object (kind 'O') or function instance ('F').
void OM_CLASS_MESSAGE(int number, std::string_view name, std::string_view class_name,
                      std::string_view message, char kind, int& status);
// One report in parts naming the object (number 0: a blank first part, the text continues).
void OM_OBJECT_MESSAGE(int number, std::string_view routine, std::string_view severity,
                       std::string_view text);

// Function instances: numbers run from 1 to OMFNCI_COUNT().
int OMFNCI_COUNT();
void OMFNCI_FIND(std::string_view name, int& number, int& status);          // 0 found, 1 not
void OMFNCI_GET_NAME(int number, std::string& name, int& status);
void OMFNCI_GET_FUNCTION(int number, std::string& function_name, int& status);  // 1: no instance
bool OMFNCI_GET_ACTIVE(int number);
void OMFNCI_SET_ACTIVE(int number, bool active, int& status);
void OMFNCI_SET_REFERENCE(int number, int slot, std::string_view name, bool& ok, int& status);
void OMFNCI_REFERENCE(int number, int slot, std::string_view name, bool& ok, int& status, int extra = 0);
void OMFNCI_DROP_REFERENCE(int number, int object);

}  // namespace zoral
