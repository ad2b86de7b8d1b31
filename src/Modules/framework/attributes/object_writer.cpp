// object_writer.cpp — OBJECT_OUTPUT and its pieces; the output line and its destinations.
#include "framework/attributes/object_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/platform/text_lines.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "framework/attributes/real_digits.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/prefixed_names.h"
#include "framework/parser/token_form.h"
#include "util/file_units.h"

namespace zoral {
namespace {

constexpr size_t kLineWidth = 110;
// Destination code of the lines of the object being written: they are kept until the whole object
// has been written, and go out only when every value of it could be written.
constexpr int kCollect = -2;

std::string& line()
{
    static std::string l;
    return l;
}

std::string& text_buffer()
{
    static std::string b;
    return b;
}

// While the screen form is written: no line is wrapped, and values stand a little apart from their
// name column (two blanks before a real, four before a text).
bool& screen_form()
{
    static bool on = false;
    return on;
}

std::optional<std::string>& output_prefix()
{
    static std::optional<std::string> p;
    return p;
}

// The object being written: its finished lines and the first value that cannot be written back.
struct ObjectWrite {
    std::string attribute;  // the attribute being written; empty for the header
    std::vector<std::string> lines;
    std::optional<WriteRefusal> refusal;
    std::string file_end;  // a comment left open, for the end of the file
};

// The comments left open of the objects written to the file being written, for its end.
std::string& file_end()
{
    static std::string held;
    return held;
}

ObjectWrite*& current_write()
{
    static ObjectWrite* w = nullptr;
    return w;
}

void refuse(const std::string& reason)
{
    ObjectWrite* w = current_write();
    if (w && !w->refusal)
        w->refusal = WriteRefusal{w->attribute, reason};
}

// A value's or a name's text as written (token_form.h); one that cannot be read back refuses the
// object's writing.
std::string value_text(std::string_view text, bool keep_quotes = false)
{
    const TokenWriting t = value_token(text, keep_quotes);
    if (!t.writable)
        refuse(t.reason);
    return t.text;
}

std::string name_text(std::string_view name, bool unit = false)
{
    const TokenWriting t = name_token(name, unit);
    if (!t.writable)
        refuse(t.reason);
    return t.text;
}

std::string number_text(double value)
{
    if (!std::isfinite(value))
        refuse("the value " + real_text(value) + " does not read back as a number");
    return real_text(value);
}

// A name read under a prefix that shortened it, as its file wrote it; nothing for any other name.
std::optional<std::string> name_as_written(const std::string& name)
{
    const auto& p = output_prefix();
    if (p && !p->empty() && name.rfind(*p, 0) == 0)
        return name_as_read(*p, name);
    return std::nullopt;
}

std::string without_prefix(const std::string& name)
{
    if (std::optional<std::string> written = name_as_written(name))
        return *written;
    const auto& p = output_prefix();
    if (p && !p->empty() && name.rfind(*p, 0) == 0)
        return name.substr(p->size());
    return name;
}

// The lines of a file an output line makes: the pieces between its line-break marks (a mark counts
// only where all three of its characters lie in the line), each with a comment's own characters
// as they were written; empty ones make no line.
template <class Line>
void file_lines(std::string_view l, const Line& line)
{
    for (size_t start = 0; start <= l.size();) {
        const size_t mark = l.find("%&%", start);
        const size_t end = mark == std::string::npos ? l.size() : mark;
        if (end > start)
            line(comment_text_written(l.substr(start, end - start)));
        if (mark == std::string::npos)
            break;
        start = mark + 3;
    }
}

void append(std::string_view piece, int dest, bool no_wrap = false) { OUTPUT_LINE_APPEND(piece, dest, no_wrap); }
void flush(int dest) { OUTPUT_LINE_FLUSH(dest); }

// A comment as it was read. Read back it must stay a comment: a "/" that ends the token before it
// would make "//" or "/*" of its own with the comment's first "/", so a blank comes between.
void append_comment(const std::string& comment, int dest, bool no_wrap = false)
{
    const std::string& l = line();
    const bool blank = !l.empty() && l.back() == '/' && !comment.starts_with("%&%");
    append(blank ? " " + comment : comment, dest, no_wrap);  // one piece: a wrap takes both
}

// A comment inside a construct, between its word and the "(" or before the ")": one blank comes
// before it unless it begins a line of its own.
void append_inner_comment(const std::string& comment, int dest)
{
    if (comment_counts(comment))
        append_comment(comment.starts_with("%&%") ? comment : " " + comment, dest);
}

// A construct's word and its "(", with the comment that stood between them.
void append_opening(std::string_view word, const std::string& open_comment, int dest)
{
    if (!comment_counts(open_comment))
        return append(std::string(word) + "(", dest);
    append(word, dest);
    append_inner_comment(open_comment, dest);
    append("(", dest);
}

std::string name_column(const std::string& name_in)
{
    std::string name = name_text(trim_right(name_in));
    if (name.size() < 16)
        name.resize(16, ' ');
    return "  " + name + " : ";
}

void GEN_OUTPUT(const GENERIC_VALUE& g, int dest)
{
    if (comment_counts(g.comment))
        append_comment(g.comment, dest);
    switch (g.value_kind) {
    case att::integer:
        append(std::to_string(g.int_field), dest);
        break;
    case att::real:
        append((screen_form() ? "  " : "") + number_text(g.real), dest);
        break;
    case att::text:
        append((screen_form() ? "    " : "") + value_text(g.text), dest);
        break;
    case att::reference: {
        const std::string name = trim_right(without_prefix(trim_right(g.text)));
        append("ref(" + (name.empty() ? std::string() : name_text(name)) + ")", dest);
        break;
    }
    case att::real_unit: {
        std::string unit = trim_right(g.text);
        unit.erase(0, std::min(unit.size(), unit.find_first_not_of(' ')));
        append((screen_form() ? "  " : "") + number_text(g.real) + " " + name_text(unit, true), dest);
        break;
    }
    default:
        break;
    }
}

// A member holds a value once input gave it one or the class a default. One without is left out:
// read back, it is again without a value, where a 0 or a blank written for it would be a value
// (and could make the object complete, or one its class refuses).
bool holds_value(const ATTRIBUTE_ENTRY& member) { return member.generic && member.generic->has_value; }

bool holds_any_value(const STRUCT_VALUE& s) { return std::any_of(s.members.begin(), s.members.end(), holds_value); }

void STRUCT_OUTPUT(const STRUCT_VALUE& s, int dest)
{
    if (comment_counts(s.comment))
        append_comment(s.comment, dest);
    if (!holds_any_value(s))  // "struct()" is no struct to the reader
        refuse("a struct of it holds no value, and an object file has no empty struct");
    append_opening("struct", s.open_comment, dest);
    bool first = true;
    for (int i = 0; i < s.count(); ++i) {
        const ATTRIBUTE_ENTRY& m = s.members[i];
        if (!holds_value(m))
            continue;
        if (!first)
            append(", ", dest);
        first = false;
        if (comment_counts(m.comment))
            append_comment(m.comment, dest);
        append(name_text(trim_right(s.names[i])) + ": ", dest);
        GEN_OUTPUT(*m.generic, dest);
    }
    append_inner_comment(s.last_comment, dest);
    append(")", dest);
}

// A sequence's own comment stands before the word "sequence", where the reader takes it from: one
// between the word and the "(" would come back as the first element's comment.
void SEQ_OUTPUT(const SEQUENCE_VALUE& q, int dest)
{
    if (comment_counts(q.comment))
        append_comment(q.comment, dest);
    if (q.element_type == att::elements_struct) {
        append("sequence", dest);
        append_inner_comment(q.open_comment, dest);
        flush(dest);
        append("    (", dest);
        for (size_t i = 0; i < q.structs.size(); ++i) {
            if (i > 0) {
                append(",", dest);
                flush(dest);
            }
            append("    ", dest);
            STRUCT_OUTPUT(q.structs[i], dest);
        }
        append_inner_comment(q.last_comment, dest);
        flush(dest);
        append("    )", dest);
        return;
    }
    append_opening("sequence", q.open_comment, dest);
    for (size_t i = 0; i < q.generics.size(); ++i) {
        if (i > 0)
            append(",", dest);
        GEN_OUTPUT(q.generics[i], dest);
    }
    append_inner_comment(q.last_comment, dest);
    append(")", dest);
}

// The first cell of a row, with the comment that stood before it.
const ATTRIBUTE_ENTRY* first_cell(const STRUCT_VALUE& row)
{
    for (const ATTRIBUTE_ENTRY& cell : row.members)
        if (cell.generic && (cell.generic->value_kind == att::text || cell.generic->value_kind == att::integer ||
                             cell.generic->value_kind == att::real))
            return &cell;
    return nullptr;
}

// One row, one line: its comment, then each cell after the comment that stood before it. Nothing
// is put in front of a comment on its line, so that it reads back with the text it was read with.
// first_comment_written: the first cell's comment already stands at the end of the line before.
void TABLE_ROW_OUTPUT(const STRUCT_VALUE& row, int dest, bool first_comment_written = false)
{
    if (comment_counts(row.comment))
        append_comment(row.comment, dest, true);
    const ATTRIBUTE_ENTRY* first = first_cell(row);
    for (const ATTRIBUTE_ENTRY& cell : row.members) {
        if (!cell.generic)
            continue;
        const GENERIC_VALUE& g = *cell.generic;
        std::string text;
        if (g.value_kind == att::text)
            text = value_text(g.text);
        else if (g.value_kind == att::integer)
            text = table_integer_text(g.int_field);
        else if (g.value_kind == att::real)
            text = std::isfinite(g.real) ? table_real_text(g.real) : number_text(g.real);
        else
            continue;
        if (comment_counts(cell.comment) && !(&cell == first && first_comment_written))
            append_comment(cell.comment, dest, true);
        append((&cell == first ? "    " : "") + text + "  ", dest, true);
    }
}

// The table's own comment stands before the word "table", where the reader takes it from. A
// comment before a row that does not begin a line of its own stood at the end of the line before
// (after the last cell of the row before, or after the "("), and is written there again; one after
// the last cell stays there.
void TABLE_OUTPUT(const SEQUENCE_VALUE& q, int dest)
{
    if (comment_counts(q.comment))
        append_comment(q.comment, dest);
    append("table", dest);
    append_inner_comment(q.open_comment, dest);
    flush(dest);
    append("    (", dest);
    for (const STRUCT_VALUE& row : q.structs) {
        const ATTRIBUTE_ENTRY* first = first_cell(row);
        const bool at_line_end = first && !comment_counts(row.comment) && comment_counts(first->comment) &&
                                 !first->comment.starts_with("%&%");
        if (at_line_end)
            append_comment((line().ends_with("  ") ? "" : "  ") + first->comment, dest, true);
        flush(dest);
        TABLE_ROW_OUTPUT(row, dest, at_line_end);
    }
    if (comment_counts(q.last_comment))
        append_comment((q.structs.empty() && !q.last_comment.starts_with("%&%") ? "  " : "") + q.last_comment, dest,
                       true);
    flush(dest);
    append("    )", dest);
    flush(dest);
}

void ATTRIBUTE_OUTPUT(const std::string& name, const ATTRIBUTE_ENTRY& e, int dest)
{
    append(name_column(name), dest);
    switch (e.element_kind) {
    case att::generic:
        if (e.generic)
            GEN_OUTPUT(*e.generic, dest);
        break;
    case att::structure:
        if (e.structure)
            STRUCT_OUTPUT(*e.structure, dest);
        break;
    case att::sequence:
        if (e.sequence)
            SEQ_OUTPUT(*e.sequence, dest);
        break;
    case att::table:
        if (e.sequence)
            TABLE_OUTPUT(*e.sequence, dest);
        break;
    default:
        break;
    }
}

// ---- kept attributes -----------------------------------------------------------------------

struct KeptReader {
    const std::vector<std::string>& items;
    size_t next = 0;
    int dest;
    bool more() const { return next < items.size(); }
    std::string take() { return more() ? items[next++] : std::string(); }
    // Comments on the way are written; the first other item is returned.
    std::string take_output(bool no_wrap = false)
    {
        std::string item = take();
        while (OBJECT_ITEM_IS_COMMENT(item)) {
            append_comment(item, dest, no_wrap);
            item = take();
        }
        return item;
    }
    // The same for the comments after a construct's last element, before its ")".
    std::string take_closing()
    {
        std::string item = take();
        while (OBJECT_ITEM_IS_COMMENT(item)) {
            append_inner_comment(item, dest);
            item = take();
        }
        return item;
    }
    // The comment that stood between a construct's word and its "(" (empty when none did).
    std::string take_opening()
    {
        if (!more() || items[next] != kOpeningCommentMarker)
            return {};
        ++next;
        return take();
    }
    // The next item that is not a comment, left where it is.
    std::string peek_word() const
    {
        size_t k = next;
        while (k < items.size() && OBJECT_ITEM_IS_COMMENT(items[k]))
            ++k;
        return k < items.size() ? items[k] : std::string();
    }
    // A value's text, with whether it was read in double quotes.
    std::string take_text(bool& quoted_text)
    {
        std::string item = take();
        quoted_text = item == kQuoteMarker;
        return quoted_text ? take() : item;
    }
};

void KEPT_VALUE_OUTPUT(KeptReader& r, const std::string& kind);

void KEPT_GEN_OUTPUT(KeptReader& r, const std::string& kind)
{
    if (kind == "string") {
        bool quoted_text = false;
        const std::string text = r.take_text(quoted_text);
        append(value_text(text, quoted_text), r.dest);
    } else if (kind == "reference") {
        append("ref(", r.dest);
        const std::string name = trim_right(r.take_output());
        append((name.empty() ? std::string(" ") : name_text(name)) + ")", r.dest);
    }
    // The unit of a number, with the comments before it, then the value's end. The unit is written
    // whole: the reader took it as a word of at most 132 characters, and a cut one is another unit.
    const std::string next = trim_right(r.take_output());
    if (next != "generic_end" && !next.empty()) {
        append(" " + name_text(next, true), r.dest);
        r.take();
    }
}

void KEPT_STRUCT_OUTPUT(KeptReader& r)
{
    append_opening("struct", r.take_opening(), r.dest);
    bool first = true;
    while (r.more()) {
        const bool last = trim_right(r.peek_word()) == "struct_end";
        const std::string item = last ? r.take_closing() : r.take_output();
        if (trim_right(item) == "struct_end") {
            append(")", r.dest);
            return;
        }
        if (!first)
            append(",", r.dest);
        first = false;
        append(name_text(trim_right(item).substr(0, 134)) + ": ", r.dest);
        KEPT_VALUE_OUTPUT(r, trim_right(r.take_output()));
    }
    append(")", r.dest);
}

int count_of(const std::string& item) { return static_cast<int>(std::lround(std::strtod(item.c_str(), nullptr))); }

// Each element as its own kind: a text, a number, a reference, a struct or a table.
void KEPT_SEQ_OUTPUT(KeptReader& r)
{
    const std::string open = r.take_opening();
    const int n = count_of(r.take());
    if (trim_right(r.peek_word()) == "struct_begin") {
        append("sequence", r.dest);
        append_inner_comment(open, r.dest);
        flush(r.dest);
        append("    (", r.dest);
        flush(r.dest);
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                append(",", r.dest);
                flush(r.dest);
            }
            const std::string kind = trim_right(r.take_output());
            append("    ", r.dest);
            KEPT_VALUE_OUTPUT(r, kind);
        }
        r.take_closing();  // the comments after the last element, and sequence_end
        flush(r.dest);
        append("    )", r.dest);
        return;
    }
    append_opening("sequence", open, r.dest);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            append(",", r.dest);
        KEPT_VALUE_OUTPUT(r, trim_right(r.take_output()));
    }
    r.take_closing();  // the comments after the last element, and sequence_end
    append(")", r.dest);
}

// A table's rows are its data: each row is one line as it was read, however long, its comments
// where they stood, and text for the parser marks each row's end as a line end.
void KEPT_TABLE_OUTPUT(KeptReader& r)
{
    const std::string open_comment = r.take_opening();
    const int n = count_of(r.take());
    append("table", r.dest);
    append_inner_comment(open_comment, r.dest);
    flush(r.dest);
    append("    (", r.dest);
    auto row_end = [&] {
        if (!line().empty() && !line().ends_with("%&%"))
            append("%&%", r.dest, true);
        flush(r.dest);
    };
    // open: the line still holds the "(", where a comment that stood after it goes again.
    bool open = true, line_start = true, quoted_cell = false;
    int cells = 0;
    while (r.more()) {
        const std::string item = r.take();
        if (cells == n && trim_right(item) == "table_end")
            break;
        if (item == kQuoteMarker) {
            quoted_cell = true;
        } else if (!quoted_cell && item == kTableNewLine) {
            // A comment on a line of its own begins with the line end it needs: a second one
            // written before it would read back as part of the comment.
            const bool comment_line = r.more() && r.items[r.next].starts_with("%&%");
            if (comment_line)
                flush(r.dest);
            else
                row_end();
            line_start = true;
        } else if (!quoted_cell && OBJECT_ITEM_IS_COMMENT(item)) {
            if ((open || !line_start) && !item.starts_with("%&%"))
                append("  ", r.dest, true);
            else if (open)
                flush(r.dest);
            open = false;
            append_comment(item, r.dest, true);
        } else if (cells < n) {
            if (open)
                flush(r.dest);
            open = false;
            append((line_start ? "    " : "  ") + value_text(item, quoted_cell), r.dest, true);
            line_start = false;
            quoted_cell = false;
            ++cells;
        }
    }
    row_end();
    append("    )", r.dest);
}

void KEPT_VALUE_OUTPUT(KeptReader& r, const std::string& kind)
{
    if (kind == "struct_begin")
        KEPT_STRUCT_OUTPUT(r);
    else if (kind == "sequence_begin")
        KEPT_SEQ_OUTPUT(r);
    else if (kind == "table_begin")
        KEPT_TABLE_OUTPUT(r);
    else
        KEPT_GEN_OUTPUT(r, kind);
}

void KEPT_ATTRIBUTE_OUTPUT(KeptReader& r)
{
    const std::string name = r.take_output();
    if (ObjectWrite* w = current_write())
        w->attribute = trim_right(name);
    append(name_column(trim_right(name).substr(0, 142)), r.dest);
    KEPT_VALUE_OUTPUT(r, trim_right(r.take_output()));
}

// An empty sequence cannot be read back (the grammar needs one element): it is not written, and
// its default applies when the object is read again. Nor can a struct none of whose members holds a
// value: it is not written, and read back the attribute is again without a value.
bool writable(const ATTRIBUTE_ENTRY& e)
{
    if (e.element_kind == att::structure && e.structure && !holds_any_value(*e.structure))
        return false;
    return !(e.element_kind == att::sequence && e.sequence && e.sequence->count == 0 && e.sequence->generics.empty() &&
             e.sequence->structs.empty());
}

// The object in object-file text, into the lines of the current write. to_file: the lines go to a
// file, which also gets the comment that followed the object at the end of the file it came from
// (text in memory, for a copy or a command, does not: a copy would take it along).
void object_lines(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree, bool to_file)
{
    const int dest = kCollect;
    ObjectWrite& w = *current_write();
    const std::string name = trim_right(std::string(object_name));
    if (comment_counts(tree.comment))
        append_comment(tree.comment, dest);
    std::string shown = name_text(without_prefix(name));
    // A name the prefix shortened is written back as it was read, as wide as a write without the
    // prefix makes it; another keeps its prefixed name's field.
    shown.resize((name_as_written(name) ? shown.size() : std::max(shown.size(), name.size())) + 2, ' ');
    append(shown, dest);
    append(name_text(trim_right(std::string(class_name))) + "  ", dest);
    bool opened = false, any_attribute = false;
    for (int i = 0; i < tree.count(); ++i) {
        if (!tree.given[i] || !writable(tree.entries[i]))
            continue;
        w.attribute = trim_right(tree.names[i]);
        const std::string& comment = tree.entries[i].comment;
        if (!opened) {
            if (comment_counts(comment)) {
                append_comment(comment, dest);
                append("(", dest);
                flush(dest);
            } else {
                flush(dest);
                append("(", dest);
                flush(dest);
            }
            opened = true;
        } else {
            append(",", dest);
            if (comment_counts(comment))
                append_comment(comment, dest);
            flush(dest);
        }
        any_attribute = true;
        ATTRIBUTE_OUTPUT(tree.names[i], tree.entries[i], dest);
    }
    KeptReader kept{tree.kept_items, 0, dest};
    const bool kept_attribute = std::any_of(tree.kept_items.begin(), tree.kept_items.end(),
                                            [](const std::string& item) { return !OBJECT_ITEM_IS_COMMENT(item); });
    if (!any_attribute && !kept_attribute) {
        flush(dest);
        append("(", dest);
        flush(dest);
        opened = true;
    }
    bool first_kept = true;
    while (kept.more()) {
        // Comments after the last attribute are written as they stand, without a separator.
        bool only_comments = true;
        for (size_t k = kept.next; k < kept.items.size(); ++k)
            only_comments = only_comments && OBJECT_ITEM_IS_COMMENT(kept.items[k]);
        if (only_comments) {
            while (kept.more())
                append_comment(kept.take(), dest);
            break;
        }
        if (first_kept) {
            if (!opened) {
                flush(dest);
                append("(", dest);
                flush(dest);
                opened = true;
            } else if (any_attribute) {
                append(",", dest);
                flush(dest);
            }
        } else {
            append(",", dest);
            flush(dest);
        }
        first_kept = false;
        const size_t before = kept.next;
        KEPT_ATTRIBUTE_OUTPUT(kept);
        if (kept.next == before)
            break;
    }
    w.attribute.clear();
    flush(dest);
    append(")", dest);
    flush(dest);
    append(" ", dest);
    flush(dest);
    if (to_file && comment_counts(tree.closing_comment)) {
        if (comment_ends_open(tree.closing_comment)) {
            w.file_end += tree.closing_comment;
        } else {
            append_comment(tree.closing_comment, dest);
            flush(dest);
        }
    }
}

// The lines that body writes, with the first value that cannot be written back; nothing goes out.
template <class Body>
ObjectWrite render(const Body& body, std::string attribute = {})
{
    ObjectWrite w;
    w.attribute = std::move(attribute);
    ObjectWrite* const outer = std::exchange(current_write(), &w);
    std::string pending = std::exchange(line(), std::string());
    body();
    flush(kCollect);
    line() = std::move(pending);
    current_write() = outer;
    return w;
}

ObjectWrite render(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                   bool to_file = false)
{
    return render([&] { object_lines(object_name, class_name, tree, to_file); });
}

void screen_output(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree)
{
    KAV_LSI_PROGRESS_LINE(trim_right(std::string(object_name)) + "  " + trim_right(std::string(class_name)));
    KAV_LSI_PROGRESS_LINE("(");
    bool first = true;
    for (int i = 0; i < tree.count(); ++i) {
        if (!tree.given[i] || !writable(tree.entries[i]))
            continue;
        if (!first)
            KAV_LSI_PROGRESS_LINE(",");
        first = false;
        // The attribute's lines as a file would hold them (a table's rows each on its own), one
        // screen line each.
        screen_form() = true;
        const ObjectWrite w = render([&] { ATTRIBUTE_OUTPUT(tree.names[i], tree.entries[i], kCollect); });
        screen_form() = false;
        for (const std::string& l : w.lines)
            file_lines(l, [](const std::string& shown) { KAV_LSI_PROGRESS_LINE(shown); });
    }
    KAV_LSI_PROGRESS_LINE(" ");
    KAV_LSI_PROGRESS_LINE(")");
}

void report_refusal(std::string_view routine, std::string_view object_name, const WriteRefusal& refusal,
                    std::string_view first_line_end)
{
    const std::string object = shown_with_escapes(trim_right(std::string(object_name)));
    const std::string first = refusal.attribute.empty()
                                  ? "Object " + object + std::string(first_line_end)
                                  : "Attribute " + refusal.attribute + " of " + object + std::string(first_line_end);
    KAV_LSI_MESSAGE_PART(routine, "FATAL", first, "append");
    KAV_LSI_MESSAGE_PART(routine, "FATAL", refusal.reason, "flush");
}

}  // namespace

namespace {

// The significant digits of |value| (value finite, not 0) and its decimal exponent e, the value
// being d1.d2d3... times 10^e: rounded to the nearest, or cut toward zero, at the given count.
void decimal_digits(double value, int count, bool toward_zero, std::string& digits, int& e)
{
    char buf[64];
    // Cut: more digits than kept, so that the ones kept are the exact value's (a double's decimal
    // expansion has at most 17 significant digits that matter here).
    std::snprintf(buf, sizeof buf, "%.*e", toward_zero ? count + 20 : count - 1, std::fabs(value));
    const std::string text = buf;  // d.ddd...e+XX
    const size_t x = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, x - 2);
    digits.resize(static_cast<size_t>(count));
    e = std::atoi(text.c_str() + x + 1);
}

// A written number must read back: one whose digits, rounded, would pass the largest double
// (1.7976931348623157e308 to 10 digits is 1.797693135e308) is written with its digits cut toward
// zero instead, which stay within it.
bool reads_back_as_number(const std::string& text)
{
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v);
}

std::string real_text_of(double value, bool toward_zero)
{
    std::string digits;
    int e = 0;
    decimal_digits(value, kRealDigits, toward_zero, digits, e);
    const std::string sign = value < 0 ? "-" : "";
    if (e >= -1 && e <= 9) {
        if (e == -1)
            return sign + "0." + digits;
        return sign + digits.substr(0, static_cast<size_t>(e) + 1) + "." + digits.substr(static_cast<size_t>(e) + 1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%+03d", e + 1);  // two exponent digits, or three
    return sign + "0." + digits + exp;
}

}  // namespace

std::string real_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    std::string text;
    if (value == 0.0) {
        text = "0.000000000";
    } else {
        text = real_text_of(value, false);
        if (!reads_back_as_number(text))
            text = real_text_of(value, true);
    }
    // Strip trailing zeros of the mantissa, keeping one digit after the point.
    const size_t start = text[0] == '-' ? 1 : 0;
    size_t end = text.find_first_of("-+eE", start + 1);
    if (end == std::string::npos)
        end = text.size();
    std::string mantissa = text.substr(0, end);
    while (mantissa.size() >= 2 && mantissa.back() == '0' && mantissa[mantissa.size() - 2] != '.')
        mantissa.pop_back();
    return mantissa + text.substr(end);
}

std::string table_real_text(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", kTableRealDigits - 1, value);
    std::string s = buf;
    if (std::isfinite(value) && !reads_back_as_number(s)) {  // rounded past the largest double
        std::string digits;
        int e = 0;
        decimal_digits(value, kTableRealDigits, true, digits, e);
        std::snprintf(buf, sizeof buf, "%s%c.%sE%+03d", value < 0 ? "-" : "", digits[0], digits.c_str() + 1, e);
        s = buf;
    }
    if (s.size() < 18)
        s.insert(0, 18 - s.size(), ' ');
    const size_t e = s.find('E');
    if (e != std::string::npos && e >= 5 && s.compare(e - 5, 5, "00000") == 0)
        s.erase(e - 5, 5);
    return s;
}

std::string table_integer_text(long long value)
{
    if (std::llabs(value) < 10000) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%5lld", value);
        return buf;
    }
    return std::to_string(value);
}

void TEXT_QUOTE(std::string& text, int& length)
{
    const TokenWriting t = value_token(text);
    text = t.writable ? t.text : "\"" + text + "\"";
    length = static_cast<int>(text.size());
}

bool OBJECT_ITEM_IS_COMMENT(std::string_view item) { return item_is_comment(item); }

void OUTPUT_LINE_APPEND(std::string_view text, int destination, bool no_wrap)
{
    // The width is that of the file's line the piece lands on: a line-break mark inside the line
    // or the piece ends one line of the file and begins the next.
    const std::string& l = line();
    const size_t mark = l.rfind("%&%");
    const size_t tail = mark == std::string::npos ? l.size() : l.size() - mark - 3;
    const size_t head = std::min(text.size(), text.find("%&%"));
    if (!l.empty() && tail + head > kLineWidth && !no_wrap && !screen_form())
        OUTPUT_LINE_FLUSH(destination);
    // A line comment that stands first on a file's line (the wrap put it there) reads back as a
    // comment on a line of its own, which is written from its "//": written so now, a write of what
    // was read back gives the same bytes.
    const std::string& now = line();
    if (now.empty() || now.ends_with("%&%")) {
        const size_t first = text.find_first_not_of(' ');
        if (first != std::string_view::npos && first > 0 && text.substr(first, 2) == "//")
            text.remove_prefix(first);
    }
    line() += text;
}

void OUTPUT_LINE_FLUSH(int destination)
{
    std::string& l = line();
    if (l.empty())
        return;
    if (destination == kCollect) {
        ObjectWrite* w = current_write();
        // A file's line is read whole only up to the reader's bound.
        for (size_t start = 0; start <= l.size();) {
            const size_t mark = l.find("%&%", start);
            const size_t end = mark == std::string::npos ? l.size() : mark;
            if (end - start > kMaxTextLine)
                refuse("it would make a line of more than " + std::to_string(kMaxTextLine) +
                       " characters, longer than an object file's line may be");
            if (mark == std::string::npos)
                break;
            start = mark + 3;
        }
        if (w)
            w->lines.push_back(std::move(l));
    } else if (destination == kToTextBuffer) {
        OUTPUT_TEXT_APPEND(l);
    } else if (destination > 0) {
        file_lines(l, [&](const std::string& written) { unit_write_line(destination, written); });
    }
    l.clear();
}

void OUTPUT_TEXT_APPEND(std::string_view text) { text_buffer() += text; }

void OUTPUT_TEXT_LENGTH(int& length) { length = static_cast<int>(text_buffer().size()); }

void ATT_LIST_RESET() { text_buffer().clear(); }

const std::string& attribute_text_buffer() { return text_buffer(); }

void OBJECT_OUTPUT_PREFIX_SET(std::string_view prefix) { output_prefix() = trim_right(std::string(prefix)); }

void OBJECT_OUTPUT_PREFIX_CLEAR() { output_prefix().reset(); }

int OBJECT_OUTPUT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                  int destination)
{
    if (destination == kToScreen) {
        screen_output(object_name, class_name, tree);
        return 0;
    }
    ObjectWrite w = render(object_name, class_name, tree, destination > 0);
    if (w.refusal) {
        report_refusal("OBJECT_OUTPUT", object_name, *w.refusal, " cannot be written to an object file:");
        return 1;
    }
    std::string pending = std::exchange(line(), std::string());
    for (std::string& l : w.lines) {
        line() = std::move(l);
        OUTPUT_LINE_FLUSH(destination);
    }
    line() = std::move(pending);
    file_end() += w.file_end;
    return 0;
}

void OBJECT_FILE_BEGIN() { file_end().clear(); }

void OBJECT_FILE_END_ADD(std::string_view held) { file_end() += held; }

void OBJECT_FILE_END(int destination)
{
    if (file_end().empty())
        return;
    std::string pending = std::exchange(line(), std::exchange(file_end(), std::string()));
    OUTPUT_LINE_FLUSH(destination);
    line() = std::move(pending);
}

int OBJECT_TO_TEXT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                   std::optional<std::string>& text)
{
    ATT_LIST_RESET();
    const int status = OBJECT_OUTPUT(object_name, class_name, tree, kToTextBuffer);
    text = text_buffer();
    return status;
}

std::optional<WriteRefusal> OBJECT_WRITE_REFUSAL(std::string_view object_name, std::string_view class_name,
                                                 const ATTRIBUTE_TREE& tree)
{
    return render(object_name, class_name, tree).refusal;
}

std::optional<WriteRefusal> ATTRIBUTE_WRITE_REFUSAL(std::string_view name, const ATTRIBUTE_ENTRY& entry)
{
    return render([&] { ATTRIBUTE_OUTPUT(std::string(name), entry, kCollect); }, trim_right(std::string(name))).refusal;
}

std::optional<WriteRefusal> KEPT_ATTRIBUTE_WRITE_REFUSAL(const std::vector<std::string>& items, std::size_t first)
{
    return render([&] {
               KeptReader reader{items, first, kCollect};
               KEPT_ATTRIBUTE_OUTPUT(reader);
           })
        .refusal;
}

void report_unwritable_value(std::string_view routine, std::string_view object_name, const WriteRefusal& refusal)
{
    report_refusal(routine, object_name, refusal, " holds a value no object file can hold:");
}

}  // namespace zoral
