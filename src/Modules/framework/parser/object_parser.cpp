// object_parser.cpp — PARSER: the two-pass grammar of object text over the tokenizer's tokens,
// storing items in the storing pass, and the parser's error report.
#include "framework/parser/object_parser.h"

#include <cerrno>

#include "base/platform/file_faults.h"
#include "base/report/kav_lsi.h"
#include "base/strings/control_characters.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_text_state.h"
#include "framework/parser/prefixed_names.h"
#include "framework/parser/token_form.h"

namespace zoral {
namespace {

using namespace object_text;

// ---- grammar -------------------------------------------------------------------------------

bool ok() { return run().status == 0; }
const std::string& cls() { return tk().token_class; }
bool is_name() { return cls() == "namestring"; }
bool is_text() { return cls().find("string") != std::string::npos; }
bool is_unit() { return cls() == "namestring" || cls() == "unitidstring"; }
bool is_cell() { return cls() == "number" || is_text(); }
void next() { PARSER_NEXT_TOKEN(); }
void error(std::string_view m, bool illegal_name = false) { parser_error(m, illegal_name); }

// Reads the token after a construct's word, which must be "(", and the token after that. false
// when a read failed or the "(" is missing (reported). at_parenthesis runs in the storing pass
// while the "(" is the current token: a comment pending then stood between the word and the "(".
template <typename AtParenthesis>
bool open_parenthesis(const AtParenthesis& at_parenthesis)
{
    next();
    if (!ok())
        return false;
    if (cls() != "(") {
        error("Missing left parenthesis");
        return false;
    }
    if (storing())
        at_parenthesis();
    next();
    return ok();
}

bool open_parenthesis()
{
    return open_parenthesis([] {});
}

// The comma-separated list inside parentheses, from its first element on: element parses one
// element at the current token, at the start and after each comma that is not followed by another
// comma or by ")" (so empty places are skipped). The list must end at ")", which is left current;
// anything else is reported as separator_error. false when the list failed (already reported).
template <typename ParseElement>
bool parse_list(const ParseElement& element, std::string_view separator_error)
{
    element();
    while (ok() && cls() == ",") {
        next();
        if (!ok())
            return false;
        if (cls() != "," && cls() != ")")
            element();
    }
    if (!ok())
        return false;
    if (cls() != ")") {
        error(separator_error);
        return false;
    }
    return true;
}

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
    if (!open_parenthesis())
        return;
    if (is_name()) {
        if (storing()) {
            const auto& prefix = parser_prefix();
            store_item(prefix ? prefixed_read_name(*prefix, tk().token_text) : tk().token_text);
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
    if (storing())
        store_item("table_begin");
    // A comment between the word and the "(" is stored before the count, behind its marker.
    if (!open_parenthesis([&] {
            store_opening_comment();
            store_item(right_aligned(count, 24));
        }))
        return;
    if (!storing())
        count = 0;
    // A line end after a cell is kept as a mark after it, once, wherever between that cell and the
    // next token it was crossed: a table the class does not know is written back in its rows.
    bool after_cell = false;
    auto line_end = [&] {
        if (storing() && after_cell) {
            // The mark ends the row before the cell just read: a quoted cell's quote marker, stored
            // when the cell was read, stays with the cell.
            if (!parser_items_insert_before_quote_marker(std::string(kTableNewLine)))
                store_item(std::string(kTableNewLine));
        }
        after_cell = false;
    };
    while (is_cell()) {
        if (tk().break_before)
            line_end();
        if (!storing())
            ++count;
        else
            store_item(tk().token_text);
        after_cell = true;
        if (tk().new_line)
            line_end();
        do {
            next();
            if (!ok())
                return;
            if (tk().break_before || (cls() == "," && tk().new_line))
                line_end();
        } while (cls() == ",");
    }
    if (cls() != ")")
        return error("Missing right parenthesis");
    // A comment in a table without cells stays in it; one after a cell is stored with that cell's
    // row mark.
    if (storing())
        store_item("table_end", count == 0);
    next();
}

void parse_field();

void parse_struct()
{
    if (storing())
        store_item("struct_begin");
    if (!open_parenthesis(store_opening_comment))
        return;
    if (!parse_list(parse_field, "Missing or illegal attrb. separator"))
        return;
    // A comment after the last field stays inside the struct: it is stored before the end.
    if (storing())
        store_item("struct_end");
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
    if (storing())
        store_item("sequence_begin");
    if (!open_parenthesis([&] {
            store_opening_comment();
            store_item(right_aligned(r.sequence_counts[index - 1], 24));
        }))
        return;
    // The checking pass counts the elements for the count item of the storing pass.
    if (!storing())
        r.sequence_counts[index - 1] = 0;
    const auto counted_element = [&] {
        if (!storing())
            ++r.sequence_counts[index - 1];
        parse_element();
    };
    if (!parse_list(counted_element, "Missing element separator"))
        return;
    // A comment after the last element stays inside the sequence.
    if (storing())
        store_item("sequence_end");
    next();
}

// An attribute's or field's name and the colon that may follow it. false when the name is
// missing (reported) or a read failed. list_end: the item that ends the list the name stands in
// ("end_of_object", "struct_end"); the readers of the items would take a name of that text for the
// end, and lose what follows, so it is no name there.
bool parse_name_and_colon(std::string_view list_end)
{
    run().attribute.clear();  // a name refused here is no attribute's value
    if (!is_name() || to_lower(tk().token_text) == list_end) {
        error("Illegal attribute name", true);
        return false;
    }
    run().attribute = to_lower(tk().token_text);
    if (storing())
        store_item(run().attribute);
    next();
    if (ok() && cls() == ":")
        next();
    return ok();
}

void parse_field()
{
    if (!parse_name_and_colon("struct_end"))
        return;
    if (!parse_simple_value(false))
        error("Illegal struct attribute");
}

void parse_attribute()
{
    if (!parse_name_and_colon("end_of_object"))
        return;
    if (cls() == "sequence")
        parse_sequence();
    else if (!parse_simple_value(true))
        error("Illegal attribute construct");
}

void parse_object()
{
    run().attribute.clear();
    if (!is_name())
        return error("Illegal object name", true);
    if (storing())
        store_item("object " + tk().token_text, true, true);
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
        store_item(to_lower(tk().token_text));
    if (!open_parenthesis())
        return;
    if (is_name()) {
        if (!parse_list(parse_attribute, "Missing or illegal separator"))
            return;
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
        t.at_start = true;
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
        std::string text =
            std::string(colon == std::string_view::npos ? message : message.substr(colon + 1)) + " near line " + number;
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
    std::string second, length, attribute;
    const std::string current = trim_right(t.raw, " \t"), previous = trim_right(t.previous_raw, " \t");
    if (illegal_name) {
        second = "Illegal name was: " + shown_with_escapes(current.substr(0, 61));
        // A name refused for its length alone says so: the line above shows only its start. A
        // referenced name is told with the attribute that names it.
        length = long_name_refusal_of(t.token_text);
        if (!length.empty() && !r.attribute.empty())
            attribute = "Attribute  : " + r.attribute;
    } else if (t.file_mode && !current.empty() && !previous.empty()) {
        second = std::string(17, ' ') + "- look near '" + shown_with_escapes(previous);
        if (second.size() < 70)
            second += "' and '" + shown_with_escapes(current) + "'";
        if (second.size() > 79) {
            second.resize(79);
            second[78] = '\'';
        }
    } else {
        second = " ";
    }
    KAV_LSI_MESSAGE_PART("PARSER", "FATAL", first, "append");
    if (t.file_mode) {
        KAV_LSI_MESSAGE_PART("PARSER", "FATAL", second, "append");
        if (!length.empty())
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", length, "append");
        if (!attribute.empty())
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", attribute, "append");
        KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "in file " + t.file_name, "flush");
    } else {
        if (!length.empty())
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", second, "append");
        if (!attribute.empty())
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", length, "append");
        KAV_LSI_MESSAGE_PART("PARSER", "FATAL", !attribute.empty() ? attribute : (length.empty() ? second : length),
                             "flush");
    }
    r.status = 1;
}

namespace {

// One run of PARSER: the file `name` in file mode, else head and then body, read where they stand.
void parse_input(std::string_view name, std::string_view head, std::string_view body, std::string_view mode,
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
        const std::string file_name = trim_right(std::string(name), " \t");
        FileFault fault = t.file.open(file_name);
        if (fault.error == 0)
            fault = binary_content_fault(t.file);
        if (fault.error == ENOENT) {
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "KOB file does not exist!", "append");
            KAV_LSI_MESSAGE_PART("PARSER", "FATAL", "File name:" + shown_with_escapes(file_name), "flush");
            error_flag = 1;
            return;
        }
        // A loop of links, a name too long, a folder, a fifo or a device, a binary file: said so.
        if (fault.error != 0) {
            t.file.close();
            KAV_LSI_MESSAGE("PARSER", "FATAL", file_fault_text("KOB file", file_name, fault));
            error_flag = 1;
            return;
        }
        t.file_name = file_name;
    } else {
        t.text.assign(head, body);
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
        parser_items_append(t.pending_comment, ItemKind::comment);
        t.pending_comment.clear();
        t.pending = false;
    }
    if (error_flag != 0)
        parser_items_clear();
    t.text.clear();  // the caller's text is its own again
}

}  // namespace

void PARSER(std::string_view name, const std::optional<std::string>& text, std::string_view mode, int& error_flag)
{
    parse_input(name, {}, text ? std::string_view(*text) : std::string_view(), mode, error_flag);
}

bool PARSER_FILE_ENDS_IN_COMMENT(std::string_view name)
{
    Tokenizer& t = tk();
    Run& r = run();
    const bool blank_first = r.blank_first;
    r = Run{};
    r.blank_first = blank_first;
    r.first_error = true;  // a report counts as made: nothing comes out
    r.mode_word = "file";
    if (t.file.is_open())
        t.file.close();
    t = Tokenizer{};
    parser_items_clear();
    t.file_mode = true;
    t.file_name = trim_right(std::string(name), " \t");
    if (t.file.open(t.file_name).error != 0)
        return false;
    start_pass();
    while (r.status == 0)
        PARSER_NEXT_TOKEN();
    const bool open = r.status == 3;
    t.file.close();
    r = Run{};
    r.blank_first = blank_first;
    return open;
}

void PARSER_TEXT(std::string_view head, std::string_view text, int& error_flag)
{
    parse_input({}, head, text, "string", error_flag);
}

}  // namespace zoral