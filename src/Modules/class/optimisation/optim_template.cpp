// optim_template.cpp — the optimisation_template records and the pattern_template subclass: its
// points read on "set", its ranges evaluated when anything it depends on changed, and the
// interpolated level at given angles.
#include <algorithm>

#include "base/strings/vstr.h"
#include "class/optimisation/optim_template.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

// Keeps a table of template records and answers queries on them: interpolated level, theta and
// level ranges, and number of points. Messages enter through OPTIM_TEMPLATE_MESSAGE, whose routes
// create, delete or set a record; a set reads the attribute tree into the radian point vectors of
// the pattern data. The queries look the record up by object number, and those for levels and
// ranges first run pattern_init, which refuses invalid points and refreshes outdated ranges. A
// record without pattern data is a bare template, for which queries leave their outputs alone. The
// two functions at the top copy a record and later move that copy back, which leaves the copy
// spent.
std::unique_ptr<OPTIM_TEMPLATE_RECORD> kept_record(const OPTIM_TEMPLATE_RECORD& live)
{
    auto kept = std::make_unique<OPTIM_TEMPLATE_RECORD>();
    kept->pattern = copied_part(live.pattern);
    kept->complete = live.complete;
    kept->number = live.number;
    kept->class_path = live.class_path;
    kept->tree = live.tree;
    return kept;
}

void put_back_record(OPTIM_TEMPLATE_RECORD& live, OPTIM_TEMPLATE_RECORD& kept)
{
    put_back_part(live.pattern, kept.pattern);
    live.complete = kept.complete;
    live.number = kept.number;
    live.class_path = std::move(kept.class_path);
    live.tree = std::move(kept.tree);
}
namespace {

// The one table that the routes and the queries share, constructed on the first call.
CLASS_POINTER_TABLE<OPTIM_TEMPLATE_RECORD>& table()
{
    static CLASS_POINTER_TABLE<OPTIM_TEMPLATE_RECORD> t;
    return t;
}

constexpr double kDegree = 0.017453292519943295;

void report(int number, std::string_view routine, const std::string& text, int& status)
{
    fail_object(status, number, routine, text);
}

// PATTERN_TEMPLATE_SET: the points, checked; false after a report.
bool pattern_set(OPTIM_TEMPLATE_RECORD& rec, int& status)
{
    constexpr std::string_view routine = "PATTERN_TEMPLATE_SET";
    PATTERN_TEMPLATE_DATA& d = *rec.pattern;
    if (!ATT_INDEX(rec.tree, "template")) {
        // With no "template" attribute to read, the earlier points stay in force. An object that
        // never had valid points therefore ends up incomplete here, although this is not reported
        // as an error.
        rec.complete = rec.complete && d.valid;
        return true;
    }
    // Cleared before any check, so each early return below leaves the template marked invalid and
    // pattern_init refuses it until a later set succeeds.
    d.valid = false;
    int count = 0, st = 0;
    GET_SEQ_SEQ_NEL(rec.tree, "template", count, st);
    // Interpolation needs at least one segment, hence two points.
    if (st != 0 || count < 2) {
        report(rec.number, routine, "At least two data points must be defined.", status);
        return false;
    }
    std::vector<double> theta, level;
    for (int i = 1; i <= count; ++i) {
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        // Points are counted from 1, and each must hold exactly two values: theta first, then
        // level.
        GET_SEQ_SEQ_ATT(rec.tree, "template", i, values, texts, n, st);
        if (st != 0 || n != 2) {
            report(rec.number, routine, "Illegal input in attribute 'template'.", status);
            return false;
        }
        theta.push_back(values[0]);
        level.push_back(values[1]);
    }
    // Written as a negated "greater than", so equal angles and NaN are refused as well. With
    // thetas 0, 10, 10 the test fails at i = 2 and the message names data point 3.
    for (int i = 1; i < count; ++i)
        if (!(theta[static_cast<std::size_t>(i)] > theta[static_cast<std::size_t>(i) - 1])) {
            KAV_LSI_ADD_LINE("The theta-value must be larger than the previous theta-value.");
            report(rec.number, routine, "Error in data point number " + std::to_string(i + 1) + ": ", status);
            return false;
        }
    // Only the local copy is converted, after the checks; 180 degrees becomes about 3.14159. The
    // attribute tree is not touched.
    for (double& t : theta)
        t *= kDegree;
    // The stored vectors are replaced only once all points have passed, so theta and level always
    // keep equal lengths.
    d.theta = std::move(theta);
    d.level = std::move(level);
    // Makes the stored ranges count as outdated, so the next pattern_init computes them from the
    // new points.
    d.evaluated_at = -1;
    d.valid = true;
    rec.complete = rec.complete && d.valid;
    return true;
}

// PATTERN_TEMPLATE_INIT: the ranges, again only when the template or what it refers to changed.
bool pattern_init(OPTIM_TEMPLATE_RECORD& rec)
{
    PATTERN_TEMPLATE_DATA& d = *rec.pattern;
    int own = 0, referenced = 0, st = 0;
    OM_GET_TIMES(rec.number, own, referenced, st);
    if (st != 0) {
        OM_OBJECT_MESSAGE(rec.number, "PATTERN_TEMPLATE_INIT", "FATAL", "Object times not available");
        return false;
    }
    // Either the ranges are at least as recent as the object and what it refers to, or there are
    // no usable points to evaluate; the valid flag tells the caller which.
    if (d.evaluated_at >= std::max(own, referenced) || !d.valid || d.theta.empty())
        return d.valid;
    // Theta is strictly increasing, so its ends are its range. Levels have no order and must be
    // searched: levels -3, 0, -20 give -20 and 0.
    d.theta_min = d.theta.front();
    d.theta_max = d.theta.back();
    d.level_min = *std::min_element(d.level.begin(), d.level.end());
    d.level_max = *std::max_element(d.level.begin(), d.level.end());
    d.evaluated_at = OM_GET_CLOCK();
    return true;
}

// A number that names no template object at all is the caller's fault: it is reported, whereas
// a bare optimisation_template (no kind below it) answers nothing without an error.
bool is_template(int number, std::string_view routine, int& status)
{
    if (table().record_of(number))
        return true;
    fail_object(status, number, routine, "Illegal class name");
    return false;
}

// Gives nullptr both for an unknown number and for a bare template. Callers that must tell these
// apart call is_template first.
OPTIM_TEMPLATE_RECORD* pattern_record(int number)
{
    OPTIM_TEMPLATE_RECORD* rec = table().record_of(number);
    return rec && rec->pattern ? rec : nullptr;
}

constexpr MessageRoute kRoutes[] = {
    {"create",
     [](ClassMessage& m) {
         constexpr std::string_view routine = "OPTIM_TEMPLATE_CREATE";
         const int slot = table().new_object(m.name, m.class_name, m.number, m.status);
         if (slot == 0)
             return report(m.number, routine, "Object not entered - object not created", m.status);
         OPTIM_TEMPLATE_RECORD& rec = *table().at(slot);
         // Stored so that "delete" can check that a slot really belongs to the object it was asked
         // to remove.
         rec.number = m.number;
         int st = 0;
         OBJECT_STRUCTURE(trimmed(m.class_name), att::tree_class, rec.tree, st);
         if (st == 0)
             OM_GET_CLASS_PATH(m.number, rec.class_path, st);
         if (st != 0)
             return report(m.number, routine, "Illegal class name - object not created", m.status);
         // Drops the classes above optimisation_template, so that index 0 is the family and index
         // 1, if present, the kind.
         while (!rec.class_path.empty() && trimmed(rec.class_path.front()) != "optimisation_template")
             rec.class_path.erase(rec.class_path.begin());
         // A path of one element is a bare template and gets no pattern data. Only index 1 is
         // tested, so a class derived from pattern_template is accepted too.
         if (rec.class_path.size() > 1) {
             if (trimmed(rec.class_path[1]) != "pattern_template")
                 return report(m.number, routine, "Illegal class name - object not created", m.status);
             rec.pattern = std::make_unique<PATTERN_TEMPLATE_DATA>();
         }
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "Object created");
     }},
    {"delete",
     [](ClassMessage& m) {
         int instance = 0;
         OM_GET_INSTANCE(m.number, instance, m.status);
         OPTIM_TEMPLATE_RECORD* rec = m.status == 0 ? table().at(instance) : nullptr;
         // The record must carry the number of the message, otherwise the slot belongs to another
         // object and is left alone.
         if (!rec || rec->number != m.number)
             return report(m.number, "OPTIM_TEMPLATE_DEL", "Illegal class name - object not deleted", m.status);
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "Object deleted");
         table().delete_object(instance, m.number, m.status);
         if (m.status != 0)
             report(m.number, "OPTIM_TEMPLATE_DEL", "Unable to delete object pointer - object not deleted", m.status);
     }},
    {"set",
     [](ClassMessage& m) {
         OPTIM_TEMPLATE_RECORD* rec = table().record_of(m.number);
         int st = 0;
         if (rec)
             OBJECT_INPUT(m.name, rec->tree, st);
         if (!rec || st != 0) {
             report(m.number, "OPTIM_TEMPLATE_SET", "Illegal class name", m.status);
             OM_SET_COMPLETE(m.number, false, st);
             return;
         }
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "New values in object");
         // Starts as true because pattern_set only ever narrows it, by combining it with the
         // validity of the points.
         rec->complete = true;
         if (rec->pattern && !pattern_set(*rec, st)) {
             rec->complete = false;
             report(m.number, "OPTIM_TEMPLATE_SET", "Not able to update object with new data.", m.status);
         }
         OM_SET_COMPLETE(m.number, rec->complete, st);
     }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    OPTIM_TEMPLATE_RECORD* rec = table().record_of(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

void OPTIM_TEMPLATE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                            int& status)
{
    static constexpr ClassRouter router{
        .routine = "OPTIM_TEMPLATE_MESSAGE",
        .family = "optimisation_template",
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

// Needs at least two strictly increasing thetas, which pattern_set ensures; nothing is checked
// here. On a non-zero return, level keeps its old value.
int pattern_template_level(const PATTERN_TEMPLATE_DATA& d, double theta, double& level)
{
    // The negated comparison also sends a NaN angle here, so it never reaches the search below.
    if (!(theta >= d.theta.front()))
        return 1;
    if (theta > d.theta.back())
        return 2;
    // Finds the segment whose upper end is the first point not below theta; the upper-limit test
    // guarantees that the loop stops. For thetas 0, 1, 3 with levels 0, -2, -10, theta = 2 gives j
    // = 2 and -2 + 1 * (-8) / 2 = -6.
    std::size_t j = 1;
    while (theta > d.theta[j])
        ++j;
    level = d.level[j - 1] + (theta - d.theta[j - 1]) * (d.level[j] - d.level[j - 1]) / (d.theta[j] - d.theta[j - 1]);
    return 0;
}

// Stops at the first angle outside the template: levels before it are already written, those from
// it onwards are unchanged.
void OPTIM_TEMPLATE_CALC(int number, const double* theta, double* level, int n, int& status)
{
    status = 0;
    if (!is_template(number, "OPTIM_TEMPLATE_CALC", status))
        return;
    OPTIM_TEMPLATE_RECORD* rec = pattern_record(number);
    if (!rec)
        return;  // a bare template answers nothing
    if (!pattern_init(*rec))
        return report(number, "PATTERN_TEMPLATE_CALC", "Not able to initialize spline profile.", status);
    for (int i = 0; i < n; ++i) {
        const int out = pattern_template_level(*rec->pattern, theta[i], level[i]);
        if (out != 0) {
            const char* text = out == 1 ? "Input theta value is below lower limit of template."
                                        : "Input theta value is above upper limit of template.";
            report(number, "PATTERN_TEMPLATE_CALC", text, status);
            return report(number, "OPTIM_TEMPLATE_CALC", text, status);
        }
    }
}

// The four outputs are assigned only on full success; after a report, or for a bare template, they
// keep the caller's values. The theta limits are in radians.
void OPTIM_TEMPLATE_MINMAX(int number, double& theta_min, double& theta_max, double& level_min, double& level_max,
                           int& status)
{
    status = 0;
    if (!is_template(number, "OPTIM_TEMPLATE_MINMAX", status))
        return;
    OPTIM_TEMPLATE_RECORD* rec = pattern_record(number);
    if (!rec)
        return;  // a bare template answers nothing
    if (!pattern_init(*rec)) {
        report(number, "PATTERN_TEMPLATE_MINMAX", "Not able to initialize spline profile.", status);
        return report(number, "OPTIM_TEMPLATE_MINMAX", "Not able to calculate min and max of template.", status);
    }
    const PATTERN_TEMPLATE_DATA& d = *rec->pattern;
    theta_min = d.theta_min;
    theta_max = d.theta_max;
    level_min = d.level_min;
    level_max = d.level_max;
}

// Tells only that pattern data exists, not that valid points have been set.
bool OPTIM_TEMPLATE_HAS_KIND(int number) { return pattern_record(number) != nullptr; }

// Zero can mean an unknown number, which is reported, a bare template, or a pattern that has not
// received points yet.
int OPTIM_TEMPLATE_N_SAMP(int number, int& status)
{
    status = 0;
    if (!is_template(number, "OPTIM_TEMPLATE_N_SAMP", status))
        return 0;
    OPTIM_TEMPLATE_RECORD* rec = pattern_record(number);
    return rec ? static_cast<int>(rec->pattern->theta.size()) : 0;
}

}  // namespace zoral
