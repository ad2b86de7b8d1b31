// text_lines.h — one physical line of a text file the program reads (command files, object files),
// held to one bound on its length, so that a file without line ends (a device such as /dev/zero, a
// damaged file) is refused with its line number instead of being read into memory whole.
#pragma once
#include <cstddef>
#include <istream>
#include <string>

namespace zoral {

// The longest line a command file or an object file may hold, in characters.
constexpr std::size_t kMaxTextLine = std::size_t{16} << 20;

enum class TextLine { line, end, too_long };

// Reads the next line into `line` without its line end (a '\r' before it is dropped, for files
// written on Windows): `end` when the input has no more characters, `too_long` when the line goes on
// past kMaxTextLine characters; the rest of that line is then left unread, `line` holds its start and
// the stream is put in its failed state, so that every later call gives `end`.
TextLine read_text_line(std::istream& in, std::string& line);

// Removes the UTF-8 byte-order mark that some editors write before a file's first line; the
// readers call it on the first line they read from a file.
void pass_byte_order_mark(std::string& first_line);

// True when a line of `have` characters joined with a continuation line of `more` characters stays
// within kMaxTextLine: a line joined from continuation lines is held to the bound of one line.
constexpr bool joined_line_fits(std::size_t have, std::size_t more)
{
    return have <= kMaxTextLine && more <= kMaxTextLine - have;
}

}  // namespace zoral
