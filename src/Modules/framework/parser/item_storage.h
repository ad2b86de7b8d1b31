// item_storage.h — the parsed form of object text: a flat list of text items and its reading
// cursor, filled by PARSER and walked by the attribute checker, the object input and the object
// manager's file commands. One process-wide store.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// Items with a fixed meaning.
inline constexpr std::string_view kQuoteMarker = "\"String_in_double_quotes\"";
inline constexpr std::string_view kEndOfStorage = "end_of_storage";
inline constexpr std::string_view kNoItems = "ERROR - no items";
inline constexpr std::string_view kTableNewLine = "__%%new_line";
// Stands before the comment item that stood between a struct's, a sequence's or a table's word and
// its "(": read back, the comment is written there again, not after the "(".
inline constexpr std::string_view kOpeningCommentMarker = "\"Comment_before_parenthesis\"";

// True for a comment item: it begins with "//", "/*" or the line-break mark "%&%".
bool item_is_comment(std::string_view item);

// The next item; status 0, or 1 with "end_of_storage" (end of the list) or "ERROR - no items".
void PARSER_NEXT_ITEM(std::optional<std::string>& item, int& status);
// The next item that is not a comment item: one the parser stored as a comment, not a value whose
// text begins like one (a text in double quotes may begin with "//").
void PARSER_NEXT_WORD(std::string& word, int& status);
void PARSER_NEXT_WORD_QUOTED(std::string& word, bool& quoted, int& status);
// Back to the first item (the object readers' rewind; not the object search's step back).
void PARSER_REWIND();
// Just past the header item of the named object (case ignored); the search wraps around.
void PARSER_FIND_OBJECT(std::string_view name, bool& found);
// PARSER_NEXT_OBJECT_NAME's status at the end of the list. The end is told by the status alone:
// the name it gives there, "end_of_storage", may also be an object's name.
inline constexpr int kEndOfItems = 2;
// The next object header's name (status 0); at the end of the list status kEndOfItems (the name
// "end_of_storage"); status 1 without a list.
void PARSER_NEXT_OBJECT_NAME(std::string& name, int& status);
// Back to the header found by the latest search (or the item just before it).
void PARSER_STEP_BACK();
void PARSER_REREAD_CURRENT(int& status);
void PARSER_REPLACE_ITEM(std::string_view text, int& status);
void PARSER_INSERT_ITEM(std::optional<std::string>& item, int& status);
void PARSER_SET_PREFIX(std::string_view text);
void PARSER_CLEAR_PREFIX();
void PARSER_DUMP();

// The item the latest PARSER_NEXT_ITEM gave is an object's header ("object " and its name), as the
// parser stored it: a value or a name whose text reads alike is no header.
bool parser_last_item_is_header();
// The item the latest PARSER_NEXT_ITEM gave is a comment item, as the parser stored it: a value's
// text that begins like a comment is none.
bool parser_last_item_is_comment();
// The comment items from the cursor to the end of the list, joined, when nothing else stands there
// (the comment after the list's last object); nothing otherwise, and when no comment is left. The
// cursor does not move.
std::optional<std::string> parser_closing_comment();
// The latest PARSER_NEXT_ITEM passed over a quote marker: its item was written in double quotes.
bool parser_last_item_quoted();
// The latest PARSER_NEXT_ITEM passed over an opening-comment marker: its item is the comment that
// stood between a construct's word and its "(".
bool parser_last_item_opening();

// Used by the parser only.
void parser_items_clear();  // frees the list; cursor state 0
enum class ItemKind { plain, header, comment };
void parser_items_append(std::string item, ItemKind kind = ItemKind::plain);
// When the last item is a quote marker, item goes in before it (true); otherwise nothing (false).
bool parser_items_insert_before_quote_marker(std::string item);
void parser_items_ready();  // cursor state 1: a list is ready
int parser_items_count();
const std::optional<std::string>& parser_prefix();

}  // namespace zoral
