// object_tokens.cpp — the object text tokenizer: characters from a file or a string, comments
// captured for writing back, double-quoted tokens, and the token classes the grammar dispatches on.
#include <algorithm>
#include <cctype>
#include <utility>

#include "base/platform/text_lines.h"
#include "base/report/kav_lsi.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/object_text_state.h"
#include "framework/parser/token_form.h"

namespace zoral::object_text {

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

// Stores an item; the pending comment goes in first, except before the end items named.
void store_item(std::string item, bool takes_comment, bool header)
{
    Tokenizer& t = tk();
    if (takes_comment && t.pending) {
        parser_items_append(t.pending_comment, ItemKind::comment);
        t.pending_comment = std::exchange(t.marks_after_token, std::string());
        t.pending = false;
    }
    parser_items_append(std::move(item), header ? ItemKind::header : ItemKind::plain);
}

void store_opening_comment()
{
    Tokenizer& t = tk();
    if (!t.pending)
        return;
    parser_items_append(std::string(kOpeningCommentMarker));
    parser_items_append(t.pending_comment, ItemKind::comment);
    t.pending_comment = std::exchange(t.marks_after_token, std::string());
    t.pending = false;
}

namespace {

// ---- characters ----------------------------------------------------------------------------

void read_line()
{
    Tokenizer& t = tk();
    ++t.line_number;
    const TextLine got = t.file.is_open() ? read_text_line(t.file, t.line) : TextLine::end;
    if (got == TextLine::too_long) {
        // The file ends here as a failed read: the rest of the line may never end.
        Run& r = run();
        if (!r.first_error) {
            r.first_error = true;
            KAV_LSI_MESSAGE("PARSER", "FATAL",
                            "Object file " + t.file_name + " line " + std::to_string(t.line_number) +
                                " is longer than " + std::to_string(kMaxTextLine) + " characters");
        }
        r.status = 1;
        t.file.close();
        t.line.clear();
        t.line_valid = false;
        return;
    }
    if (got == TextLine::end) {
        // The end of the file acts as one more line end: the blank is delivered first and the
        // end of input comes with the next request, so a last token at the file's end is kept.
        t.line.clear();
        t.line_valid = false;
        t.end_pending = true;
        return;
    }
    if (t.at_start)
        pass_byte_order_mark(t.line);
    t.at_start = false;
    // A file whose lines end in CR alone reads as one line: it is refused where it starts, and the
    // reading ends there, as after a line past the bound.
    if (holds_carriage_return(t.line)) {
        Run& r = run();
        if (!r.first_error) {
            r.first_error = true;
            KAV_LSI_MESSAGE("PARSER", "FATAL", carriage_return_refusal("Object file", t.file_name, t.line_number));
        }
        r.status = 1;
        t.file.close();
        t.line.clear();
        t.line_valid = false;
        return;
    }
    t.line_valid = true;
    t.pos = 1;
}

bool only_blanks_before(const std::string& line, size_t index) { return line.find_first_not_of(" \t") >= index; }

// A comment's line ends at its last non-blank: a carriage return after it is a line end's, which
// the reader of the file drops, and would not come back as it was.
constexpr std::string_view kCommentBlanks = " \t\r";

size_t last_nonblank(const std::string& s)
{
    const size_t p = s.find_last_not_of(kCommentBlanks);
    return p == std::string::npos ? 0 : p + 1;  // length up to the last non-blank
}

// A comment's own characters as captured from a file line, in the form the program holds them
// (token_form.h): "%&%" stands for a line end in the captured text.
std::string comment_chars(const std::string& text) { return comment_text_held(text); }

// The same for a comment's characters in object text in memory, where they are held already: only a
// "%&" typed into a command's text, which no mark follows, is made one the writer gives back as it was.
std::string text_comment_chars(std::string text)
{
    for (size_t at = text.find("%&"); at != std::string::npos; at = text.find("%&", at + 2))
        text[at] = kHeldMarkEscape;
    return text;
}

// A line of a block comment, held: an empty one inside the comment is held as one blank, which a
// file gets as a line of its own (two line-break marks in a row write no line between them).
std::string held_comment_line(const std::string& held, bool first)
{
    return !first && held.empty() ? std::string(" ") : held;
}

std::string comment_line(const std::string& line, bool first) { return held_comment_line(comment_chars(line), first); }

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
                    cap += comment_chars(t.line.substr(line_start, i - line_start)) + " ";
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
        cap += comment_line(t.line.substr(line_start, std::max(last_nonblank(t.line), line_start) - line_start),
                            first_line) +
               "%&%";
        first_line = false;
        read_line();
        t.new_line = true;
        if (t.end_pending) {
            // The rest of the file is the comment's: it is kept as read, every line of it, and a
            // write gives it back where it ends the file, where it reads back as this comment.
            t.end_pending = false;
            if (run().status != 1)
                run().status = 3;
            t.comment_depth = 0;
            capture(cap);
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
        if (r.status != 1)  // a reported error stays the reason the reading ends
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
            cap += comment_chars(t.line.substr(start, last_nonblank(t.line) - start)) + "%&%";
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
    if (t.text.compare(t.pos - 1, 3, "%&%") == 0) {  // a line end of the text
        t.pos += 3;
        t.new_line = true;
        // The mark begins the text of a comment that follows. One that ends a token after a
        // comment is no part of that comment (a file's line end there is none): it waits until the
        // comment is stored.
        if (storing())
            (t.pending && t.in_token ? t.marks_after_token : t.pending_comment) += "%&%";
        return t.lookahead = ' ';
    }
    if (c == '/' && t.pos < t.text.size() && (t.text[t.pos] == '/' || t.text[t.pos] == '*')) {
        if (storing() && r.blank_first) {
            r.blank_first = false;
            return t.lookahead = ' ';
        }
        r.blank_first = true;
        const size_t start = t.pos - 1;
        // A text is object text as the writer made it, its line ends written as line-break marks:
        // its comments are taken as a file's comments are, so that one written to a file and read
        // back, or read back from memory, is the same comment.
        if (t.text[t.pos] == '/') {
            const size_t mark = t.text.find("%&%", start + 2);
            if (mark == std::string::npos || start + 2 >= t.text_length) {
                const size_t end = std::min(t.text_length, t.text.size());
                capture(text_comment_chars(
                            trim_right(t.text.substr(start, end > start ? end - start : 0), kCommentBlanks)) +
                        "%&%");
                r.status = 2;
                t.pos = 1;
                return t.lookahead = ' ';
            }
            capture(text_comment_chars(trim_right(t.text.substr(start, mark - start), kCommentBlanks)) + "%&%");
            t.pos = mark + 3 + 1;
            t.new_line = true;
        } else {
            size_t close = std::string::npos;
            int depth = 1;
            for (size_t i = start + 2; i + 1 < t.text_length + 1 && i + 1 < t.text.size();) {
                if (t.text.compare(i, 2, "/*") == 0) {
                    ++depth;
                    i += 2;
                } else if (t.text.compare(i, 2, "*/") == 0) {
                    if (--depth == 0) {
                        close = i;
                        break;
                    }
                    i += 2;
                } else {
                    ++i;
                }
            }
            // Only blanks between the line's start and the comment: they are part of it.
            const size_t line_start = t.text.rfind("%&%", start);
            std::string cap;
            if (line_start != std::string::npos) {
                const std::string before = t.text.substr(line_start + 3, start - line_start - 3);
                if (before.find_first_not_of(" \t") == std::string::npos)
                    cap = before;
            }
            const size_t end = close == std::string::npos ? t.text_length : close + 2;
            // The comment's lines end at their last non-blank, as a file's lines are read.
            const std::string body = t.text.substr(start, end > start ? end - start : 0);
            for (size_t from = 0;;) {
                const size_t m = body.find("%&%", from);
                const std::string segment = trim_right(
                    body.substr(from, m == std::string::npos ? std::string::npos : m - from), kCommentBlanks);
                cap += m == std::string::npos ? text_comment_chars(segment)
                                              : held_comment_line(text_comment_chars(segment), from == 0);
                if (m == std::string::npos)
                    break;
                cap += "%&%";
                t.new_line = true;
                from = m + 3;
            }
            if (close == std::string::npos) {
                capture(cap);
                r.status = 2;
                t.pos = 1;
                return t.lookahead = ' ';
            }
            cap += " ";
            size_t after = close + 2;
            while (after < t.text.size() && t.text[after] == ' ')
                ++after;
            if (t.text.compare(after, 3, "%&%") == 0) {
                after += 3;
                cap += "%&%";
                t.new_line = true;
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

bool is_separator_keyword(std::string_view k) { return k.size() == 1 && is_separator(k[0]); }

void read_raw_token()
{
    Tokenizer& t = tk();
    Run& r = run();
    t.previous_raw = t.raw;
    t.raw.clear();
    t.quoted = false;
    t.in_token = false;
    while (t.lookahead == ' ' || t.lookahead == '\t') {
        next_char();
        if (r.status != 0)
            return;
    }
    t.in_token = true;
    // A line end crossed while passing the blanks lies before this token, not after it; line ends
    // before a token tell nothing of where a later comment stands.
    t.break_before = t.new_line;
    t.new_line = false;
    if (!t.pending)
        t.pending_comment.clear();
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

}  // namespace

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
    t.break_before = false;
    read_raw_token();
    if (r.status != 0)
        return;
    // A separator in double quotes is a text of that character: only a bare one separates.
    const std::string lowered = to_lower(t.raw);
    for (std::string_view k : kKeywords)
        if (trim_right(lowered, " \t") == k && !(t.quoted && is_separator_keyword(k))) {
            t.token_class = std::string(k);
            return;
        }
    const std::string trimmed = trim_right(t.raw, " \t");
    size_t length = trimmed.size();
    double value = 0.0;
    int st = 1;
    if (!trimmed.empty())
        STR_TO_REAL_TEXT(to_lower(trimmed), value, st);
    if (!trimmed.empty() && st == 0)
        t.token_class = "number";
    else if (trimmed.empty()) {
        t.token_class = "anystring";
        length = 1;
    } else if (length <= 132 && all_chars(trimmed, "._", true))
        t.token_class = "namestring";
    else if (length <= 132 && all_chars(trimmed, "*-/^", true))
        t.token_class = "unitidstring";
    // "%&%" is the line-break mark of object text (a comment's line ends): a word holding it could
    // not be told from one, so only a text in double quotes may hold it (to be refused by name).
    else if (t.quoted || (all_chars(trimmed, kTextChars, false) && trimmed.find("%&%") == std::string::npos))
        t.token_class = "anystring";
    else
        t.token_class = "Illegal_char(s)";
    t.token_text = trimmed.empty() ? std::string(" ") : t.raw.substr(0, length);
    if (storing() && t.quoted)
        store_item(std::string(kQuoteMarker));
}

}  // namespace zoral::object_text

namespace zoral {

bool NAME_CHECK(std::string_view text) { return object_text::all_chars(trim_right(text, " \t"), "._", true); }

namespace {

constexpr size_t kMaxNameToken = kMaxNameLength;  // a longer name is no "namestring"

// A word of the syntax ("struct", "table", ...), which reads back as that word, in double quotes
// too; a separator ("(", ":", ...) in double quotes reads back as a text.
bool is_keyword_word(std::string_view text)
{
    const std::string lowered = to_lower(std::string(text));
    return std::any_of(object_text::kKeywords.begin(), object_text::kKeywords.end(),
                       [&](std::string_view k) { return lowered == k && !object_text::is_separator_keyword(k); });
}

bool is_keyword(std::string_view text)
{
    const std::string lowered = to_lower(std::string(text));
    return std::any_of(object_text::kKeywords.begin(), object_text::kKeywords.end(),
                       [&](std::string_view k) { return lowered == k; });
}

TokenWriting refused(std::string_view text, const std::string& why)
{
    return {false, std::string(text), "the text >" + shown_with_escapes(text) + "< " + why};
}

}  // namespace

std::string comment_text_held(std::string_view written)
{
    std::string held;
    held.reserve(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == object_text::kHeldMarkEscape)
            held += std::string(2, object_text::kHeldMarkEscape);
        else if (written[i] == '%' && i + 1 < written.size() && written[i + 1] == '&')
            held += object_text::kHeldMarkEscape;
        else
            held += written[i];
    }
    return held;
}

std::string comment_text_written(std::string_view held)
{
    std::string written;
    written.reserve(held.size());
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] == object_text::kHeldMarkEscape && i + 1 < held.size() &&
            (held[i + 1] == '&' || held[i + 1] == object_text::kHeldMarkEscape)) {
            written += held[i + 1] == '&' ? '%' : object_text::kHeldMarkEscape;
            if (held[i + 1] == object_text::kHeldMarkEscape)
                ++i;
        } else {
            written += held[i];
        }
    }
    return written;
}

bool comment_ends_open(std::string_view held)
{
    int depth = 0;
    for (size_t i = 0; i < held.size();) {
        if (held.compare(i, 3, "%&%") == 0) {
            i += 3;
        } else if (depth == 0 && held.compare(i, 2, "//") == 0) {
            const size_t end = held.find("%&%", i + 2);  // a line comment runs to its line's end
            i = end == std::string_view::npos ? held.size() : end;
        } else if (held.compare(i, 2, "/*") == 0) {
            ++depth;
            i += 2;
        } else if (depth > 0 && held.compare(i, 2, "*/") == 0) {
            --depth;
            i += 2;
        } else {
            ++i;
        }
    }
    return depth > 0;
}

TokenWriting value_token(std::string_view text_in, bool keep_quotes)
{
    // The tokenizer ends a token at its last non-blank, and reads an empty or blank text in quotes
    // as one blank.
    const std::string text = trim_right(text_in, " ");
    if (text.empty())
        return {true, "\" \"", {}};
    if (text.find('"') != std::string::npos)
        return refused(text, "holds a double quote, which ends a text in double quotes");
    if (has_control_character(text))
        return refused(text, "holds a control character");
    if (text.find("%&%") != std::string::npos)
        return refused(text, "holds %&%, which stands for a line end in object text");
    if (is_keyword_word(text))
        return refused(text, "reads back as the keyword " + to_lower(text) + ", in double quotes too");
    // The readers of the items tell a value from an end only by its text.
    const std::string item = trim(text, " ");
    for (std::string_view end : {"generic_end", "struct_end", "sequence_end", "table_end"})
        if (item == end)
            return refused(text, "reads back as the end of a value");
    if (item == kTableNewLine)
        return refused(text, "reads back as the end of a table row");
    // A bare "%&" at the end would make a line-break mark with a mark written after the text.
    const bool bare = !keep_quotes && object_text::all_chars(text, object_text::kTextChars, false) &&
                      text.find("//") == std::string::npos && text.find("/*") == std::string::npos &&
                      !text.ends_with("%&");
    return {true, bare ? text : "\"" + text + "\"", {}};
}

TokenWriting name_token(std::string_view name_in, bool unit)
{
    const std::string name = trim_right(name_in, " ");
    // A unit is read as a name or as a unit word ("namestring" or "unitidstring").
    const bool reads_back =
        name.size() <= kMaxNameToken && !is_keyword(name) &&
        (object_text::all_chars(name, "._", true) || (unit && object_text::all_chars(name, "*-/^", true)));
    // A unit's "/" before "/" or "*" would start a comment: in quotes it is read as the same word.
    if (reads_back && unit && (name.find("//") != std::string::npos || name.find("/*") != std::string::npos))
        return {true, "\"" + name + "\"", {}};
    if (reads_back)
        return {true, name, {}};
    return {false, name,
            std::string(unit ? "the unit >" : "the name >") + shown_with_escapes(name) + "< does not read back as " +
                (unit ? "a unit" : "a name")};
}

std::string long_name_refusal(std::size_t length)
{
    return "The name has " + std::to_string(length) + " characters, more than the " + std::to_string(kMaxNameLength) +
           " a name may have";
}

std::string long_name_refusal_of(std::string_view text)
{
    const std::string name = trim_right(text, " \t");
    if (name.size() <= kMaxNameLength || !object_text::all_chars(name, "._", true))
        return {};
    return long_name_refusal(name.size());
}

bool UNIT_NAME_CHECK(std::string_view text) { return object_text::all_chars(trim_right(text, " \t"), "*-/^", true); }

}  // namespace zoral
