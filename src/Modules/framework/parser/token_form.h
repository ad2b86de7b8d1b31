// token_form.h — how a text is written as one token of object text so that PARSER, and the readers
// of its items, read it back as the same text: the rule every writer of object text follows, taken
// from the tokenizer's own rules.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/strings/prefixed_name.h"

namespace zoral {

struct TokenWriting {
    bool writable = true;
    std::string text;    // what to write: the text bare, or in double quotes
    std::string reason;  // when not writable: why the text cannot be read back, for the report
};

// A value's text (a text value, a table cell, a number as it was written). It is written bare when
// the tokenizer reads the bare text back as one token of that text (letters, digits and -*.$%&_/\^
// only, no comment start "//" or "/*", no keyword); otherwise in double quotes when they give it
// back (a text that begins like a comment too: the quotes tell it from one); otherwise it is not
// writable: a double quote, a control character or the line-break mark "%&%" inside, a word of the
// syntax even in quotes ("table", "ref", ...), a text the item readers would take for the end of a
// value or of a table row. A separator alone ("(", ":", ",", "=", ")") is written in double quotes,
// in which it reads back as a text. Trailing blanks are not part of a token, and an empty text reads back as one blank:
// both are written as they read back (the empty text as " ").
// keep_quotes: the text was read in double quotes, and is written in them again.
TokenWriting value_token(std::string_view text, bool keep_quotes = false);

// A comment's text as the program holds it (in its items, its trees and object text in memory) and
// as a file holds it. Held, "%&%" is always a line end (the line-break mark): a "%&" of the comment's
// own characters is held as "\x1a&", and a "\x1a" of them as "\x1a\x1a", so that neither can make a
// mark with what stands next to it. Written to a file or shown, each is its characters again.
// comment_text_held: a comment's characters as a file's line holds them (no mark among them).
std::string comment_text_held(std::string_view written);
// comment_text_written: the held text, its marks kept, with every character as it was written.
std::string comment_text_written(std::string_view held);
// Whether held comment text (one or more comments as a read of a file captured them) ends inside a
// block comment: a "/*" that no "*/" closes, block comments nesting and "*/" counted only within one
// line, as a file is read. Such a comment runs to the end of its file, and whatever follows it in
// a file is read as its text.
bool comment_ends_open(std::string_view held);

// A name (object, class, attribute, field, referenced object): written bare, and only when the
// tokenizer reads it back as a name (a letter, then letters, digits, "." and "_"; no keyword).
// unit: a unit's word, which may also hold "*", "-", "/" and "^"; one holding "//" or "/*" is
// written in double quotes, in which it reads back as the same word.
TokenWriting name_token(std::string_view name, bool unit = false);

// The most characters a name may have, and the refusal of one that has more: "The name has N
// characters, more than the 132 a name may have". long_name_refusal_of: that refusal for a text of
// a name's characters (a letter, then letters, digits, "." and "_") past the bound; empty for any
// other text.
constexpr std::size_t kMaxNameLength = kMaxObjectNameLength;
std::string long_name_refusal(std::size_t length);
std::string long_name_refusal_of(std::string_view text);

}  // namespace zoral
