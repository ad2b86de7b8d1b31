// idl_scanner.cpp — tokens of the class-definition file. How a line is cut into tokens depends on
// how it begins: columns 1-32 are the name field, column 33 the "_" marker, the rest follows.
#include "framework/idl/idl_scanner.h"

#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <utility>

#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"

namespace zoral {
namespace {

// Cuts the definition file into tokens line by line and classifies each for the reader.
// IDL_SET_FILE names the file or takes it over already open; SIMPLE_SCAN opens it if needed,
// queues the tokens of a line through tokenize_line and hands them out singly; IDL_NEXT_TOKEN
// gives each a kind, text and value. Scanner and current token are process-wide, so one file is
// read at a time. IDLPARSER reports an error with the line number and sets the token status that
// stops the reader.
constexpr size_t kLineWidth = 256;
// The order matters: IDL_IS_KEYWORD looks at the first 17 entries only, so "pseudo_class" and "+"
// are keyword tokens but do not pass as identifiers. New words that may serve as names belong
// before them, with the 17 raised.
constexpr std::array<std::string_view, 19> kKeywords = {
    "class",  "function",  "generic", "struct",       "sequence", "integer", "real",
    "string", "reference", "blank",   "all",          "unit",     "item",    "_end_of_item_list",
    "table",  "_",         "[M]",     "pseudo_class", "+"};

struct Scanner {
    std::string file_name;
    TextInputFile file;
    bool open = false;
    bool at_end = false;
    // Runs one ahead: 1 when the file is opened, 2 once the first line is read. IDLPARSER takes
    // the one off again.
    int line_counter = 0;
    int pseudo_state = 0;           // 0 none, 1 after a pseudo_class line, 2 in its body
    std::deque<std::string> queue;  // tokens of the current line not yet handed out
};

Scanner& scanner()
{
    static Scanner s;
    return s;
}

IdlTokenState& token_state()
{
    static IdlTokenState t;
    return t;
}

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

// Tests a prefix, not a whole word, and case counts.
bool begins_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// The next blank- or TAB-separated word from pos (0-based); empty when none is left.
std::string next_word(const std::string& line, size_t& pos)
{
    while (pos < line.size() && is_blank_char(line[pos]))
        ++pos;
    const size_t start = pos;
    while (pos < line.size() && !is_blank_char(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

void tokenize_definition(const std::string& line, std::deque<std::string>& out)
{
    Scanner& s = scanner();
    const bool pseudo = begins_with(line, "pseudo_class");
    s.pseudo_state = pseudo ? 1 : 0;
    size_t pos = 0;
    bool argument_mode = false;
    for (int n = 1;; ++n) {
        const std::string w = next_word(line, pos);
        // A "_" as fourth word opens the aliases, and from there all words count up to a lone "!".
        // "class box solid _ cube ! note" gives class, box, solid, _ and cube. Without it, only
        // "[M]" is taken as a fourth word.
        if (n == 4 && w == "_")
            argument_mode = true;
        if (argument_mode) {
            if (w.empty() || w == "!")
                return;
            out.push_back(w);
            continue;
        }
        if (w.empty())
            return;
        if (pseudo) {
            if (n >= 3)
                return;
            out.push_back(w);
        } else if (n <= 3 || (n == 4 && w == "[M]")) {
            out.push_back(w);
        } else {
            return;
        }
    }
}

void tokenize_body(const std::string& line, std::deque<std::string>& out)
{
    size_t pos = 0;
    std::string w = next_word(line, pos);
    if (w.empty())
        return;
    out.push_back(w);
    // Only "+" is taken after the member name; the first other word ends the line, so remarks may
    // follow freely.
    while ((w = next_word(line, pos)) == "+")
        out.push_back(w);
}

void tokenize_reference(const std::string& line, std::deque<std::string>& out)
{
    out.push_back("reference");
    // Index 32 is column 33. It exists because SIMPLE_SCAN pads each line to 256 characters.
    if (line[32] != '_')
        return;
    out.push_back("_");
    size_t pos = 33;
    const std::string target = next_word(line, pos);
    if (target.empty())
        return;
    out.push_back(target);
    const std::string extra = next_word(line, pos);
    if (extra == "blank" || extra == "all")
        out.push_back(extra);
}

void tokenize_type(const std::string& line, std::deque<std::string>& out)
{
    out.push_back(trim_right(line.substr(0, 32), " \t"));
    if (line[32] != '_')
        return;
    out.push_back("_");
    size_t pos = 33;
    // A "_" with nothing behind it thus yields an empty token of kind string_any, which an integer
    // or real refuses as its default. Without it the reader would take the next line's first token
    // as the value.
    out.push_back(next_word(line, pos));  // even a blank word is a token here
}

void tokenize_item(const std::string& line, std::deque<std::string>& out)
{
    out.push_back("item");
    size_t pos = 32;
    // Each word from column 33 on is passed on, the "_" included; "!" has no special meaning in an
    // item line.
    for (std::string w = next_word(line, pos); !w.empty(); w = next_word(line, pos))
        out.push_back(w);
    out.push_back("_end_of_item_list");
}

void tokenize_other(const std::string& line, std::deque<std::string>& out)
{
    Scanner& s = scanner();
    const std::string field = line.substr(0, 32);
    // A line whose first 32 columns are blank gives no tokens and leaves the pseudo-class state as
    // it is.
    if (field.find_first_not_of(" \t") == std::string::npos)
        return;
    out.push_back(trim_right(field, " \t"));
    // The first line with a filled name field after a pseudo_class line is read here, normally the
    // member count; the lines after it are read as the body.
    if (s.pseudo_state == 1)
        s.pseudo_state = 2;
    if (line[32] != '_')
        return;
    std::string rest34 = line.substr(33);
    const size_t first = rest34.find_first_not_of(" \t");
    // A "_" followed by nothing, or only by a "!" remark, is not handed out, so the reader does
    // not expect a value after it.
    const bool rest_empty = first == std::string::npos || rest34[first] == '!';
    size_t pos = 32;
    for (std::string w = next_word(line, pos); !w.empty(); w = next_word(line, pos)) {
        if (w[0] == '!' || (w == "_" && rest_empty))
            return;
        out.push_back(w);
    }
}

void tokenize_line(const std::string& line, std::deque<std::string>& out)
{
    Scanner& s = scanner();
    // Definitions are tested first, so a new one ends a pseudo-class body. The body comes before
    // the type words, so a member whose name starts with "table" or "unit" is still read as a
    // member.
    if (begins_with(line, "class") || begins_with(line, "function") || begins_with(line, "pseudo_class"))
        tokenize_definition(line, out);
    else if (s.pseudo_state == 2)
        tokenize_body(line, out);
    else if (begins_with(line, "reference"))
        tokenize_reference(line, out);
    else if (begins_with(line, "integer") || begins_with(line, "real") || begins_with(line, "string") ||
             begins_with(line, "length") || begins_with(line, "conductivity") || begins_with(line, "voltage") ||
             begins_with(line, "frequency") || begins_with(line, "sequence") || begins_with(line, "table") ||
             begins_with(line, "unit"))
        tokenize_type(line, out);
    else if (begins_with(line, "item"))
        tokenize_item(line, out);
    else
        tokenize_other(line, out);
}

}  // namespace

IdlTokenState& idl_token() { return token_state(); }

void IDL_SET_FILE(std::string_view file_name)
{
    // Closes whatever was being read and drops its queued tokens. The new file is opened only when
    // the first token is asked for.
    idl_scanner_reset();
    scanner().file_name = std::string(file_name.substr(0, kLineWidth));
}

void IDL_SET_FILE(std::string_view file_name, TextInputFile&& opened)
{
    // Must come first, as it wipes the whole scanner. The file is then rewound, since the caller
    // may have read from it, and the counter starts at 1 just as when SIMPLE_SCAN opens a file.
    IDL_SET_FILE(file_name);
    Scanner& s = scanner();
    s.file = std::move(opened);
    s.file.rewind();
    s.open = true;
    s.line_counter = 1;
}

void SIMPLE_SCAN(std::string& token, int& end_of_file, int& status)
{
    Scanner& s = scanner();
    status = 0;
    // Once the end is reached, each further call reports it again without touching the file.
    // end_of_file is only ever set to 1 here, so the caller clears it beforehand.
    if (s.at_end) {
        end_of_file = 1;
        token.clear();
        return;
    }
    if (!s.open) {
        // Only a regular file is read: a fifo would wait for its writer, a device may never end.
        if (const FileFault fault = s.file.open(s.file_name); fault.error != 0) {
            KAV_LSI_ADD_LINE(file_fault_text("definitions file", trim_right(s.file_name, " \t"), fault));
            KAV_LSI_MESSAGE("SIMPLE_SCAN", "FATAL", "Can't open idl_file: " + trim_right(s.file_name, " \t"));
            status = 1;
            return;
        }
        s.open = true;
        s.line_counter = 1;
    }
    while (s.queue.empty()) {
        std::string line;
        if (!std::getline(s.file, line)) {
            // getline fails at the end and on a read error alike; only a clean end may count as
            // the end of the file, or a half-read file would load as complete.
            if (!s.file.eof() || s.file.read_error() != 0) {
                KAV_LSI_MESSAGE("SIMPLE_SCAN", "FATAL", "Can't read idl_file: " + trim_right(s.file_name, " \t"));
                status = 1;
                return;
            }
            end_of_file = 1;
            token.clear();
            s.file.close();
            s.open = false;
            s.at_end = true;
            return;
        }
        ++s.line_counter;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Padding makes column 33 and the text behind it valid to index on short lines; anything
        // past column 256 is cut off. The carriage return goes first, or it would end up in the
        // middle of the padded line.
        line.resize(kLineWidth, ' ');
        tokenize_line(line, s.queue);
    }
    token = s.queue.front();
    s.queue.pop_front();
}

// Checks the syntax by hand before strtod, which would also accept "inf" or hexadecimal. Blanks
// are dropped, and the exponent is rewritten with "e": "1.5D3" becomes "1.5e3", giving 1500, and
// "2-3" becomes "2e-3", giving 0.002. On false, which includes overflow, value is left unchanged.
bool read_real_field(std::string_view text, double& value)
{
    std::string t;
    for (char c : text.substr(0, 32))
        if (c != ' ')
            t += c;
    if (t.empty())
        return false;
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        return i - start;
    };
    if (t[i] == '+' || t[i] == '-')
        ++i;
    size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    std::string c_text = t.substr(0, i);
    if (i < t.size()) {
        // An exponent: E or D with an optional sign, or a bare sign, then digits.
        if (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')
            ++i;
        else if (t[i] != '+' && t[i] != '-')
            return false;
        const size_t exp_start = i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0 || i != t.size())
            return false;
        c_text += "e" + t.substr(exp_start);
    }
    char* end = nullptr;
    const double v = std::strtod(c_text.c_str(), &end);
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

void IDL_NEXT_TOKEN()
{
    IdlTokenState& t = token_state();
    // Only the kind is cleared. Text and numbers keep their old values until a token replaces
    // them, so they mean something only together with a fitting kind.
    t.kind.clear();
    std::string token;
    int eof = 0, status = 0;
    SIMPLE_SCAN(token, eof, status);
    if (status != 0)
        t.status = 1;
    if (eof)
        t.end_of_file = 1;
    if (eof || status != 0)
        return;
    const std::string trimmed = trim_right(token, " \t");
    for (std::string_view k : kKeywords)
        if (trimmed == k) {
            t.kind = trimmed;
            t.text = trimmed;
            return;
        }
    double v = 0.0;
    bool decided = false;
    if (!trimmed.empty() && read_real_field(token, v)) {
        t.real_value = v;
        const std::string field = token.substr(0, 32);
        // Signs, digits and blanks alone make an integer, and real_value is set along with it: "5"
        // gives 5 and 5.0. "1.5" or "1e3" becomes number_dp.
        if (field.find_first_not_of("+-0123456789 ") == std::string::npos) {
            t.int_value = static_cast<int>(std::lround(v));
            t.kind = t.int_value >= 0 ? "number_int_nonneg" : "number_int";
            decided = true;
        } else if (field[0] == '+' || field[0] == '-' || field[0] == '.' ||
                   std::isdigit(static_cast<unsigned char>(field[0]))) {
            t.kind = "number_dp";
            decided = true;
        }
    }
    if (!decided) {
        const size_t n = trimmed.size();
        auto all_of = [&](std::string_view extra) {
            if (n == 0 || n > 132 || !std::isalpha(static_cast<unsigned char>(trimmed[0])))
                return false;
            for (char c : trimmed)
                if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos)
                    return false;
            return true;
        };
        // The narrowest class is tried first, because plain letters and digits would pass the
        // later tests too. "mm" can be a name or a unit, "box_2" only a name, "kg/m^3" only a
        // unit. The reader matches on parts of these kind words, so they cannot be renamed here
        // alone.
        if (all_of(""))
            t.kind = "string_name_unitid";
        else if (all_of("._"))
            t.kind = "string_name";
        else if (all_of("/*^-"))
            t.kind = "string_unitid";
        else
            t.kind = "string_any";
    }
    const size_t first = trimmed.find_first_not_of(" \t");
    t.text = first == std::string::npos ? std::string() : trimmed.substr(first);
}

void IDL_LINE_NUMBER(int& number) { number = scanner().line_counter; }

void IDLPARSER(std::string_view message, std::string_view line_flag)
{
    std::string text = trim_right(message, " \t");
    if (line_flag == "Y") {
        const int counter = scanner().line_counter;
        const int line = counter <= 1 ? counter : counter - 1;
        std::string number = std::to_string(line);
        if (number.size() < 4)
            number.insert(0, 4 - number.size(), ' ');
        text += " in or before line " + number;
    }
    if (text.size() > 79)
        text.resize(79);
    // This is what ends the load: the reader's failed() looks at this status.
    token_state().status = 1;
    KAV_LSI_MESSAGE("IDLPARSER", "FATAL", "IDL File -" + text);
}

bool IDL_IS_NAME(std::string_view text)
{
    // Same characters as the string_name kind, but without its limit of 132.
    const std::string t = trim_right(text, " \t");
    if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0])))
        return false;
    for (char c : t)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_')
            return false;
    return true;
}

bool IDL_IS_KEYWORD(std::string_view text)
{
    const std::string t = trim_right(text, " \t");
    for (size_t i = 0; i < 17; ++i)
        if (t == kKeywords[i])
            return true;
    return false;
}

void idl_scanner_reset()
{
    // Resets the scanner only; the current token and its status are left as they are.
    Scanner& s = scanner();
    if (s.file.is_open())
        s.file.close();
    s = Scanner{};
}

}  // namespace zoral
