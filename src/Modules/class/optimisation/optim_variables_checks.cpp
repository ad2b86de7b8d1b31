// optim_variables_checks.cpp — the checks of an optimisation_variables object against the project
// before a run: unique names, targets and paths, transforms, unique addressed values, and that the
// objective can feel every variable. The first failure ends the check with one report.
#include "base/strings/vstr.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/idl/class_tree.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/expr.h"

namespace zoral {
namespace {

// Sends one failure to fail_object and returns nothing, so a check can write "return report(...)"
// and stop in the same statement. The text is cut to 80 characters, so the end of a message with a
// long name in it can be lost.
void report(int number, std::string_view routine, const std::string& text, int& status)
{
    fail_object(status, number, routine, message80(text));
}

// The name is used for message text here, so a failed lookup gives an empty string and does not
// touch the status of the check itself.
std::string object_name(int number)
{
    std::string name;
    int st = 0;
    OM_GET_NAME(number, name, st);
    return st == 0 ? std::string(trimmed(name)) : std::string();
}

// Returns 0 when no object has the name. The checks below test for 0, while the -1 of find_number
// in the class file is a stored mark for a target not yet found.
int find_object(const std::string& name)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    return st == 0 ? number : 0;
}

// Both real kinds pass, with or without a unit; integers and texts are refused as optimisation
// variables.
bool real_valued(int kind) { return kind == idl_kind::real || kind == idl_kind::real_unit; }

}  // namespace

// Runs the checks in an order that matters. OPTIM_VARIABLES_CHECK_TARGETS fills in target numbers
// and member positions, which OPTIM_VARIABLES_UNIQUE_PATHS compares;
// OPTIM_VARIABLES_CHECK_TRANSFORMS stores the usage flags, which OPTIM_VARIABLES_CHECK_INFLUENCE
// reads. Each step runs only while status is 0, so none of them works on data that an earlier step
// refused.
void OPTIM_VARIABLES_CHECK_PARAMS(int number, const std::vector<int>& objects, int& status)
{
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec || (!rec->explicit_present && !rec->independent_present))
        return report(number, "OPTIM_VARIABLES_CHECK_PARAMS", "Missing optimisation variables", status);
    OPTIM_VARIABLES_UNIQUE_IDS(number, status);
    if (status == 0)
        OPTIM_VARIABLES_CHECK_TARGETS(number, status);
    if (status == 0)
        OPTIM_VARIABLES_CHECK_TRANSFORMS(number, status);
    if (status == 0)
        OPTIM_VARIABLES_UNIQUE_PATHS(number, status);
    if (status == 0)
        OPTIM_VARIABLES_CHECK_INFLUENCE(number, objects, status);
}

// Explicit and independent variables share one set of names, because transforms refer to both by
// name through the same name list. A name used once in each table is therefore a duplicate too.
void OPTIM_VARIABLES_UNIQUE_IDS(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_UNIQUE_IDS";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    const std::string name = object_name(number);
    if (!rec || (!rec->explicit_present && !rec->independent_present))
        return report(number, routine, "No optimisation variables specified in " + name, status);
    std::vector<std::string> ids;
    for (const auto* rows : {&rec->explicit_rows, &rec->independent_rows})
        for (const OptimVarSpec& s : *rows)
            ids.push_back(s.variable);
    // Each pair is compared once, j starting after i. The first pair found decides the message.
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            if (ids[i] == ids[j])  // letter case counts: x1 and X1 are two variables
                return report(number, routine, "Duplicate optim. variable ID's >" + ids[i] + "< in " + name, status);
}

// Follows a parsed path through the class description of the target and accepts it only if it ends
// at real values. The path must have come from OPTIM_VARIABLES_PARSE_PATH. For kinds 2 and 4 it
// also writes member_position into the path, so a call changes its argument. On false, message
// holds the reason, without the row number, which the caller adds.
bool OPTIM_VARIABLES_RESOLVE_PATH(int target, OptimPath& path, std::string& message)
{
    message.clear();
    std::string cls, resolved;
    int st = 0;
    bool found = false;
    OM_GET_CLASS(target, cls, st);
    if (st == 0)
        IDL_FIND_CLASS(trimmed(cls), found, resolved);
    if (!found) {
        message = "Unknown class of object!";
        return false;
    }
    auto unknown = [&](const std::string& what) {
        message = "Unknown attribute >" + what + "<";
        return false;
    };
    // Goes one level down from the current node and looks for the name there. The position in the
    // class tree is shared state, so calls in a row go deeper each time: attribute, then
    // sequence_element, then member. It gives false both when there is no level below and when the
    // name is not on it.
    auto find_member = [&](const std::string& name, int& kind, int* position = nullptr) {
        int moved = 0, not_found = 1;
        IDL_TO_CHILD(moved);
        if (moved != 0)
            return false;
        IDL_FIND_ATTRIBUTE(name, kind, not_found, resolved, true, position);
        return not_found == 0;
    };
    int kind = 0;
    if (!find_member(path.name, kind))
        return unknown(path.name);
    // The node is remembered here, while the position still stands on the attribute; the table
    // case starts from it.
    const int attribute = idl_current();
    auto wrong_kind = [&] {
        message = "Incorrect path. spec. for optim. param.";
        return false;
    };
    auto not_real = [&] {
        message = "Optimisation parameter is not real-valued";
        return false;
    };
    // The kind gives the form of the path: 1 is a plain attribute, 2 a structure member, 3 a
    // sequence element, 4 a member of a sequence element, 5 a table cell. The attribute found must
    // be of the matching sort.
    switch (path.kind) {
    case 1:
        return real_valued(kind) ? true : not_real();
    case 2: {
        if (kind != idl_kind::structure)
            return wrong_kind();
        int position = 0, member_kind = 0;
        if (!find_member(path.member, member_kind, &position))
            return unknown(path.member);
        if (!real_valued(member_kind))
            return not_real();
        path.member_position = position;
        return true;
    }
    case 3:
    case 4: {
        if (kind != idl_kind::sequence)
            return wrong_kind();
        int element_kind = 0;
        if (!find_member("sequence_element", element_kind))
            return unknown("sequence_element");
        // Kind 3 ends at the element, so the element itself must be real. Kind 4 goes one level
        // further and tests the member instead.
        if (path.kind == 3)
            return real_valued(element_kind) ? true : not_real();
        int position = 0, member_kind = 0;
        if (!find_member(path.member, member_kind, &position))
            return unknown(path.member);
        if (!real_valued(member_kind))
            return not_real();
        path.member_position = position;
        return true;
    }
    case 5: {
        if (kind != idl_kind::table)
            return wrong_kind();
        // 0 stands for ":" and means every column, so only negative column numbers are refused
        // here.
        if (path.second < 0)
            return wrong_kind();
        // The table's members: its row marker, then one node per column named by its type word.
        std::vector<std::string> columns;
        const CLASS_NODE* node = idl_node(attribute);
        // Walks the sister links from the first member; 0 ends the chain, and a missing node ends
        // it early with the columns gathered so far.
        for (int m = node ? node->first_member : 0; m != 0;) {
            const CLASS_NODE* c = idl_node(m);
            if (!c)
                break;
            columns.push_back(c->name);
            m = c->sister;
        }
        if (!columns.empty())
            columns.erase(columns.begin());
        if (columns.empty())
            return unknown("");
        const int c = static_cast<int>(columns.size());
        // Column numbers start at 1, and a number beyond the last column is judged by the last
        // one. With the columns real, text, real, a second index of 2 picks text and fails, while
        // 3 and 7 both pick the last real and pass.
        if (path.second > 0)
            return columns[static_cast<std::size_t>(std::min(path.second, c)) - 1] == "real" ? true : not_real();
        // With ":" as second index, one column that is not real is enough to refuse the path.
        for (const std::string& col : columns)
            if (col != "real")
                return not_real();
        return true;
    }
    default:
        return wrong_kind();
    }
}

// Looks up the target of each explicit and dependent row and resolves its path. Independent rows
// have no target, so they are not visited. The results are written back into the rows.
void OPTIM_VARIABLES_CHECK_TARGETS(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_CHECK_PARAMS";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec || (!rec->explicit_present && !rec->independent_present))
        return report(number, routine, "Missing or erroneous optimisation variables", status);
    // One table to check with its two message openings. The rows are held by reference, so what
    // the loop stores lands in the record and not in a copy.
    struct Table {
        std::vector<OptimVarSpec>& rows;
        const char* missing;
        const char* rejected;
    };
    for (Table t :
         {Table{rec->explicit_rows, "Targetobject in explicit optim. variable spec. no. ", "Explicit var. spec. no. "},
          Table{rec->dependent_rows, "Targetobject in dependent attribute spec. no. ",
                "Dependent attrib. spec. no. "}}) {
        for (std::size_t k = 0; k < t.rows.size(); ++k) {
            OptimVarSpec& s = t.rows[k];
            const std::string row = std::to_string(k + 1);
            // The name must lead to an object now, even if a number was stored when the row was
            // read.
            const int found = find_object(s.target);
            if (found == 0)
                return report(number, routine, t.missing + row + " not found", status);
            // A number below 1 means that the target did not exist when the table was read. It may
            // have been created since, so the number is filled in here.
            if (s.target_number < 1)
                s.target_number = found;
            std::string message;
            if (!OPTIM_VARIABLES_RESOLVE_PATH(s.target_number, s.path, message))
                return report(number, routine, t.rejected + row + ": " + message, status);
        }
    }
}

// Evaluates each transform once with the current variable values, to prove that it can be
// evaluated and to learn which variables it uses. Without dependent attributes there is nothing to
// do, and status stays 0.
void OPTIM_VARIABLES_CHECK_TRANSFORMS(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_CHECK_TRANSFORMS";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec)
        return report(number, routine, "Illegal class name", status);
    if (!rec->dependent_present)
        return;
    int n = 0;
    std::vector<double> x, lower, upper;
    OPTIM_VARIABLES_GET_BOUNDS(number, n, x, lower, upper, status);
    if (status != 0)
        return report(number, routine, "Can't get values of optimisation variables", status);
    for (std::size_t k = 0; k < rec->dependent_rows.size(); ++k) {
        OptimVarSpec& s = rec->dependent_rows[k];
        std::string text;
        // Names and values are matched by position, so x must follow the order of name_list:
        // explicit variables first, then independent ones.
        EXPR_EVALUATE_VARS(s.transform, rec->name_list, x, &text);
        if (trimmed(text) != "OK") {
            // The evaluator's own text goes out as a separate line, since the report has room for
            // only 80 characters.
            KAV_LSI_ADD_LINE(text);
            return report(
                number, routine,
                "Transformation >" + s.transform + "< in dependent_attribute no. " + std::to_string(k + 1) + ":",
                status);
        }
        // The flags belong to the evaluation just made, so they are copied before the next
        // transform is evaluated. The resize gives each row exactly n flags, any added ones being
        // false.
        s.usage = EXPR_USED_FLAGS();
        s.usage.resize(static_cast<std::size_t>(n), false);
    }
}

// Refuses two rows that address the same value, whether both are explicit, both dependent or one
// of each; otherwise two values would compete for one attribute.
void OPTIM_VARIABLES_UNIQUE_PATHS(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_UNIQUE_IDS";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec || (!rec->explicit_present && !rec->dependent_present))
        return report(number, routine, "No optimisation variables specified", status);
    // Points into the rows of the record, which must not be resized while the entries are in use.
    struct Entry {
        const OptimVarSpec* spec;
        std::string label;
    };
    std::vector<Entry> entries;
    for (const OptimVarSpec& s : rec->explicit_rows)
        entries.push_back({&s, "variable " + s.variable});
    for (std::size_t k = 0; k < rec->dependent_rows.size(); ++k)
        entries.push_back({&rec->dependent_rows[k], "dependent attribute no. " + std::to_string(k + 1)});
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const OptimVarSpec& a = *entries[i].spec;
            const OptimVarSpec& b = *entries[j].spec;
            // The parsed parts are compared, not the path texts, so "a(1,2)" and "a 1 2" count as
            // the same path. All parts must be equal: "a(3)" has first 3 and "a(:)" has first 0,
            // so these two are different.
            if (a.target_number == b.target_number && a.path.name == b.path.name && a.path.member == b.path.member &&
                a.path.first == b.path.first && a.path.second == b.path.second && a.path.kind == b.path.kind &&
                a.path.member_position == b.path.member_position) {
                KAV_LSI_ADD_LINE(entries[i].label + " and " + entries[j].label);
                return report(number, routine, "Dupplicate attribute path specifications for", status);
            }
        }
}

// Asks whether the objects of the objective refer to the targets of the variables. Explicit
// variables are tested directly, independent ones through the dependent attributes whose
// transforms use them.
void OPTIM_VARIABLES_CHECK_INFLUENCE(int number, const std::vector<int>& objects, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_CHECK_INFLUENCE";
    status = 0;
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    const std::string in = " in " + object_name(number);
    if (!rec)
        return report(number, routine, "Missing or illegal optimisation variables", status);
    constexpr const char* kNoInfluence =
        "Objective function doesn't depend on any of the independent variables specified";
    // Independent variables reach the model only through dependent attributes, so without any of
    // those they can have no effect.
    if (rec->independent_present && !rec->dependent_present)
        return report(number, routine, kNoInfluence + in, status);
    if (!rec->explicit_present && !rec->independent_present)
        return report(number, routine, "No optimisation variables specified" + in, status);
    // o depends on t when o refers to t through one or more references.
    auto depends = [](int o, int t) { return OM_IS_DEPENDENT(t, o); };
    for (const OptimVarSpec& s : rec->explicit_rows) {
        const int target = find_object(s.target);
        if (target == 0)
            return report(number, routine,
                          "Unknown target object in specification of explicit optim. variable " + s.variable + in,
                          status);
        // For an explicit variable every object in the list must depend on the target. An empty
        // list passes this loop.
        for (int o : objects)
            if (!depends(o, target))
                return report(number, routine,
                              "Objective function doesn't depend on explicit optim. variable " + s.variable + in,
                              status);
    }
    // Usage flags follow the order of name_list, so the independent variables start after the
    // explicit ones. With two explicit variables, the first independent one has flag 2 + 0 = 2.
    const std::size_t ne = rec->explicit_rows.size();
    for (std::size_t i = 0; i < rec->independent_rows.size(); ++i) {
        bool settled = false;
        for (std::size_t k = 0; k < rec->dependent_rows.size() && !settled; ++k) {
            const OptimVarSpec& d = rec->dependent_rows[k];
            // A flag beyond the end counts as not used, which also covers a row whose flags were
            // not filled.
            if (ne + i >= d.usage.size() || !d.usage[ne + i])
                continue;
            const int target = find_object(d.target);
            if (target == 0)
                return report(
                    number, routine,
                    "Unknown target object in specification of dependent parameter no. " + std::to_string(k + 1) + in,
                    status);
            // Here one object that depends on one target is enough, unlike the explicit case. With
            // an empty list nothing is settled, and the variable is reported.
            for (int o : objects)
                settled = settled || depends(o, target);
        }
        if (!settled)
            return report(number, routine,
                          "Objective function doesn't depend on independent optim. variable " +
                              rec->independent_rows[i].variable + in,
                          status);
    }
}

}  // namespace zoral
