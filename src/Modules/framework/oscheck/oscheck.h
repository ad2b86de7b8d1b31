// oscheck.h — checking one object's parsed items against its class definition before the object
// is built: kinds and forms of values, references, units, items, tables, required values.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// The item cursor stands after the object's class item (or the function name of an instance).
// kind_letter 'O': an object of class definition; any other letter: a function instance (or, with
// the name "xxx_Command_line", a command's arguments) of function definition.
// status 0: passed (possibly with warnings); 1: reported failure or unknown function; -1: an
// object of a class the program does not know (nothing reported).
void OSCHECK_CONTEXT(std::string_view name, std::string_view definition, bool check_required, char kind_letter,
                     int& status);

// The references found by the last check that passed, last found first; status -1 when none is left.
void OSCHECK_NEXT_REFERENCE(std::string& object_name, std::string& class_name, int& attribute_index,
                            std::string& referenced_name, std::string& target_class, int& status);

}  // namespace zoral
