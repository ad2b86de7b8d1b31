// text_lines.h — one physical line of a text file the program reads (command files, object files),
// held to one bound on its length, so that a file without line ends (a device such as /dev/zero, a
// damaged file) is refused with its line number instead of being read into memory whole.
#pragma once
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace zoral {

// The longest line a command file or an object file may hold, in characters.
constexpr std::size_t kMaxTextLine = std::size_t{16} << 20;

enum class TextLine { line, end, too_long };

// Reads the next line into `line` without its line end (a '\r' before it is dropped, for files
// written on Windows): `end` when the input has no more characters, `too_long` when the line goes on
// past kMaxTextLine characters; the rest of that line is then left unread, `line` holds its start and
// the stream is put in its failed state, so that every later call gives `end`.
TextLine read_text_line(std::istream& in, std::string& line);

// A line read by read_text_line that still holds a carriage return (CR) comes from a file whose
// lines end in CR alone, as old Mac editors saved them, or holds a stray one: read as it stands, it
// would run several lines into one. The readers refuse it with carriage_return_refusal:
// "<what> <file> line <n> holds a carriage return (CR) inside the line: a file whose lines end in
// CR alone is not read; save it with LF or CR LF line ends".
bool holds_carriage_return(std::string_view line);
std::string carriage_return_refusal(std::string_view what, std::string_view file, long long line_number);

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
