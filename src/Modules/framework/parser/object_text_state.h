// object_text_state.h — the state shared by the object text tokenizer and the grammar of PARSER
// (one run at a time, process-wide). Internal to the parser.
#pragma once
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/text_input.h"
#include "base/strings/vstr.h"

namespace zoral::object_text {

enum class Pass { checking, storing };

inline constexpr std::array<std::string_view, 9> kKeywords = {"=",      "(",        ")",   ",",    ":",
                                                              "struct", "sequence", "ref", "table"};
inline constexpr std::string_view kTextChars = "-*.$%&_/\\^";
// Stands for the "%" of a comment's own "%&" in a held comment text (token_form.h).
inline constexpr char kHeldMarkEscape = '\x1a';

// The input of a run in text mode, read where its caller holds it: a short head of its own (the
// header a caller puts before one object's attributes), then the caller's text, then one blank that
// ends the last token. It reads as the one string of its size() characters, as std::string reads:
// a large text is not copied to be parsed.
class ObjectText {
public:
    static constexpr size_t npos = std::string::npos;
    // body must stay where it is until the next assign or clear.
    void assign(std::string_view head, std::string_view body);
    void clear() { assign({}, {}); }
    size_t size() const { return head_.size() + body_.size() + 1; }
    char operator[](size_t i) const;  // '\0' at size() and beyond
    // 0 when the (at most) n characters from pos are s, else not 0.
    int compare(size_t pos, size_t n, std::string_view s) const;
    // Where s starts first at or after from, or last at or before from; npos when nowhere.
    size_t find(std::string_view s, size_t from = 0) const;
    size_t rfind(std::string_view s, size_t from = npos) const;
    std::string substr(size_t pos, size_t n = npos) const;

private:
    struct Part {
        size_t start;
        std::string_view text;
    };
    std::array<Part, 3> parts() const;
    int compare_across(size_t pos, size_t n, std::string_view s) const;
    std::string head_;
    std::string_view body_;
};

// The tokenizer asks for each character in turn: the two questions it asks of each stay inline.
inline char ObjectText::operator[](size_t i) const
{
    if (i < head_.size())
        return head_[i];
    i -= head_.size();
    if (i < body_.size())
        return body_[i];
    return i == body_.size() ? ' ' : '\0';
}

inline int ObjectText::compare(size_t pos, size_t n, std::string_view s) const
{
    if (pos >= head_.size() && n == s.size() && pos - head_.size() + n <= body_.size())
        return body_.compare(pos - head_.size(), n, s);
    return compare_across(pos, n, s);
}

struct Tokenizer {
    std::string file_name;  // the file being read in file mode, for the reports
    bool file_mode = false;
    // File mode.
    TextInputFile file;  // opened once, a regular file only
    std::string line;
    bool line_valid = false;
    int line_number = 0;
    bool end_pending = false;  // the file has ended; the end comes with the next request
    bool at_start = true;      // the next line read is the file's first
    // Text mode.
    ObjectText text;  // the input with one blank appended
    size_t text_length = 0;
    size_t pos = 1;  // next character, 1-based
    char lookahead = ' ';
    std::string raw, previous_raw;
    std::string token_text = " ", token_class;
    bool quoted = false;        // the current token was read in double quotes
    bool in_quotes = false;     // reading inside double quotes
    bool new_line = false;      // a line ends right after the current token
    bool break_before = false;  // a line ended between the token before and the current one
    std::string pending_comment;
    bool pending = false;
    bool in_token = false;          // the characters of a token are being read (text mode)
    std::string marks_after_token;  // line ends after a token that follows a comment not yet stored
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
    std::string attribute;    // the attribute (or struct member) whose value is being read, for a refusal
};

Tokenizer& tk();

Run& run();

inline bool storing() { return run().pass == Pass::storing; }

inline std::string right_aligned(long long value, size_t width)
{
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

// Stores an item; the pending comment goes in first, except before the end items named. header:
// the item begins an object.
void store_item(std::string item, bool takes_comment = true, bool header = false);
// Stores the pending comment, if any, as the comment between a construct's word and its "(",
// behind the opening-comment marker.
void store_opening_comment();

// Reads the next token and classifies it (the grammar's one token of lookahead).
void PARSER_NEXT_TOKEN();
// The character tests of the token classes.
bool all_chars(std::string_view s, std::string_view extra, bool letter_first);

}  // namespace zoral::object_text
