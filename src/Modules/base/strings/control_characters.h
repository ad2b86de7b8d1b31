// control_characters.h — the rule that keeps control characters (NUL, line ends, escape, DEL, ...)
// out of the texts the program writes back or names files with, and the refusal of a file name that
// holds one.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// True when the text holds a character below 0x20 or DEL.
bool has_control_character(std::string_view text);

// The text with each control character shown as \xNN, so that a report never writes it raw.
std::string shown_with_escapes(std::string_view text);

// "The file name <name, control characters shown as \xNN> holds a control character: no file is
// made with it"
std::string control_character_file_name_refusal(std::string_view name);

}  // namespace zoral
