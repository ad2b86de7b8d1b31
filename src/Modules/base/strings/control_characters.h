// control_characters.h — the rule that keeps control characters (NUL, line ends, escape, DEL, ...)
// out of the texts the program writes back or names files with, and the refusal of a file name that
// holds one.
#pragma once
#include <string>
#include <string_view>

namespace zoral {

// True when the text holds a character below 0x20 or DEL.
bool has_control_character(std::string_view text);

// The text as a report may show it: each control character (below 0x20, DEL) and each byte that is
// not part of a well-formed UTF-8 character (a binary file's bytes, Latin-1 text, a cut sequence)
// shown as \xNN, so that a report never writes them raw to a terminal or a log; C1 control
// characters (U+0080 to U+009F) are shown as the \xNN of their bytes as well. Valid UTF-8 text,
// accented letters and symbols alike, stays as it is. keep_tabs: tabs stay as they are (the echo
// of a line as the user indented it).
std::string shown_with_escapes(std::string_view text, bool keep_tabs = false);
// The same, appended to out: a line shown after its prompt is not built twice.
void append_shown_with_escapes(std::string& out, std::string_view text, bool keep_tabs = false);

// "The file name <name, control characters shown as \xNN> holds a control character: no file is
// made with it"
std::string control_character_file_name_refusal(std::string_view name);

}  // namespace zoral
