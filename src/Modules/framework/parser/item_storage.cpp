// item_storage.cpp — the item list of the object text parser and its reading state.
#include "framework/parser/item_storage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <list>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/prefixed_names.h"

namespace zoral {
namespace {

// An item and what the parser stored it as: an object's header's text ("object " and the name) can
// also be a value's text, and a comment's ("//...") a text's in double quotes, so only the parser
// can tell which items begin objects and which are comments.
struct Item {
    std::string text;
    ItemKind kind = ItemKind::plain;
};
using List = std::list<Item>;

// The list is a std::list because the cursor, the last read item and both marks are iterators into
// it: appending or inserting items leaves them valid, while clearing the list does not.
struct Storage {
    List items;
    List::iterator cursor = items.end();
    std::optional<List::iterator> last_read;
    // The positions before the two latest reads of a search, mark_a the older one; mark_a is empty
    // while the search has made a single read.
    std::optional<List::iterator> mark_a, mark_b;
    int state = 0;  // 0 no usable list, 1 ready and unread, 2 reading
    // Unlike last_quoted, this stays set from read to read until PARSER_NEXT_WORD_QUOTED clears
    // it, so it covers the comments that are skipped on the way to a word.
    bool quoted = false;
    bool last_quoted = false;   // the latest read passed over a quote marker
    bool last_opening = false;  // the latest read passed over an opening-comment marker
    std::optional<std::string> prefix;
};

Storage& store()
{
    static Storage s;
    return s;
}

void remember_position()
{
    Storage& s = store();
    if (s.state == 1)  // a list not yet read is read from its first item
        s.cursor = s.items.begin();
    s.mark_a = s.mark_b;
    s.mark_b = s.cursor;
}

}  // namespace

bool item_is_comment(std::string_view item)
{
    return item.starts_with("//") || item.starts_with("/*") || item.starts_with("%&%");
}

void PARSER_NEXT_ITEM(std::optional<std::string>& item, int& status)
{
    Storage& s = store();
    // Cleared once per call and not per turn of the loop, so that a marker passed in an earlier
    // turn is still known when the item after it is returned.
    s.last_quoted = false;
    s.last_opening = false;
    while (true) {
        status = 0;
        if (s.state == 0) {
            parser_error("Parser has not been invoked with correct input", false);
            item = std::string(kNoItems);
            status = 1;
            return;
        }
        if (s.state == 1) {
            s.cursor = s.items.begin();
            if (s.cursor == s.items.end()) {
                parser_error("Warning: No objects found", false);
                item = std::string(kNoItems);
                status = 1;
                return;
            }
            s.state = 2;
        }
        if (s.cursor == s.items.end()) {
            // last_read is left on the list's last item here, so what the item was (header,
            // comment) may be asked just after a read with status 0.
            item = std::string(kEndOfStorage);
            status = 1;
            return;
        }
        item = s.cursor->text;
        s.last_read = s.cursor;
        ++s.cursor;
        if (trim_right(*item) == kQuoteMarker) {
            s.quoted = true;
            s.last_quoted = true;
            continue;
        }
        if (*item == kOpeningCommentMarker) {
            s.last_opening = true;
            continue;
        }
        return;
    }
}

void PARSER_NEXT_WORD(std::string& word, int& status)
{
    std::optional<std::string> item;
    // The status must be tested too: when the list ends in a comment, last_read still points to it
    // after the end is met, and the comment test alone would loop forever.
    do {
        PARSER_NEXT_ITEM(item, status);
        word = item.value_or(" ");
    } while (status == 0 && parser_last_item_is_comment());
}

void PARSER_NEXT_WORD_QUOTED(std::string& word, bool& quoted, int& status)
{
    store().quoted = false;
    PARSER_NEXT_WORD(word, status);
    quoted = store().quoted;
}

void PARSER_REWIND() { store().cursor = store().items.begin(); }

void PARSER_FIND_OBJECT(std::string_view name_in, bool& found)
{
    found = false;
    std::string name = to_lower(std::string(name_in));
    // For a name of blanks find_first_not_of gives npos, and the minimum with the size erases the
    // whole name instead of throwing. The target is then "object " with its blank, which no
    // right-trimmed item equals.
    name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
    const std::string target = "object " + trim_right(name);
    Storage& s = store();
    s.mark_a.reset();
    s.mark_b.reset();
    std::optional<std::string> first_header;
    // Every item is met at most twice before the search gives up (one full turn after the first
    // header, plus the stretch before it).
    size_t budget = 2 * s.items.size() + 4;
    // The search starts at the cursor. With headers a, b and the cursor past a, a search for c
    // meets b, the end, a, and b again, where it stops. In a list without headers the budget alone
    // ends it: 3 items give 10 turns.
    while (budget-- > 0) {
        remember_position();
        std::optional<std::string> item;
        int status = 0;
        PARSER_NEXT_ITEM(item, status);
        const std::string w = to_lower(trim_right(item.value_or("")));
        if (status != 0 && w == to_lower(std::string(kNoItems)))
            return;
        if (status != 0 && w == kEndOfStorage) {
            PARSER_REWIND();
            continue;
        }
        if (parser_last_item_is_header()) {
            if (w == target) {
                found = true;
                return;
            }
            if (!first_header)
                first_header = w;
            else if (*first_header == w)
                return;
        }
    }
}

// Walks forward from the cursor without wrapping, so repeated calls give the objects in list
// order. Without a list, name is left as it was.
void PARSER_NEXT_OBJECT_NAME(std::string& name, int& status)
{
    status = 1;
    Storage& s = store();
    s.mark_a.reset();
    s.mark_b.reset();
    while (true) {
        remember_position();
        std::optional<std::string> item;
        int st = 0;
        PARSER_NEXT_ITEM(item, st);
        const std::string w = item.value_or("");
        if (st != 0 && w == kNoItems)
            return;
        if (st != 0 && w == kEndOfStorage) {
            name = std::string(kEndOfStorage);
            status = kEndOfItems;
            return;
        }
        if (!parser_last_item_is_header())
            continue;
        // 7 is the length of "object ": "object feed" gives "feed", and a header with nothing
        // after the blank gives an empty name.
        name = w.size() > 7 ? w.substr(7) : std::string();
        // Never cut: past the limit the prefix gives a shortened form of its own
        // (prefixed_name), which no other name of the file takes.
        if (s.prefix)
            name = prefixed_read_name(*s.prefix, name);
        status = 0;
        return;
    }
}

// With items x, h and h the header found, the marks are x and h, and the cursor goes to x; the
// next search reads x and meets h again. If h was the first item read, mark_a is empty and the
// cursor goes to h itself. Without marks nothing moves.
void PARSER_STEP_BACK()
{
    Storage& s = store();
    if (s.mark_a)
        s.cursor = *s.mark_a;
    else if (s.mark_b)
        s.cursor = *s.mark_b;
}

// After a quoted item the cursor goes to the item, not to the marker before it, so the second read
// reports it as not quoted.
void PARSER_REREAD_CURRENT(int& status)
{
    Storage& s = store();
    status = s.last_read ? 0 : 1;
    if (s.last_read)
        s.cursor = *s.last_read;
}

// The item keeps its kind, and the cursor does not move: the new text is read after
// PARSER_REREAD_CURRENT or a rewind.
void PARSER_REPLACE_ITEM(std::string_view text, int& status)
{
    Storage& s = store();
    status = s.last_read ? 0 : 1;
    if (s.last_read)
        (*s.last_read)->text = std::string(text);
}

void PARSER_INSERT_ITEM(std::optional<std::string>& item, int& status)
{
    Storage& s = store();
    status = s.last_read ? 0 : 1;
    // The new item becomes the last read one, so that several inserts keep their order: after a,
    // with the cursor at c, inserting x and y gives a, x, y, c. The cursor stays at c, so reading
    // on skips them.
    if (s.last_read)
        s.last_read = s.items.insert(std::next(*s.last_read), Item{item.value_or("")});
    item.reset();
}

// References take the prefix while PARSER stores them, object names when PARSER_NEXT_OBJECT_NAME
// reads them, so it must be set before PARSER runs and kept until the names are read.
// PARSER_FIND_OBJECT adds no prefix to the name it looks for.
void PARSER_SET_PREFIX(std::string_view text)
{
    store().prefix = trim_right(std::string(text));
    prefixed_read_begin();
}

void PARSER_CLEAR_PREFIX() { store().prefix.reset(); }

void PARSER_DUMP()
{
    std::string text;
    for (const Item& item : store().items)
        text += (item.text.empty() ? std::string("EMPTY NODE !!!") : item.text) + '\n';
    std::string error;
    if (write_file_atomically("OQL.OUT", text, error) != 0)
        KAV_LSI_MESSAGE("PARSER_DUMP", "WARNING", error);
}

// The marks and last_read are reset because their items are gone. The prefix is kept: PARSER
// clears the list as it starts, and the prefix set before must still hold for its references.
void parser_items_clear()
{
    Storage& s = store();
    s.items.clear();
    s.cursor = s.items.end();
    s.last_read.reset();
    s.mark_a.reset();
    s.mark_b.reset();
    s.state = 0;
}

void parser_items_append(std::string item, ItemKind kind) { store().items.push_back(Item{std::move(item), kind}); }

// With a, marker at the end of the list, a row mark gives a, row mark, marker; the quoted cell's
// text, appended next, then still follows its marker.
bool parser_items_insert_before_quote_marker(std::string item)
{
    List& items = store().items;
    if (items.empty() || items.back().kind != ItemKind::plain || items.back().text != kQuoteMarker)
        return false;
    items.insert(std::prev(items.end()), Item{std::move(item)});
    return true;
}

bool parser_last_item_is_header()
{
    const Storage& s = store();
    return s.state == 2 && s.last_read && (*s.last_read)->kind == ItemKind::header;
}

bool parser_last_item_is_comment()
{
    const Storage& s = store();
    return s.state == 2 && s.last_read && (*s.last_read)->kind == ItemKind::comment;
}

std::optional<std::string> parser_closing_comment()
{
    const Storage& s = store();
    if (s.state != 2)
        return std::nullopt;
    std::string joined;
    for (auto it = s.cursor; it != s.items.end(); ++it) {
        if (it->kind != ItemKind::comment)
            return std::nullopt;
        joined += it->text;
    }
    if (joined.empty())
        return std::nullopt;
    return joined;
}

bool parser_last_item_quoted() { return store().last_quoted; }

bool parser_last_item_opening() { return store().last_opening; }

// PARSER calls this between its two passes, while the list is still empty, so the cursor set here
// is the list's end and stays there as items are appended. State 1 therefore makes the first read
// fetch the beginning anew.
void parser_items_ready()
{
    store().state = 1;
    store().cursor = store().items.begin();
}

// Counts markers and comments as well as the items a reader is given.
int parser_items_count() { return static_cast<int>(store().items.size()); }

const std::optional<std::string>& parser_prefix() { return store().prefix; }

}  // namespace zoral
