// class_tree.h — the class tree: every class, function and pseudo class of the class-definition
// file, with their members. One process-wide tree with one shared cursor (the current node).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zoral {

// Kind codes of class-tree nodes. A class has kind 0 or less: minus its number of direct subclasses.
namespace idl_kind {
constexpr int integer = 11, real = 12, string = 13, reference = 14, real_unit = 16, item = 17;
constexpr int structure = 21, sequence = 22, table = 23, table_column = 24;
constexpr int length = 31, frequency = 32, conductivity = 33, voltage = 34;
constexpr int item_element = 41, item_common = 42;
constexpr int target = 43, target_blank = 44, target_all = 45;
constexpr int default_string = 47, file_name = 48, optional_file_name = 49;
constexpr int function = 51;
}  // namespace idl_kind

constexpr double kUnsetDefault = -33124572.0;  // a default that was never given
constexpr double kLeafMarker = 33120880.0;     // default of the leaf nodes the reader adds
constexpr int kUnsetDefaultInt = -33124572;
constexpr int kLeafMarkerInt = 33120880;
constexpr int kMaxClassRows = 500;
constexpr int kMaxFunctionRows = 500;
constexpr int kMaxNodes = 5000;

struct CLASS_NODE {
    std::string name;  // at most 132 characters, no trailing blanks
    int kind = 0;
    double default_value = kUnsetDefault;
    int number = 0;
    bool mark = false;
    bool metaclass = false;
    int parent = 0, sister = 0, first_member = 0, first_subclass = 0;                // node numbers, 0 = none
    std::optional<std::vector<std::pair<std::string, std::string>>> member_aliases;  // (alias, member)
};

// Names as the tree compares them: cut to 132 characters, trailing blanks dropped.
std::string idl_name(std::string_view text);

// Cursor moves; status 0 moved, 1 no such link (cursor unchanged).
void IDL_TO_CHILD(int& status);
void IDL_TO_SISTER(int& status);
void IDL_TO_PARENT(int& status);
void IDL_UP();

// Queries on the current node.
void IDL_GET_NAME(std::string& name);
void IDL_GET_KIND(int& kind);
void IDL_GET_INDEX(int& number);
void IDL_GET_DEFAULT(double& value);
void IDL_GET_DEFAULT_INT(int& value);  // rounded, halves away from zero
bool IDL_HAS_PARENT();
void IDL_GET_PARENT_NAME(std::string& name, int& status);
void IDL_GET_PARENT_KIND(int& kind, int& status);
bool IDL_IS_METACLASS();
void IDL_TYPE_NAME(std::string& word);
void IDL_MARK();
void IDL_UNMARK();
bool IDL_IS_MARKED();
std::string idl_type_name_of_kind(int kind);

// By node number: moves to the node's first member and gives its name or kind.
void IDL_TYPE_NAME_OF(int node, std::string& name);
void IDL_TYPE_KIND_OF(int node, int& kind);

// Look-ups by name (aliases resolved; resolved is blank unless an alias was used).
void IDL_FIND_CLASS(std::string_view name, bool& found, std::string& resolved);
void IDL_FIND_FUNCTION(std::string_view name, std::string& class_name, bool& found, std::string& resolved);
// The cursor must stand on a member of the list searched. position: 1 for the first member.
void IDL_FIND_ATTRIBUTE(std::string_view name, int& kind, int& not_found, std::string& resolved,
                        bool lower_case = false, int* position = nullptr);
void IDL_CLASS_COMPATIBLE(std::string_view class_a, std::string_view class_b, bool& result);

// One pre-order step below a class or function. kind: classes are given as -1.
void IDL_WALK_NEXT(std::string& name, int& length, int& kind, double& default_value, int& level_change);

void IDL_CLASS_NAMES(std::vector<std::string>& list, int& count);
void IDL_FUNCTION_NAMES(std::vector<std::string>& list, int& count);
void IDL_PSEUDO_CLASS_NAMES(std::vector<std::string>& list, int& count);

// Pseudo classes: 0 on success, 1 when nothing is selected or found.
int IDL_SELECT_PSEUDO_CLASS(std::string_view name, bool exact = true);
int IDL_PSEUDO_CLASS_NAME(std::string& name);
int IDL_PSEUDO_CLASS_SIZE(int& count);
int IDL_PSEUDO_CLASS_NEXT_MEMBER(bool& restart, std::string& member, bool& subclasses);

// Alias iterators: 0 with the next alias, 1 when none is left (the next call starts again).
int IDL_NEXT_CLASS_ALIAS(std::string_view class_name, std::string& alias);
int IDL_NEXT_FUNCTION_ALIAS(std::string_view function_name, std::string& alias);
int IDL_NEXT_MEMBER_ALIAS(std::string_view member_name, std::string& alias);

// Construction (the reader only).
void IDL_NEW_NODE(int& node);  // 0 when the node table is full (reported)
void IDL_APPEND_MEMBER(int owner, int node, bool& appended);
void IDL_SET_KIND(int kind);
void IDL_SET_DEFAULT(double value);
void IDL_SET_DEFAULT_INT(int value);
void IDL_SET_METACLASS();
void IDL_SET_NAME(std::string_view name);
void IDL_ADD_CLASS_ALIAS(std::string_view class_name, std::string_view alias);
void IDL_ADD_FUNCTION_ALIAS(std::string_view function_name, std::string_view alias);
void IDL_ADD_MEMBER_ALIAS(std::string_view member_name, std::string_view alias);
void IDL_RESET();
void idl_set_duplicates_allowed(bool allowed);

// Own helpers for the modules above the tree.
int idl_current();                       // node number under the cursor, 0 = none
void idl_go_to(int node);                // puts the cursor on a node by number (0: none)
const CLASS_NODE* idl_node(int number);  // nullptr when there is no such node
int idl_class_count();
int idl_function_count();
bool idl_add_class_row(std::string_view name, std::string_view parent, int node);
bool idl_add_function_row(std::string_view name, std::string_view class_name, int node);
void idl_add_pseudo_class(std::string_view name);
void idl_add_pseudo_member(std::string_view class_name, bool subclasses);
void idl_set_current(int node);
void IDL_LINK_FUNCTIONS(int& status);
void IDL_LINK_CLASSES(int& status);
void IDL_CHECK_PSEUDO_CLASSES(int& status);
void idl_clear_all();  // forgets the whole tree (start of a load; tests)

}  // namespace zoral
