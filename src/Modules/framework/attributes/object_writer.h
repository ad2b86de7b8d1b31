// object_writer.h — objects as object-file text: the object layout, number formats and quoting,
// the 110-character output line, kept attributes, and the attribute text buffer in memory.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// Destination codes: above 0 a file unit (util's units 7-99), -1 the attribute text buffer,
// 0 the screen (progress lines).
constexpr int kToTextBuffer = -1;
constexpr int kToScreen = 0;

// Writes one object; only attributes whose given flag is set, then the kept attributes.
void OBJECT_OUTPUT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                   int destination);
// The object as text in memory (no line ends; comments keep their line-break marks).
void OBJECT_TO_TEXT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                    std::optional<std::string>& text);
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
