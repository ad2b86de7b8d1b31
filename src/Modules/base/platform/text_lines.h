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

}  // namespace zoral
