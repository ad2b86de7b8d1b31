// object_writer.h — objects as object-file text: the object layout, number formats and quoting,
// the 110-character output line, kept attributes, and the attribute text buffer in memory.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// Destination codes: above 0 a file unit (util's units 7-99), -1 the attribute text buffer,
// 0 the screen (progress lines).
constexpr int kToTextBuffer = -1;
constexpr int kToScreen = 0;

// Writes one object; only attributes whose given flag is set, then the kept attributes. Every
// value is written so that it reads back as the same value (framework/parser/token_form.h); an
// object holding one that cannot be is not written at all: the refusal names the object and the
// attribute and says why, and the status is 1 (0 when written).
int OBJECT_OUTPUT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                  int destination);
// An object file is written from OBJECT_FILE_BEGIN to OBJECT_FILE_END. The comment an object keeps
// from the end of the file it was read from is written after it, except one left open (a "/*" no
// "*/" closes, token_form.h): its text runs to the end of the file, and would take every object
// written after it for its own. Such comments are held and written last, by OBJECT_FILE_END, in the
// order of their objects, where they read back as the same comment. OBJECT_FILE_BEGIN drops what an
// unfinished write held.
void OBJECT_FILE_BEGIN();
void OBJECT_FILE_END(int destination);
// Held comment text for the end of the file being written, after those of its objects.
void OBJECT_FILE_END_ADD(std::string_view held);
// The object as text in memory (no line ends; comments keep their line-break marks); status as
// OBJECT_OUTPUT, with an empty text when refused.
int OBJECT_TO_TEXT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                   std::optional<std::string>& text);

// Why an object cannot be written: the attribute (empty for the object's or class's name) and the
// reason ("the text >...< reads back as a comment").
struct WriteRefusal {
    std::string attribute;
    std::string reason;
};
// The first value of the object that OBJECT_OUTPUT would refuse; nothing is written or reported.
std::optional<WriteRefusal> OBJECT_WRITE_REFUSAL(std::string_view object_name, std::string_view class_name,
                                                 const ATTRIBUTE_TREE& tree);
// The same for one attribute of a tree, and for the kept attribute whose items begin at first
// (the comment before it, its name, its value's items).
std::optional<WriteRefusal> ATTRIBUTE_WRITE_REFUSAL(std::string_view name, const ATTRIBUTE_ENTRY& entry);
std::optional<WriteRefusal> KEPT_ATTRIBUTE_WRITE_REFUSAL(const std::vector<std::string>& items, std::size_t first);
// FATAL under routine: "Attribute <a> of <object> holds a value no object file can hold:", then the
// reason.
void report_unwritable_value(std::string_view routine, std::string_view object_name, const WriteRefusal& refusal);
// While set, object and referenced names that begin with the prefix are written without it.
void OBJECT_OUTPUT_PREFIX_SET(std::string_view prefix);
void OBJECT_OUTPUT_PREFIX_CLEAR();
// True for a comment item: "//" or "/*" (2 characters at least), or a leading line-break mark.
bool OBJECT_ITEM_IS_COMMENT(std::string_view item);

// Number and text forms of the object file.
std::string real_text(double value);        // G18.10 with trailing mantissa zeros dropped
std::string table_real_text(double value);  // ES18.10, right-aligned, "00000" before E dropped
std::string table_integer_text(long long value);
void TEXT_QUOTE(std::string& text, int& length);

// The output line (wraps before 110 characters unless no_wrap) and the attribute text buffer.
void OUTPUT_LINE_APPEND(std::string_view text, int destination, bool no_wrap = false);
void OUTPUT_LINE_FLUSH(int destination);
void OUTPUT_TEXT_APPEND(std::string_view text);
void OUTPUT_TEXT_LENGTH(int& length);
void ATT_LIST_RESET();
const std::string& attribute_text_buffer();

}  // namespace zoral
