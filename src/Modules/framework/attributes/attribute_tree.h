// attribute_tree.h — the attribute values of one object, function instance or message: built from
// a class-tree definition with its defaults, filled by input, read by the getters, written as text.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

// Tree kinds, element kinds, value kinds and sequence element types.
namespace att {
constexpr int tree_class = 1, tree_function = 2, tree_message = 3;
constexpr int generic = 1, structure = 2, sequence = 3, table = 4;
constexpr int integer = 1, real = 2, text = 3, reference = 4, real_unit = 5;
constexpr int elements_generic = 1, elements_struct = 2, elements_sequence = 3;
}  // namespace att

// A comment counts only when it holds at least 2 characters.
inline bool comment_counts(const std::string& comment) { return comment.size() >= 2; }

struct GENERIC_VALUE {
    int value_kind = 0;
    int int_field = 0;        // integer value; unit series of a real with unit; reference: node/object
    bool is_default = false;  // still the class default
    // A value from the class default or from input: false only while a value the class gives no
    // default has not been given yet (the attribute checker asks it for a set of an existing object).
    bool has_value = false;
    double real = 0.0;       // real value; a real with unit in the unit that text names
    std::string text = " ";  // text, referenced name, or unit name; one blank when empty
    std::string comment = " ";
};

struct ATTRIBUTE_ENTRY;

// The comments of structs, sequences and tables stand where they were read: comment before the
// word "struct", "sequence" or "table", open_comment between the word and its "(", last_comment
// after the last member, element or cell, before the ")".
struct STRUCT_VALUE {
    std::vector<std::string> names;
    std::string comment = " ";
    std::string open_comment = " ";
    std::string last_comment = " ";
    std::vector<ATTRIBUTE_ENTRY> members;
    int count() const;
};

struct SEQUENCE_VALUE {
    int count = 0;
    int element_type = att::elements_generic;
    bool may_be_empty = false;
    GENERIC_VALUE generic_template;
    std::vector<GENERIC_VALUE> generics;
    STRUCT_VALUE struct_template;
    std::vector<STRUCT_VALUE> structs;
    std::string comment = " ";
    std::string open_comment = " ";
    std::string last_comment = " ";
};

struct ATTRIBUTE_ENTRY {
    int element_kind = 0;
    std::string comment = " ";
    std::unique_ptr<GENERIC_VALUE> generic;
    std::unique_ptr<STRUCT_VALUE> structure;
    std::unique_ptr<SEQUENCE_VALUE> sequence;  // sequences and tables

    ATTRIBUTE_ENTRY() = default;
    ATTRIBUTE_ENTRY(ATTRIBUTE_ENTRY&&) noexcept = default;
    ATTRIBUTE_ENTRY& operator=(ATTRIBUTE_ENTRY&&) noexcept = default;
    ATTRIBUTE_ENTRY(const ATTRIBUTE_ENTRY& o) { *this = o; }
    ATTRIBUTE_ENTRY& operator=(const ATTRIBUTE_ENTRY& o);  // deep copy
};

inline int STRUCT_VALUE::count() const { return static_cast<int>(members.size()); }

struct ATTRIBUTE_TREE {
    int kind = att::tree_class;
    std::vector<std::string> names;  // class-definition order; compared exactly
    std::string comment = " ";
    std::vector<bool> read, defined, given;
    std::vector<ATTRIBUTE_ENTRY> entries;
    std::vector<std::string> kept_items;  // trailing comments and attributes the class does not know
    // The comment after the object's ")" that ended the file it was read from, nothing but comments
    // after it: written after the object in a file again, and kept by later inputs that bring none.
    std::string closing_comment = " ";
    int count() const { return static_cast<int>(names.size()); }
    int find(std::string_view name) const;  // 0-based index, -1 when absent
};

// Builds a tree with class defaults. tree kind 1: a class; 2: a function instance; 3: a message's
// arguments. An unknown class or function gives an empty tree (status 0); an unknown message
// definition, or a definition the tree cannot hold, is reported ("Error in IDL file", status 1).
// On failure the tree is left empty: nothing half-built remains.
void OBJECT_STRUCTURE(std::string_view definition, int tree_kind, ATTRIBUTE_TREE& tree, int& status);
// Frees everything the tree holds; it must be built again before use.
void OBJECT_DELETE(ATTRIBUTE_TREE& tree, int& status);

// Owner of the tree that input is filling (1 object, 2 function instance, else none).
struct AttributeOwner {
    int kind = 0;
    int number = 0;
};
AttributeOwner& attribute_owner();
// Frees a generic value's texts; drops a function instance's reference to the object it names.
void GEN_DELETE(GENERIC_VALUE& g);
// Frees a struct's members, each a generic value through GEN_DELETE, so that a function instance's
// reference inside a struct element or a table row is dropped as a plain one is. A member of any
// other kind cannot be freed: "Error in object structure", status 1, the members after it kept.
void STRUCT_DELETE(STRUCT_VALUE& s, int& status);
// Frees a sequence's or table's template and elements: GEN_DELETE on generic ones, STRUCT_DELETE
// on struct elements and rows, stopping at the first that fails ("Error in object structure",
// status 1). The element count is left as it was.
void SEQ_DELETE(SEQUENCE_VALUE& q, int& status);
// The elements or rows of a sequence or table discarded before input replaces them, each freed as
// above; on failure (status 1, reported by STRUCT_DELETE) the ones not yet freed are kept.
void SEQ_CLEAR_ELEMENTS(SEQUENCE_VALUE& q, int& status);

// Texts with a control character (NUL, line end, escape, ...) would not read back from an object
// file as they were written; every way a value comes in (a command file, the GUI's data mode)
// refuses them with the same text.
// True when a text of the entry (values, names, units, at any depth) holds one.
bool entry_has_control_character(const ATTRIBUTE_ENTRY& e);
// The first attribute of the tree whose texts hold one.
std::optional<std::string> control_character_attribute(const ATTRIBUTE_TREE& tree);
// "The attribute <attribute> of <owner> holds a control character: an object file cannot hold it"
std::string control_character_refusal(std::string_view attribute, std::string_view owner);

}  // namespace zoral
