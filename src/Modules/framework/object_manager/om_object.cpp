// om_object.cpp — "command object NAME ACTION ...": create, delete, set, get, comments, change checks,
// class levels, frame members, ancestors, rename; any other action is a message to the object,
// checked against its definition and the model's fitness first. Also copying objects and the parse
// of attribute data or message arguments for one owner.
#include <cstdio>
#include <utility>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_writer.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/om_internal.h"
#include "framework/oscheck/oscheck.h"
#include "framework/oscheck/text_bounds.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"

namespace zoral {

using namespace om;

namespace om {

void parse_string(std::string_view, std::string_view text, int& status, std::string_view head)
{
    int error = 0;
    PARSER_TEXT(head, text, error);
    status = error == 1 ? 1 : 0;
}

void parser_to_header(std::string_view name)
{
    // From the first item, so the search cannot pass the end of the items and step back onto it.
    PARSER_REWIND();
    bool found = false;
    PARSER_FIND_OBJECT(to_lower(trim(name, " \t")), found);
    PARSER_STEP_BACK();
}

}  // namespace om

namespace {

bool find_defined(std::string_view name, int& number)
{
    int st = 0;
    OM_FIND(name, number, st);
    return st == 0 && number > 0;
}

void send(int number, std::string_view message, int& status, char kind = 'O')
{
    std::string name, cls;
    name_and_class(kind, number, name, cls);
    OM_CLASS_MESSAGE(number, name, cls, message, kind, status);
}

void delete_object(std::string_view name)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 0 && number > 0) {
        send(number, "delete", st);
    } else if (st == -1) {
        OM_DEL(number, st);
    } else {
        OM_REPORT_NOT_FOUND("OM_DELETE_OBJECT", name, 'O');  // nothing was deleted: the command failed
    }
}

// Why object `name` of class cls cannot be made, in the one sentence its refused create reports;
// nullopt when the class makes objects. It names the class, its place in its family and the classes
// derived from it that objects are made of (their count alone when the list would be long).
std::optional<std::string> unmade_refusal(std::string_view name, const std::string& cls)
{
    const std::optional<std::string> reason = unmade_class_reason(cls);
    if (!reason)
        return std::nullopt;
    std::string family;
    int st = 0;
    CLASS_LEVEL_NAME(cls, 1, family, st);
    family = st == 0 ? to_lower(trim(family, " \t")) : std::string();
    std::string text =
        "Object " + trim(name, " \t") + " not created: no object can be made of the class " + cls +
        (family.empty() || family == cls ? std::string(", the root of its family") : " of the " + family + " family");
    if (!reason->empty())
        return text + ": " + *reason + ".";
    std::vector<std::string> classes;
    int count = 0;
    IDL_CLASS_NAMES(classes, count);
    std::vector<std::string> made;
    for (const std::string& c : classes) {
        const std::string derived = to_lower(trim(c, " \t"));
        if (derived != cls && class_fits(cls, derived) && !unmade_class_reason(derived))
            made.push_back(derived);
    }
    constexpr std::size_t kNamedAtMost = 6;
    if (made.empty())
        return text + ".";
    if (made.size() == 1)
        return text + "; objects are made of the class derived from it, " + made.front() + ".";
    if (made.size() > kNamedAtMost)
        return text + "; objects are made of the " + std::to_string(made.size()) + " classes derived from it.";
    text += "; objects are made of the classes derived from it: ";
    for (std::size_t i = 0; i < made.size(); ++i)
        text += (i == 0 ? "" : i + 1 == made.size() ? " and " : ", ") + made[i];
    return text + ".";
}

}  // namespace

void OM_DELETE_OBJECT(std::string_view name) { delete_object(name); }

void OM_CREATE_OBJECT(std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OM_CREATE_OBJECT";
    status = 0;
    int number = 0;
    if (find_defined(name, number)) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Object " + trim(name, " \t") + " already exists. No creation!");
        status = 1;
        return;
    }
    if (const std::optional<std::string> refusal = object_name_refusal(name)) {
        OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name", shown_name(name), *refusal);
        status = 1;
        return;
    }
    std::string cls =
        to_lower(trim(class_name.substr(0, std::min<std::size_t>(class_name.size(), kNameLength)), " \t"));
    if (!legal_name(cls)) {
        OM_REPORT_MISSING_OR_ILLEGAL(routine, "class name", cls);
        status = 1;
        return;
    }
    std::string resolved;
    if (class_known(cls, &resolved)) {
        if (!resolved.empty())
            cls = to_lower(resolved);
    } else {
        if (state().first_foreign) {
            lsi().log_suppressed = true;
            KAV_LSI_ADD_LINE("check log file for details");
            KAV_LSI_MESSAGE(routine, "WARNING", "Foreign objects/attributes found in kob file -");
            lsi().log_suppressed = false;
            state().first_foreign = false;
        }
        lsi().display_threshold = 3;
        KAV_LSI_MESSAGE(routine, "WARNING", "Foreign object >" + trim(name, " \t") + "<");
        lsi().display_threshold = 1;
    }
    // A class no object can be made of is refused here, before its module enters anything: one report,
    // and the session as it was.
    if (const std::optional<std::string> refusal = unmade_refusal(name, cls)) {
        status = 1;
        if (const int line = command_file_line(); line > 0) {
            KAV_LSI_MESSAGE_PART(routine, "FATAL", command_file_position(line), "start");
            KAV_LSI_MESSAGE_PART(" ", " ", *refusal, "flush");
        } else {
            KAV_LSI_MESSAGE(routine, "FATAL", *refusal);
        }
        return;
    }
    OM_CLASS_MESSAGE(0, trim(name, " \t"), cls, "create", 'O', status);
    // A create that failed leaves no object: one the class module entered before it failed would be
    // written to object files that it could not read back (its "set" would fail the same way).
    int made = 0;
    if (status != 0 && find_defined(name, made)) {
        int st = 0;
        send(made, "delete", st);
        if (find_defined(name, made))
            OM_DEL(made, st);
    }
}

namespace {

std::vector<std::pair<std::string, OmReferenceRefusal>>& reference_refusals()
{
    static std::vector<std::pair<std::string, OmReferenceRefusal>> table;
    return table;
}

OmReferenceRefusal reference_refusal(std::string_view message)
{
    for (const auto& [word, refusal] : reference_refusals())
        if (word == message)
            return refusal;
    return nullptr;
}

}  // namespace

void OM_REGISTER_REFERENCE_REFUSAL(std::string_view message, OmReferenceRefusal refusal)
{
    reference_refusals().emplace_back(to_lower(trim(message, " \t")), refusal);
}

void OM_PARSE_DATA(std::string_view name, int number, std::string_view data, std::string_view class_name, char kind,
                   bool check_mode, int& status, const ATTRIBUTE_TREE* held)
{
    const std::string label = to_lower(trim(name, " \t"));
    // The data is parsed where it stands, after a header of the owner's name and class.
    parse_string(label, blank_trimmed(data), status, label + " " + trim(class_name, " \t") + " ");
    if (status != 0)
        return;
    PARSER_REWIND();
    bool found = false;
    PARSER_FIND_OBJECT(label, found);
    std::string cls;
    int st = 0;
    PARSER_NEXT_WORD(cls, st);
    OSCHECK_CONTEXT(trim(name, " \t"), trim(class_name, " \t"), check_mode, kind == 'O' ? 'O' : kind, status, held);
    if (status != 0)
        return;
    while (true) {
        std::string object_name, object_class, referenced, target_class;
        int index = 0;
        OSCHECK_NEXT_REFERENCE(object_name, object_class, index, referenced, target_class, st);
        if (st != 0)
            break;
        bool ok = true;
        int rs = 0;
        if (kind == 'O') {
            OM_SET_REFERENCE(number, index, referenced, ok, rs);
        } else if (kind == 'F') {
            OMFNCI_SET_REFERENCE(number, index, referenced, ok, rs);
        } else {
            const std::string r = trim(referenced, " \t");
            int other = 0;
            if (!(r == "all" || r == "ALL") && !r.empty() && !find_defined(r, other)) {
                if (const OmReferenceRefusal refusal = reference_refusal(to_lower(trim(class_name, " \t"))))
                    refusal(number, class_name, r);
                else
                    OM_REPORT_NOT_FOUND("OM_PARSE_DATA", r, 'O');
                rs = 1;
            }
        }
        if (rs != 0 || !ok) {
            status = rs != 0 ? rs : 1;
            return;
        }
    }
    parser_to_header(label);
    status = 0;
}

namespace {

void set_object(std::string_view name, std::string_view remainder)
{
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND("OM_SET_OBJECT", name, 'O');
    const std::size_t close = remainder.rfind(')');
    const std::string_view data = close == std::string_view::npos ? std::string_view() : remainder.substr(0, close + 1);
    std::string cls;
    int st = 0;
    OM_GET_CLASS(number, cls, st);
    // What the object holds already is not owed again by this set.
    ATTRIBUTE_TREE* held = nullptr;
    OM_GET_OBJECT_DATA(number, held, st);
    if (st != 0)
        held = nullptr;
    // A set the class refuses changes nothing: neither the values it refused nor those given beside
    // them (references too) stay, so the object is written as it was and reads back. The out file
    // says so instead of echoing values the object never took.
    refusal_out_lines(object_block_lines(object(number)->name, cls, "Values not taken: the command was refused"));
    OM_PARSE_DATA(name, number, data, cls, 'O', true, st, held);
    if (st == -1)  // a class the definitions do not know
        kept_object_set(number, name, cls, st);
    else if (st == 0)
        send(number, "set", st);
    if (st != 0)
        refuse_command();
}

void get_object(std::string_view name)
{
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND("OM_GET_OBJECT", name, 'O');
    int st = 0;
    send(number, "get", st);
    if (st != 0)
        KAV_LSI_MESSAGE("OM_GET_OBJECT", "FATAL", "Get request for object " + trim(name, " \t") + " failed");
}

void set_comment(std::string_view name, std::string_view text_in)
{
    std::string_view text = text_in;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (trim(text, " \t").empty())
        return;
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND("OM_SET_COMMENT", name, 'O');
    // A comment is a text the object holds, in as many bytes as any other: one longer is refused,
    // the comment there before kept.
    if (const std::size_t length = comment_text_length(text); length > kMaxHeldText)
        return OM_OBJECT_MESSAGE(number, "OM_SET_COMMENT", "FATAL", long_text_refusal(length, "of the comment"));
    CHAN_VIEW_SET(text, static_cast<int>(text.size()));
    channel_input_switch() = 0;  // the comment is the payload; no attribute input follows
    int st = 0;
    send(number, "set_comment", st);
}

void check_change(std::string_view name)
{
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND("OM_CHECK_OBJECT_CHANGE", name, 'O');
    bool changed = false;
    int st = 0;
    OM_CHECK_CHANGE(number, changed, st);
    lsi().display_threshold = -1;
    KAV_LSI_MESSAGE("OM_CHECK_OBJECT_CHANGE", "INFORMATION", changed ? "Object changed!" : "Object not changed!");
    lsi().display_threshold = 1;
}

void internal_time(std::string_view name)
{
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND("OM_INTERNAL_TIME", name, 'O');
    int own = 0, refs = 0, st = 0;
    OM_GET_TIMES(number, own, refs, st);
    const std::string a = int_field(own, 7), b = int_field(refs, 7);
    if (a[0] == '-' && own >= 0)
        return;
    if (b[0] == '-' && b[1] == '-')
        return;
    KAV_LSI_MESSAGE("OM_INTERNAL_TIME", "INFORMATION", trim(name, " \t") + " updated at " + a);
    KAV_LSI_MESSAGE("OM_INTERNAL_TIME", "INFORMATION", "Referenced objects max. time " + b);
}

void object_levels(std::string_view name, std::string_view remainder)
{
    constexpr std::string_view routine = "OM_GET_OBJECT_LEVELS";
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 1)
        return OM_REPORT_NOT_FOUND(routine, name, 'O');
    int levels = 0;
    OM_GET_LEVELS(number, levels, st);
    const std::string r = trim(remainder, " \t");
    if (r.empty())
        return KAV_LSI_MESSAGE(routine, "INFORMATION", "Class level " + int_field(levels, 3));
    std::size_t used = 0;
    int level = 0;
    try {
        level = std::stoi(r, &used);
    } catch (...) {
        used = 0;
    }
    std::string ancestor;
    if (used != r.size() || level < 1 || level > levels) {
        OM_MESSAGE_LINE("Class " + object(number)->class_name + " has the levels 1 to " + std::to_string(levels) + ".");
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", "Illegal level specification");
    }
    OM_LEVEL_NAME(number, level, ancestor, st);
    KAV_LSI_MESSAGE(routine, "INFORMATION", "Class name is " + trim(ancestor, " \t"));
}

void delete_frame_objects(std::string_view name)
{
    constexpr std::string_view routine = "OM_DEL_FRAME_OBJECTS";
    int frame = 0, st = 0;
    OM_FIND(name, frame, st);
    if (st == 1)
        return OM_REPORT_NOT_FOUND(routine, name, 'O');
    if (object(frame)->class_name != "frame")
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "class name", object(frame)->class_name);
    const std::string prefix = to_lower(object(frame)->name) + ".";
    const std::string own = to_lower(object(frame)->name) + ".coor_sys";
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->instance <= 0)
            continue;
        const std::string n = to_lower(r->name);
        if (n.rfind(prefix, 0) != 0 || n == own)
            continue;
        const bool coor_sys = r->class_name == "coor_sys";
        OM_CLASS_MESSAGE(i, n, r->class_name, "delete", 'O', st);
        if (coor_sys)
            OM_DROP_REFERENCES_TO(frame, i);
    }
}

void ancestors(std::string_view name)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st == 1)
        return;
    std::vector<int> numbers;
    int count = 0;
    OM_DEPENDENTS(number, numbers, count);
    std::printf(" No of objects: %d\n", count);
    for (int n : numbers)
        if (const ObjectRecord* r = object(n))
            std::printf(" %s\n", r->name.c_str());
    std::fflush(stdout);
}

}  // namespace

void OM_OBJECT(std::string_view name, std::string_view text)
{
    constexpr std::string_view routine = "OM_OBJECT";
    std::size_t end = 0;
    std::string_view action_word = first_word_in(text, &end);
    // The rest is read where it stands: a large "set" is not copied on its way to the parser.
    std::string_view remainder = text.substr(std::min(end, text.size()));
    if (const std::size_t paren = action_word.find('('); paren != std::string_view::npos) {
        const std::size_t first = text.find('(');
        action_word = blank_trimmed(text.substr(0, first));
        remainder = text.substr(first);
    }
    if (action_word.empty())
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "object action", "");
    const std::string action = to_lower(action_word);
    const bool takes_argument = action == "create" || action == "cr" || action == "set" || action == "rename" ||
                                action == "level" || action == "level_name" || action == "set_c" ||
                                action == "set_comment";
    if (takes_argument) {
        if (blank_trimmed(remainder).empty() && (action.rfind("cr", 0) == 0 || action == "set")) {
            KAV_LSI_MESSAGE(routine, "FATAL", "Missing data, message, object or class name");
            return;
        }
        const std::size_t a = remainder.find_first_not_of(" \t");
        remainder = a == std::string_view::npos ? std::string_view() : remainder.substr(a);
    }
    if (action == "create" || action == "cr") {
        const std::string cls =
            to_lower(trim(remainder.substr(0, std::min<std::size_t>(remainder.size(), kNameLength)), " \t"));
        // A refused create says so in the out file where a taken one writes "Object created", also
        // when it was refused before its class module wrote anything.
        refusal_out_lines(object_block_lines(shown_name(name), cls, "Object not created: the command was refused"));
        if (class_known(cls)) {
            int st = 0;
            OM_CREATE_OBJECT(name, cls, st);
        } else {
            // No object is made: the command failed. (An object file's object of a class the
            // program does not know is kept as a foreign object instead, with a warning.)
            KAV_LSI_MESSAGE("OM_CREATE_OBJECT", "FATAL", "Unknown class >" + cls + "< for " + trim(name, " \t"));
        }
    } else if (action == "delete" || action == "del") {
        OM_DELETE_OBJECT(name);
    } else if (action == "set") {
        set_object(name, remainder);
    } else if (action == "get") {
        get_object(name);
    } else if (action == "set_comment" || action == "set_c") {
        set_comment(name, remainder);
    } else if (action == "get_comment" || action == "get_c") {
        int number = 0;
        if (!find_defined(name, number))
            return OM_REPORT_NOT_FOUND("OM_GET_COMMENT", name, 'O');
        int st = 0;
        send(number, "get_comment", st);
    } else if (action == "check_change" || action == "check_c") {
        check_change(name);
    } else if (action == "internal_time" || action == "int_t") {
        internal_time(name);
    } else if (action == "level_name" || action == "level" || action == "lev") {
        object_levels(name, remainder);
    } else if (action == "delete_frame_objects") {
        delete_frame_objects(name);
    } else if (action == "ancestors" || action == "ans") {
        ancestors(name);
    } else if (action == "rename") {
        OM_RENAME_OBJECT(name, blank_trimmed(remainder));
    } else if (action == "getpath" || action == "setpath") {
        int st = 0;
        OmUtilGetAttribValue(name, remainder, st, action == "getpath");
    } else if (action == "getsize" || action == "setsize") {
        int st = 0;
        OmUtilGetOrSetSizes(name, remainder, st, action == "getsize");
    } else {
        OM_SENDTO_OBJECT(name, action, remainder);
    }
}

// ---- messages with arguments ------------------------------------------------------------------

void OM_SENDTO_OBJECT(std::string_view name, std::string_view message_in, std::string_view arguments)
{
    constexpr std::string_view routine = "OM_SENDTO_OBJECT";
    State& s = state();
    const OmCommandContext& ctx = om_command_context();
    std::string message = to_lower(trim(message_in, " \t"));
    if (ctx.task_name)
        ctx.task_name(trim(name, " \t") + " " + message + " " + std::string(blank_trimmed(arguments)));
    int number = 0;
    if (!find_defined(name, number)) {
        if (OM_DEFINED_COUNT() == 0 && OM_COUNT() == 0)
            KAV_LSI_MESSAGE(routine, "FATAL", "No objects found!");
        else
            OM_REPORT_NOT_FOUND("OM_SEND_MESS_TO_OBJECT", name, 'O');
        return;
    }
    const std::string cls = object(number)->class_name;
    int temporary = 0;  // function-instance number of the temporary instance, 0 = none
    if (!blank_trimmed(arguments).empty()) {
        const std::size_t close = arguments.rfind(')');
        const std::string_view args = close == std::string_view::npos ? arguments : arguments.substr(0, close + 1);
        s.pending_command_name =
            close == std::string_view::npos ? std::string() : trim(arguments.substr(close + 1), " \t");
        bool found = false;
        std::string current;
        const std::string fclass = function_class(message, &found, &current);
        if (found && !current.empty()) {
            KAV_LSI_MESSAGE(routine, "INFORMATION", "Note: " + message + " renamed to " + to_lower(current));
            message = to_lower(current);
        }
        if (!found)
            return KAV_LSI_MESSAGE(routine, "FATAL", "Unknown function >" + message + "<");
        if (!class_fits(fclass, cls))
            return KAV_LSI_MESSAGE(routine, "FATAL", message + " incompatible with " + trim(name, " \t"));
        const std::string failed = "Failed to create temporary function >" + s.pending_command_name + "<";
        // Typed at the console the line is not held, but the name it gives is refused by the same
        // rule as in a command file: it is the user's held command's. (A project's command file and
        // a compute run the held commands themselves, under their own names.)
        if (command_file_line() == 0 && !gui_mode() && !from_internal_queue() && !project_mode() &&
            !s.pending_command_name.empty() && refuse_duplicate_command_name(s.pending_command_name))
            return;
        if (command_file_line() > 0 && cls != "frame" && cls != "plot_settings") {
            if (s.pending_command_name.empty())
                s.pending_command_name = std::string(kUnnamedCommandInstance);
            const std::string fname = s.pending_command_name;
            // An instance of that name is the user's (loaded from a command file or made by
            // "command function"): the creation refuses the name, and the command is not run.
            int st = 0;
            create_fnci(fname, message + " " + trim(name, " \t"), st);
            if (st == 0)
                OMFNCI_FIND(fname, temporary, st);
            if (st == 0)
                OM_PARSE_DATA(fname, temporary, args, message, 'F', true, st);
            if (st == 0)
                OMFNCI_SET_COMPLETE(temporary, true, st);
            if (st == 0)
                send(temporary, "set", st, 'F');
            if (st == 0)
                OMFNCI_SET_ACTIVE(temporary, true, st);
            if (st != 0) {
                if (temporary > 0)
                    send(temporary, "delete", st, 'F');
                return KAV_LSI_MESSAGE(routine, "FATAL",
                                       "Failed to create temporary function >" + s.pending_command_name + "<");
            }
        }
        int st = 0;
        OM_PARSE_DATA("xxx_Command_line", number, args, message, 'C', false, st);
        if (st == 1) {
            if (temporary > 0)
                send(temporary, "delete", st, 'F');
            return KAV_LSI_MESSAGE(routine, "FATAL", failed);
        }
    }
    int st = 0;
    if (cls == "frame") {
        release_command();
        send(number, message, st);
        return;
    }
    if (cls == "plot_settings")
        OM_PLOT_REF_CHECK();
    else
        OM_REF_CHECK(temporary > 0, number, message);
    if (temporary > 0) {
        // The arguments stay parsed for the class module: the deletion does not touch the items.
        int ds = 0;
        send(temporary, "delete", ds, 'F');
    }
    if (!s.references_ok)
        return;
    OM_COMPL_CHECK();
    if (!s.complete_ok)
        return;
    std::string oname, ocls;
    OM_GET_NAME(number, oname, st);
    OM_GET_CLASS(number, ocls, st);
    // The class module computes from here on: what it does and leaves (results, a design it
    // optimised) stays whatever the message's outcome.
    release_command();
    OM_CLASS_MESSAGE(number, oname, ocls, message, 'O', st);
    if (!from_internal_queue() && ctx.task_arm_total)
        ctx.task_arm_total();
    static constexpr std::string_view shared[] = {"write",       "get_channel", "set_channel",
                                                  "set_comment", "get_comment", "get_object_data"};
    bool common = false;
    for (std::string_view w : shared)
        common = common || message == w;
    if (st == 0 && !common && ctx.task_total_time)
        ctx.task_total_time();
}

// ---- copy and rename --------------------------------------------------------------------------

namespace {

// Replaces the object name at the head of an object text (after comments and line marks).
std::string replace_head_name(const std::string& text, std::string_view new_name)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 3, "%&%") == 0) {
            i += 3;
        } else if (text.compare(i, 2, "//") == 0) {
            const std::size_t e = text.find("%&%", i);
            i = e == std::string::npos ? text.size() : e;
        } else if (text.compare(i, 2, "/*") == 0) {
            // Block comments nest, as the parser reads them.
            int depth = 0;
            do {
                if (text.compare(i, 2, "/*") == 0) {
                    ++depth;
                    i += 2;
                } else if (text.compare(i, 2, "*/") == 0) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (depth > 0 && i < text.size());
        } else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            ++i;
        } else {
            break;
        }
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n')
        ++end;
    return text.substr(0, i) + " " + trim(new_name, " \t") + text.substr(end);
}

}  // namespace

void OM_COPY_OBJECT(std::string_view name, std::string_view rest)
{
    constexpr std::string_view routine = "OM_COPY_OBJECT";
    int source = 0;
    if (!find_defined(name, source))
        return;
    const std::vector<std::string> w = words(rest);
    std::string new_name = "Copy_of_" + trim(name, " \t");
    bool overwrite = false;
    if (!w.empty()) {
        if (w[0] == "/Y" || w[0] == "/y") {
            overwrite = true;
        } else {
            if (const std::optional<std::string> refusal = object_name_refusal(w[0]))
                return OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name for copy", shown_name(w[0]), *refusal);
            if (!legal_name(w[0]))
                return OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name for copy", w[0]);
            new_name = w[0];
            overwrite = w.size() > 1 && (w[1] == "/Y" || w[1] == "/y");
        }
    }
    // "Copy_of_" before a name of the limit's length makes one past it: refused whole, as above.
    if (const std::optional<std::string> refusal = object_name_refusal(new_name))
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name for copy", shown_name(new_name), *refusal);
    int st = 0, existing = 0;
    if (overwrite && find_defined(new_name, existing))
        send(existing, "delete", st);
    const std::string cls = object(source)->class_name;
    OM_CREATE_OBJECT(new_name, cls, st);
    if (st != 0)
        return;
    ATTRIBUTE_TREE* record = nullptr;
    OM_GET_OBJECT_DATA(source, record, st);
    if (st != 0 || !record)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Can't obtain object data - internal error!");
    std::optional<std::string> text;
    if (OBJECT_TO_TEXT(object(source)->name, cls, *record, text) != 0) {  // the refusal says why
        int created = 0;
        if (find_defined(new_name, created))
            send(created, "delete", st);
        return;
    }
    const std::string copy = replace_head_name(text.value_or(""), new_name);
    parse_string(new_name, copy, st);
    if (st != 0)
        return;
    int target = 0;
    if (!find_defined(new_name, target))
        return;
    parser_to_header(new_name);
    send(target, "set", st);
}

namespace {

// Every "ref(old)" (blanks and letter case aside) becomes "ref(new)".
std::string rewrite_refs(const std::string& text, std::string_view old_name, std::string_view new_name)
{
    std::string out;
    const std::string old_lower = to_lower(trim(old_name, " \t"));
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = to_lower(text).find("ref", i);
        if (at == std::string::npos)
            break;
        std::size_t j = at + 3;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        const std::size_t close = j < text.size() && text[j] == '(' ? text.find(')', j) : std::string::npos;
        if (close == std::string::npos || to_lower(trim(text.substr(j + 1, close - j - 1), " \t")) != old_lower) {
            out += text.substr(i, at + 3 - i);
            i = at + 3;
            continue;
        }
        out += text.substr(i, j + 1 - i) + trim(new_name, " \t") + ")";
        i = close + 1;
    }
    out += text.substr(std::min(i, text.size()));
    return out;
}

}  // namespace

void OM_RENAME_OBJECT(std::string_view name, std::string_view new_name_in)
{
    constexpr std::string_view routine = "OM_RENAME_OBJECT";
    int number = 0;
    if (!find_defined(name, number))
        return OM_REPORT_NOT_FOUND(routine, name, 'O');
    const std::string new_name = trim(new_name_in, " \t");
    if (const std::optional<std::string> refusal = object_name_refusal(new_name); refusal && !new_name.empty())
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "new object name", shown_name(new_name), *refusal);
    if (!legal_name(new_name))
        return OM_REPORT_MISSING_OR_ILLEGAL(routine, "new object name", new_name);
    int other = 0, st = 0;
    OM_FIND(new_name, other, st);
    if (st == 0)
        return KAV_LSI_MESSAGE(routine, "FATAL",
                               "Cannot rename object - an object with the name " + new_name + " already exists!");
    const std::string old_name = object(number)->name;
    const RefList referrers = object(number)->referrers;
    if (st == -1) {
        if (!class_fits(object(other)->class_name, object(number)->class_name))
            return KAV_LSI_MESSAGE(routine, "FATAL", "Can't rename - incompatible classes!");
        // The copy fills the ghost; the old entry is not renamed as well, so one name keeps one entry.
        OM_COPY_OBJECT(old_name, new_name);
        OM_DELETE_OBJECT(old_name);
    } else {
        OM_SET_NAME(number, new_name, st);
    }
    for (const RefNode& n : referrers) {
        ATTRIBUTE_TREE* record = nullptr;
        std::string owner, cls;
        if (n.kind == 'F') {
            const FnciRecord* f = fnci(n.number);
            if (!f)
                continue;
            OMFNCI_GET_FUNCTION_DATA(n.number, record, st);
            if (st != 0 || !record)
                return KAV_LSI_MESSAGE(routine, "FATAL", "Can't obtain object/function data - internal error!");
            if (to_lower(f->target) == to_lower(old_name)) {
                bool ok = false;
                OMFNCI_SET_REFERENCE(n.number, kTargetIndex, new_name, ok, st);
                edit_fnci(n.number)->target = new_name;
                f = fnci(n.number);
            }
            owner = f->name;
            cls = f->function;
        } else {
            const ObjectRecord* o = object(n.number);
            if (!o)
                continue;
            OM_GET_OBJECT_DATA(n.number, record, st);
            if (st != 0 || !record)
                return KAV_LSI_MESSAGE(routine, "FATAL", "Can't obtain object/function data - internal error!");
            owner = o->name;
            cls = o->class_name;
        }
        std::optional<std::string> text;
        if (OBJECT_TO_TEXT(owner, cls, *record, text) != 0)
            continue;
        const std::string rewritten = rewrite_refs(text.value_or(""), old_name, new_name);
        parse_string(owner, rewritten, st);
        if (st != 0)
            continue;
        parser_to_header(owner);
        send(n.number, "set", st, n.kind == 'F' ? 'F' : 'O');
    }
}

}  // namespace zoral
