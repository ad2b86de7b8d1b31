// text_bounds.h — the one bound of the texts an object holds: a text value, a table's text cell, a
// referenced name or an object's comment has at most 132 bytes, where every class module that reads
// it holds it (in a fixed-length text, a file's record, a channel record: 132 bytes, so that a letter
// of two bytes in UTF-8, é, counts twice); the few texts a class module reads whole (a file name of
// any length, a command line, an expression) have none. A longer text is refused where it comes in
// (object text, an object file, the GUI's data mode, set_comment), never cut.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zoral {

inline constexpr std::size_t kMaxHeldText = 132;

// Whether the attribute `attribute` (a top-level attribute's name) of the class or function
// `definition` is a text its class module reads whole: the file names it opens by their whole
// name, the general function's command line and the optimisation variables' transforms. column:
// 0 for a text value, k for the text cells of a table's column k. Every other text, also a struct
// member's, a sequence element's and any other table cell's, is held in kMaxHeldText characters.
bool text_held_whole(std::string_view definition, std::string_view attribute, int column = 0);

// The bytes of a text that count for its bound: all but the blanks after its last character (a
// fixed-length text is filled with blanks, so that they carry no meaning).
std::size_t held_text_length(std::string_view text);

// The bytes of a comment given by set_comment that count for its bound: of one text in double
// quotes, the bytes between them, as of every other text given in quotes (the comment keeps its
// quotes, as typed); of any other, held_text_length.
std::size_t comment_text_length(std::string_view text);

// "The text has N bytes, more than the 132 a text may have"; where, when given, stands after
// "The text" ("in table row 2, col 4").
std::string long_text_refusal(std::size_t length, std::string_view where = {});

}  // namespace zoral
