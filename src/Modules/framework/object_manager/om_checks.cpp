// om_checks.cpp — the checks before a computation or a plot (no needed object missing, no object
// incomplete) and the bulk commands "deleteall" and "prefixdelete".
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "framework/object_manager/om_internal.h"
#include "framework/oscheck/oscheck.h"

#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace zoral {

using namespace om;

bool om_references_ok() { return state().references_ok; }
bool om_complete_ok() { return state().complete_ok; }

namespace {

// The first ghost or pending object that an active function instance needs, with that instance.
int first_needed_missing(std::string& function_name)
{
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->check_level < 3 || r->instance > 0)
            continue;
        if (OM_FIND_ACTIVE_FUNCTION_REFERRER(i, function_name))
            return i;
    }
    return 0;
}

// True when function instance `instance` refers to object `number` or to an object that refers to
// it, at any depth.
bool needed_by(int number, int instance)
{
    std::set<int> seen{number};
    std::vector<int> open{number};
    while (!open.empty()) {
        const ObjectRecord* r = object(open.back());
        open.pop_back();
        if (!r)
            continue;
        for (const RefNode& n : r->referrers) {
            if (n.kind == 'F' && n.number == instance)
                return true;
            if (n.kind == 'O' && seen.insert(n.number).second)
                open.push_back(n.number);
        }
    }
    return false;
}

// The object whose reference is the missing one, on the way from it to the function instance that
// needs it: 0 when the instance names it itself (or no object does).
int missing_referrer(int missing, const std::string& function_name)
{
    int instance = 0, st = 0;
    OMFNCI_FIND(function_name, instance, st);
    const RefList referrers = object(missing)->referrers;
    for (const RefNode& n : referrers)
        if (n.kind == 'F' && n.number == instance)
            return 0;
    for (const RefNode& n : referrers)
        if (n.kind == 'O' && OM_IS_DEFINED(n.number) && needed_by(n.number, instance))
            return n.number;
    return 0;
}

}  // namespace

namespace {

// The first missing object that `target` reaches through its references, and the object on the
// way that names it (the target itself, or one it reaches); 0 and 0 when none is missing.
std::pair<int, int> missing_from(int target)
{
    const int missing = OM_FIND_UNDEFINED_REFERENCE(target);
    if (missing == 0)
        return {0, 0};
    for (const RefNode& n : object(missing)->referrers)
        if (n.kind == 'O' && OM_IS_DEFINED(n.number) && (n.number == target || OM_IS_DEPENDENT(n.number, target)))
            return {missing, n.number};
    return {missing, target};
}

}  // namespace

void OM_REF_CHECK(bool temporary_command, int target, std::string_view message)
{
    State& s = state();
    std::string function_name;
    int missing = first_needed_missing(function_name), referrer = 0;
    std::string needed_by;
    if (missing != 0) {
        int number = 0, st = 0;
        OMFNCI_FIND(function_name, number, st);
        const FnciRecord* f = fnci(number);
        if (temporary_command && f) {
            needed_by = "the " + f->function + " command";
            if (f->name != kUnnamedCommandInstance)
                needed_by += " " + f->name;
            needed_by += " in line " + std::to_string(command_file_line()) + " of the kmd-file";
        } else {
            needed_by = "command " + function_name;
        }
        referrer = missing_referrer(missing, function_name);
    } else if (target > 0 && object(target)) {
        // A message held as no command needs its object as a held one would: the objects that
        // object reaches are needed, whatever the message's arguments.
        std::tie(missing, referrer) = missing_from(target);
        needed_by = "the " + trim(message, " \t") + " command";
        needed_by += command_file_line() > 0 ? " in line " + std::to_string(command_file_line()) + " of the kmd-file"
                                             : " to " + object(target)->name;
    }
    s.references_ok = missing == 0;
    if (s.references_ok)
        return;
    KAV_LSI_PROGRESS_LINE(" ");
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_ADD_LINE("The missing object is " + object(missing)->name + " which is needed by");
    KAV_LSI_ADD_LINE(needed_by);
    // The object that names the missing one is where the user mends it.
    if (referrer != 0)
        KAV_LSI_ADD_LINE("It is referenced by object " + object(referrer)->name + ".");
    KAV_LSI_MESSAGE("OM_REF_CHECK", "FATAL", "No calculations - one of the objects needed is missing (ghost)!");
}

void OM_PLOT_REF_CHECK()
{
    State& s = state();
    std::string function_name;
    const int missing = first_needed_missing(function_name);
    s.references_ok = missing == 0;
    if (s.references_ok)
        return;
    KAV_LSI_ADD_LINE("The ghost object is " + object(missing)->name);
    KAV_LSI_MESSAGE("OM_PLOT_REF_CHECK", "FATAL", "No plot - ghost object found!");
}

void OM_COMPL_CHECK()
{
    State& s = state();
    s.complete_ok = true;
    // The report names every incomplete object after its first line: the user sees what blocks the
    // run without browsing for it.
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->check_level <= 2 || r->instance <= 0 || r->complete)
            continue;
        if (s.complete_ok)
            KAV_LSI_ADD_LINE("The incomplete objects are:");
        s.complete_ok = false;
        KAV_LSI_ADD_LINE("  " + r->name + " (" + r->class_name + ")");
    }
    if (!s.complete_ok)
        KAV_LSI_MESSAGE("OM_COMPL_CHECK", "FATAL",
                        gui_mode() ? "No calculations - incomplete objects!"
                                   : "No calculations - incomplete objects (USE BROWSE)!");
}

void OM_DELETE_ALL()
{
    State& s = state();
    // Emptying the session is not kept to be put back: it would copy every object.
    release_command();
    int st = 0;
    for (int i = 1; i <= OMFNCI_COUNT(); ++i)
        if (const FnciRecord* f = fnci(i)) {
            const std::string name = f->name, function = f->function;
            OM_CLASS_MESSAGE(i, name, function, "delete", 'F', st);
        }
    for (int i = 1; i <= OM_COUNT(); ++i)
        if (const ObjectRecord* r = object(i); r && r->instance > 0) {
            const std::string name = r->name, cls = r->class_name;
            OM_CLASS_MESSAGE(i, name, cls, "delete", 'O', st);
        }
    OM_INIT();
    OMFNCI_INIT();
    s.class_refs.clear();
    s.object_file_name.reset();
    s.objectless_comments.clear();
}

void OM_PREFIX_DELETE(std::string_view prefix_in)
{
    // The class modules are told, so their records go with the objects.
    const std::string prefix = trim(prefix_in, " \t");
    int st = 0;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->instance <= 0 || r->name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = r->name, cls = r->class_name;
        OM_CLASS_MESSAGE(i, name, cls, "delete", 'O', st);
    }
}

}  // namespace zoral
