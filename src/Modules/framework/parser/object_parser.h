// object_parser.h — PARSER: object text (a file or one string) into the item list, in a checking
// pass that stores nothing and a storing pass that writes the items.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// name: the file in file mode; text: the input otherwise. mode "file" selects file mode (any other
// word, e.g. "string", text mode). error_flag 1 when the run failed, 0 when all was parsed.
void PARSER(std::string_view name, const std::optional<std::string>& text, std::string_view mode, int& error_flag);
// The same in text mode over head and then text, both read where they stand (not copied): head is
// a few words the caller puts in front, e.g. an object's name and class before its attributes.
void PARSER_TEXT(std::string_view head, std::string_view text, int& error_flag);

// Whether the object file `name` ends inside a block comment (a "/*" that no "*/" closes), its
// tokens read as PARSER reads them; nothing is reported, and false for a file that cannot be read.
// Text written after the end of such a file would be read as the comment's.
bool PARSER_FILE_ENDS_IN_COMMENT(std::string_view name);

// The parser's error report: only the first report of a run comes out. A message containing
// "Warning" is a WARNING (the run goes on); any other a FATAL report that ends the run.
// illegal_name: the second line names the current raw token.
void parser_error(std::string_view message, bool illegal_name);

// The token classes' character tests, also used on fixed-length names.
bool NAME_CHECK(std::string_view text);
bool UNIT_NAME_CHECK(std::string_view text);

}  // namespace zoral
