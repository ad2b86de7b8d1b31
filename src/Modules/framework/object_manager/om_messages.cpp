// om_messages.cpp — reports about objects, the out-file blocks, the messages every class accepts
// (write, data mode, comments, data record), the two reporters of the object manager, and the
// command interface's context as the manager sees it.
#include <algorithm>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_input.h"
#include "framework/attributes/object_writer.h"
#include "framework/object_manager/object_manager.h"
#include "framework/object_manager/om_internal.h"
#include "framework/parser/token_form.h"

namespace zoral {

using namespace om;

OmCommandContext& om_command_context()
{
    static OmCommandContext c;
    return c;
}

void om_open_task(std::string_view name)
{
    const OmCommandContext& c = om_command_context();
    // Named first: the task log keeps the first name a task gets, and its header takes the name
    // along, so no name is left behind for the next task.
    if (c.task_name)
        c.task_name(name);
    if (c.task_begin)
        c.task_begin();
}

TimedLoopStep::TimedLoopStep(long long step, long long count, std::string_view title)
{
    if (const OmCommandContext& c = om_command_context(); c.task_loop_begin)
        c.task_loop_begin(step, count, title);
}

TimedLoopStep::~TimedLoopStep()
{
    if (const OmCommandContext& c = om_command_context(); c.task_loop_step)
        c.task_loop_step();
}

void om_task_print_counts(std::string_view templ, const std::vector<long long>& values)
{
    if (const OmCommandContext& c = om_command_context(); c.task_print_counts)
        c.task_print_counts(templ, values);
}

std::optional<std::string>& om_object_file_name() { return state().object_file_name; }
std::optional<std::string>& om_last_command_file() { return state().last_command_file; }
bool& foreign_summary_due() { return state().first_foreign; }

namespace om {

int command_file_line()
{
    const OmCommandContext& c = om_command_context();
    if (lsi().gui_mode || lsi().compute_running || !c.command_file_line)
        return 0;
    return c.command_file_line();
}

std::string command_file_position(int line)
{
    const OmCommandContext& c = om_command_context();
    const std::string name = c.command_file_name ? trim(c.command_file_name(), " \t") : std::string();
    return "Command file " + (name.empty() ? std::string() : name + " ") + "line " + std::to_string(line);
}

bool project_mode()
{
    const OmCommandContext& c = om_command_context();
    return c.project_mode && c.project_mode();
}

bool from_internal_queue() { return lsi().compute_running; }
bool gui_mode() { return reply_gui_mode(); }

void reply_bytes(std::string_view bytes)
{
    reply_write(bytes);
    reply_mark_written();
}
void reply_record(std::string_view text) { reply_bytes(codec_record(text)); }
void reply_double(double value)
{
    std::string out;
    codec_put_number(out, value);
    reply_bytes(out);
}

}  // namespace om

// ---- reports about objects ----------------------------------------------------------------------

void OM_MESSAGE_LINE(std::string_view line)
{
    state().extra_lines.emplace_back(line.substr(0, std::min<std::size_t>(line.size(), 80)));
}

void OM_OBJECT_MESSAGE(int number, std::string_view routine, std::string_view severity_in, std::string_view text_in)
{
    State& s = state();
    std::string text(text_in);
    std::string severity = to_upper(severity_in.substr(0, std::min<std::size_t>(severity_in.size(), 19)));
    if (number != 0 && trim(text, " \t") == "Object number does not exist" && !OM_IS_DEFINED(s.last_missing)) {
        const ObjectRecord* r = object(s.last_missing);
        text = "Object " + (r ? r->name : std::string()) + " of class " + (r ? r->class_name : std::string()) +
               " does not exist";
    }
    std::string header;
    if (number == 0)
        header = " ";
    else if (OM_IS_DEFINED(number))
        header = lsi().gui_mode ? std::string(" ") : "Message from object " + object(number)->name;
    else {
        header = "Error message due to ghost object";
        severity = "FATAL";
    }
    std::vector<std::string> lines = std::move(s.extra_lines);
    s.extra_lines.clear();
    // Lines added to this report continue its text, before the command it came from is named.
    for (std::string& added : KAV_LSI_TAKE_PENDING_LINES())
        lines.push_back(std::move(added));
    // A class module's report names the command it came from, as the object manager's own do.
    if (const int line = command_file_line(); line > 0 && (severity == "FATAL" || severity == "WARNING"))
        lines.push_back(command_file_position(line));
    KAV_LSI_MESSAGE_PART(routine, severity, header, "start");
    if (lines.empty()) {
        KAV_LSI_MESSAGE_PART(" ", " ", text, "flush");
    } else {
        KAV_LSI_MESSAGE_PART(" ", " ", text, "append");
        for (std::size_t i = 0; i < lines.size(); ++i)
            KAV_LSI_MESSAGE_PART(" ", " ", lines[i], i + 1 == lines.size() ? "flush" : "append");
    }
    lsi().internal_error_pending = false;
}

void fail_object(int& status, int number, std::string_view routine, std::string_view text, bool internal)
{
    status = 1;
    if (internal)
        lsi().internal_error_pending = true;
    OM_OBJECT_MESSAGE(number, routine, "FATAL", text);
}

namespace {

void out80(const std::string& line) { KAV_LSI_WRITE_OUT(line.substr(0, std::min<std::size_t>(line.size(), 80))); }

}  // namespace

std::vector<std::string> om::object_block_lines(std::string_view name, std::string_view class_name,
                                                std::string_view text)
{
    return {" ",
            " ",
            " *** Object name:  " + trim(name, " \t"),
            " *** Class name :  " + trim(class_name, " \t"),
            " *** Message    :  " + std::string(text),
            " "};
}

void OUT_OBJECT_MESSAGE(std::string_view name, std::string_view class_name, std::string_view text)
{
    const std::vector<std::string> lines = object_block_lines(name, class_name, text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool message = lines[i].rfind(" *** Message", 0) == 0;
        const std::size_t begin = message ? held_out_size() : std::string::npos;
        out80(lines[i]);
        if (message)  // a refused command tells it here
            note_out_message(begin, text);
    }
}

void OM_OUT_MESSAGE(int number, std::string_view text)
{
    const ObjectRecord* r = object(number);
    OUT_OBJECT_MESSAGE(r ? r->name : "", r ? r->class_name : "", text);
}

void OUT_ILLEGAL_MESSAGE(std::string_view name, std::string_view class_name, std::string_view word)
{
    out80(" ");
    out80(" ");
    out80(" Illegal message   : " + trim(word, " \t"));
    out80(" received by object: " + trim(name, " \t"));
    out80(" of class          : " + trim(class_name, " \t"));
    out80(" ");
}

void OM_REFUSE_ILLEGAL_MESSAGE(int& status, int number, std::string_view routine, std::string_view name,
                               std::string_view class_name, std::string_view word, std::string_view text)
{
    OUT_ILLEGAL_MESSAGE(name, class_name, word);
    // The report names the word the user sent, so a mistyped word is seen where the run failed.
    KAV_LSI_ADD_LINE("Message not answered: " + trim(word, " \t"));
    fail_object(status, number, routine, text);
}

void OM_REPORT_NOT_FOUND(std::string_view routine, std::string_view name, char kind, std::string_view severity)
{
    const std::string text =
        std::string(kind == 'O' ? "Object " : "Function ") + trim(name, " \t") + " does not exist!";
    if (const int line = command_file_line(); line > 0) {
        KAV_LSI_MESSAGE_PART(routine, severity, command_file_position(line), "start");
        KAV_LSI_MESSAGE_PART(" ", " ", text, "flush");
    } else {
        KAV_LSI_MESSAGE(routine, severity, text);
    }
}

void OM_REPORT_MISSING_OR_ILLEGAL(std::string_view routine, std::string_view item, std::string_view value,
                                  std::string_view reason)
{
    // A missing or illegal word leaves the command undone, a listing's included: it fails.
    constexpr std::string_view severity = "FATAL";
    const std::string v = trim(value, " \t");
    const std::string text = v.empty() ? "Missing " + std::string(item) : "Illegal " + std::string(item) + ": " + v;
    const int line = command_file_line();
    if (line <= 0 && reason.empty())
        return KAV_LSI_MESSAGE(routine, severity, text);
    if (line > 0)
        KAV_LSI_MESSAGE_PART(routine, severity, command_file_position(line), "start");
    if (line > 0)
        KAV_LSI_MESSAGE_PART(" ", " ", text, reason.empty() ? "flush" : "append");
    else
        KAV_LSI_MESSAGE_PART(routine, severity, text, "start");
    if (!reason.empty())
        KAV_LSI_MESSAGE_PART(" ", " ", reason, "flush");
}

void OM_REPORT_ALLOCATION_FAILURE(std::string_view routine)
{
    const std::string text = "Could not allocate memory";
    State& s = state();
    const std::string name = std::exchange(s.messaged_object, std::string());
    int number = 0, st = 0;
    if (!name.empty())
        OM_FIND(name, number, st);
    if (!name.empty() && st == 0 && OM_IS_DEFINED(number))
        return OM_OBJECT_MESSAGE(number, routine, "FATAL", text);
    if (const int line = command_file_line(); line > 0) {
        KAV_LSI_MESSAGE_PART(routine, "FATAL", text, "start");
        KAV_LSI_MESSAGE_PART(" ", " ", command_file_position(line), "flush");
    } else {
        KAV_LSI_MESSAGE(routine, "FATAL", text);
    }
}

// ---- the messages every class accepts -----------------------------------------------------------

void ATT_GET_COMMENT(const ATTRIBUTE_TREE& tree)
{
    const std::string& c = tree.comment;
    std::string text;
    if (c.size() >= 2) {
        std::size_t i = c.size() >= 3 && c.compare(0, 3, "%&%") == 0 ? 3 : 0;
        while (i < c.size()) {
            if (i + 1 < c.size()) {
                const std::string_view two(c.data() + i, 2);
                if (two == "//" || two == "/*" || two == "*/") {
                    // The blank a read puts after a "*/" that ends its line is no part of the text.
                    i += two == "*/" && c.compare(i + 2, 4, " %&%") == 0 ? 3 : 2;
                    continue;
                }
            }
            text += c[i++];
        }
    }
    text = comment_text_written(text);
    if (text.size() < 2)
        text = text.empty() ? std::string(" ") : text.substr(0, 1);
    if (gui_mode())  // the answer is for the GUI; at the console it would only fill the send buffer
        reply_bytes(codec_record("answer") + text);
}

void ATT_SET_COMMENT(ATTRIBUTE_TREE& tree)
{
    // The comment is held as a read of the object file gives it back, so that the first write is
    // the one every later write repeats: its characters as a file holds them ("%&" no line end), a
    // "*/" or a "/*" inside parted (one would end the comment early, the other open one inside it
    // that never closes), a "/" at its end parted from the closing "*/", and the blank a read puts
    // after a "*/" that ends its line.
    std::string payload = comment_text_held(channel_view());
    for (std::string_view mark : {"*/", "/*"})
        for (std::size_t at = payload.find(mark); at != std::string::npos; at = payload.find(mark, at + 3))
            payload.replace(at, 2, std::string{mark[0], ' ', mark[1]});
    if (payload.ends_with('/'))
        payload += ' ';
    tree.comment = "/*" + payload + "*/ %&%";
    CHAN_VIEW_SET("", 0);
}

void OM_PUT_OBJECT_DATA(ATTRIBUTE_TREE& tree) { state().data_slot = &tree; }

void OM_GET_OBJECT_DATA(int number, ATTRIBUTE_TREE*& record, int& status)
{
    std::string name, cls;
    OM_GET_NAME(number, name, status);
    if (status == 0)
        OM_GET_CLASS(number, cls, status);
    if (status != 0)
        return;
    state().data_slot = nullptr;
    OM_CLASS_MESSAGE(number, name, cls, "get_object_data", 'O', status);
    if (status == 0 && !state().data_slot)
        status = 1;
    if (status == 0)
        record = state().data_slot;
}

void OMFNCI_GET_FUNCTION_DATA(int number, ATTRIBUTE_TREE*& record, int& status)
{
    std::string name, function;
    OMFNCI_GET_NAME(number, name, status);
    if (status == 0)
        OMFNCI_GET_FUNCTION(number, function, status);
    if (status != 0)
        return;
    state().data_slot = nullptr;
    OM_CLASS_MESSAGE(number, name, function, "get_object_data", 'F', status);
    if (status == 0 && !state().data_slot)
        status = 1;
    if (status == 0)
        record = state().data_slot;
}

void WRITE_PREFIX_SET(std::string_view prefix) { OBJECT_OUTPUT_PREFIX_SET(prefix); }
void WRITE_PREFIX_CLEAR() { OBJECT_OUTPUT_PREFIX_CLEAR(); }

// Runs the class's own "set" on the values the tree now holds, as a file's objects meet it when the
// file is read; its refusal is reported in its own words and refuses the command, which puts the
// tree, the class's record and the object's marks back when it ends.
bool om::class_set_accepts(std::string_view name, std::string_view class_name, bool part_way)
{
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st != 0)
        return true;                 // not an object of the table: nothing to check it against
    object_input_enabled() = false;  // the class's set takes the tree as it stands
    // The GUI sends an object one member at a time, so the tree may be only part way filled: the
    // set's warnings (a goals object with no goal rows yet) would tell of a state the object is
    // only passing through. The "update" that ends the transfer reports those of the whole object.
    LsiState& reports = lsi();
    const bool warnings = reports.warning_enabled;
    if (part_way)
        reports.warning_enabled = false;
    int status = 0;
    OM_CLASS_MESSAGE(number, name, class_name, "set", 'O', status);
    reports.warning_enabled = warnings;
    object_input_enabled() = true;
    if (status == 0)
        return true;
    refuse_command();
    return false;
}

namespace {

// Before a common message changes the tree's own fields (its comment): the open command keeps them.
void note_tree_fields(std::string_view name, ATTRIBUTE_TREE& tree)
{
    int number = 0, st = 1;
    if (tree.kind == att::tree_class)
        OM_FIND(name, number, st);
    else if (tree.kind == att::tree_function)
        OMFNCI_FIND(name, number, st);
    if (st == 0)
        OM_NOTE_TREE_CHANGE(tree.kind, number, tree, -1);
}

}  // namespace

void OM_COMMON_MESSAGE(std::string_view name, std::string_view class_name, std::string_view word_in,
                       ATTRIBUTE_TREE& tree, int& status)
{
    status = 0;
    const std::string_view word = trimmed(word_in);
    if (word == "write") {
        status = OBJECT_OUTPUT(trim(name, " \t"), trim(class_name, " \t"), tree, OM_GET_WRITE_UNIT());
        if (status == 0)
            OUT_OBJECT_MESSAGE(name, class_name, "Object written");
    } else if (word == "get_channel") {
        OBJECT_CHAN_OUTPUT(tree, status);
    } else if (word == "set_channel") {
        // A value from the GUI is held to what an object file may hold, so that the saved project
        // reads back: text without control characters, a text that parses again, and the checks of
        // the class's own "set" (those a file's objects meet when it is read). A refused value leaves
        // the object as it was: the command it belongs to (this request, when no other is open) is
        // refused and puts it back.
        OmCommand command;
        refusal_out_lines(object_block_lines(name, class_name, "Values not taken: the command was refused"));
        OBJECT_INPUT(name, tree, status);
        if (status == 0 && tree.kind == att::tree_class) {
            if (const std::optional<std::string> bad = control_character_attribute(tree)) {
                KAV_LSI_MESSAGE("OM_COMMON_MESSAGE", "FATAL", control_character_refusal(*bad, trim(name, " \t")));
                status = 1;
            } else if (!object_reads_back(name, class_name, tree) || !class_set_accepts(name, class_name)) {
                status = 1;
            }
        }
        if (status != 0)
            command.refuse();
    } else if (word == "get_comment") {
        ATT_GET_COMMENT(tree);
    } else if (word == "set_comment") {
        note_tree_fields(name, tree);
        ATT_SET_COMMENT(tree);
    } else if (word == "get_object_data") {
        OM_PUT_OBJECT_DATA(tree);
    }
}

}  // namespace zoral
