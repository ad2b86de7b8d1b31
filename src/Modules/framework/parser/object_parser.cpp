// object_parser.cpp — the object text tokenizer (comments, quotes, token classes) and the
// two-pass grammar that fills the item list.
#include "object_parser.h"

#include <array>
#include <cctype>
#include <fstream>
#include <vector>

#include "item_storage.h"
#include "kav_lsi.h"
#include "vstr.h"

namespace zoral {
namespace {

enum class Pass { checking, storing };

constexpr std::array<std::string_view, 9> kKeywords = {"=", "(", ")", ",", ":", "struct", "sequence", "ref", "table"};
constexpr std::string_view kTextChars = "-*.$%&_/\\^";

struct Tokenizer {
    bool file_mode = false;
    // File mode.
    std::ifstream file;
    std::string line;
    bool line_valid = false;
    int line_number = 0;
    bool end_pending = false;  // the file has ended; the end comes with the next request
    // Text mode.
    std::string text;  // the input with one blank appended
    size_t text_length = 0;
    size_t pos = 1;    // next character, 1-based
    char lookahead = ' ';
    std::string raw, previous_raw;
    std::string token_text = " ", token_class;
    bool quoted = false;     // the current token was read in double quotes
    bool in_quotes = false;  // reading inside double quotes
    bool new_line = false;
    std::string pending_comment;
    bool pending = false;
    int comment_depth = 0;
};

struct Run {
    int status = 0;  // 0 running, 1 error reported, 2 end of input, 3 end inside a comment
    Pass pass = Pass::checking;
    std::string mode_word;
    int sequence_counter = 0, table_counter = 0;
    std::vector<int> sequence_counts, table_counts;
    bool first_error = false;
    bool blank_first = true;  // storing pass: a comment start first gives one blank
};

Tokenizer& tk()
{
    static Tokenizer t;
    return t;
}

Run& run()
{
    static Run r;
    return r;
}

bool storing() { return run().pass == Pass::storing; }

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string rtrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

std::string right_aligned(long long value, size_t width)
{
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

// Stores an item; the pending comment goes in first, except before the end items named.
void store_item(std::string item, bool takes_comment = true)
{
    Tokenizer& t = tk();
    if (takes_comment && t.pending) {
        parser_items_append(t.pending_comment);
        t.pending_comment.clear();
        t.pending = false;
    }
    parser_items_append(std::move(item));
}

// ---- characters ----------------------------------------------------------------------------

void read_line()
{
    Tokenizer& t = tk();
    ++t.line_number;
    if (!t.file.is_open() || !std::getline(t.file, t.line)) {
        // The end of the file acts as one more line end: the blank is delivered first and the
        // end of input comes with the next request, so a last token at the file's end is kept.
        t.line.clear();
        t.line_valid = false;
        t.end_pending = true;
        return;
    }
    if (!t.line.empty() && t.line.back() == '\r')
        t.line.pop_back();
    t.line_valid = true;
    t.pos = 1;
}

bool only_blanks_before(const std::string& line, size_t index)
{
    return line.find_first_not_of(" \t") >= index;
}

size_t last_nonblank(const std::string& s)
{
    const size_t p = s.find_last_not_of(" \t");
    return p == std::string::npos ? 0 : p + 1;  // length up to the last non-blank
}

void capture(const std::string& text)
{
    if (storing()) {
        tk().pending_comment += text;
        tk().pending = true;
    }
}

// A block comment in file mode; start is the 0-based index of "/*" on the current line.
void file_block_comment(size_t start)
{
    Tokenizer& t = tk();
    std::string cap;
    if (only_blanks_before(t.line, start))
        cap = "%&%" + t.line.substr(0, start);
    t.comment_depth = 1;
    size_t i = start + 2;
    bool first_line = true;
    size_t line_start = start;
    while (true) {
        while (i + 1 < t.line.size() + 1 && i < t.line.size()) {
            if (i + 1 < t.line.size() && t.line[i] == '/' && t.line[i + 1] == '*') {
                ++t.comment_depth;
                i += 2;
            } else if (i + 1 < t.line.size() && t.line[i] == '*' && t.line[i + 1] == '/') {
                --t.comment_depth;
                i += 2;
                if (t.comment_depth == 0) {
                    cap += t.line.substr(line_start, i - line_start) + " ";
                    if (last_nonblank(t.line) == i)
                        cap += "%&%";
                    capture(cap);
                    t.pos = i + 1;
                    return;
                }
            } else {
                ++i;
            }
        }
        cap += t.line.substr(line_start, std::max(last_nonblank(t.line), line_start) - line_start) + "%&%";
        (void)first_line;
        first_line = false;
        read_line();
        if (t.end_pending) {
            t.end_pending = false;
            run().status = 3;
            t.comment_depth = 0;
            if (!storing())
                parser_error("Warning: EOF reached inside comment", false);
            return;
        }
        i = 0;
        line_start = 0;
    }
}

char next_char_file()
{
    Tokenizer& t = tk();
    Run& r = run();
    if (t.end_pending) {
        t.end_pending = false;
        r.status = 2;
        t.lookahead = ' ';
        return ' ';
    }
    if (!t.line_valid || t.pos > t.line.size()) {
        t.lookahead = ' ';
        read_line();
        t.new_line = true;
        return ' ';
    }
    const char c = t.line[t.pos - 1];
    if (t.in_quotes) {
        ++t.pos;
        return t.lookahead = c;
    }
    if (c == '/' && t.pos < t.line.size() && (t.line[t.pos] == '/' || t.line[t.pos] == '*')) {
        if (storing() && r.blank_first) {
            r.blank_first = false;  // the token before the comment ends first
            return t.lookahead = ' ';
        }
        r.blank_first = true;
        const size_t start = t.pos - 1;
        if (t.line[t.pos] == '/') {
            std::string cap = only_blanks_before(t.line, start) ? "%&%" : "";
            cap += t.line.substr(start, last_nonblank(t.line) - start) + "%&%";
            capture(cap);
            t.pos = t.line.size() + 1;  // the next request reads the next line
        } else {
            file_block_comment(start);
        }
        return t.lookahead = ' ';
    }
    ++t.pos;
    return t.lookahead = c;
}

char next_char_text()
{
    Tokenizer& t = tk();
    Run& r = run();
    if (t.pos > t.text_length + 1) {
        r.status = 2;
        t.pos = 1;
        return t.lookahead = ' ';
    }
    const char c = t.text[t.pos - 1];
    if (t.in_quotes) {
        ++t.pos;
        return t.lookahead = c;
    }
    if (t.text.compare(t.pos - 1, 3, "%&%") == 0) {
        t.pos += 3;
        if (storing())
            t.pending_comment += "%&%";
        return t.lookahead = ' ';
    }
    if (c == '/' && t.pos < t.text.size() && (t.text[t.pos] == '/' || t.text[t.pos] == '*')) {
        if (storing() && r.blank_first) {
            r.blank_first = false;
            return t.lookahead = ' ';
        }
        r.blank_first = true;
        const size_t start = t.pos - 1;
        if (t.text[t.pos] == '/') {
            const size_t mark = t.text.find("%&%", start + 2);
            if (mark == std::string::npos || start + 2 >= t.text_length) {
                capture(t.text.substr(start, t.text_length > start ? t.text_length - start : 0) + "%&%");
                r.status = 2;
                t.pos = 1;
                return t.lookahead = ' ';
            }
            capture(t.text.substr(start, mark - start) + "%&%");
            t.pos = mark + 3 + 1;
        } else {
            const size_t close = t.text.find("*/", start + 2);
            if (close == std::string::npos) {
                capture(t.text.substr(start, t.text_length - start));
                r.status = 2;
                t.pos = 1;
                return t.lookahead = ' ';
            }
            std::string cap = t.text.substr(start, close + 2 - start);
            size_t after = close + 2;
            while (after < t.text.size() && t.text[after] == ' ')
                ++after;
            if (t.text.compare(after, 3, "%&%") == 0) {
                after += 3;
                cap += "%&%";
            }
            capture(cap);
            t.pos = after + 1;
        }
        return t.lookahead = ' ';
    }
    ++t.pos;
    return t.lookahead = c;
}

char next_char() { return tk().file_mode ? next_char_file() : next_char_text(); }

// ---- tokens --------------------------------------------------------------------------------

bool is_separator(char c) { return c == '=' || c == '(' || c == ')' || c == ':' || c == ','; }

void read_raw_token()
{
    Tokenizer& t = tk();
    Run& r = run();
    t.previous_raw = t.raw;
    t.raw.clear();
    t.quoted = false;
    while (t.lookahead == ' ' || t.lookahead == '\t') {
        next_char();
        if (r.status != 0)
            return;
    }
    if (is_separator(t.lookahead)) {
        t.raw = std::string(1, t.lookahead);
        next_char();
        return;
    }
    if (t.lookahead == '"') {
        t.quoted = true;
        t.in_quotes = true;
        while (true) {
            const char c = next_char();
            if (r.status != 0) {
                t.in_quotes = false;
                t.quoted = false;
                const int end_status = r.status;
                r.status = 0;
                parser_error("Incorrect or missing double quote", false);
                if (r.status == 0)
                    r.status = end_status;
                return;
            }
            if (c == '"')
                break;
            t.raw += c;
        }
        t.in_quotes = false;
        next_char();
        return;
    }
    while (t.lookahead != ' ' && t.lookahead != '\t' && !is_separator(t.lookahead)) {
        if (t.lookahead != '"')
            t.raw += t.lookahead;
        next_char();
        if (r.status != 0)
            return;
    }
}

bool all_chars(std::string_view s, std::string_view extra, bool letter_first)
{
    if (s.empty())
        return !letter_first;
    if (letter_first && !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos)
            return false;
    return true;
}

void PARSER_NEXT_TOKEN()
{
    Tokenizer& t = tk();
    Run& r = run();
    t.token_class.clear();
    t.new_line = false;
    read_raw_token();
    if (r.status != 0)
        return;
    const std::string lowered = lower(t.raw);
    for (std::string_view k : kKeywords)
        if (rtrim(lowered) == k) {
            t.token_class = std::string(k);
            return;
        }
    const std::string trimmed = rtrim(t.raw);
    size_t length = trimmed.size();
    double value = 0.0;
    int st = 1;
    if (!trimmed.empty())
        STR_TO_REAL_TEXT(lower(trimmed), value, st);
    if (!trimmed.empty() && st == 0)
        t.token_class = "number";
    else if (trimmed.empty()) {
        t.token_class = "anystring";
        length = 1;
    } else if (length <= 132 && all_chars(trimmed, "._", true))
        t.token_class = "namestring";
    else if (length <= 132 && all_chars(trimmed, "*-/^", true))
        t.token_class = "unitidstring";
    else if (t.quoted || all_chars(trimmed, kTextChars, false))
        t.token_class = "anystring";
    else
        t.token_class = "Illegal_char(s)";
    t.token_text = trimmed.empty() ? std::string(" ") : t.raw.substr(0, length);
    if (storing() && t.quoted)
        store_item(std::string(kQuoteMarker));
}

// ---- grammar -------------------------------------------------------------------------------

bool ok() { return run().status == 0; }
const std::string& cls() { return tk().token_class; }
bool is_name() { return cls() == "namestring"; }
bool is_text() { return cls().find("string") != std::string::npos; }
bool is_unit() { return cls() == "namestring" || cls() == "unitidstring"; }
bool is_cell() { return cls() == "number" || is_text(); }
void next() { PARSER_NEXT_TOKEN(); }
void error(std::string_view m, bool illegal_name = false) { parser_error(m, illegal_name); }

void parse_number()
{
    if (storing()) {
        store_item("string");
        store_item(tk().token_text);
    }
    next();
    if (!ok())
        return;
    if (is_unit()) {
        if (storing())
            store_item(tk().token_text);
        next();
    }
    if (storing())
        store_item("generic_end", false);
}

void parse_string()
{
    if (storing()) {
        store_item("string");
        store_item(tk().token_text);
        store_item("generic_end", false);
    }
    next();
}

void parse_reference()
{
    if (storing())
        store_item("reference");
    next();
    if (!ok())
        return;
    if (cls() != "(")
        return error("Missing left parenthesis");
    next();
    if (!ok())
        return;
    if (is_name()) {
        if (storing()) {
            const auto& prefix = parser_prefix();
            store_item((prefix ? *prefix : std::string()) + tk().token_text);
            store_item("generic_end");
        }
        next();
        if (!ok())
            return;
        if (cls() != ")")
            return error("Missing right parenthesis");
    } else {
        if (cls() != ")")
            return error("Reference to illegal object name", true);
        if (storing()) {
            store_item(" ");
            store_item("generic_end");
        }
    }
    next();
}

int& grow_counts(std::vector<int>& counts, int index)
{
    while (static_cast<int>(counts.size()) < index)
        counts.resize(counts.size() * 2, 0);
    return counts[index - 1];
}

void parse_table()
{
    Run& r = run();
    int& count = grow_counts(r.table_counts, ++r.table_counter);
    if (storing()) {
        store_item("table_begin");
        store_item(right_aligned(count, 24));
    }
    next();
    if (!ok())
        return;
    if (cls() != "(")
        return error("Missing left parenthesis");
    next();
    if (!ok())
        return;
    if (!storing())
        count = 0;
    while (is_cell()) {
        if (!storing())
            ++count;
        else {
            store_item(tk().token_text);
            if (tk().new_line && tk().file_mode)
                store_item(std::string(kTableNewLine));
        }
        do {
            next();
            if (!ok())
                return;
        } while (cls() == ",");
    }
    if (cls() != ")")
        return error("Missing right parenthesis");
    next();
    if (storing())
        store_item("table_end", false);
}

void parse_field();

void parse_struct()
{
    if (storing())
        store_item("struct_begin");
    next();
    if (!ok())
        return;
    if (cls() != "(")
        return error("Missing left parenthesis");
    next();
    if (!ok())
        return;
    parse_field();
    while (ok() && cls() == ",") {
        next();
        if (!ok())
            return;
        if (cls() != "," && cls() != ")")
            parse_field();
    }
    if (!ok())
        return;
    if (cls() != ")")
        return error("Missing or illegal attrb. separator");
    if (storing())
        store_item("struct_end", false);
    next();
}

// A value of the element or field kind: number, text, reference, table; structs where allowed.
bool parse_simple_value(bool allow_struct)
{
    if (cls() == "number")
        parse_number();
    else if (is_text())
        parse_string();
    else if (allow_struct && cls() == "struct")
        parse_struct();
    else if (cls() == "ref")
        parse_reference();
    else if (cls() == "table")
        parse_table();
    else
        return false;
    return true;
}

void parse_element()
{
    if (!parse_simple_value(true))
        error("Illegal struct attribute");
}

void parse_sequence()
{
    Run& r = run();
    const int index = ++r.sequence_counter;
    grow_counts(r.sequence_counts, index);
    if (storing()) {
        store_item("sequence_begin");
        store_item(right_aligned(r.sequence_counts[index - 1], 24));
    }
    next();
    if (!ok())
        return;
    if (cls() != "(")
        return error("Missing left parenthesis");
    next();
    if (!ok())
        return;
    if (!storing())
        r.sequence_counts[index - 1] = 1;
    parse_element();
    while (ok() && cls() == ",") {
        next();
        if (!ok())
            return;
        if (cls() != "," && cls() != ")") {
            if (!storing())
                ++r.sequence_counts[index - 1];
            parse_element();
        }
    }
    if (!ok())
        return;
    if (cls() != ")")
        return error("Missing element separator");
    if (storing())
        store_item("sequence_end", false);
    next();
}

void parse_name_and_colon()
{
    if (storing())
        store_item(lower(tk().token_text));
    next();
    if (ok() && cls() == ":")
        next();
}

void parse_field()
{
    if (!is_name())
        return error("Illegal attribute name", true);
    parse_name_and_colon();
    if (!ok())
        return;
    if (!parse_simple_value(false))
        error("Illegal struct attribute");
}

void parse_attribute()
{
    if (!is_name())
        return error("Illegal attribute name", true);
    parse_name_and_colon();
    if (!ok())
        return;
    if (cls() == "sequence")
        parse_sequence();
    else if (!parse_simple_value(true))
        error("Illegal attribute construct");
}

void parse_object()
{
    if (!is_name())
        return error("Illegal object name", true);
    if (storing())
        store_item("object " + tk().token_text);
    next();
    if (!ok())
        return;
    if (cls() == "=") {
        next();
        if (!ok())
            return;
    }
    if (!is_name())
        return error("Illegal class name", true);
    if (storing())
        store_item(lower(tk().token_text));
    next();
    if (!ok())
        return;
    if (cls() != "(")
        return error("Missing left parenthesis");
    next();
    if (!ok())
        return;
    if (is_name()) {
        parse_attribute();
        while (ok() && cls() == ",") {
            next();
            if (!ok())
                return;
            if (cls() != "," && cls() != ")")
                parse_attribute();
        }
        if (!ok())
            return;
        if (cls() != ")")
            return error("Missing or illegal separator");
    } else if (cls() != ")") {
        return error("Illegal attribute name", true);
    }
    if (storing())
        store_item("end_of_object");
}

void start_pass()
{
    Tokenizer& t = tk();
    Run& r = run();
    r.status = 0;
    r.sequence_counter = 0;
    r.table_counter = 0;
    t.comment_depth = 0;
    t.lookahead = ' ';
    t.in_quotes = false;
    t.quoted = false;
    t.end_pending = false;
    t.pos = 1;
    if (t.file_mode) {
        t.file.clear();
        t.file.seekg(0);
        t.line_valid = false;
    }
}

}  // namespace

void parser_error(std::string_view message, bool illegal_name)
{
    Run& r = run();
    Tokenizer& t = tk();
    if (r.first_error)
        return;
    r.first_error = true;
    const int line = std::min(t.line_number, 9999);
    const std::string number = right_aligned(line, 4);
    if (message.find("Warning") != std::string_view::npos) {
        const size_t colon = message.find(':');
        std::string text = std::string(colon == std::string_view::npos ? message : message.substr(colon + 1)) +
                           " near line " + number;
        if (text.size() > 79)
            text.resize(79);
        KAV_LSI_MESSAGE("PARSER", "WARNING", text);
        return;
    }
    std::string first(message);
    if (t.file_mode)
        first += " in or preceding line " + number;
    if (first.size() > 79)
        first.resize(79);
    std::string second;
    const std::string current = rtrim(t.raw), previous = rtrim(t.previous_raw);
    if (illegal_name) {
        second = "Illegal name was: " + current.substr(0, 61);
    } else if (t.file_mode && !current.empty() && !previous.empty()) {
        second = std::string(17, ' ') + "- look near '" + previous;
        if (second.size() < 70)
            second += "' and '" + current + "'";
        if (second.size() > 79) {
            second.resize(79);
            second[78] = '\'';
        }
    } else {
        second = " ";
    }
    KAV_LSI_MESSAGE_PART("PARSER", "FATAL", first, "append");
    KAV_LSI_MESSAGE_PART("PARSER", "FATAL", second, "flush");
    r.status = 1;
}

void PARSER(std::string_view name, const std::optional<std::string>& text, std::string_view mode,
            int& error_flag)
{
    Tokenizer& t = tk();
    Run& r = run();
    // PARSER_RESET
    const bool blank_first = r.blank_first;
    r = Run{};
    r.blank_first = blank_first;
    r.mode_word = std::string(mode);
    r.sequence_counts.assign(400, 0);
    r.table_counts.assign(20, 0);
    if (t.file.is_open())
        t.file.close();
    t = Tokenizer{};
    parser_items_clear();
    t.file_mode = mode == "file";
    if (t.file_mode) {
        const std::string file_name = rtrim(std::string(name));
        std::ifstream probe(file_name);
        if (!probe) {
            std::error_code ec;
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "KOB file does not exist!", "append");
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "File name:" + file_name, "flush");
            error_flag = 1;
            return;
        }
        probe.close();
        t.file.open(file_name, std::ios::in | std::ios::binary);
        if (!t.file) {
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "Cannot open ", "append");
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "KOB file " + file_name, "flush");
            error_flag = 1;
            return;
        }
    } else {
        t.text = text.value_or("") + " ";
        t.text_length = t.text.size() - 1;
    }
    start_pass();
    while (true) {
        next();
        if (r.status == 0) {
            parse_object();
            if (r.status == 2 || r.status == 3) {
                r.status = 0;
                error("Unexpected End Of " + std::string(t.file_mode ? "file" : r.mode_word) + " encountered");
                r.status = 1;
                break;
            }
            if (r.status == 0)
                continue;
        }
        if (r.status == 1)
            break;
        // End of input between objects.
        if (r.pass == Pass::checking) {
            r.pass = Pass::storing;
            parser_items_ready();
            start_pass();
            continue;
        }
        break;
    }
    if (t.file.is_open())
        t.file.close();
    error_flag = (r.status == 0 || r.status == 1) ? 1 : 0;
    // PARSER_CLEANUP: a comment after the last object is the last item.
    if (t.pending && error_flag == 0) {
        parser_items_append(t.pending_comment);
        t.pending_comment.clear();
        t.pending = false;
    }
    if (error_flag != 0)
        parser_items_clear();
}

bool NAME_CHECK(std::string_view text) { return all_chars(rtrim(std::string(text)), "._", true); }

bool UNIT_NAME_CHECK(std::string_view text) { return all_chars(rtrim(std::string(text)), "*-/^", true); }

}  // namespace zoral
