// value_items.h — the items of one value in the parsed form, read by the value's structure: a text
// or a cell that reads like an end item is still that text, and an end item ends only the construct
// it closes. The attribute checker passes over the value of an attribute the class does not define
// with it, and the object input keeps that value's items with it.
#pragma once
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings/vstr.h"
#include "framework/parser/item_storage.h"

namespace zoral {

// How an item was marked in the item list.
struct ItemMarks {
    bool quoted = false;   // read in double quotes
    bool opening = false;  // the comment between a construct's word and its "("
};

// Reads the items of one value and appends them to out in reading order, the comments inside it
// included, each mark as an item of its own before the item it marks (kQuoteMarker before a text or
// a cell read in double quotes, kOpeningCommentMarker before an opening comment), so that a reader
// of out, and the writer, know them. fetch(item, marks) gives the next item and its marks, false
// when there is none.
template <class Fetch>
class ValueItems {
public:
    ValueItems(std::vector<std::string>& out, Fetch& fetch) : out_(out), fetch_(fetch) {}
    // Also gives the name of every reference the values read hold, in reading order, to names.
    void collect_references(std::vector<std::string>& names) { references_ = &names; }

    // The value whose first item is lead (read in double quotes when lead_quoted); false when the
    // items end inside it.
    bool read(const std::string& lead, bool lead_quoted)
    {
        out_.push_back(lead);
        const std::string kind = trim_right(lead);
        std::string item;
        bool quoted = false;
        if (kind == "string") {
            if (!next(item, quoted))
                return false;
            if (lead_quoted || quoted)
                out_.push_back(std::string(kQuoteMarker));
            out_.push_back(item);
            if (!word(item))
                return false;
            out_.push_back(item);
            return trim_right(item) == "generic_end" || until("generic_end");
        }
        if (kind == "reference") {
            if (!word(item))
                return false;
            out_.push_back(item);
            if (references_)
                references_->push_back(trim_right(item));
            return until("generic_end");
        }
        if (kind == "struct_begin") {
            while (word(item)) {
                out_.push_back(item);
                if (trim_right(item) == "struct_end")
                    return true;
                if (!word(item, &quoted) || !read(item, quoted))
                    return false;
            }
            return false;
        }
        if (kind == "sequence_begin") {
            if (!word(item))
                return false;
            out_.push_back(item);
            const long long n = std::llround(std::strtod(item.c_str(), nullptr));
            for (long long k = 0; k < n; ++k)
                if (!word(item, &quoted) || !read(item, quoted))
                    return false;
            return until("sequence_end");
        }
        if (kind == "table_begin") {
            if (!word(item))
                return false;
            out_.push_back(item);
            const long long n = std::llround(std::strtod(item.c_str(), nullptr));
            for (long long cells = 0; next(item, quoted);) {
                // A cell in double quotes is a cell, whatever it reads like.
                const bool mark = !quoted && (item_is_comment(item) || item == kTableNewLine);
                if (!mark && cells == n) {
                    out_.push_back(item);
                    return trim_right(item) == "table_end";
                }
                if (!mark) {
                    ++cells;
                    if (quoted)
                        out_.push_back(std::string(kQuoteMarker));
                }
                out_.push_back(item);
            }
            return false;
        }
        return until("generic_end");
    }

    // The next item that is no comment, left for the caller to append; the comments on the way are
    // appended.
    bool word(std::string& item, bool* quoted_out = nullptr)
    {
        bool quoted = false;
        while (next(item, quoted)) {
            if (!item_is_comment(item)) {
                if (quoted_out)
                    *quoted_out = quoted;
                return true;
            }
            out_.push_back(item);
        }
        return false;
    }

private:
    // The next item; an opening comment's marker goes to out before the comment does.
    bool next(std::string& item, bool& quoted)
    {
        ItemMarks marks;
        if (!fetch_(item, marks))
            return false;
        if (marks.opening)
            out_.push_back(std::string(kOpeningCommentMarker));
        quoted = marks.quoted;
        return true;
    }

    bool until(std::string_view end)
    {
        std::string item;
        bool quoted = false;
        while (next(item, quoted)) {
            out_.push_back(item);
            if (trim_right(item) == end)
                return true;
        }
        return false;
    }

    std::vector<std::string>& out_;
    Fetch& fetch_;
    std::vector<std::string>* references_ = nullptr;
};

// A fetch over the item storage (PARSER_NEXT_ITEM), for ValueItems.
inline bool fetch_stored_item(std::string& item, ItemMarks& marks)
{
    std::optional<std::string> it;
    int status = 0;
    PARSER_NEXT_ITEM(it, status);
    item = it.value_or("");
    marks = {parser_last_item_quoted(), parser_last_item_opening()};
    return status == 0;
}

}  // namespace zoral
