// text_lines.cpp — see text_lines.h.
#include "base/platform/text_lines.h"

#include <array>

namespace zoral {

TextLine read_text_line(std::istream& in, std::string& line)
{
    line.clear();
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return TextLine::end;
    }
    // The line is taken in pieces up to its line end; a read that fails (a directory opened as a
    // file) sets the stream's bad state, as it does for getline.
    std::array<char, 1 << 16> piece;
    bool any = false;
    while (true) {
        in.get(piece.data(), static_cast<std::streamsize>(piece.size()), '\n');
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        any = any || got > 0;
        if (line.size() + got > kMaxTextLine) {
            line.append(piece.data(), kMaxTextLine - line.size());
            in.setstate(std::ios::failbit);  // nothing after it is read: the line may never end
            return TextLine::too_long;
        }
        line.append(piece.data(), got);
        if (in.bad() || in.eof())
            break;
        if (got == 0)
            in.clear(in.rdstate() & ~std::ios::failbit);  // an empty line, or a piece that ended at its end
        const int next = in.peek();
        if (next == '\n') {
            in.ignore();
            any = true;
            break;
        }
        if (next == std::char_traits<char>::eof())
            break;
    }
    if (!any) {
        in.setstate(std::ios::failbit);
        return TextLine::end;
    }
    if (!line.empty() && line.back() == '\r')  // files written on Windows
        line.pop_back();
    // A last line without its line end leaves the stream at its end; the next call gives `end`.
    return TextLine::line;
}

bool holds_carriage_return(std::string_view line) { return line.find('\r') != std::string_view::npos; }

std::string carriage_return_refusal(std::string_view what, std::string_view file, long long line_number)
{
    return std::string(what) + " " + std::string(file) + " line " + std::to_string(line_number) +
           " holds a carriage return (CR) inside the line: a file whose lines end in CR alone is not read; "
           "save it with LF or CR LF line ends";
}

void pass_byte_order_mark(std::string& first_line)
{
    if (first_line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        first_line.erase(0, 3);
}

}  // namespace zoral
