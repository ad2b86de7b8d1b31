// oscheck.h — checking one object's parsed items against its class definition before the object
// is built: kinds and forms of values, references, units, items, tables, required values.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

struct ATTRIBUTE_TREE;

// The name of the function instance that holds a command's arguments while its references are
// checked, when the command gives the instance no name of its own. It is no name the user gave:
// a report on such an instance names the function and its class, as for a command's arguments.
inline constexpr std::string_view kUnnamedCommandInstance = "TemporaryNameForUnnamedCommand";

// The item cursor stands after the object's class item (or the function name of an instance).
// kind_letter 'O': an object of class definition; 'C': a command's arguments of function
// definition; any other letter: a function instance of function definition.
// status 0: passed (possibly with warnings); 1: reported failure or unknown function; -1: an
// object of a class the program does not know (nothing reported).
// held: the values of the object a set goes to, when it exists; a value it already holds (from its
// class default or an earlier input) is owed no more, so a set that gives only some attributes is
// not warned about the others. A check given held is a set to an object the session holds (a
// command): an attribute the class does not define is refused there unless the object keeps it
// from its file already, where an object read from a file (no held) keeps it with a warning.
void OSCHECK_CONTEXT(std::string_view name, std::string_view definition, bool check_required, char kind_letter,
                     int& status, const ATTRIBUTE_TREE* held = nullptr);

// The line under the checker's refusal of a real attribute's value that is no number (a word such as
// "nan" or "inf", or a number past the largest double) naming the attribute, the value as given and
// the bound, as the class names the bound of a number it refuses ("deriv_approx_delta nan is not a
// number above 0 and below 1"). The class module that holds such a bound registers it once, before
// any object is read; other attributes are refused with the checker's lines alone.
using RealBoundLine = std::string (*)(std::string_view value);
void OSCHECK_NAME_REAL_BOUND(std::string_view class_name, std::string_view attribute, RealBoundLine line);

// The references found by the last check that passed, last found first; status -1 when none is left.
void OSCHECK_NEXT_REFERENCE(std::string& object_name, std::string& class_name, int& attribute_index,
                            std::string& referenced_name, std::string& target_class, int& status);

}  // namespace zoral
