// oscheck.cpp — the attribute checker. It walks the items of one object level by level against the
// class tree, rewrites a few items into canonical form (synonyms, single-value sequences, "all",
// legacy item designations) and reports the first error with the object's context.
#include "oscheck.h"

#include <cctype>
#include <functional>
#include <optional>
#include <cmath>
#include <set>
#include <vector>

#include "class_tree.h"
#include "idl_scanner.h"
#include "item_storage.h"
#include "kav_lsi.h"
#include "object_manager.h"
#include "units.h"
#include "vstr.h"

namespace zoral {
namespace {

enum class Context { object, function, command };

struct Reference {
    std::string object, class_name;
    int index = 0;
    std::string referenced, target;
};

struct Check {
    Context context = Context::object;
    std::string name, definition, owner_class;
    bool report_started = false;
    bool warning_issued = false;
    bool sequence_element_mode = false;
    int sequence_count = 0;  // elements announced by the sequence being checked
    bool multi_reflector = false;
    bool polar_origin = false;
    std::vector<Reference> references;
};

Check& chk()
{
    static Check c;
    return c;
}

std::string trim(std::string_view s)
{
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return {};
    size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The next non-comment item, left-adjusted and trimmed; false when the items are used up.
bool read_word(std::string& word)
{
    std::string w;
    int status = 0;
    PARSER_NEXT_WORD(w, status);
    word = trim(w);
    return status == 0;
}

void open_report(std::string_view routine, char letter)
{
    if (letter == 'W' || letter == 'w')
        chk().warning_issued = true;
    if (!chk().report_started) {
        chk().report_started = true;
        KAV_LSI_MESSAGE_PART(routine, (letter == 'W' || letter == 'w') ? "WARNING" : "FATAL", " ", "append");
    }
}

void add_line(const std::string& text) { KAV_LSI_MESSAGE_PART("", "", text, "append"); }

void OSCHECK_ERROR(char letter, const std::string& text)
{
    open_report("OSCHECK_ERROR", letter);
    add_line(text);
}

void OSCHECK_ATTR_ERROR(char letter, const std::string& attribute, const std::string& text)
{
    open_report("OSCHECK_ATTR_ERROR", letter);
    add_line(text);
    if (trim(attribute) != "sequence_element")
        add_line("Attribute  : " + trim(attribute));
}

bool reads_as_number(const std::string& value, std::string_view first_chars, double& v)
{
    return !value.empty() && first_chars.find(value[0]) != std::string_view::npos && read_real_field(value, v);
}

void OSCHECK_ATTRIBUTES(const std::string& end_word, int& status);

// Integer, real and string values: "string", the value, "generic_end".
void check_generic(const std::string& attribute, int kind, int& status)
{
    status = 0;
    std::string first, value, end;
    if (!read_word(first) || !read_word(value) || !read_word(end)) {
        status = 1;
        return;
    }
    double v = 0.0;
    bool ok = first == "string" && end == "generic_end";
    std::string text;
    if (kind == idl_kind::integer) {
        ok = ok && reads_as_number(value, "+-1234567890", v) &&
             std::fabs(v - static_cast<double>(std::llround(v))) <= 1.0e-10;
        text = "Attribute must be an INTEGER without unit!";
    } else if (kind == idl_kind::real) {
        ok = ok && reads_as_number(value, "+-.1234567890", v);
        text = "Attribute must be a REAL without unit!";
    } else {
        text = "Attribute must be a string!";
    }
    if (!ok) {
        OSCHECK_ATTR_ERROR('E', attribute, text);
        status = 1;
    }
}

void OSCHECK_REF(const std::string& attribute, int& status)
{
    status = 0;
    Check& c = chk();
    const int node = idl_current();
    int index = 0;
    IDL_GET_INDEX(index);
    const CLASS_NODE* attr = idl_node(node);
    const CLASS_NODE* target = attr ? idl_node(attr->first_member) : nullptr;
    const std::string target_class = target ? target->name : std::string();
    const int target_kind = target ? target->kind : idl_kind::target;
    std::string first, name, end;
    if (!read_word(first) || first != "reference") {
        OSCHECK_ATTR_ERROR('E', attribute, "Incorrect reference specification");
        status = 1;
        return;
    }
    if (!read_word(name)) {
        status = 1;
        return;
    }
    if (name.empty() && target_kind == idl_kind::target_all) {
        name = "all";
        int st = 0;
        PARSER_REPLACE_ITEM("all", st);
    }
    if (!read_word(end) || end != "generic_end") {
        OSCHECK_ATTR_ERROR('E', attribute, "Incorrect reference specification");
        status = 1;
        return;
    }
    const Reference record{c.name, c.definition, c.sequence_element_mode ? -index : index, name, target_class};
    if ((name == "all" || name == "ALL") && target_kind == idl_kind::target_all) {
        c.references.push_back(record);
        return;
    }
    if (name.empty()) {
        if (target_kind != idl_kind::target_blank && !c.warning_issued)
            OSCHECK_ATTR_ERROR('W', attribute, "Referenced object name is empty string");
        return;
    }
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 0) {
        std::string object_class;
        OM_GET_CLASS(number, object_class, st);
        object_class = trim(object_class);
        if (object_class != target_class) {
            bool compatible = false;
            IDL_CLASS_COMPATIBLE(target_class, object_class, compatible);
            if (!compatible && !OM_IS_GHOST(number) && !OM_IS_DEFINED(number))
                IDL_CLASS_COMPATIBLE(object_class, target_class, compatible);
            idl_go_to(node);
            if (!compatible) {
                open_report("OSCHECK_REF", 'E');
                add_line("Illegal reference " + trim(attribute));
                if (c.context != Context::command)
                    add_line("from object " + c.name);
                add_line("to object " + name);
                add_line("Incompatible classes!");
                status = 1;
                return;
            }
        }
    }
    c.references.push_back(record);
}

void OSCHECK_UNIT(const std::string& attribute, int& status)
{
    status = 0;
    const CLASS_NODE* attr = idl_node(idl_current());
    const CLASS_NODE* series_node = attr ? idl_node(attr->first_member) : nullptr;
    std::string first, value, unit, end;
    double v = 0.0;
    if (!read_word(first) || !read_word(value)) {
        status = 1;
        return;
    }
    if (first != "string" || !reads_as_number(value, "+-.1234567890", v)) {
        OSCHECK_ATTR_ERROR('E', attribute, "Incorrect real value");
        status = 1;
        return;
    }
    if (!read_word(unit)) {
        status = 1;
        return;
    }
    if (unit.empty() || unit == "generic_end") {
        OSCHECK_ATTR_ERROR('E', attribute, "Missing meassurement unit");
        status = 1;
        return;
    }
    // OSCHECK_UNIT_SERIES
    std::string series;
    switch (series_node ? series_node->kind : 0) {
    case idl_kind::length: series = "length"; break;
    case idl_kind::frequency: series = "frequency"; break;
    case idl_kind::conductivity: series = "conductivity"; break;
    case idl_kind::voltage: series = "voltage"; break;
    default: break;
    }
    int flag = 1;
    UNIT_FACTOR(series, unit, flag);
    if (flag != 0) {
        OSCHECK_ATTR_ERROR('E', attribute, "Illegal meassurement unit: " + unit);
        status = 1;
        return;
    }
    if (!read_word(end) || end != "generic_end") {
        OSCHECK_ATTR_ERROR('E', attribute, "Incorrect real value");
        status = 1;
    }
}

// Old item designations of two legacy classes are replaced by their new names, with a warning.
void OSCHECK_MODULE(const std::string& attribute, std::string& item)
{
    item = lower(item);
    const Check& c = chk();
    std::string replacement;
    if (c.multi_reflector && attribute == "method") {
        if (item == "go")
            replacement = "reflection";
        else if (item == "gtd")
            replacement = "diffraction";
    } else if (c.polar_origin && attribute == "status") {
        if (item == "off")
            replacement = "automatic";
        else if (item == "on")
            replacement = "user_defined";
    }
    if (replacement.empty())
        return;
    int st = 0;
    PARSER_REPLACE_ITEM(replacement, st);
    KAV_LSI_ADD_LINE("instead of old designation >" + item + "<");
    KAV_LSI_ADD_LINE("for item attribute >" + attribute + "<");
    KAV_LSI_ADD_LINE("in objects of class >" + c.definition + "<");
    KAV_LSI_MESSAGE("OSCHECK_MODULE", "WARNING", "Use new designation >" + replacement + "<");
    item = replacement;
}

void OSCHECK_ITEM(const std::string& attribute, int& status)
{
    status = 0;
    const int node = idl_current();
    const CLASS_NODE* attr = idl_node(node);
    std::string first, item, word;
    if (!read_word(first) || !read_word(item)) {
        status = 1;
        return;
    }
    if (first != "string" || item.empty()) {
        OSCHECK_ATTR_ERROR('E', attribute, "Missing string >" + (first != "string" ? first : item) + "<");
        status = 1;
        return;
    }
    bool found = true;
    const CLASS_NODE* first_member = attr ? idl_node(attr->first_member) : nullptr;
    if (first_member && first_member->kind == idl_kind::item_element) {
        OSCHECK_MODULE(trim(attribute), item);
        idl_go_to(first_member->number);
        int kind = 0, not_found = 1;
        std::string resolved;
        IDL_FIND_ATTRIBUTE(item, kind, not_found, resolved, true);
        found = not_found == 0;
        idl_go_to(node);
    }
    if (!found) {
        OSCHECK_ATTR_ERROR('E', attribute, "Illegal string >" + item + "<");
        status = 1;
        return;
    }
    if (!read_word(word)) {
        status = 1;
        return;
    }
    if (word == "no_unit_spec" && !read_word(word)) {
        status = 1;
        return;
    }
    if (word != "generic_end") {
        OSCHECK_ATTR_ERROR('E', attribute, "Illegal string >" + word + "<");
        status = 1;
    }
}

void OSCHECK_TABLE(const std::string& attribute, int& status)
{
    status = 0;
    const CLASS_NODE* table = idl_node(idl_current());
    std::string begin, count_word;
    if (!read_word(begin) || !read_word(count_word)) {
        status = 1;
        return;
    }
    if (begin != "table_begin" || count_word.empty()) {
        OSCHECK_ATTR_ERROR('E', attribute, "Missing string >" + (begin != "table_begin" ? begin : count_word) + "<");
        status = 1;
        return;
    }
    double v = 0.0;
    if (!read_real_field(count_word, v) || std::fabs(v) > 1e9) {
        OSCHECK_ATTR_ERROR('E', attribute, "Illegal string >" + count_word + "<");
        status = 1;
        return;
    }
    const long long n = std::llround(v);
    const long long c = table ? std::llround(table->default_value) - 1 : 0;
    if (c <= 0 || n < 0 || n % c != 0) {
        OSCHECK_ATTR_ERROR('E', attribute, "Incorrect number of elements in table!");
        status = 1;
        return;
    }
    const long long rows = n / c;
    std::vector<std::string> types;
    const CLASS_NODE* rows_node = table ? idl_node(table->first_member) : nullptr;
    if (rows_node && rows_node->kind == idl_kind::table_column && trim(rows_node->name) != "*") {
        double required = 0.0;
        if (!read_real_field(rows_node->name, required)) {
            OSCHECK_ATTR_ERROR('E', attribute, "Illegal string >" + count_word + "<");
            status = 1;
            return;
        }
        if (std::llround(required) != rows) {
            OSCHECK_ATTR_ERROR('E', attribute, "Incorrect number of rows in table!");
            status = 1;
            return;
        }
    }
    for (const CLASS_NODE* col = rows_node ? idl_node(rows_node->sister) : nullptr; col; col = idl_node(col->sister))
        types.push_back(col->name);
    std::string cell;
    for (long long r = 1; r <= rows; ++r)
        for (long long k = 1; k <= c; ++k) {
            do {
                if (!read_word(cell)) {
                    status = 1;
                    return;
                }
            } while (cell == kTableNewLine);
            const std::string& type = static_cast<size_t>(k - 1) < types.size() ? types[k - 1] : std::string();
            if (type == "real" || type == "integer") {
                double x = 0.0;
                int st = 0;
                STR_TO_REAL_TEXT(cell, x, st);
                if (st != 0) {
                    OSCHECK_ATTR_ERROR('E', attribute,
                                       "Expecting number but string found in table row " + std::to_string(r) +
                                           ", col " + std::to_string(k));
                    status = 1;
                    return;
                }
            }
        }
    do {
        if (!read_word(cell)) {
            status = 1;
            return;
        }
    } while (cell == kTableNewLine);
    if (cell != "table_end") {
        OSCHECK_ATTR_ERROR('E', attribute, "Illegal string >" + cell + "<");
        status = 1;
    }
}

void OSCHECK_FOREIGN(const std::string& attribute, int& status)
{
    status = 0;
    int parent_kind = 0, st = 0;
    IDL_GET_PARENT_KIND(parent_kind, st);
    if (st == 0 && parent_kind == idl_kind::structure) {
        OSCHECK_ATTR_ERROR('E', attribute, "Invalid attribute in struct!");
        status = 1;
        return;
    }
    LsiState& ls = lsi();
    if (foreign_summary_due()) {
        foreign_summary_due() = false;
        const bool suppressed = ls.log_suppressed;
        ls.log_suppressed = true;
        KAV_LSI_ADD_LINE("check log file for details");
        KAV_LSI_MESSAGE("OM_CREATE_OBJECT", "WARNING", "Foreign objects/attributes found in kob file -");
        ls.log_suppressed = suppressed;
    }
    const int threshold = ls.display_threshold;
    ls.display_threshold = 3;
    KAV_LSI_MESSAGE_PART("OSCHECK_ATTRIBUTES", "WARNING", " ", "append");
    KAV_LSI_MESSAGE_PART("", "", "Foreign attribute >" + trim(attribute) + "<", "append");
    KAV_LSI_MESSAGE_PART("", "", "In object : " + chk().name, "flush");
    ls.display_threshold = threshold;
    std::string first, word;
    if (!read_word(first)) {
        status = 1;
        return;
    }
    const std::string end = first == "struct_begin"     ? "struct_end"
                            : first == "sequence_begin" ? "sequence_end"
                            : first == "table_begin"    ? "table_end"
                                                        : "generic_end";
    do {
        if (!read_word(word)) {
            status = 1;
            return;
        }
    } while (word != end);
}

// Members without default of a struct that is a sequence element owe a value.
void mark_members(int struct_node, bool mark)
{
    const CLASS_NODE* s = idl_node(struct_node);
    for (const CLASS_NODE* m = s ? idl_node(s->first_member) : nullptr; m; m = idl_node(m->sister)) {
        if (std::llround(m->default_value) != kUnsetDefaultInt)
            continue;
        idl_go_to(m->number);
        mark ? IDL_MARK() : IDL_UNMARK();
    }
    idl_go_to(struct_node);
}

void OSCHECK_STRUCT(const std::string& attribute, int& status)
{
    status = 0;
    const int node = idl_current();
    std::string word;
    if (!read_word(word)) {
        status = 1;
        return;
    }
    if (word != "struct_begin") {
        OSCHECK_ATTR_ERROR('E', attribute, "Attribute must be a STRUCT");
        status = 1;
        return;
    }
    const bool element = chk().sequence_element_mode;
    if (element)
        mark_members(node, true);
    OSCHECK_ATTRIBUTES("struct_end", status);
    idl_go_to(node);
    if (status == 0 && chk().sequence_element_mode) {
        const CLASS_NODE* s = idl_node(node);
        for (const CLASS_NODE* m = s ? idl_node(s->first_member) : nullptr; m; m = idl_node(m->sister))
            if (m->mark) {
                idl_go_to(m->number);
                IDL_UNMARK();
                idl_go_to(node);
                OSCHECK_ERROR('E', "Value required for member " + trim(m->name.substr(0, 80)));
                status = 1;
                break;
            }
    }
    if (status != 0) {
        OSCHECK_ATTR_ERROR('E', attribute, "Error in struct member");
        status = 1;
    }
}

std::string right4(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}

void OSCHECK_SEQUENCE(const std::string& attribute, int& status)
{
    status = 0;
    Check& c = chk();
    const int node = idl_current();
    std::string word;
    if (!read_word(word)) {
        status = 1;
        return;
    }
    if (word != "sequence_begin") {
        // One value given without the sequence form: it becomes a sequence of one element.
        int s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        std::optional<std::string> count = std::string(23, ' ') + "1";
        std::optional<std::string> again = word;
        PARSER_REPLACE_ITEM("sequence_begin", s1);
        PARSER_INSERT_ITEM(count, s2);
        PARSER_INSERT_ITEM(again, s3);
        PARSER_REREAD_CURRENT(s4);
        if (s1 || s2 || s3 || s4) {
            OSCHECK_ATTR_ERROR('E', attribute, "Failed to ammend OQL-storage");
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        c.sequence_count = 1;
        OSCHECK_ATTRIBUTES("sequence_x", status);
        if (status == 0) {
            std::optional<std::string> end = std::string("sequence_end");
            PARSER_INSERT_ITEM(end, s1);
        }
    } else {
        std::string count;
        double v = 0.0;
        if (!read_word(count)) {
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        if (!reads_as_number(count, "+-1234567890", v) || v != std::round(v) || v < 0 || v > 1e9) {
            OSCHECK_ATTR_ERROR('E', attribute, "Illegal no. of sequence elements (internal)");
            status = 1;
            c.sequence_element_mode = false;
            return;
        }
        c.sequence_count = static_cast<int>(v);
        OSCHECK_ATTRIBUTES("sequence_end", status);
    }
    idl_go_to(node);
    if (status != 0) {
        OSCHECK_ATTR_ERROR('E', attribute, "Error in sequence element no." + right4(status));
        status = 1;
    }
    c.sequence_element_mode = false;
}

void check_value(const std::string& word, int kind, int& status)
{
    switch (kind) {
    case idl_kind::integer:
    case idl_kind::real:
    case idl_kind::string: check_generic(word, kind, status); break;
    case idl_kind::structure: OSCHECK_STRUCT(word, status); break;
    case idl_kind::sequence: OSCHECK_SEQUENCE(word, status); break;
    case idl_kind::reference: OSCHECK_REF(word, status); break;
    case idl_kind::real_unit: OSCHECK_UNIT(word, status); break;
    case idl_kind::item: OSCHECK_ITEM(word, status); break;
    case idl_kind::table: OSCHECK_TABLE(word, status); break;
    default:
        OSCHECK_ATTR_ERROR('E', word, "Incorrect attrb.type (internal)");
        status = 1;
    }
}

void OSCHECK_ATTRIBUTES(const std::string& end_word, int& status)
{
    Check& c = chk();
    status = 0;
    const int container = idl_current();
    const bool sequence_level = end_word == "sequence_end" || end_word == "sequence_x";
    const int expected = end_word == "sequence_x" ? 1 : c.sequence_count;
    int elements = 0;
    std::string word;
    if (sequence_level) {
        word = "sequence_element";
        c.sequence_element_mode = true;
        if (expected == 0) {  // an announced count of 0: the end word follows at once
            c.sequence_element_mode = false;
            if (!read_word(word)) {
                status = 1;
                return;
            }
        }
    } else if (!read_word(word)) {
        status = 1;
        return;
    }
    int st = 0;
    IDL_TO_CHILD(st);
    const bool has_members = st == 0;
    std::set<std::string> seen;
    const bool check_polar = c.definition == "tabulated_rim_xy";
    while (word != end_word) {
        int kind = 0, not_found = 1;
        std::string resolved;
        if (has_members)
            IDL_FIND_ATTRIBUTE(word, kind, not_found, resolved);
        if (not_found) {
            if (c.context != Context::object) {
                KAV_LSI_MESSAGE("OSCHECK_ATTRIBUTES", "FATAL", "Illegal function argument >" + word + "<");
                c.report_started = true;
                status = 1;
                break;
            }
            OSCHECK_FOREIGN(word, status);
            if (status != 0)
                break;
        } else {
            if (!resolved.empty()) {
                word = resolved;
                int rs = 0;
                PARSER_REPLACE_ITEM(word, rs);
                if (rs != 0) {
                    OSCHECK_ERROR('E', "Attribute >Synonym update " + c.name + " failed!");
                    status = 1;
                    break;
                }
            }
            if (word != "sequence_element") {
                if (seen.count(word)) {
                    OSCHECK_ERROR('E', "Attribute >" + word + "< is defined more than once!");
                    status = 1;
                    break;
                }
                seen.insert(word);
            }
            const int member = idl_current();
            const bool was_polar = c.polar_origin;
            if (check_polar && word == "polar_origin")
                c.polar_origin = true;
            check_value(word, kind, status);
            c.polar_origin = was_polar;
            idl_go_to(member);
            if (word == "sequence_element" && elements + 1 >= expected)
                c.sequence_element_mode = false;
            if (status != 0) {
                if (sequence_level)
                    status = elements + 1;
                else
                    status = 1;
                break;
            }
            IDL_UNMARK();
        }
        if (sequence_level) {
            ++elements;
            if (end_word == "sequence_x")
                break;
            if (elements < expected)
                continue;  // the next element, under the same word
        }
        if (!read_word(word)) {
            status = 1;
            break;
        }
    }
    idl_go_to(container);
}

void walk_from(int definition, const std::function<bool(int node, int level_change)>& visit)
{
    idl_go_to(definition);
    // A definition has fewer nodes than the node table; the bound keeps a broken tree finite.
    for (int steps = 0; steps <= kMaxNodes; ++steps) {
        std::string name;
        int length = 0, kind = 0, change = 0;
        double value = 0.0;
        IDL_WALK_NEXT(name, length, kind, value, change);
        const int now = idl_current();
        if (now == definition)
            return;
        if (!visit(now, change))
            return;
    }
}

void OSCHECK_MARK_REQUIRED(int definition)
{
    walk_from(definition, [](int node, int) {
        const CLASS_NODE* n = idl_node(node);
        idl_go_to(node);
        if (n && std::llround(n->default_value) == kUnsetDefaultInt)
            IDL_MARK();
        else
            IDL_UNMARK();
        return true;
    });
}

void OSCHECK_REQUIRED(int definition, int& required)
{
    required = 0;
    int missing = 0;
    int skip_depth = 0;  // inside an optional sequence while below 0
    bool skipping = false;
    walk_from(definition, [&](int node, int change) {
        if (skipping) {
            skip_depth += change;
            if (skip_depth >= 0)
                skipping = false;
        }
        const CLASS_NODE* n = idl_node(node);
        idl_go_to(node);
        if (n && n->mark) {
            IDL_UNMARK();
            if (!skipping) {
                missing = node;
                return false;
            }
        }
        if (!skipping && n && n->kind == idl_kind::sequence && std::llround(n->default_value) == 0) {
            skipping = true;
            skip_depth = 0;
        }
        return true;
    });
    if (missing == 0)
        return;
    required = 1;
    const CLASS_NODE* m = idl_node(missing);
    OSCHECK_ATTR_ERROR('W', m->name, "Value required for attribute (no default)");
    for (const CLASS_NODE* up = idl_node(m->parent); up && up->kind > 0 && up->kind != idl_kind::function;
         up = idl_node(up->parent)) {
        if (up->kind == idl_kind::structure) {
            const CLASS_NODE* owner = idl_node(up->parent);
            const bool element = owner && owner->kind == idl_kind::sequence;
            add_line("In struct  : " + (element ? std::string() : up->name));
        } else if (up->kind == idl_kind::sequence) {
            add_line("In sequence: " + up->name);
        }
    }
}

}  // namespace

void OSCHECK_CONTEXT(std::string_view name, std::string_view definition, bool check_required, char kind_letter,
                     int& status)
{
    Check& c = chk();
    c.report_started = false;
    c.warning_issued = false;
    c.sequence_element_mode = false;
    c.name = trim(name);
    c.definition = trim(definition);
    c.owner_class.clear();
    c.polar_origin = false;
    bool found = false;
    std::string resolved;
    if (kind_letter == 'O') {
        IDL_FIND_CLASS(c.definition, found, resolved);
        if (!found) {
            status = -1;
            return;
        }
        c.context = Context::object;
    } else {
        IDL_FIND_FUNCTION(c.definition, c.owner_class, found, resolved);
        if (!found) {
            status = 1;
            return;
        }
        c.context = c.name == "xxx_Command_line" ? Context::command : Context::function;
    }
    c.multi_reflector = c.context == Context::object && c.definition == "multi_reflector_gtd";
    const int definition_node = idl_current();
    if (check_required)
        OSCHECK_MARK_REQUIRED(definition_node);
    c.references.clear();
    idl_go_to(definition_node);
    OSCHECK_ATTRIBUTES("end_of_object", status);
    int required = 0;
    if (status == 0 && check_required)
        OSCHECK_REQUIRED(definition_node, required);
    idl_go_to(definition_node);
    if (status != 0 || required != 0 || c.warning_issued) {
        switch (c.context) {
        case Context::object:
            add_line("In object  : " + c.name);
            KAV_LSI_MESSAGE_PART("", "", "Of class   : " + c.definition, "flush");
            break;
        case Context::function:
            add_line("In function: " + c.name);
            KAV_LSI_MESSAGE_PART("", "", "Of class   : " + c.definition, "flush");
            break;
        case Context::command:
            add_line("In arguments to function: " + c.definition);
            KAV_LSI_MESSAGE_PART("", "", "Of class : " + c.owner_class, "flush");
            break;
        }
        c.references.clear();  // a check that reported anything hands no references on
    }
    if (status != 0)
        status = 1;
}

void OSCHECK_NEXT_REFERENCE(std::string& object_name, std::string& class_name, int& attribute_index,
                            std::string& referenced_name, std::string& target_class, int& status)
{
    Check& c = chk();
    if (c.references.empty()) {
        status = -1;
        return;
    }
    const Reference r = c.references.back();
    c.references.pop_back();
    object_name = r.object;
    class_name = r.class_name;
    attribute_index = r.index;
    referenced_name = r.referenced;
    target_class = r.target;
    status = 0;
}

}  // namespace zoral
