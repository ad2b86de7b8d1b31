// om_listings.cpp — the "browse" listings of objects, function instances and references: console
// message blocks laid out to the message window width, or fixed-width records for the GUI. Every
// object is listed, a kept object of a class the program does not handle included: it is there, it
// is written with the others and it refers to them.
#include <algorithm>
#include <cctype>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace {

constexpr std::string_view kBrowse = "OM_BROWSE";

// Clamping to 79..300 keeps the derived columns positive: P stays within 25..136 and N within
// 24..135, so the casts to std::size_t in the layout code cannot wrap.
int window_width() { return std::clamp(lsi().window_width, 79, 300); }
// At the minimum width of 79, P is (79 - 28) / 2 = 25 and N is (79 - 30) / 2 = 24. N is P - 1 at
// every width, which is what lines up headings built from N with rows built from P; change the two
// constants together.
int name_width() { return (window_width() - 28) / 2; }  // P
int class_gap() { return (window_width() - 30) / 2; }   // N

// Adds one line to the message block in progress. A block has to be opened by a
// KAV_LSI_MESSAGE_PART call with mode "start", and the listing code ends it with a part in mode
// "flush".
void part(std::string_view text, std::string_view mode = "append") { KAV_LSI_MESSAGE_PART(" ", " ", text, mode); }

// The result is lower case, so it is compared directly with class_name and FnciRecord::function,
// which match only if they are held in lower case; object and function names are lowered at the
// comparison instead.
std::string token_of(std::string_view rest) { return to_lower(first_word(rest).substr(0, kNameLength)); }

// Instance 0 does not count as a ghost here, although the two "changed" listings skip it as well.
bool is_ghost(const ObjectRecord& r) { return r.instance < 0; }

// Whether an object of the table, listed or not, is of the class cls.
bool class_held(const std::string& cls)
{
    // Object numbers start at 1 and a number may have no record, hence the null test on each one.
    for (int i = 1; i <= OM_COUNT(); ++i)
        if (const ObjectRecord* r = object(i); r && r->class_name == cls)
            return true;
    return false;
}

std::string fnci_status(const FnciRecord& f)
{
    return std::string(f.complete ? "compl./" : "incompl./") + (f.active ? "act." : "inact.");
}

}  // namespace

namespace om {

// Also accepts a number without a record, which reads the same as a ghost.
std::string object_status_text(int number)
{
    const ObjectRecord* r = object(number);
    if (!r || r->instance < 0)
        return "not existing";
    std::string s = r->complete ? "complete" : "incomplete";
    // Padding to 11 characters lines up the bracketed part: "complete" gets three blanks and
    // "incomplete" one, so "(saved)" starts at the same column in both cases.
    s.resize(11, ' ');
    return s + (r->saved ? " (saved)" : " (unsaved)");
}

// Opens the message block and leaves it open: the caller adds its rows and must flush. Kinds "O"
// and "F" give a table with a status column; "OB_TO", "OB_FR" and any other kind give the
// reference layout, where name is used in the first line.
void browse_heading(std::string_view kind, std::string_view name)
{
    const int W = window_width(), N = class_gap();
    std::string first;
    if (kind == "O")
        first = "The objects are:";
    else if (kind == "F")
        first = "The functions are:";
    else
        first = name.empty() ? std::string("Reference information:")
                             : "Object " + trim(name, " \t") + " reference information:";
    KAV_LSI_MESSAGE_PART(kBrowse, "MESSAGE", first, "start");
    if (kind == "O" || kind == "F") {
        // "Class" starts at offset 11 + (N - 4) = N + 7, which equals P + 6, the offset
        // browse_line reaches after a five-character number, the name column and one blank. At
        // width 79 both are 31, and "Status" falls at 55 in both.
        part("No.  Name  " + std::string(static_cast<std::size_t>(std::max(N - 4, 0)), ' ') + "Class" +
             std::string(static_cast<std::size_t>(std::max(N - 5, 0)), ' ') + "Status  ");
    } else {
        part(" ");
        part(kind == "OB_TO"   ? "The object has references to:"
             : kind == "OB_FR" ? "The object is referenced by:"
                               : "The function has references to:");
        part("No.    Name" + std::string(static_cast<std::size_t>(std::max(N - 4, 0)), ' ') + "Class");
    }
    part(std::string(static_cast<std::size_t>(W - 2), '-'));
}

// Writes one row: the number text as given, the name in exactly P characters, a blank, the class
// in P - 1 characters and, if given, the status. The number text must have a constant width within
// a listing, or the columns shift.
void browse_line(std::string_view number_text, std::string_view name, std::string_view class_name,
                 std::optional<std::string_view> status)
{
    const int P = name_width();
    const std::size_t F = static_cast<std::size_t>(std::min(P, kNameLength));
    std::string n = trim(name, " \t").substr(0, F);
    // Measured on the trimmed name before shortening, since n has already lost the evidence of a
    // cut.
    const bool cut = trim(name, " \t").size() > F || static_cast<int>(trim(name, " \t").size()) > P;
    n.resize(static_cast<std::size_t>(P), ' ');
    // The dots overwrite the end of the column rather than extend it. With P = 25 and kNameLength
    // not smaller, a 30-character name shows its first 22 characters and "...". A class name that
    // is too long is cut without dots.
    if (cut && P >= 3)
        n.replace(static_cast<std::size_t>(P) - 3, 3, "...");
    std::string c = trim(class_name, " \t").substr(0, F);
    c.resize(static_cast<std::size_t>(P - 1), ' ');
    std::string line = std::string(number_text) + n + " " + c;
    if (status)
        line += trim(*status, " \t");
    part(line);
}

}  // namespace om

// ---- console ----------------------------------------------------------------------------------

namespace {

// With to set, the objects and functions that refer to this one are listed (its referrers), under
// heading "OB_FR"; otherwise its own references, under "OB_TO". The flag and the heading names
// thus read in opposite directions. The argument is taken by value because an object number is
// replaced by the object's name.
void browse_refs(std::string argument, bool to)
{
    constexpr std::string_view routine = "OM_BROWSE_REFS";
    int number = 0, st = 0;
    // A first character 1 to 9 decides that the argument is a number, so a name beginning with
    // such a digit is not looked up as a name. A leading 0 still goes to the name search.
    if (!argument.empty() && argument[0] >= '1' && argument[0] <= '9') {
        std::size_t used = 0;
        try {
            number = std::stoi(argument, &used);
        } catch (...) {
            // std::stoi throws when the number does not fit an int. Zero can never equal the
            // length of the non-empty argument, so the case joins the illegal-index report, as
            // does "12ab", where only 2 of 4 characters are used.
            used = 0;
        }
        if (used != argument.size() || !object(number))
            return OM_REPORT_MISSING_OR_ILLEGAL(routine, "or illegal object index", "");
        argument = object(number)->name;
    } else {
        OM_FIND(argument, number, st);
        // Only status 1 ends the command; for any other status number must denote an existing
        // object, as it is dereferenced below without a test.
        if (st == 1)  // no list to show: the command did not do its work
            return OM_REPORT_NOT_FOUND(routine, argument, 'O');
    }
    const RefList list = to ? object(number)->referrers : object(number)->references;
    if (list.empty()) {
        // This single line opens the block in place of the heading, so the closing flush serves
        // both branches.
        KAV_LSI_MESSAGE_PART(routine, "MESSAGE",
                             "Object " + trim(argument, " \t") + (to ? " is not referenced!" : " has no references!"),
                             "start");
    } else {
        browse_heading(to ? "OB_FR" : "OB_TO", argument);
        for (const RefNode& n : list) {
            if (n.kind == 'F') {
                // A node whose number has no record still gets a row, with blank name and class,
                // so no reference disappears from the list.
                const FnciRecord* f = fnci(n.number);
                browse_line("F " + int_field(n.number, 5), f ? f->name : "", f ? f->function : "");
            } else {
                const ObjectRecord* o = object(n.number);
                browse_line("O " + int_field(n.number, 5), o ? o->name : "", o ? o->class_name : "");
            }
        }
    }
    part("End of reference list", "flush");
}

// Every node is looked up as an object, without regard to its kind. The class shown is the text
// stored in the reference itself, not the class of the object found.
void browse_function_refs_console(const std::string& name)
{
    int number = 0, st = 0;
    OMFNCI_FIND(name, number, st);
    if (st != 0)
        return OM_REPORT_NOT_FOUND("OM_BROWSE_FUNCTION_REFS", name, 'F');
    const RefList list = fnci(number)->references;
    if (list.empty()) {
        KAV_LSI_MESSAGE_PART("OM_BROWSE_REFS", "MESSAGE", "Function " + name + " has no references!", "start");
    } else {
        browse_heading("FU_TO", fnci(number)->name);
        for (const RefNode& n : list) {
            const ObjectRecord* o = object(n.number);
            // A reference at kTargetIndex is marked: class text "abc" is shown as "abc (t)".
            browse_line("O " + int_field(n.number, 5), o ? o->name : "",
                        n.index == kTargetIndex ? n.class_text + " (t)" : n.class_text);
        }
    }
    part("End of reference list", "flush");
}

// Handles every keyword beginning with "browsefunction". The refs variant is handed on before the
// loop; the others differ only in the selection test.
void browse_functions(std::string_view keyword, std::string_view rest)
{
    constexpr std::string_view routine = "OM_BROWSEFUNCTION";
    const std::string token = token_of(rest);
    if (keyword == "browsefunctionclass" && token.empty())
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "class name", "");
    if (keyword == "browsefunctionrefs") {
        if (token.empty())
            return OM_REPORT_MISSING_OR_ILLEGAL(routine, "function name", "");
        // The word is passed on as typed, since the token has been lowered and shortened.
        return browse_function_refs_console(first_word(rest));
    }
    bool any = false;
    for (int i = 1; i <= OMFNCI_COUNT(); ++i) {
        const FnciRecord* f = fnci(i);
        if (!f)
            continue;
        bool select = false;
        if (keyword == "browsefunctionclass")
            select = f->function == token;
        else if (keyword == "browsefunctionactive")
            select = f->active;
        else if (keyword == "browsefunctionincmpl")
            select = !f->complete;
        else
            select = keyword != "browsefunction" || token.empty() || to_lower(f->name).rfind(token, 0) == 0;
        if (!select)
            continue;
        // The heading waits for the first hit, so that a search without result gives one plain
        // warning instead of an opened, empty table.
        if (!any)
            browse_heading("F");
        any = true;
        // The view refers to a temporary string that lives until the end of this statement, which
        // is long enough because browse_line copies the text into its line.
        browse_line(int_field(i, 5), f->name, f->function, std::string_view(fnci_status(*f)));
    }
    if (any) {
        part("End of list");
        part(" ", "flush");
    } else {
        KAV_LSI_MESSAGE(
            kBrowse, "WARNING",
            keyword == "browsefunction" && token.empty() ? "No functions found!" : "No such functions found!");
    }
}

// Turns object numbers into one "info" reply of quoted names, for the console and the GUI alike.
// It is all or nothing: the first bad number stops the loop and its message replaces the names
// gathered so far.
void browse_number(std::string_view rest)
{
    constexpr std::string_view routine = "OM_BROWSE_NUMBER";
    std::string reply;
    std::string failure;
    const std::vector<std::string> tokens = words(rest);
    if (tokens.empty())
        failure = "No object numbers found in command!";
    for (const std::string& t : tokens) {
        // With at most eight characters parsed, the value fits both long long and the later cast
        // to int; characters beyond the eighth are ignored.
        const std::string cut = t.substr(0, 8);
        std::size_t used = 0;
        long long n = 0;
        try {
            n = std::stoll(cut, &used);
        } catch (...) {
            used = 0;
        }
        // "12a" stops here because only 2 of 3 characters were used, and "abc" because the
        // exception leaves used at 0. "-5" passes as a number and is refused by the range test
        // below.
        if (used != cut.size()) {
            failure = "Illegal format (must be positive integer)!";
            break;
        }
        // The range is tested before the cast and the lookup; passing OM_IS_DEFINED is what
        // permits the unchecked dereference below.
        if (n < 1 || n > OM_COUNT() || !OM_IS_DEFINED(static_cast<int>(n))) {
            failure = "Illegal or unknown object number!";
            break;
        }
        if (reply.empty())
            reply = "info ";
        // Numbers 3 and 7 naming objects a and b give: info "a" "b" with a blank after each name,
        // the last included.
        reply += "\"" + object(static_cast<int>(n))->name + "\" ";
    }
    if (gui_mode()) {
        reply_bytes(failure.empty() ? reply : "error " + failure);
        return;
    }
    if (!failure.empty())
        return KAV_LSI_MESSAGE(routine, "ERROR", failure);
    // The threshold is shared by all messages, so it is set to -1 for this one only and then put
    // back.
    const int threshold = lsi().general_threshold;
    lsi().general_threshold = -1;
    KAV_LSI_MESSAGE(routine, "INFO", reply);
    lsi().general_threshold = threshold;
}

}  // namespace

// Console entry. The keyword is trimmed but not lowered, so it must arrive in lower case. Whole
// families are routed by prefix first; what remains goes through one loop over the object table
// with a selection per keyword.
void OM_BROWSE(std::string_view keyword_in, std::string_view rest)
{
    std::string keyword = trim(keyword_in, " \t");
    // The count passed to compare must equal the length of the literal, here 14; with any other
    // count the test could not succeed.
    if (keyword.compare(0, 14, "browsefunction") == 0)
        return browse_functions(keyword, rest);
    if (keyword.compare(0, 13, "browse_number") == 0)
        return browse_number(rest);
    if (keyword.compare(0, 11, "browserefs_") == 0) {
        const std::string token = first_word(rest);
        if (token.empty())
            return OM_REPORT_MISSING_OR_ILLEGAL(kBrowse, "object name", "");
        // Any other keyword with this prefix lists the object's own references.
        return browse_refs(token, keyword == "browserefs_to");
    }
    std::string token;
    // Only these four keywords read an argument. For the rest the token stays empty, so a keyword
    // without its own selection test lists every object.
    if (keyword == "browseclass" || keyword == "browseobject" || keyword == "browse_real_class" ||
        keyword == "browse_real_object") {
        token = token_of(rest);
        if (keyword == "browseclass" && token.empty())
            return OM_REPORT_MISSING_OR_ILLEGAL(kBrowse, "class name", "");
        // A class that is neither defined nor held by an object read from a file (a foreign object's)
        // has no objects to list: a misspelt class is told as such, and the command fails.
        if ((keyword == "browseclass" || keyword == "browse_real_class") && !token.empty() && !class_known(token) &&
            !class_held(token))
            return KAV_LSI_MESSAGE(kBrowse, "FATAL", "Unknown class >" + token + "<");
    }
    // Has to be determined before the keyword is rewritten below, since the rewriting removes the
    // "browse_real" that tells the variants apart.
    const bool real = keyword.find("browse_real") != std::string::npos;
    if (keyword == "browse_real_object")
        keyword = "browseobject";
    else if (keyword == "browse_real_class")
        keyword = "browseclass";
    else if (keyword == "browseghost_class")
        keyword = "browseghost";
    bool any = false, ghost_met = false;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r)
            continue;
        const bool ghost = is_ghost(*r);
        if (ghost) {
            if (real)
                continue;
            // Remembered for the footnote that explains the (*) mark.
            ghost_met = true;
        }
        bool select = false;
        if (keyword == "browseclass")
            select = r->class_name == token;
        else if (keyword == "browseghost") {
            select = ghost;
            // A list of ghosts alone carries no (*) marks, so the flag is cleared again and the
            // footnote stays away.
            ghost_met = false;
        } else if (keyword == "browseincmpl")
            select = ghost || !r->complete;
        else
            select = token.empty() || to_lower(r->name).compare(0, token.size(), token) == 0;
        if (!select)
            continue;
        if (!any)
            browse_heading("O");
        any = true;
        std::string name = r->name;
        if (ghost && keyword != "browseghost")
            name = name.substr(0, 128) + "(*)";
        browse_line(int_field(i, 5), name, r->class_name, std::string_view(object_status_text(i)));
    }
    if (any) {
        part("End of list.");
        if (ghost_met)
            part("((*) indicates ghost objects.)");
        part(" ", "flush");
    } else {
        // The defined count separates a filter that matched nothing from a table with no defined
        // objects.
        KAV_LSI_MESSAGE(kBrowse, "INFORMATION",
                        keyword == "browseghost"  ? "No ghost objects found."
                        : OM_DEFINED_COUNT() != 0 ? "No such objects found."
                                                  : "No objects found.");
    }
}

// Lists the objects changed since the previous call of this command. The console and the GUI keep
// separate times in the state, so asking in one does not use up the changes still to be shown in
// the other.
void OM_BROWSE_CHANGED()
{
    State& s = state();
    const int level = lsi().display_threshold;
    // Lowered for the whole listing, including the "No objects changed." message, and restored at
    // the end.
    lsi().display_threshold = 0;
    bool any = false;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->instance <= 0)
            continue;
        bool changed = false;
        int st = 0;
        OM_CHANGED_SINCE(i, s.changed_console_time, changed, st);
        if (!changed)
            continue;
        if (!any)
            browse_heading("O");
        any = true;
        browse_line(int_field(i, 5), r->name, r->class_name, std::string_view(object_status_text(i)));
    }
    if (any) {
        part("End of list.");
        part(" ", "flush");
    } else {
        KAV_LSI_MESSAGE(kBrowse, "INFORMATION", "No objects changed.");
    }
    // Set only after the loop, which compares each object with the old time; set earlier, it would
    // hide the changes about to be listed.
    s.changed_console_time = OM_GET_CLOCK();
    lsi().display_threshold = level;
}

// ---- GUI --------------------------------------------------------------------------------------

void OM_BROWSE_CHANGED_CHANNEL()
{
    State& s = state();
    // The reply states its count before its records, so the selection is completed first and
    // written in a second pass.
    std::vector<int> selected;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        bool changed = false;
        int st = 0;
        // Without a record, or with instance 0 or below, the test is skipped and changed stays
        // false.
        if (r && r->instance > 0)
            OM_CHANGED_SINCE(i, s.changed_gui_time, changed, st);
        if (changed)
            selected.push_back(i);
    }
    reply_record("changed_objects");
    reply_double(static_cast<double>(selected.size()));
    for (int i : selected)
        reply_record(object(i)->name);
    s.changed_gui_time = OM_GET_CLOCK();
}

namespace {

// Replies with the header, the node count and then two records per node, name and class or
// function. Unlike the console command it takes a name only, not an object number.
void browse_refs_channel(const std::string& name, bool referrers)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 1)
        return OM_REPORT_NOT_FOUND("OM_BROWSE_REFS", name, 'O', "WARNING");
    // This is a copy, so removing nodes below leaves the object's own list untouched.
    RefList list = referrers ? object(number)->referrers : object(number)->references;
    // Marked referrers are left out here, while the console listing shows them. This must precede
    // the count, which has to agree with the records that follow.
    if (referrers)
        list.erase(std::remove_if(list.begin(), list.end(), [](const RefNode& n) { return n.mark; }), list.end());
    reply_record("object_refs");
    reply_double(static_cast<double>(list.size()));
    for (const RefNode& n : list) {
        if (referrers && n.kind == 'F') {
            const FnciRecord* f = fnci(n.number);
            // Empty records stand in for a missing function or object, keeping two records per
            // node as the count promises.
            reply_record(f ? f->name : "");
            reply_record(f ? f->function : "");
        } else {
            const ObjectRecord* o = object(n.number);
            reply_record(o ? o->name : "");
            reply_record(o ? o->class_name : "");
        }
    }
}

// The first record names the list: the class token itself for a class search, otherwise a fixed
// word. A bare "browsefunction" ignores its argument here and returns all functions, where the
// console filters by prefix.
void browse_functions_channel(std::string_view keyword, std::string_view rest)
{
    const std::string token = token_of(rest);
    if (keyword == "browsefunctionrefs") {
        int number = 0, st = 0;
        OMFNCI_FIND(first_word(rest), number, st);
        if (st != 0)
            return OM_REPORT_NOT_FOUND("OM_BROWSE_FUNCTION_REFS", first_word(rest), 'F', "WARNING");
        const RefList list = fnci(number)->references;
        reply_record("function_refs");
        reply_double(static_cast<double>(list.size()));
        for (const RefNode& n : list) {
            const ObjectRecord* o = object(n.number);
            reply_record(o ? o->name : "");
            reply_record(o ? o->class_name : "");
        }
        return;
    }
    const std::string header = keyword == "browsefunctionclass"    ? token
                               : keyword == "browsefunctionactive" ? std::string("active")
                               : keyword == "browsefunctionincmpl" ? std::string("incomplete")
                                                                   : std::string("functions");
    std::vector<int> selected;
    for (int i = 1; i <= OMFNCI_COUNT(); ++i) {
        const FnciRecord* f = fnci(i);
        if (!f)
            continue;
        const bool select = keyword == "browsefunctionclass"    ? f->function == token
                            : keyword == "browsefunctionactive" ? f->active
                            : keyword == "browsefunctionincmpl" ? !f->complete
                                                                : true;
        if (select)
            selected.push_back(i);
    }
    reply_record(header);
    reply_double(static_cast<double>(selected.size()));
    for (int i : selected) {
        reply_record(fnci(i)->name);
        // Only the bare keyword sends a second record per function, so a reader must know the
        // keyword to split the records.
        if (keyword == "browsefunction")
            reply_record(fnci(i)->function);
    }
}

}  // namespace

// GUI counterpart of OM_BROWSE: every list is a header record, a count and the records per object.
// There is no check for an unknown class; such a class simply gives a count of 0.
void OM_BROWSE_CHANNEL(std::string_view keyword_in, std::string_view rest)
{
    std::string keyword = trim(keyword_in, " \t");
    if (keyword.compare(0, 14, "browsefunction") == 0)
        return browse_functions_channel(keyword, rest);
    if (keyword.compare(0, 13, "browse_number") == 0)
        return browse_number(rest);
    if (keyword == "browserefs_to" || keyword == "browserefs_from")
        return browse_refs_channel(first_word(rest), keyword == "browserefs_to");
    std::string header, argument;
    bool real = false;
    if (keyword == "browseclass" || keyword == "browse_real_class") {
        // The class name serves both as the filter and as the header of the reply.
        argument = header = token_of(rest);
        real = keyword == "browse_real_class";
        keyword = "browseclass";
    } else if (keyword == "browseghost") {
        header = "ghost";
    } else if (keyword == "browseghost_class") {
        header = "ghosts_class";
    } else if (keyword == "browseincmpl") {
        header = "incomplete";
    } else {
        header = "objects";
        argument = token_of(rest);
        real = keyword == "browse_real_object";
        // Only these two keywords give the detailed records. Any other keyword keeps its own name
        // and falls to the last selection test, which takes all objects except ghosts and sends
        // names alone.
        if (real || keyword == "browseobject")
            keyword = "browseobject";
    }
    std::vector<int> selected;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        // This matters for the class list, which otherwise includes ghosts; the object list
        // excludes them in any case.
        if (!r || (real && is_ghost(*r)))
            continue;
        bool select = false;
        if (keyword == "browseclass")
            select = r->class_name == argument;
        else if (keyword == "browseghost" || keyword == "browseghost_class")
            select = is_ghost(*r);
        else if (keyword == "browseincmpl")
            select = is_ghost(*r) || !r->complete;
        else if (keyword == "browseobject")
            select =
                !is_ghost(*r) && (argument.empty() || to_lower(r->name).compare(0, argument.size(), argument) == 0);
        else
            select = !is_ghost(*r);
        if (select)
            selected.push_back(i);
    }
    reply_record(header);
    reply_double(static_cast<double>(selected.size()));
    for (int i : selected) {
        const ObjectRecord* r = object(i);
        reply_record(r->name);
        // The record layout depends on the keyword: name, class and a saved flag of 1 or 0 for
        // "browseobject", name and class for "browseghost_class", and the name alone for the
        // others.
        if (keyword == "browseobject") {
            reply_record(r->class_name);
            reply_double(r->saved ? 1.0 : 0.0);
        } else if (keyword == "browseghost_class") {
            reply_record(r->class_name);
        }
    }
}

}  // namespace zoral
