// optim_variables_values.cpp — the optimisation vector and the model: OPTIM_VARIABLES_SET_PARAMS
// writes it into the target attributes (and recomputes the dependent parameters) or reads it back;
// the names, start values and bounds of a run; the best point kept as the new start; the default
// that stands for an open lower bound.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/idl/class_tree.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/expr.h"
#include "util/fortran_format.h"

#include <functional>

namespace zoral {
namespace {

constexpr std::string_view kSetParams = "OPTIM_VARIABLES_SET_PARAMS";
constexpr std::string_view kIndexError = "Index error in struct or sequence opt.var. spec.";

// Reads (read = true) or writes `value` at the path inside one target's tree. Returns 0, or 1 after
// a report (an index error here, or the attribute store's own report).
int access_value(ATTRIBUTE_TREE& tree, const std::string& owner, const OptimPath& p, bool read, double& value)
{
    // The second line names the index, the attribute, its object and how many values it holds.
    auto index_error = [&](const std::string& what, int index, const std::string& holder, int count,
                           const std::string& noun = "value") {
        if (!what.empty())
            KAV_LSI_ADD_LINE(what + " " + std::to_string(index) + " of " + p.name + " in " + owner + ": the " + holder +
                             " holds " + std::to_string(count) + " " + noun + (count == 1 ? "" : "s"));
        KAV_LSI_MESSAGE(kSetParams, "FATAL", kIndexError);
        return 1;
    };
    int st = 0;
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    switch (p.kind) {
    case 1: {
        std::string unit;
        double current = 0.0;
        GET_GEN_UN(tree, p.name, current, unit, st);
        if (st != 0)
            return 1;
        if (read) {
            value = current;
            return 0;
        }
        ATT_SET_FROM_TEXT(owner, tree, p.name, value, unit, st);
        return st == 0 ? 0 : 1;
    }
    case 2:
    case 3: {
        GET_SEQ_UN(tree, p.name, values, texts, n, st);
        if (st != 0)
            return 1;
        const int k = p.kind == 2 ? p.member_position : p.first;
        const std::string what = p.kind == 2 ? "Member" : "Index", holder = p.kind == 2 ? "structure" : "sequence";
        if (p.kind == 2 ? (k < 1 || k > n) : (k < 0 || k > n))
            return index_error(what, k, holder, n);
        if (read) {
            if (n < 1)
                return index_error(what, k, holder, n);
            value = values[static_cast<std::size_t>(std::max(k, 1)) - 1];
            return 0;
        }
        if (n < 1)
            return 0;  // every element of an empty sequence: nothing to write
        for (int i = 1; i <= n; ++i)
            if (i == k || k == 0)
                values[static_cast<std::size_t>(i) - 1] = value;
        ATT_SET_FROM_TEXT(owner, tree, p.name, values, texts, n, st);
        return st == 0 ? 0 : 1;
    }
    case 4:
    case 5: {
        int rows = 0;
        GET_SEQ_SEQ_NEL(tree, p.name, rows, st);
        if (st != 0)
            return 1;
        if (p.first < 0 || p.first > rows || (p.first == 0 && rows < 1))
            return index_error("Row", p.first, "attribute", rows, "row");
        const int first_row = p.first == 0 ? 1 : p.first, last_row = p.first == 0 ? rows : p.first;
        for (int i = first_row; i <= (read ? first_row : last_row); ++i) {
            GET_SEQ_SEQ_UN(tree, p.name, i, values, texts, n, st);
            if (st != 0)
                return 1;
            const int j = p.kind == 4 ? p.member_position : p.second;
            const bool whole_row = p.kind == 5 && j == 0 && p.first >= 1;
            const std::string element = (p.kind == 4 ? "Member" : "Element");
            const std::string row = "row " + std::to_string(i);
            if (!whole_row && (j < 1 || j > n))
                return index_error(element, j, row, n);
            if (read) {
                if (n < 1)
                    return index_error(element, j, row, n);
                value = values[static_cast<std::size_t>(whole_row ? 1 : j) - 1];
                return 0;
            }
            for (int c = 1; c <= n; ++c)
                if (whole_row || c == j)
                    values[static_cast<std::size_t>(c) - 1] = value;
            ATT_WRITE_SEQ_SEQ(owner, tree, p.name, i, values, texts, st);
            if (st != 0)
                return 1;
        }
        return 0;
    }
    default:
        return index_error("", 0, "", 0);
    }
}

// What a write gave one target object, a line for each entry after the line "Values given to
// converter:": "percentage_factor = 51 from pf*1.5 at pf = 34" (an explicit variable: "from variable
// a"). dependent holds the values the transforms gave, in table order; handled says which explicit
// variables the write changed.
std::vector<std::string> values_given(const OPTIM_VARIABLES_RECORD& rec, int target, const std::vector<double>& x,
                                      const std::vector<double>& dependent, const std::function<bool(int)>& handled)
{
    std::vector<std::string> names;
    for (const auto* rows : {&rec.explicit_rows, &rec.independent_rows})
        for (const OptimVarSpec& s : *rows)
            names.push_back(std::string(trimmed(s.variable)));
    std::vector<std::string> lines{""};
    auto entry = [&lines](const std::string& item) { lines.push_back(" " + item); };
    for (std::size_t k = 0; k < rec.explicit_rows.size() && k < x.size(); ++k) {
        const OptimVarSpec& s = rec.explicit_rows[k];
        if (s.target_number != target || !handled(static_cast<int>(k) + 1))
            continue;
        lines.front() = "Values given to " + s.target + ":";
        entry(std::string(trimmed(s.path_text)) + " = " + fmt::plain(x[k]) + " from variable " + names[k]);
    }
    for (std::size_t k = 0; k < rec.dependent_rows.size() && k < dependent.size(); ++k) {
        const OptimVarSpec& s = rec.dependent_rows[k];
        if (s.target_number != target)
            continue;
        lines.front() = "Values given to " + s.target + ":";
        // The variables the transform names, with the values the run gave them.
        std::string at;
        for (std::size_t i = 0; i < names.size() && i < x.size(); ++i)
            if (i < s.usage.size() ? s.usage[i] : true)
                at += (at.empty() ? " at " : ", ") + names[i] + " = " + fmt::plain(x[i]);
        entry(std::string(trimmed(s.path_text)) + " = " + fmt::plain(dependent[k]) + " from " +
              std::string(trimmed(s.transform)) + at);
    }
    return lines;
}

}  // namespace

double OPTIM_VARIABLES_EVAL_TRANSFORM(const OPTIM_VARIABLES_RECORD& rec, std::string_view transform,
                                      const std::vector<double>& x, int& status, std::string* reason)
{
    std::string text;
    const double v = EXPR_EVALUATE_VARS(transform, rec.name_list, x, &text);
    const bool ok = trimmed(text) == "OK";
    status = (ok && std::isfinite(v)) ? 0 : 1;
    if (reason && status != 0)
        *reason = ok ? "The value is not a finite number" : std::string(trimmed(text));
    return v;
}

void OPTIM_VARIABLES_SET_PARAMS(int number, int n, std::vector<double>& x, bool read, int& status,
                                std::optional<int> single)
{
    status = 0;
    auto failed = [&](const std::string& text) { fail(status, kSetParams, message80(text)); };
    if (single && (read || *single < 1 || *single > n))
        return failed("Illegal single optim. var. action!");
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec) {
        status = 1;
        return;
    }
    if (!rec->explicit_present && !rec->independent_present)
        return failed("Missing or incomplete optim. var. specs.");
    const int ne = rec->explicit_count();
    if (ne + rec->independent_count() != n)
        return failed("Inconsistent no_of_variables!");
    x.resize(static_cast<std::size_t>(n));
    auto handled = [&](int k) { return !single || k == *single || k == *single - 1; };

    // One target's value by path; returns false after a report.
    auto exchange = [&](const OptimVarSpec& s, bool reading, double& v) {
        ATTRIBUTE_TREE* tree = nullptr;
        int st = 0;
        if (s.target_number >= 1)
            OM_GET_OBJECT_DATA(s.target_number, tree, st);
        if (s.target_number < 1 || st != 0 || !tree) {
            failed("Can't retrieve object data for >" + s.target + "<");
            return false;
        }
        std::string owner;
        OM_GET_NAME(s.target_number, owner, st);
        if (access_value(*tree, std::string(trimmed(owner)), s.path, reading, v) != 0) {
            status = 1;
            return false;
        }
        if (!reading)
            OM_PUT_OBJECT_DATA(*tree);
        return true;
    };
    for (int k = 1; k <= ne; ++k)
        if (handled(k) &&
            !exchange(rec->explicit_rows[static_cast<std::size_t>(k) - 1], read, x[static_cast<std::size_t>(k) - 1]))
            return;
    if (read) {
        for (int k = 1; k <= rec->independent_count(); ++k)
            x[static_cast<std::size_t>(ne + k) - 1] = rec->independent_rows[static_cast<std::size_t>(k) - 1].initial;
        return;
    }
    std::vector<double> written(static_cast<std::size_t>(rec->dependent_count()), 0.0);
    for (int k = 1; k <= rec->dependent_count(); ++k) {
        const OptimVarSpec& s = rec->dependent_rows[static_cast<std::size_t>(k) - 1];
        int st = 0;
        std::string reason;
        double v = OPTIM_VARIABLES_EVAL_TRANSFORM(*rec, s.transform, x, st, &reason);
        if (st != 0) {
            // Why the transform gave no value at these parameters, on the report's second line.
            KAV_LSI_ADD_LINE(">" + std::string(trimmed(s.transform)) + "<: " + reason);
            return failed("Illegal expression - dependent attrib. spec. no." + std::to_string(k));
        }
        if (!exchange(s, false, v))
            return;
        written[static_cast<std::size_t>(k) - 1] = v;
    }
    // The class modules take up the changed attributes: "set" with the tree as it now stands.
    auto send_set = [&](const OptimVarSpec& s) {
        std::string name, cls;
        int st = 0;
        OM_GET_NAME(s.target_number, name, st);
        if (st == 0)
            OM_GET_CLASS(s.target_number, cls, st);
        if (st == 0) {
            object_input_enabled() = false;
            OM_CLASS_MESSAGE(s.target_number, name, cls, "set", 'O', st);
            object_input_enabled() = true;
        }
        if (st != 0) {
            // The class refused what the run gave it: the values that went into the object, each
            // with the variable it came from, so that the user finds the bound that let it through.
            for (const std::string& line : values_given(*rec, s.target_number, x, written, handled))
                KAV_LSI_ADD_LINE(line);
            failed("Missing data for >" + s.target + "<");
        }
        return st == 0;
    };
    for (int k = 1; k <= ne; ++k)
        if (handled(k) && !send_set(rec->explicit_rows[static_cast<std::size_t>(k) - 1]))
            return;
    for (const OptimVarSpec& s : rec->dependent_rows)
        if (!send_set(s))
            return;
}

void OPTIM_VARIABLES_GET_NAMES(int number, int& n, std::vector<std::string>& names, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_GET_BOUNDS";
    status = 1;
    n = 0;
    names.clear();
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    if (!rec)
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Missing data - object incomplete");
    if ((!rec->explicit_present && !rec->independent_present) || rec->explicit_count() + rec->independent_count() == 0)
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "No of optim. variables equals zero");
    for (const auto* rows : {&rec->explicit_rows, &rec->independent_rows})
        for (const OptimVarSpec& s : *rows)
            names.push_back(s.variable);
    n = static_cast<int>(names.size());
    status = 0;
}

void OPTIM_VARIABLES_GET_BOUNDS(int number, int& n, std::vector<double>& x, std::vector<double>& lower,
                                std::vector<double>& upper, int& status)
{
    std::vector<std::string> names;
    OPTIM_VARIABLES_GET_NAMES(number, n, names, status);
    if (status != 0)
        return;
    const OPTIM_VARIABLES_RECORD& rec = *optim_variables_record(number);
    lower.clear();
    upper.clear();
    for (const OptimVarSpec& s : rec.explicit_rows) {
        lower.push_back(s.lower);
        upper.push_back(s.upper);
    }
    for (const OptimVarSpec& s : rec.independent_rows) {
        // Stored as 0/0 the variable has no bounds: hand on the open-bound values, not an empty box.
        const bool open = s.lower == 0.0 && s.upper == 0.0;
        lower.push_back(open ? kNoLowerBound : s.lower);
        upper.push_back(open ? kNoUpperBound : s.upper);
    }
    OPTIM_VARIABLES_SET_PARAMS(number, n, x, true, status);
    if (status != 0) {
        fail_object(status, number, "OPTIM_VARIABLES_GET_BOUNDS", "Can't get values of optimisation variables");
    }
}

void OPTIM_VARIABLES_UPDATE_SELF(int number, int n, const std::vector<double>& x, int& status)
{
    constexpr std::string_view routine = "OPTIM_VARIABLES_UPDATE_SELF";
    status = 1;
    auto failed = [&](std::string_view text) {
        lsi().internal_error_pending = true;
        OM_OBJECT_MESSAGE(number, routine, "FATAL", text);
    };
    OPTIM_VARIABLES_RECORD* rec = optim_variables_record(number);
    std::string name, cls;
    int st = 0;
    OM_GET_CLASS(number, cls, st);
    if (!rec || st != 0)
        return;
    if (!rec->explicit_present && !rec->independent_present)
        return failed("Missing or incomplete optim. var. specs.");
    const int ne = rec->explicit_count(), ni = rec->independent_count();
    if (ne + ni != n || static_cast<int>(x.size()) < n)
        return failed("Inconsistent no_of_variables!");
    for (int i = 1; i <= ni; ++i)
        rec->independent_rows[static_cast<std::size_t>(i) - 1].initial = x[static_cast<std::size_t>(ne + i) - 1];
    OM_GET_NAME(number, name, st);
    if (st != 0)
        return failed("Can't get object name");
    const std::string owner(trimmed(name));
    for (int i = 1; i <= ni; ++i) {
        std::vector<double> values;
        TextList cell_texts;
        int cells = 0;
        // The cells whole, as the class reads them: the row is written back with its texts.
        GET_SEQ_SEQ_CP(rec->tree, "independent_variables", 0, i, values, cell_texts, cells, st);
        std::vector<std::string> texts;
        for (const std::optional<std::string>& t : cell_texts)
            texts.push_back(t.value_or(""));
        if (st == 0 && cells >= 2) {
            values[1] = x[static_cast<std::size_t>(ne + i) - 1];
            // A table's count is its cell count for the data-mode codec.
            ATT_SET_FROM_TEXT(owner, rec->tree, "independent_variables", values, texts, i == 1, i == ni, ni * cells,
                              st);
        }
        if (st != 0 || cells < 2)
            return failed("Can't get/update object_data!");
    }
    OM_PUT_OBJECT_DATA(rec->tree);
    object_input_enabled() = false;
    OM_CLASS_MESSAGE(number, name, cls, "set", 'O', st);
    object_input_enabled() = true;
    if (st != 0)
        return failed("Can't get/update object_data!");
    status = 0;
}

void OPTIM_VARIABLES_DEFAULT_MIN(double& value, double& magnitude, int& status)
{
    status = 1;
    bool found = false;
    std::string resolved;
    IDL_FIND_CLASS("optimisation_variables", found, resolved);
    if (!found)
        return;
    // Depth first through the class's definition: a node's members before its next sister.
    std::vector<int> stack;
    if (const CLASS_NODE* c = idl_node(idl_current()))
        stack.push_back(c->first_member);
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const CLASS_NODE* node = idl_node(at);
        if (!node || at == 0)
            continue;
        if (node->name == "min") {
            value = node->default_value;
            magnitude = std::fabs(value);
            status = 0;
            return;
        }
        stack.push_back(node->sister);
        stack.push_back(node->first_member);
    }
}

}  // namespace zoral
