// object_writer.cpp — OBJECT_OUTPUT and its pieces; the output line and its destinations.
#include "framework/attributes/object_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "framework/parser/item_storage.h"
#include "util/file_units.h"

namespace zoral {
namespace {

constexpr size_t kLineWidth = 110;
constexpr std::string_view kQuoteFree = "-*.$%&_/\\^";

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

std::optional<std::string>& output_prefix()
{
    static std::optional<std::string> p;
    return p;
}

std::string without_prefix(const std::string& name)
{
    const auto& p = output_prefix();
    if (p && !p->empty() && name.rfind(*p, 0) == 0)
        return name.substr(p->size());
    return name;
}

void append(std::string_view piece, int dest, bool no_wrap = false) { OUTPUT_LINE_APPEND(piece, dest, no_wrap); }
void flush(int dest) { OUTPUT_LINE_FLUSH(dest); }

std::string name_column(const std::string& name_in)
{
    std::string name = trim_right(name_in);
    if (name.size() < 16)
        name.resize(16, ' ');
    return "  " + name + " : ";
}

std::string quoted(std::string text)
{
    int length = 0;
    TEXT_QUOTE(text, length);
    return text;
}

void GEN_OUTPUT(const GENERIC_VALUE& g, int dest)
{
    if (comment_counts(g.comment))
        append(g.comment, dest);
    switch (g.value_kind) {
    case att::integer:
        append(std::to_string(g.int_field), dest);
        break;
    case att::real:
        append(real_text(g.real), dest);
        break;
    case att::text:
        append(quoted(g.text), dest);
        break;
    case att::reference:
        append("ref(" + trim_right(without_prefix(trim_right(g.text))) + ")", dest);
        break;
    case att::real_unit: {
        std::string unit = trim_right(g.text);
        unit.erase(0, std::min(unit.size(), unit.find_first_not_of(' ')));
        append(real_text(g.real) + " " + unit, dest);
        break;
    }
    default:
        break;
    }
}

void STRUCT_OUTPUT(const STRUCT_VALUE& s, int dest)
{
    if (comment_counts(s.comment))
        append(s.comment, dest);
    append("struct(", dest);
    for (int i = 0; i < s.count(); ++i) {
        if (i > 0)
            append(", ", dest);
        const ATTRIBUTE_ENTRY& m = s.members[i];
        if (comment_counts(m.comment))
            append(m.comment, dest);
        append(trim_right(s.names[i]) + ": ", dest);
        if (m.generic)
            GEN_OUTPUT(*m.generic, dest);
    }
    append(")", dest);
}

void SEQ_OUTPUT(const SEQUENCE_VALUE& q, int dest)
{
    if (q.element_type == att::elements_struct) {
        append("sequence", dest);
        if (comment_counts(q.comment))
            append(q.comment, dest);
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
        flush(dest);
        append("    )", dest);
        return;
    }
    if (comment_counts(q.comment))
        append(q.comment, dest);
    append("sequence(", dest);
    for (size_t i = 0; i < q.generics.size(); ++i) {
        if (i > 0)
            append(",", dest);
        GEN_OUTPUT(q.generics[i], dest);
    }
    append(")", dest);
}

void TABLE_ROW_OUTPUT(const STRUCT_VALUE& row, int dest)
{
    if (comment_counts(row.comment))
        append(row.comment, dest);
    for (const ATTRIBUTE_ENTRY& cell : row.members) {
        if (!cell.generic)
            continue;
        const GENERIC_VALUE& g = *cell.generic;
        if (g.value_kind == att::text)
            append(quoted(g.text) + "  ", dest, true);
        else if (g.value_kind == att::integer)
            append(table_integer_text(g.int_field) + "  ", dest, true);
        else if (g.value_kind == att::real)
            append(table_real_text(g.real) + "  ", dest, true);
    }
}

void TABLE_OUTPUT(const SEQUENCE_VALUE& q, int dest)
{
    append("table", dest);
    if (comment_counts(q.comment))
        append(q.comment, dest);
    flush(dest);
    append("    (", dest);
    flush(dest);
    for (const STRUCT_VALUE& row : q.structs) {
        append("    ", dest);
        TABLE_ROW_OUTPUT(row, dest);
        flush(dest);
    }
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
    std::string take_output()
    {
        std::string item = take();
        while (OBJECT_ITEM_IS_COMMENT(item)) {
            append(item, dest);
            item = take();
        }
        return item;
    }
};

void KEPT_GEN_OUTPUT(KeptReader& r, const std::string& kind)
{
    if (kind == "string") {
        append(quoted(r.take()), r.dest);
    } else if (kind == "reference") {
        const std::string name = r.take();
        append("ref(" + (trim_right(name).empty() ? std::string(" ") : name) + ")", r.dest);
    }
    const std::string next = r.take();
    if (trim_right(next) != "generic_end") {
        append(" " + trim_right(next).substr(0, 40), r.dest);
        r.take();
    }
}

void KEPT_STRUCT_OUTPUT(KeptReader& r)
{
    append("struct(", r.dest);
    bool first = true;
    while (r.more()) {
        const std::string item = r.take_output();
        if (trim_right(item) == "struct_end") {
            append(")", r.dest);
            return;
        }
        if (!first)
            append(",", r.dest);
        first = false;
        append(trim_right(item).substr(0, 134) + ": ", r.dest);
        const std::string kind = r.take();
        if (kind == "string" || kind == "reference")
            KEPT_GEN_OUTPUT(r, kind);
    }
    append(")", r.dest);
}

int count_of(const std::string& item) { return static_cast<int>(std::lround(std::strtod(item.c_str(), nullptr))); }

void KEPT_SEQ_OUTPUT(KeptReader& r)
{
    const int n = count_of(r.take());
    std::string kind = r.take_output();
    if (trim_right(kind) == "struct_begin") {
        append("sequence", r.dest);
        flush(r.dest);
        append("    (", r.dest);
        flush(r.dest);
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                append(",", r.dest);
                flush(r.dest);
            }
            append("    ", r.dest);
            KEPT_STRUCT_OUTPUT(r);
            r.take();
        }
        flush(r.dest);
        append("    )", r.dest);
        return;
    }
    append("sequence(", r.dest);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            append(",", r.dest);
        KEPT_GEN_OUTPUT(r, trim_right(kind));
        kind = r.take();
    }
    append(")", r.dest);
}

void KEPT_TABLE_OUTPUT(KeptReader& r)
{
    const int n = count_of(r.take());
    append("table", r.dest);
    flush(r.dest);
    append("    (", r.dest);
    flush(r.dest);
    // The rows are the lines the table was read in (a long one is wrapped between cells), and text
    // for the parser marks each row's end as a line end. A comment stays where it stood and is no cell.
    auto row_end = [&] {
        if (r.dest == kToTextBuffer && !line().empty() && !line().ends_with("%&%"))
            append("%&%", r.dest, true);
        flush(r.dest);
    };
    bool line_start = true;
    int cells = 0;
    while (r.more()) {
        const std::string item = r.take();
        if (cells == n && trim_right(item) == "table_end")
            break;
        if (item == kTableNewLine) {
            row_end();
            line_start = true;
        } else if (OBJECT_ITEM_IS_COMMENT(item)) {
            append((line_start ? "" : "  ") + item, r.dest);
        } else if (cells < n) {
            append((line_start ? "    " : "  ") + quoted(item), r.dest);
            line_start = false;
            ++cells;
        }
    }
    row_end();
    append("    )", r.dest);
}

void KEPT_ATTRIBUTE_OUTPUT(KeptReader& r)
{
    const std::string name = r.take_output();
    append(name_column(trim_right(name).substr(0, 142)), r.dest);
    const std::string kind = trim_right(r.take_output());
    if (kind == "struct_begin")
        KEPT_STRUCT_OUTPUT(r);
    else if (kind == "sequence_begin")
        KEPT_SEQ_OUTPUT(r);
    else if (kind == "table_begin")
        KEPT_TABLE_OUTPUT(r);
    else
        KEPT_GEN_OUTPUT(r, kind);
}

// An empty sequence cannot be read back (the grammar needs one element): it is not written, and
// its default applies when the object is read again.
bool writable(const ATTRIBUTE_ENTRY& e)
{
    return !(e.element_kind == att::sequence && e.sequence && e.sequence->count == 0 && e.sequence->generics.empty() &&
             e.sequence->structs.empty());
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
        // The attribute as one screen line: written to memory, then shown.
        const std::string saved = text_buffer();
        text_buffer().clear();
        ATTRIBUTE_OUTPUT(tree.names[i], tree.entries[i], kToTextBuffer);
        flush(kToTextBuffer);
        KAV_LSI_PROGRESS_LINE(text_buffer());
        text_buffer() = saved;
    }
    KAV_LSI_PROGRESS_LINE(" ");
    KAV_LSI_PROGRESS_LINE(")");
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
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9e", std::fabs(value));  // d.ddddddddde+XX
        std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 9);
        const int e = std::atoi(buf + 12);
        const std::string sign = value < 0 ? "-" : "";
        if (e >= -1 && e <= 9) {
            if (e == -1)
                text = sign + "0." + digits;
            else
                text = sign + digits.substr(0, e + 1) + "." + digits.substr(e + 1);
        } else {
            const int x = e + 1;
            char exp[16];
            std::snprintf(exp, sizeof exp, std::abs(x) >= 100 ? "%+04d" : "E%+03d", x);
            text = sign + "0." + digits + exp;
        }
    }
    // Strip trailing zeros of the mantissa, keeping one digit after the point.
    const size_t start = text[0] == '-' ? 1 : 0;
    size_t end = text.find_first_of("-+eE", start + 1);
    if (end == std::string::npos)
        end = text.size();
    std::string mantissa = text.substr(0, end), exponent = text.substr(end);
    while (mantissa.size() >= 2 && mantissa.back() == '0' && mantissa[mantissa.size() - 2] != '.')
        mantissa.pop_back();
    if (!exponent.empty() && exponent[0] != 'E' && exponent[0] != 'e')
        exponent.insert(0, "E");
    return mantissa + exponent;
}

std::string table_real_text(double value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10E", value);
    std::string s = buf;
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
    bool plain = !text.empty();
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && kQuoteFree.find(c) == std::string_view::npos) {
            plain = false;
            break;
        }
    if (!plain)
        text = "\"" + text + "\"";
    length = static_cast<int>(text.size());
}

bool OBJECT_ITEM_IS_COMMENT(std::string_view item)
{
    return (item.size() >= 2 && (item.substr(0, 2) == "//" || item.substr(0, 2) == "/*")) || item.substr(0, 3) == "%&%";
}

void OUTPUT_LINE_APPEND(std::string_view text, int destination, bool no_wrap)
{
    if (line().size() + text.size() > kLineWidth && !no_wrap)
        OUTPUT_LINE_FLUSH(destination);
    line() += text;
}

void OUTPUT_LINE_FLUSH(int destination)
{
    std::string& l = line();
    if (l.empty())
        return;
    if (destination == kToTextBuffer) {
        OUTPUT_TEXT_APPEND(l);
    } else if (destination > 0) {
        size_t start = 0;
        while (start <= l.size()) {
            const size_t mark = l.find("%&%", start);
            const size_t end = mark == std::string::npos ? l.size() : mark;
            if (end > start)
                unit_write_line(destination, std::string_view(l).substr(start, end - start));
            if (mark == std::string::npos)
                break;
            start = mark + 3;
        }
    }
    l.clear();
}

void OUTPUT_TEXT_APPEND(std::string_view text) { text_buffer() += text; }

void OUTPUT_TEXT_LENGTH(int& length) { length = static_cast<int>(text_buffer().size()); }

void ATT_LIST_RESET() { text_buffer().clear(); }

const std::string& attribute_text_buffer() { return text_buffer(); }

void OBJECT_OUTPUT_PREFIX_SET(std::string_view prefix) { output_prefix() = trim_right(std::string(prefix)); }

void OBJECT_OUTPUT_PREFIX_CLEAR() { output_prefix().reset(); }

void OBJECT_OUTPUT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                   int destination)
{
    if (destination == kToScreen)
        return screen_output(object_name, class_name, tree);
    const int dest = destination;
    const std::string name = trim_right(std::string(object_name));
    if (comment_counts(tree.comment))
        append(tree.comment, dest);
    std::string shown = without_prefix(name);
    shown.resize(name.size() + 2, ' ');
    append(shown, dest);
    append(trim_right(std::string(class_name)) + "  ", dest);
    bool opened = false, any_attribute = false;
    for (int i = 0; i < tree.count(); ++i) {
        if (!tree.given[i] || !writable(tree.entries[i]))
            continue;
        const std::string& comment = tree.entries[i].comment;
        if (!opened) {
            if (comment_counts(comment)) {
                append(comment, dest);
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
                append(comment, dest);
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
                append(kept.take(), dest);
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
    flush(dest);
    append(")", dest);
    flush(dest);
    append(" ", dest);
    flush(dest);
}

void OBJECT_TO_TEXT(std::string_view object_name, std::string_view class_name, const ATTRIBUTE_TREE& tree,
                    std::optional<std::string>& text)
{
    ATT_LIST_RESET();
    OBJECT_OUTPUT(object_name, class_name, tree, kToTextBuffer);
    text = text_buffer();
}

}  // namespace zoral
