// oscheck_state.h — the state of one attribute check and the report lines its checks share.
// Internal to the checker.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/idl/idl_scanner.h"
#include "framework/parser/item_storage.h"

namespace zoral {
struct ATTRIBUTE_TREE;
}

namespace zoral::oscheck_detail {

enum class Context { object, function, command };

struct Reference {
    std::string object, class_name;
    int index = 0;
    std::string referenced, target;
};

struct Check {
    Context context = Context::object;
    std::string name, definition, owner_class;
    bool report_started = false;
    bool warning_issued = false;
    bool sequence_element_mode = false;
    int sequence_count = 0;  // elements announced by the sequence being checked
    bool multi_reflector = false;
    bool polar_origin = false;
    // The object a command's set goes to (nullptr for an object read from a file): an attribute its
    // class does not define is refused there, unless the object keeps it already from its file.
    const ATTRIBUTE_TREE* set_to = nullptr;
    int depth = 0;  // levels of attributes entered: 1 at an object's own attributes
    std::vector<Reference> references;
};

Check& chk();

// The next non-comment item, left-adjusted and trimmed; false when the items are used up. raw, when
// given, receives the item as it is held (a text's leading blanks count for its length).
inline bool read_word(std::string& word, std::string* raw = nullptr)
{
    std::string w;
    int status = 0;
    PARSER_NEXT_WORD(w, status);
    word = trim(w);
    if (raw)
        *raw = std::move(w);
    return status == 0;
}

inline void open_report(std::string_view routine, char letter)
{
    if (letter == 'W' || letter == 'w')
        chk().warning_issued = true;
    if (!chk().report_started) {
        chk().report_started = true;
        KAV_LSI_MESSAGE_PART(routine, (letter == 'W' || letter == 'w') ? "WARNING" : "FATAL", " ", "append");
    }
}

inline void add_line(const std::string& text) { KAV_LSI_MESSAGE_PART("", "", text, "append"); }

inline void OSCHECK_ERROR(char letter, const std::string& text)
{
    open_report("OSCHECK_ERROR", letter);
    add_line(text);
}

// bound: a line under the text that names the value's bound (OSCHECK_NAME_REAL_BOUND), when given.
inline void OSCHECK_ATTR_ERROR(char letter, const std::string& attribute, const std::string& text,
                               const std::string& bound = "")
{
    open_report("OSCHECK_ATTR_ERROR", letter);
    add_line(text);
    if (!bound.empty())
        add_line(bound);
    if (trim(attribute) != "sequence_element")
        add_line("Attribute  : " + trim(attribute));
}

// A text past the bound of the texts an object holds, unless its class module reads it whole
// (text_bounds.h): reported, and true. where: the text's place inside the value ("in table row 2,
// col 4"), empty for the value itself; column: the table column of a cell, 0 for a value.
bool text_too_long(const std::string& attribute, const std::string& raw, const std::string& where = {}, int column = 0);

inline bool reads_as_number(const std::string& value, std::string_view first_chars, double& v)
{
    return !value.empty() && first_chars.find(value[0]) != std::string_view::npos && read_real_field(value, v);
}

// Checks of reference, real-with-unit, item and table values, and of attributes the class does
// not define (oscheck_values.cpp).
void OSCHECK_REF(const std::string& attribute, int& status);
void OSCHECK_UNIT(const std::string& attribute, int& status);
void OSCHECK_ITEM(const std::string& attribute, int& status);
void OSCHECK_TABLE(const std::string& attribute, int& status);
void OSCHECK_FOREIGN(const std::string& attribute, int& status);

}  // namespace zoral::oscheck_detail
