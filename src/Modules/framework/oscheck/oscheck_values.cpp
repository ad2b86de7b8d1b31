// oscheck_values.cpp — the checks of reference, real-with-unit, item and table values, the legacy
// item designations, and the handling of attributes a class does not define.
#include <cctype>
#include <cmath>

#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/object_manager.h"
#include "framework/oscheck/oscheck_state.h"
#include "framework/oscheck/text_bounds.h"
#include "framework/parser/token_form.h"
#include "framework/parser/value_items.h"
#include "util/units.h"

namespace zoral::oscheck_detail {

Check& chk()
{
    static Check c;
    return c;
}

bool text_too_long(const std::string& attribute, const std::string& raw, const std::string& where, int column)
{
    const std::size_t length = held_text_length(raw);
    if (length <= kMaxHeldText)
        return false;
    const Check& c = chk();
    // Only an object's own attributes are read whole; a struct member or an element never is.
    if (c.depth == 1) {
        const int node = idl_current();
        const bool whole = text_held_whole(c.definition, trim(attribute), column);
        idl_go_to(node);
        if (whole)
            return false;
    }
    OSCHECK_ATTR_ERROR('E', attribute, long_text_refusal(length, where));
    return true;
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
    if (name.size() > kMaxNameLength) {  // no object has such a name, nor can a ghost get it
        OSCHECK_ATTR_ERROR('E', attribute, long_name_refusal(name.size()));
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
    case idl_kind::length:
        series = "length";
        break;
    case idl_kind::frequency:
        series = "frequency";
        break;
    case idl_kind::conductivity:
        series = "conductivity";
        break;
    case idl_kind::voltage:
        series = "voltage";
        break;
    default:
        break;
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
namespace {

void OSCHECK_MODULE(const std::string& attribute, std::string& item)
{
    item = to_lower(item);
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

// The words of an item list, in the order of its definition: "minmax, least_squares".
std::string item_choices(const CLASS_NODE& first)
{
    std::string choices;
    for (const CLASS_NODE* e = &first; e; e = idl_node(e->sister)) {
        if (e->kind != idl_kind::item_element)
            continue;
        if (!choices.empty())
            choices += ", ";
        choices += trim(e->name);
    }
    return choices;
}

}  // namespace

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
        add_line("Choices    : " + item_choices(*first_member));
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
    std::string cell, raw;
    for (long long r = 1; r <= rows; ++r)
        for (long long k = 1; k <= c; ++k) {
            do {
                if (!read_word(cell, &raw)) {
                    status = 1;
                    return;
                }
            } while (cell == kTableNewLine);
            const std::string& type = static_cast<size_t>(k - 1) < types.size() ? types[k - 1] : std::string();
            if (type == "string" &&
                text_too_long(attribute, raw, "in table row " + std::to_string(r) + ", col " + std::to_string(k),
                              static_cast<int>(k))) {
                status = 1;
                return;
            }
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
    // The value is passed over by its structure, as the object input keeps it: a text or a cell
    // that reads like an end item ends nothing, so that such a value comes to the object input's
    // check, which names the object, the attribute and why a file cannot hold it.
    std::vector<std::string> passed;
    ValueItems<decltype(fetch_stored_item)> value(passed, fetch_stored_item);
    std::string first;
    bool quoted = false;
    if (!value.word(first, &quoted) || !value.read(first, quoted))
        status = 1;
}

}  // namespace zoral::oscheck_detail
