// om_functions.cpp — function instances: the table of held commands (name, class function, target,
// flags, comment, references), "command function NAME ACTION ...", copying and reordering.
#include <algorithm>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_writer.h"
#include "framework/object_manager/om_internal.h"
#include "framework/oscheck/oscheck.h"
#include "framework/oscheck/text_bounds.h"

namespace zoral {

using namespace om;

namespace om {

// Gives the record in a slot, or null when the number is out of range or the slot is free. Slots
// count from 1, entry 0 is never handed out, and an instance of 0 marks a free slot, so a live
// record must not hold 0. The pointer goes into the vector: it is good only until the table grows
// or is reordered.
const FnciRecord* fnci(int number)
{
    const State& s = state();
    if (number < 1 || number > s.fnci_top)
        return nullptr;
    const FnciRecord& f = s.fnci[static_cast<std::size_t>(number)];
    return f.instance == 0 ? nullptr : &f;
}

}  // namespace om

// Every slot becomes free but the vector keeps its size, so the entries are used again. The
// counter behind OMFNCI_AUTO_NAME is not reset here.
void OMFNCI_INIT()
{
    State& s = state();
    s.fnci_top = 0;
    s.fnci_live = 0;
    for (FnciRecord& f : s.fnci)
        f = FnciRecord{};
}

// The highest slot in use, not the number of instances: with slots 1 to 3 live, deleting 2 leaves
// it at 3. A loop up to this count has to skip the free slots between.
int OMFNCI_COUNT() { return state().fnci_top; }
bool OMFNCI_EXISTS(int number) { return fnci(number) != nullptr; }

// Names compare without regard to case or outer blanks. A blank name and an unknown one both give
// number 0 and status 1, so the number may be used only after the status is checked.
void OMFNCI_FIND(std::string_view name, int& number, int& status)
{
    number = 0;
    status = 1;
    const std::string key = to_lower(trim(name, " \t"));
    if (key.empty())
        return;
    for (int i = 1; i <= state().fnci_top; ++i)
        if (const FnciRecord* f = fnci(i); f && to_lower(f->name) == key) {
            number = i;
            status = 0;
            return;
        }
}

// Puts an instance in the table for a class module and gives its slot number. It sets neither
// target nor reference; create_fnci adds those once the module's "create" has returned.
void OM_NEW_FNCI(std::string_view name_in, std::string_view function, int instance, int& number, int& status)
{
    constexpr std::string_view routine = "OM_NEW_FNCI";
    State& s = state();
    number = 0;
    const std::string name = trim(name_in, " \t");
    if (!legal_name(name))
        return fail(status, routine, "Illegal function instance name >" + std::string(trimmed(name_in)) + "<");
    // A refused command being put back: the function module makes again an instance the command
    // deleted, whose entry the table holds again; it takes that entry with the index it gives now.
    if (const int again = reentry_slot('F'); again > 0) {
        // Only the instance index is replaced: name, target, references and the live count are
        // already those of the entry put back. That is why this comes before the duplicate check,
        // which would find the entry's own name.
        s.fnci[static_cast<std::size_t>(again)].instance = instance == 0 ? -1 : instance;
        number = again;
        status = 0;
        return;
    }
    int existing = 0;
    OMFNCI_FIND(name, existing, status);
    if (status == 0)
        return fail(status, routine, "Illegal new function instance name - already in use");
    int slot = 0;
    // The lowest free slot is taken, so numbers are reused: with 1 and 3 live the next instance
    // becomes 2. A number kept after its instance is deleted may therefore mean another one later.
    for (int i = 1; i < static_cast<int>(s.fnci.size()); ++i)
        if (s.fnci[static_cast<std::size_t>(i)].instance == 0) {
            slot = i;
            break;
        }
    if (slot == 0) {
        // Growth doubles the usable slots, entry 0 not counted: 101 entries hold 100 instances and
        // become 201 entries, and the new instance takes slot 101, the first one added. The resize
        // may move all records, so the reference to the slot is taken only afterwards.
        slot = static_cast<int>(s.fnci.size());
        s.fnci.resize((s.fnci.size() - 1) * 2 + 1);
    }
    // The slot is noted before it is overwritten; after the assignment below its former content
    // would be gone.
    note_fnci(slot);
    FnciRecord& f = s.fnci[static_cast<std::size_t>(slot)];
    f = FnciRecord{};
    f.name = name;
    f.function = to_lower(trim(function, " \t"));
    // An index of 0 is held as -1, since 0 would make the new entry read as a free slot.
    f.instance = instance == 0 ? -1 : instance;
    ++s.fnci_live;
    s.fnci_top = std::max(s.fnci_top, slot);
    number = slot;
    status = 0;
}

void OMFNCI_DEL(int number, int& status)
{
    State& s = state();
    if (!edit_fnci(number)) {
        status = 1;
        KAV_LSI_MESSAGE("OM_DEL", "WARNING", "Function does not exists - no deletion");
        return;
    }
    // The node is copied out because both removals change the list it stands in. The second
    // removal makes sure the front node goes even if the first leaves it, without which the loop
    // would not end.
    while (!fnci(number)->references.empty()) {
        const RefNode n = fnci(number)->references.front();
        OMFNCI_REMOVE_REFERENCE(number, n.number, n.index);
        // A node whose object is gone would stay; drop it directly.
        reflist_remove(edit_fnci(number)->references, n.number, n.kind, n.index);
    }
    s.fnci[static_cast<std::size_t>(number)] = FnciRecord{};
    --s.fnci_live;
    // The top drops past every free slot at the end, not just this one: with 1, 2 and 5 live,
    // deleting 5 brings it to 2. Other instances keep their numbers.
    while (s.fnci_top > 0 && s.fnci[static_cast<std::size_t>(s.fnci_top)].instance == 0)
        --s.fnci_top;
    drop_class_references(number, 'F');
    status = 0;
}

// For a number without an instance the status is 1 and the caller's string keeps what it held. The
// getters for function, target and instance index work the same way.
void OMFNCI_GET_NAME(int number, std::string& name, int& status)
{
    const FnciRecord* f = fnci(number);
    status = f ? 0 : 1;
    if (f)
        name = fixed_text(f->name, kNameLength);
}

void OMFNCI_GET_FUNCTION(int number, std::string& function_name, int& status)
{
    const FnciRecord* f = fnci(number);
    status = f ? 0 : 1;
    if (f)
        function_name = fixed_text(f->function, kNameLength);
}

// Names an instance for a message. The reserved name of an unnamed command is replaced by its
// function and target: function "move" with target "arm" gives "the move command to arm", without
// a target "the move command", and "the command" if the table has no such entry.
std::string OMFNCI_REPORT_NAME(std::string_view name)
{
    const std::string own = trim(name, " \t");
    if (own != kUnnamedCommandInstance)
        return own;
    int number = 0, status = 0;
    OMFNCI_FIND(own, number, status);
    const FnciRecord* f = status == 0 ? fnci(number) : nullptr;
    if (!f)
        return "the command";
    return "the " + f->function + " command" + (f->target.empty() ? std::string() : " to " + f->target);
}

void OMFNCI_GET_TARGET_NAME(int number, std::string& target, int& status)
{
    const FnciRecord* f = fnci(number);
    status = f ? 0 : 1;
    if (f)
        target = fixed_text(f->target, kNameLength);
}

// Changes the held target text alone. The reference to the object is separate, and set_target
// keeps the two together.
void OMFNCI_SET_TARGET_NAME(int number, std::string_view target, int& status)
{
    FnciRecord* f = edit_fnci(number);
    status = f ? 0 : 1;
    if (f)
        f->target = trim(target, " \t");
}

void OMFNCI_GET_INSTANCE(int number, int& instance, int& status)
{
    const FnciRecord* f = fnci(number);
    status = f ? 0 : 1;
    if (f)
        instance = f->instance;
}

// A number without an instance reads as inactive, so a caller that must tell the two apart checks
// OMFNCI_EXISTS as well.
bool OMFNCI_IS_ACTIVE(int number) { return fnci(number) && fnci(number)->active; }
bool OMFNCI_GET_ACTIVE(int number) { return OMFNCI_IS_ACTIVE(number); }

void OMFNCI_SET_ACTIVE(int number, bool active, int& status)
{
    FnciRecord* f = edit_fnci(number);
    status = f ? 0 : 1;
    if (f)
        f->active = active;
}

void OMFNCI_SET_INACTIVE(int number, int& status) { OMFNCI_SET_ACTIVE(number, false, status); }

void OMFNCI_SET_COMPLETE(int number, bool complete, int& status)
{
    FnciRecord* f = edit_fnci(number);
    status = f ? 0 : 1;
    if (f)
        f->complete = complete;
}

bool OMFNCI_GET_COMPLETE(int number) { return fnci(number) && fnci(number)->complete; }

void OMFNCI_SET_COMMENT(int number, std::optional<std::string> comment, int& status)
{
    FnciRecord* f = edit_fnci(number);
    status = f ? 0 : 1;
    if (f)
        f->comment = std::move(comment);
}

// Null means there is no such instance; an instance without a comment gives a pointer to an empty
// optional. The pointer goes into the record and must not be kept across changes to the table.
const std::optional<std::string>* OMFNCI_GET_COMMENT(int number)
{
    const FnciRecord* f = fnci(number);
    return f ? &f->comment : nullptr;
}

void OMFNCI_SET_NAMED(int number, int& status)
{
    FnciRecord* f = edit_fnci(number);
    status = f ? 0 : 1;
    if (f)
        f->named = true;
}

bool OMFNCI_GET_NAMED(int number) { return fnci(number) && fnci(number)->named; }

// Finds a free name of the form Cmd_n without reserving it: the next call gives the same name
// again unless an instance has been created under it.
std::string OMFNCI_AUTO_NAME(int hint)
{
    State& s = state();
    // The hint counts only while the counter stands at 1, and one below 1 is taken as 1. With hint
    // 5 and Cmd_5 and Cmd_6 in use, the result is Cmd_7 and the counter stays at 7, so the next
    // search begins there and a later hint is ignored.
    if (s.auto_counter == 1)
        s.auto_counter = std::max(hint, 1);
    int n = s.auto_counter;
    std::string name;
    for (; n <= 999999; ++n) {
        name = "Cmd_" + std::to_string(n);
        int number = 0, st = 0;
        OMFNCI_FIND(name, number, st);
        if (st != 0)
            break;
    }
    // With the range used up the counter is parked beyond it, so further calls skip the search and
    // give the last name at once. Creating under that name is refused as a duplicate while it is
    // in use.
    if (n > 999999) {
        s.auto_counter = 1000000;
        return "Cmd_999999";
    }
    s.auto_counter = n;
    return name;
}

// ---- sub-commands -----------------------------------------------------------------------------

namespace {

void send_f(int number, std::string_view message, int& status)
{
    const FnciRecord* f = fnci(number);
    if (!f) {
        status = 1;
        return;
    }
    // Name and function are copied because the class module may delete this record or make the
    // table grow while it handles the message, and views into the record would then dangle.
    const std::string name = f->name, function = f->function;
    OM_CLASS_MESSAGE(number, name, function, message, 'F', status);
}

// Needs a live number, as the record is read unchecked; OM_FUNCTION turns away a missing instance
// first. The instance is marked complete before "set" is sent, and only when the arguments parse;
// if they do not, the mark stays as it was and the class module is not told.
void set_arguments(int number, std::string_view arguments)
{
    int st = 0;
    const std::string name = fnci(number)->name, function = fnci(number)->function;
    OM_PARSE_DATA(name, number, arguments, function, 'F', true, st);
    if (st != 0)
        return;
    OMFNCI_SET_COMPLETE(number, true, st);
    send_f(number, "set", st);
}

void set_target(std::string_view name, std::string_view arguments)
{
    constexpr std::string_view routine = "OMFNCI_SET_TARGET";
    int number = 0, st = 0;
    OMFNCI_FIND(name, number, st);
    if (st != 0)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Unknown function instance >" + trim(name, " \t") + "<");
    const FnciRecord* f = fnci(number);
    // A "general" function works on no object, so a target given for it is passed over without a
    // message.
    if (f->function == "general")
        return;
    const std::string target = first_word(arguments);
    if (!legal_name(target))
        return KAV_LSI_MESSAGE(routine, "FATAL", "Illegal target name >" + target + "<");
    bool found = false;
    std::string current;
    const std::string required = function_class(f->function, &found, &current);
    if (found && !current.empty()) {
        KAV_LSI_ADD_LINE(f->function + " renamed to " + to_lower(current));
        KAV_LSI_MESSAGE(routine, "WARNING", "Note: ");
    }
    int object_number = 0;
    OM_FIND(target, object_number, st);
    // Status 1 means that no object has this name, so there is no class to compare and the check
    // is left out. Otherwise the object must be of the class the function works on, and
    // OM_CHECK_REFERENCE decides before anything is changed.
    if (st != 1) {
        std::string actual;
        bool ok = false, narrow = false;
        OM_CHECK_REFERENCE(f->name, object_number, required, object(object_number)->instance, actual, ok, narrow);
        if (!ok)
            return;
    }
    bool ok = false;
    // The target text is changed only after the reference has been taken, so a refusal leaves both
    // the old text and the old reference.
    OMFNCI_SET_REFERENCE(number, kTargetIndex, target, ok, st);
    if (st == 0 && ok)
        edit_fnci(number)->target = target;
}

void get_target(std::string_view name)
{
    constexpr std::string_view routine = "OMFNCI_GET_TARGET";
    int number = 0, st = 0;
    OMFNCI_FIND(name, number, st);
    if (st != 0)
        return OM_REPORT_NOT_FOUND(routine, name, 'F');
    const FnciRecord* f = fnci(number);
    if (gui_mode()) {
        reply_record("function instance target");
        reply_record(f->target);
        return;
    }
    int object_number = 0;
    OM_FIND(f->target, object_number, st);
    if (st == 1)
        KAV_LSI_MESSAGE(routine, "FATAL", "Unknown target object >" + f->target + "<");
    KAV_LSI_MESSAGE(routine, "INFORMATION", "Function " + f->name + " target: " + f->target);
}

void show_comment(std::string_view name)
{
    constexpr std::string_view routine = "OM_GET_COMMENT";
    int number = 0, st = 0;
    OMFNCI_FIND(name, number, st);
    const std::optional<std::string>* comment = st == 0 ? OMFNCI_GET_COMMENT(number) : nullptr;
    if (!comment)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Object/function >" + trim(name, " \t") + "< comment retrieve failed");
    // An empty text counts as no comment, the same as one that was never set; a single blank does
    // count as a comment.
    const bool has = comment->has_value() && !comment->value().empty();
    if (gui_mode()) {
        reply_record(has ? "fnc_comm" : "no_comm");
        if (has) {  // the comment travels as a message of its own, at its full length
            reply_send();
            reply_bytes(**comment);
        }
        return;
    }
    if (!has)
        return KAV_LSI_MESSAGE(routine, "INFORMATION", "Object/function " + trim(name, " \t") + " - no comment!");
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", "Object/function " + trim(name, " \t") + " comment -", "start");
    std::size_t start = 0;
    const std::string& c = **comment;
    // The mark %&% separates the lines of a held comment: "ab%&%cd" is shown as "ab" and "cd". The
    // test is <= so that a mark at the very end still gives its empty last line; a search from the
    // end of the string is allowed and finds nothing.
    while (start <= c.size()) {
        std::size_t mark = c.find("%&%", start);
        std::string piece = c.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
        // A line longer than 77 characters is cut, not wrapped at words: 160 characters give
        // pieces of 77, 77 and 6, while exactly 77 stay whole.
        while (piece.size() > 77) {
            KAV_LSI_MESSAGE_PART(" ", " ", piece.substr(0, 77), "append");
            piece.erase(0, 77);
        }
        KAV_LSI_MESSAGE_PART(" ", " ", piece, "append");
        if (mark == std::string::npos)
            break;
        start = mark + 3;
    }
    KAV_LSI_MESSAGE_PART(" ", " ", "--- end of comment --", "flush");
}

}  // namespace

// Adds the check of the name to create_fnci. Code that calls create_fnci directly goes without
// function_name_refusal and has to answer for the name itself.
void OM_CREATE_FNCI(std::string_view name, std::string_view text, int& status, bool named)
{
    if (const std::optional<std::string> refusal = function_name_refusal(name)) {
        OM_REPORT_MISSING_OR_ILLEGAL("OM_CREATE_FNCI", "function instance name", shown_name(name), *refusal);
        status = 1;
        return;
    }
    create_fnci(name, text, status, named);
}

// Returns true when the name is taken, after reporting it. The two added lines have to come before
// the message they belong to.
bool om::refuse_duplicate_command_name(std::string_view name)
{
    int existing = 0, st = 0;
    OMFNCI_FIND(name, existing, st);
    if (st != 0)
        return false;
    KAV_LSI_ADD_LINE("A command named " + trim(name, " \t"));
    KAV_LSI_ADD_LINE("has already been loaded.");
    KAV_LSI_MESSAGE("OMCREATE_FNCI", "FATAL", "Duplicate command names!");
    return true;
}

// The text holds the class function and then the target; further words are ignored. All checks
// come before the class module's "create", so a bad function, a bad target name or a target of the
// wrong class leaves no instance behind.
void om::create_fnci(std::string_view name, std::string_view text, int& status, bool named)
{
    constexpr std::string_view routine = "OM_CREATE_FNCI";
    status = 0;
    if (refuse_duplicate_command_name(name)) {
        status = 1;
        return;
    }
    const std::vector<std::string> w = words(text);
    std::string function = w.empty() ? std::string() : to_lower(w[0]);
    if (!legal_name(function)) {
        OM_REPORT_MISSING_OR_ILLEGAL(routine, "class function name", function);
        status = 1;
        return;
    }
    bool found = false;
    std::string current;
    const std::string required = function_class(function, &found, &current);
    if (!found) {
        KAV_LSI_MESSAGE(routine, "FATAL", function + " is unknown class-function.");
        status = 1;
        return;
    }
    // The function is known under an older name: the user is told, and from here on the current
    // name is used, so the instance is held under that one. The required class was already looked
    // up with the name as given.
    if (!current.empty()) {
        KAV_LSI_ADD_LINE(function + " renamed to " + to_lower(current));
        KAV_LSI_MESSAGE(routine, "WARNING", "Note: ");
        function = to_lower(current);
    }
    if (function == "general") {
        // Number 0 is sent because the instance has no slot yet. A "general" function is finished
        // here, since it has no target to check or refer to.
        OM_CLASS_MESSAGE(0, trim(name, " \t"), function, "create", 'F', status);
        return;
    }
    const std::string target = w.size() > 1 ? w[1] : std::string();
    if (!legal_name(target)) {
        OM_REPORT_MISSING_OR_ILLEGAL(routine, "target object name", target);
        status = 1;
        return;
    }
    int object_number = 0, st = 0;
    OM_FIND(target, object_number, st);
    if (st != 1) {
        std::string actual;
        bool ok = false, narrow = false;
        OM_CHECK_REFERENCE(name, object_number, required, object(object_number)->instance, actual, ok, narrow);
        if (!ok) {
            status = 1;
            return;
        }
    }
    OM_CLASS_MESSAGE(0, trim(name, " \t"), function, "create", 'F', status);
    if (status != 0)
        return;
    // The module's "create" gives back only a status, so the new slot is found by its name. A
    // module that reports success without having entered the instance is treated as a failure.
    int number = 0;
    OMFNCI_FIND(name, number, st);
    if (st != 0) {
        status = 1;
        return;
    }
    edit_fnci(number)->target = target;
    if (named)
        edit_fnci(number)->named = true;
    bool ok = false;
    // The reference is set last because it needs the slot number, and its status becomes the
    // status of the whole creation.
    OMFNCI_SET_REFERENCE(number, kTargetIndex, target, ok, status);
}

void OM_FUNCTION(std::string_view name, std::string_view rest)
{
    constexpr std::string_view routine = "OM_FUNCTION";
    std::size_t end = 0;
    // The end of the action word is kept as an offset into rest, and set_comment later starts from
    // it again to see the blanks that trimming takes off the arguments. It is capped at the length
    // because substr throws for a start beyond the end.
    std::string action = to_lower(first_word_in(rest, &end));
    // The arguments are read where they stand: a large "set" is not copied on its way to the parser.
    std::string_view arguments = blank_trimmed(rest.substr(std::min(end, rest.size())));
    if (action.empty()) {
        // "deleteall" stands where a name would, as it concerns no single instance; with nothing
        // after it the name is taken as the action.
        if (to_lower(trim(name, " \t")) != "deleteall")
            return OM_REPORT_MISSING_OR_ILLEGAL(routine, "function instance action", "");
        action = "deleteall";
    }
    int number = 0, st = 0;
    OMFNCI_FIND(name, number, st);
    const bool exists = st == 0;
    // An action that takes arguments and has none is told so first, whether or not the instance
    // exists; then a missing instance is named (a word that is no action, "setx", is named so after).
    const bool takes_arguments = action == "create" || action == "cr" || action == "set" || action == "set_target" ||
                                 action == "set_t" || action == "set_comment" || action == "set_c";
    if (takes_arguments && arguments.empty()) {
        // The prefix covers both "set_c" and "set_comment", for which no text is a valid input and
        // is held as one blank. An existing "general" instance may also go on without arguments.
        if (action.compare(0, 5, "set_c") == 0)
            arguments = " ";
        else if (!(exists && fnci(number)->function == "general"))
            return KAV_LSI_MESSAGE(routine, "FATAL", "Missing arguments or class function name");
    }
    // The prefixes catch long and short forms alike, such as "get_t" and "get_target". The
    // branches below rely on this check: set_arguments, for one, reads the record of number
    // without testing it.
    if ((action.rfind("act", 0) == 0 || action.rfind("set", 0) == 0 || action.rfind("get", 0) == 0 ||
         action.rfind("deact", 0) == 0 || action == "del" || action == "delete") &&
        !exists)
        return OM_REPORT_NOT_FOUND(routine, name, 'F');
    if (action == "create" || action == "cr") {
        // A target that is no object yet is made a ghost of the function's class, which a later
        // create fills: a command file may hold its commands before the objects they work on. Run
        // while the target is still a ghost, the command fails naming it.
        OM_CREATE_FNCI(name, arguments, st);
    } else if (action == "delete" || action == "del") {
        send_f(number, "delete", st);
    } else if (action == "deleteall") {
        // The count is read anew on each pass because deleting the last instances lowers it. Going
        // upwards skips nobody, since a deletion does not shift the other numbers. One that fails
        // does not stop the rest.
        for (int i = 1; i <= OMFNCI_COUNT(); ++i)
            if (fnci(i))
                send_f(i, "delete", st);
    } else if (action == "set") {
        set_arguments(number, arguments);
    } else if (action == "get") {
        send_f(number, "get", st);
    } else if (action == "set_target" || action == "set_t") {
        set_target(name, arguments);
    } else if (action == "get_target" || action == "get_t") {
        get_target(name);
    } else if (action == "set_comment" || action == "set_c") {
        // The comment runs from its first non-blank to the end of the line, its trailing blanks too;
        // the two blanks the command reader puts after every line are none of it.
        std::string_view after = rest.substr(std::min(end, rest.size()));
        if (after.ends_with("  "))
            after.remove_suffix(2);
        const std::size_t from = after.find_first_not_of(" \t");
        // With " note  " and the reader's two blanks after the action, the two are cut off first
        // and "note  " is held. If nothing but blanks is left, the single blank put into arguments
        // above is held instead.
        std::string comment = from == std::string_view::npos ? std::string(arguments) : std::string(after.substr(from));
        // Held in as many bytes as an object's comment: one longer is refused, the comment there
        // before kept.
        if (const std::size_t length = comment_text_length(comment); length > kMaxHeldText)
            return KAV_LSI_MESSAGE(routine, "FATAL", long_text_refusal(length, "of the comment"));
        OMFNCI_SET_COMMENT(number, std::move(comment), st);
    } else if (action == "get_comment" || action == "get_c") {
        show_comment(name);
    } else if (action == "activate" || action == "act") {
        OMFNCI_SET_ACTIVE(number, true, st);
    } else if (action == "deactivate" || action == "deact") {
        OMFNCI_SET_INACTIVE(number, st);
    } else if (action == "get_active" || action == "get_a") {
        const bool active = OMFNCI_IS_ACTIVE(number);
        if (gui_mode()) {
            reply_record("fnc_active_status");
            // Both words are eight bytes long, "active" being padded, so the reply has the same
            // length either way.
            reply_bytes(active ? "active  " : "inactive");
        } else {
            KAV_LSI_MESSAGE("OMFNCI_GETACTIVE", "INFORMATION",
                            "Function " + trim(name, " \t") + " is " + (active ? "active  " : "inactive"));
        }
    } else {
        OM_REPORT_MISSING_OR_ILLEGAL(routine, "action on function", action);
    }
}

// ---- copy and reorder -------------------------------------------------------------------------

void OM_COPY_FUNCTION(std::string_view name, std::string_view rest)
{
    constexpr std::string_view routine = "OM_COPY_FUNCTION";
    int source = 0, st = 0;
    OMFNCI_FIND(name, source, st);
    if (st != 0)
        return;
    const std::vector<std::string> w = words(rest);
    // Without a name the copy of X is called Copy_of_X. "/Y" may stand alone, which keeps that
    // name, or follow a name, as in "B /y"; it lets an existing instance of the new name be
    // deleted first. Without it, the creation below refuses the duplicate.
    std::string new_name = "Copy_of_" + trim(name, " \t");
    bool overwrite = false;
    if (!w.empty()) {
        if (w[0] == "/Y" || w[0] == "/y") {
            overwrite = true;
        } else {
            if (!legal_name(w[0]))
                return OM_REPORT_MISSING_OR_ILLEGAL(routine, "function name for copy", w[0]);
            new_name = w[0];
            overwrite = w.size() > 1 && (w[1].rfind("/Y", 0) == 0 || w[1].rfind("/y", 0) == 0);
        }
    }
    int existing = 0;
    OMFNCI_FIND(new_name, existing, st);
    if (overwrite && st == 0)
        send_f(existing, "delete", st);
    // The record is copied by value because creating the new instance may enlarge the table, which
    // would leave a reference to the source dangling.
    const FnciRecord src = *fnci(source);
    OM_CREATE_FNCI(new_name, src.function + " " + src.target, st);
    int copy = 0;
    if (st == 0)
        OMFNCI_FIND(new_name, copy, st);
    if (st != 0)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Can't create copy of command!");
    ATTRIBUTE_TREE* record = nullptr;
    OMFNCI_GET_FUNCTION_DATA(source, record, st);
    if (st != 0 || !record)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Can't get command arguments!");
    // The arguments are carried over as text: the source is written out, and what starts at its
    // first parenthesis is parsed for the copy. The part before it is dropped because the copy has
    // its own header. A text without a parenthesis has no arguments to set.
    std::optional<std::string> text;
    if (OBJECT_TO_TEXT(src.name, src.function, *record, text) != 0)
        return;  // the refusal says why
    const std::string t = text.value_or("");
    if (const std::size_t open = t.find('('); open != std::string::npos) {
        OM_PARSE_DATA(new_name, copy, t.substr(open), src.function, 'F', true, st);
        if (st == 0)
            OMFNCI_SET_COMPLETE(copy, true, st);
        if (st == 0)
            send_f(copy, "set", st);
        if (st != 0) {
            lsi().internal_error_pending = true;
            return KAV_LSI_MESSAGE(routine, "FATAL", "Can't set arguments of copy!");
        }
    }
    // These are copied last so that they end up as in the source, whatever creating and setting
    // the copy did to them. The named mark is not among them.
    FnciRecord* c = edit_fnci(copy);
    c->active = src.active;
    c->complete = src.complete;
    c->comment = src.comment;
}

void OM_REORDER_FUNCTIONS(std::string_view rest, int& status)
{
    State& s = state();
    status = 0;
    const std::vector<std::string> names = words(rest);
    if (names.empty())
        return;
    // Holds old numbers in their new order: first those named, then the rest as they stood. With
    // A, B and D in slots 1, 2 and 4, the word "D" gives 4, 1, 2, so D becomes 1, A 2 and B 3, and
    // the gap closes. An unknown name ends the routine before anything has moved.
    std::vector<int> order;
    for (const std::string& n : names) {
        int number = 0, st = 0;
        OMFNCI_FIND(n, number, st);
        if (st != 0) {
            status = 1;
            KAV_LSI_MESSAGE("OM_DEL", "Error", "Unknown command " + n + " - reordering terminated");
            return;
        }
        if (std::find(order.begin(), order.end(), number) == order.end())  // a repeated name counts once
            order.push_back(number);
    }
    for (int i = 1; i <= s.fnci_top; ++i)
        if (fnci(i) && std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    // old number -> new number, so the objects' back-references follow their instances.
    for (int k = 1; k <= s.fnci_top; ++k)
        note_fnci(k);
    for (int i = 1; i <= s.top; ++i)
        if (const ObjectRecord* r = object(i);
            r && std::any_of(r->referrers.begin(), r->referrers.end(), [](const RefNode& n) { return n.kind == 'F'; }))
            note_object(i);
    note_class_refs();
    std::vector<int> new_number(s.fnci.size(), 0);
    std::vector<FnciRecord> moved(s.fnci.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        new_number[static_cast<std::size_t>(order[k])] = static_cast<int>(k) + 1;
        // Position k goes to slot k + 1, as entry 0 stays unused. Each old record is moved from
        // just once because order holds no number twice; a second move would find it emptied.
        moved[k + 1] = std::move(s.fnci[static_cast<std::size_t>(order[k])]);
    }
    s.fnci = std::move(moved);
    // Each node is translated once through the finished map, so a chain such as 1 to 2 and 2 to 3
    // cannot carry one node along twice. Nodes of objects keep their numbers, and so does a node
    // whose old slot was free, for which the map holds 0.
    auto remap = [&](RefList& list) {
        for (RefNode& n : list)
            if (n.kind == 'F' && n.number >= 1 && n.number < static_cast<int>(new_number.size()) &&
                new_number[static_cast<std::size_t>(n.number)] > 0)
                n.number = new_number[static_cast<std::size_t>(n.number)];
    };
    for (int i = 1; i <= s.top; ++i)
        remap(s.objects[static_cast<std::size_t>(i)].referrers);
    remap(s.class_refs);
}

}  // namespace zoral
