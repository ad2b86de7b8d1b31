// optim_variables_class.cpp — the optimisation_variables records: OPTIM_VARIABLES_MESSAGE, creation,
// deletion, the reading of the three tables on "set", and the parser of attribute paths.
#include <cmath>
#include <iostream>

#include "base/strings/vstr.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// The one table that owns the records of this class. Being local to the function, it is built on
// first use and so does not depend on the initialisation order of other files.
CLASS_POINTER_TABLE<OPTIM_VARIABLES_RECORD>& table()
{
    static CLASS_POINTER_TABLE<OPTIM_VARIABLES_RECORD> t;
    return t;
}

// The debugging pair of the class: writes 1800 and 900 into the first two variables, or prints them.
void send_or_get_x(int number, bool read, int& status)
{
    std::vector<double> x{1800.0, 900.0};
    OPTIM_VARIABLES_SET_PARAMS(number, 2, x, read, status);
    if (read && status == 0)
        std::cout << " x1,x2: " << fmt::plain(x[0]) << " " << fmt::plain(x[1]) << std::endl;
}

// Pairs each message word with its handler. The lambdas capture nothing and work on the fields of
// the message; "create" passes the number by reference, so the new object's number travels back in
// it.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { OPTIM_VARIABLES_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { OPTIM_VARIABLES_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { OPTIM_VARIABLES_SET(m.number, m.name, m.class_name, m.status); }},
    {"send_x", [](ClassMessage& m) { send_or_get_x(m.number, false, m.status); }},
    {"get_x", [](ClassMessage& m) { send_or_get_x(m.number, true, m.status); }},
};

// Gives the router access to an object's attributes, or null when the number has no record of this
// class.
ATTRIBUTE_TREE* tree_of(int number)
{
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    return rec ? &rec->tree : nullptr;
}

// A path token: a name, ":", an integer, or something else; empty when the text has no more.
struct PathToken {
    // The value is set for integer tokens only; for the other kinds it stays 0.
    enum Kind { none, name, colon, integer, other } kind = none;
    std::string text;
    long long value = 0;
};

// Splits a path into at most three tokens and ignores what follows. Brackets, commas and blanks
// all just separate, and their pairing is not checked: "diam(2,:)" and "diam 2 :" both give the
// name diam, the integer 2 and a colon.
std::vector<PathToken> path_tokens(std::string_view text)
{
    auto separator = [](char c) { return c == '(' || c == ',' || c == ')' || c == ' ' || c == '\t'; };
    std::vector<PathToken> out;
    std::size_t i = 0;
    while (out.size() < 3) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::size_t j = i;
        while (j < text.size() && !separator(text[j]))
            ++j;
        PathToken t;
        // The stored text is cut to 132 characters, but the scan goes on after the whole token, so
        // the cut end does not come back as a token of its own.
        t.text = std::string(text.substr(i, std::min<std::size_t>(j - i, 132)));
        i = j;
        const char c = t.text[0];
        if (CHAR_IS_LETTER(c)) {
            t.kind = PathToken::name;
            // One character outside letters, digits, "." and "_" turns the whole token into other.
            // A "." stays inside the name and does not split it.
            for (char ch : t.text)
                if (!(CHAR_IS_LETTER(ch) || CHAR_IS_DIGIT(ch) || ch == '.' || ch == '_'))
                    t.kind = PathToken::other;
        } else if (t.text == ":") {
            t.kind = PathToken::colon;
        } else {
            std::size_t k = (c == '-' || c == '+') ? 1 : 0;
            bool digits = k < t.text.size();
            for (; k < t.text.size(); ++k)
                digits = digits && CHAR_IS_DIGIT(t.text[k]);
            // The sign counts towards the ten characters. A lone "-" has no digits and becomes
            // other, as does "2x".
            t.kind = digits && t.text.size() <= 10 ? PathToken::integer : PathToken::other;
            if (t.kind == PathToken::integer)
                t.value = std::stoll(t.text);
        }
        out.push_back(std::move(t));
    }
    return out;
}

// k counts the columns of the row from 1. A row that is too short gives an empty cell, which the
// row readers treat as blank.
std::string cell(const std::vector<std::string>& texts, int k)
{
    return k <= static_cast<int>(texts.size()) ? std::string(trimmed(texts[static_cast<std::size_t>(k) - 1])) : "";
}

// k counts all columns, text columns included. A missing number reads as 0.0, so an independent
// variable without bound cells ends up as one without bounds.
double value(const std::vector<double>& values, int k)
{
    return k <= static_cast<int>(values.size()) ? values[static_cast<std::size_t>(k) - 1] : 0.0;
}

// Returns -1 for an unknown name. That is not an error while reading:
// OPTIM_VARIABLES_CHECK_TARGETS looks again for numbers below 1, so a target may be created after
// the variables.
int find_number(const std::string& name)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    return st == 0 ? number : -1;
}

}  // namespace

std::string message80(std::string_view text)
{
    return std::string(text.substr(0, std::min<std::size_t>(text.size(), 80)));
}

// Callers must test the result for null before using it.
OPTIM_VARIABLES_RECORD* optim_variables_record(int number) { return table().record_of(number); }

void OPTIM_VARIABLES_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                             int& status)
{
    static constexpr ClassRouter router{
        .routine = "OPTIM_VARIABLES_MESSAGE",
        .family = "optimisation_variables",
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

// Enters the object in the table, resets its record and builds the attribute tree that "set" later
// reads into. The number goes back through the reference argument.
void OPTIM_VARIABLES_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_CREATE";
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, message80(text + " - object not created"), true);
    };
    // Slot 0 means that the table gave no place, so there is no record to fill.
    if (slot == 0)
        return failed("Object not entered");
    OPTIM_VARIABLES_RECORD& rec = *table().at(slot);
    // Starts from an empty record, so no rows or flags from an earlier use of the slot can remain.
    rec = OPTIM_VARIABLES_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Attribute structure not built");
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void OPTIM_VARIABLES_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    OPTIM_VARIABLES_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    // The number in the record must match as well. An instance found for an object of another
    // class could otherwise point at an unrelated record of this table.
    if (!rec || rec->number != number) {
        return fail_object(status, number, routine, "Illegal class name - object not deleted");
    }
    rec->explicit_rows.clear();
    rec->independent_rows.clear();
    rec->dependent_rows.clear();
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0) {
        fail_object(status, number, routine, "Unable to delete object pointer - object not deleted");
    }
}

// Turns a path text into one of five kinds, judged by the tokens alone; whether the attribute
// exists is left to OPTIM_VARIABLES_RESOLVE_PATH. "len" gives kind 1, "pos(x)" kind 2, "len(3)"
// kind 3, "layer(3,x)" kind 4 and "tab(:,2)" kind 5 with first 0 and second 2.
OptimPath OPTIM_VARIABLES_PARSE_PATH(std::string_view text)
{
    OptimPath p;
    const std::vector<PathToken> t = path_tokens(text);
    if (t.empty() || t[0].kind != PathToken::name)
        return p;
    p.name = t[0].text;
    if (t.size() < 2) {
        p.kind = 1;
        return p;
    }
    switch (t[1].kind) {
    case PathToken::name:
        p.member = t[1].text;
        p.kind = 2;
        return p;
    case PathToken::colon:
        // A colon is stored as index 0, the same as a written 0.
        p.first = 0;
        break;
    case PathToken::integer:
        p.first = static_cast<int>(t[1].value);
        break;
    default:
        return p;
    }
    if (t.size() < 3) {
        p.kind = 3;
        return p;
    }
    switch (t[2].kind) {
    case PathToken::name:
        p.member = t[2].text;
        p.kind = 4;
        break;
    case PathToken::colon:
        p.second = 0;
        p.kind = 5;
        break;
    case PathToken::integer:
        p.second = static_cast<int>(t[2].value);
        p.kind = 5;
        break;
    default:
        // A third token that is no name, colon or integer spoils the whole path. Kind 0 makes
        // OPTIM_VARIABLES_SET refuse the row.
        p.kind = 0;
    }
    return p;
}

// Reads the input into the attribute tree, then takes over the three tables one after another.
// Only when all three are accepted does it build the name list and mark the object complete.
// Targets and real types are not checked here, but in OPTIM_VARIABLES_CHECK_PARAMS before a run.
void OPTIM_VARIABLES_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_SET";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    // Any failure also marks the record as not complete. The test of rec is needed because the
    // first use is for a missing record.
    auto failed = [&](const std::string& text, bool internal = false) {
        set_failed(status, number, routine, message80(text), internal);
        if (rec)
            rec->complete = false;
    };
    if (!rec)
        return failed("Illegal class name", true);
    std::string object_name;
    int st = 0;
    OM_GET_NAME(number, object_name, st);
    if (st == 0)
        OBJECT_INPUT(name, rec->tree, st);
    if (st != 0)
        return failed("Illegal class name", true);

    // Reads the rows of one table; returns false after a report.
    auto read_rows = [&](const char* attribute, bool& state, bool& present, std::vector<OptimVarSpec>& rows,
                         auto&& row_reader) {
        // A table that is not in the attribute tree is no error: its earlier rows and present flag
        // stay as they are, and its state is good.
        state = true;
        if (!ATT_INDEX(rec->tree, attribute))
            return true;
        // The state stays false until the last row is accepted, so each early return below leaves
        // the table marked as bad.
        state = false;
        int count = 0;
        GET_SEQ_SEQ_NEL(rec->tree, attribute, count, st);
        if (st != 0) {
            failed("Attribute not found", true);
            return false;
        }
        // The rows are collected in a local vector, sized once so that the row readers can fill
        // each place directly. A negative count is taken as 0.
        std::vector<OptimVarSpec> read(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 1; i <= count; ++i) {
            std::vector<double> values;
            TextList cell_texts;
            int cells = 0;
            // The cells' whole texts: a transform cut to a fixed length can still parse, to
            // another value.
            GET_SEQ_SEQ_CP(rec->tree, attribute, 0, i, values, cell_texts, cells, st);
            if (st != 0) {
                failed("Error in generic element", true);
                return false;
            }
            std::vector<std::string> texts;
            // A cell without text becomes an empty string, which keeps the column positions of the
            // cells after it.
            for (const std::optional<std::string>& t : cell_texts)
                texts.push_back(t.value_or(""));
            if (!row_reader(i, values, texts, read[static_cast<std::size_t>(i) - 1]))
                return false;
        }
        rows = std::move(read);  // a table replaces the old one only once every row was accepted
        if (count > 0)
            present = true;
        state = true;
        return true;
    };
    // The target and path cells of a row: none blank, the path one of the five forms.
    auto target_and_path = [&](OptimVarSpec& s, bool other_blank, const std::string& row) {
        if (other_blank || s.target.empty() || s.path_text.empty()) {
            failed(row + ": Missing Var.ID, target object name or att.path!");
            return false;
        }
        // The number can be -1 here and the row is still accepted; only a path of kind 0 is
        // refused.
        s.target_number = find_number(s.target);
        s.path = OPTIM_VARIABLES_PARSE_PATH(s.path_text);
        if (s.path.kind == 0) {
            failed("Illegal path to real attribute(s)!");
            return false;
        }
        return true;
    };
    auto explicit_row = [&](int i, const std::vector<double>& v, const std::vector<std::string>& t, OptimVarSpec& s) {
        const std::string row = std::to_string(i);
        s.lower = value(v, 4);
        s.upper = value(v, 5);
        // Written as a negation so that equal bounds fail and a NaN fails too. An explicit
        // variable must have bounds: two missing cells read as 0.0 and 0.0 and are refused.
        if (!(s.lower < s.upper)) {
            failed("Explicit_variables (no. " + row + "): Lower bound must be less than upper bound!");
            return false;
        }
        s.variable = cell(t, 1);
        s.target = cell(t, 2);
        s.path_text = cell(t, 3);
        return target_and_path(s, s.variable.empty(), "Explicit_variables (no. " + row + ")");
    };
    auto independent_row = [&](int i, const std::vector<double>& v, const std::vector<std::string>& t,
                               OptimVarSpec& s) {
        s.lower = value(v, 3);
        s.upper = value(v, 4);
        // Unlike explicit variables, these may go without bounds, which is told by both being
        // practically zero; they are then stored as exact zeros. So 0 and 0 is accepted as no
        // bounds, 0 and 5 is a normal range, and 5 and 5 is refused.
        if (std::fabs(s.lower) <= 1e-60 && std::fabs(s.upper) <= 1e-60) {
            s.lower = s.upper = 0.0;  // no bounds
        } else if (!(s.lower < s.upper)) {
            failed("Independent_variables (no. " + std::to_string(i) + "): Lower bound must be less than upper bound!");
            return false;
        }
        s.variable = cell(t, 1);
        if (s.variable.empty()) {
            failed("Missing Var.ID!");
            return false;
        }
        s.initial = value(v, 2);
        return true;
    };
    // All three cells are texts, so the numbers of the row are not used. The transform is only
    // tested for being blank; it is evaluated later, in OPTIM_VARIABLES_CHECK_TRANSFORMS.
    auto dependent_row = [&](int i, const std::vector<double>&, const std::vector<std::string>& t, OptimVarSpec& s) {
        s.target = cell(t, 1);
        s.path_text = cell(t, 2);
        s.transform = cell(t, 3);
        return target_and_path(s, s.transform.empty(), "Dependent_parameters (no. " + std::to_string(i) + ")");
    };
    // Each table is taken over on its own. If a later one fails, those before it keep their new
    // rows, while the record is marked as not complete.
    if (!read_rows("explicit_variables", rec->explicit_state, rec->explicit_present, rec->explicit_rows, explicit_row))
        return;
    if (!read_rows("independent_variables", rec->independent_state, rec->independent_present, rec->independent_rows,
                   independent_row))
        return;
    if (!read_rows("dependent_parameters", rec->dependent_state, rec->dependent_present, rec->dependent_rows,
                   dependent_row))
        return;
    OUT_OBJECT_MESSAGE(name, class_name, "New values in object");
    rec->complete = true;
    // Joins the names with single blanks, explicit before independent. The usage flags of the
    // transforms are counted in this order, so it must not change alone: x1 and x2 explicit with z
    // independent gives "x1 x2 z", and z has index 2.
    std::string list;
    for (const auto* rows : {&rec->explicit_rows, &rec->independent_rows})
        for (const OptimVarSpec& s : *rows)
            list += (list.empty() ? "" : " ") + s.variable;
    rec->name_list = list;
    OM_SET_COMPLETE(number, true, st);
}

// Prints the record as it was read, table by table, and changes nothing.
void OPTIM_VARIABLES_LIST(const OPTIM_VARIABLES_RECORD& rec)
{
    auto real = [](double v) { return fmt::e_field(v, 14, 7); };
    auto integer = [](int v) { return fmt::i_field(v, 5); };
    std::cout << " Opt. vars. specification:\n =========================\n";
    // Shows how the path was understood, next to the text as written. An index printed as 0 can
    // stand for a colon.
    auto path_lines = [&](const OptimVarSpec& s) {
        std::cout << "Attrib1   : " << s.path.name << "\nAttrib2   : " << s.path.member
                  << "\nIndex 1   : " << integer(s.path.first) << "\nIndex 2   : " << integer(s.path.second)
                  << "\nType      : " << integer(s.path.kind) << "\n";
    };
    for (const OptimVarSpec& s : rec.explicit_rows) {
        std::cout << "\nOpt_var_ID: " << s.variable << "\n"
                  << std::string(47, '-') << "\nObj_name  : " << s.target << "\nAtt_path  : " << s.path_text
                  << "\nMin       : " << real(s.lower) << "\nMax       : " << real(s.upper) << "\n";
        path_lines(s);
    }
    // Independent variables have no target or path, so their initial value is shown instead.
    for (const OptimVarSpec& s : rec.independent_rows)
        std::cout << "\nOpt_var_ID: " << s.variable << "\n"
                  << std::string(47, '-') << "\nInit_value: " << real(s.initial) << "\nMin       : " << real(s.lower)
                  << "\nMax       : " << real(s.upper) << "\n";
    for (const OptimVarSpec& s : rec.dependent_rows) {
        std::cout << "\nDependent attribute:\n"
                  << std::string(21, '-') << "\nObj_name  : " << s.target << "\nAtt_path  : " << s.path_text << "\n";
        path_lines(s);
        std::cout << "Transform : " << s.transform << "\n";
    }
    std::cout << std::flush;
}

}  // namespace zoral
