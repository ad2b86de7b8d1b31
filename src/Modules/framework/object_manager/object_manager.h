// object_manager.h — the object manager: the object table and its references, function instances
// (held commands), the class dispatcher, object and command files, checks before computing, and
// the listings. The shell hands every object-manager command to OBJECT_MANAGER; class modules use
// the table, message and dispatcher routines below.
//
// Conventions: object and function-instance numbers count from 1 (0 = none). Names compare without
// regard to case; name and class outputs are blank-padded to 132 characters. Lookup statuses:
// 0 a defined object, -1 an object that exists but is not defined (ghost or pending), 1 none.
#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

struct ATTRIBUTE_TREE;

// ---- what the object manager needs to know of the command interface ----------------------------
// Installed by the command interface at start-up; the defaults describe a plain console run.
struct OmCommandContext {
    // Line number of the command file being read at the console, 0 when the current command does not
    // come from such a file (GUI mode, project loading, internal queue, typed at the prompt).
    std::function<int()> command_file_line;
    std::function<bool()> project_mode;               // started with a project file
    std::function<void(std::string_view)> task_name;  // the task log's text of a message command
    std::function<void()> task_begin;                 // open a numbered task and write its header
    std::function<void()> task_arm_total;             // arm the "Total task time" report
    std::function<void()> task_total_time;            // report it (nothing unless armed)
    std::function<std::string()> command_file_name;   // the run's command file
    // A timed loop's count under its title, for the current task's loop summary.
    std::function<void(long long, std::string_view)> task_loop_report;
    // A step of a timed loop begins (its number of the loop's count, the loop's title) and ends; the
    // task log estimates the task's time from them.
    std::function<void(long long, long long, std::string_view)> task_loop_begin;
    std::function<void()> task_loop_step;
    // A counts line: each word of the template that begins with "%" takes the next value.
    std::function<void(std::string_view, const std::vector<long long>&)> task_print_counts;
};
OmCommandContext& om_command_context();
// A class module's computation opens its own task in the task log: header and name, and its total
// time after the message. The name is the command line when the object manager gave one, else
// `name`. Inside a compute run the run's task stands and nothing is written.
void om_open_task(std::string_view name);
// One step of a timed loop of a class module's computation, from its construction to its end (also
// when the computation leaves the loop early).
class TimedLoopStep {
public:
    TimedLoopStep(long long step, long long count, std::string_view title = {});
    ~TimedLoopStep();
    TimedLoopStep(const TimedLoopStep&) = delete;
    TimedLoopStep& operator=(const TimedLoopStep&) = delete;
};
// The task log's counts line ("Calculating cut No. % of %" with the cut and the number of cuts).
void om_task_print_counts(std::string_view templ, const std::vector<long long>& values);

// ---- entry from the shell ---------------------------------------------------------------------
// Carries out one request ("object", "readall", "writekmd", "browseclass", ...) with the rest of the
// command line, which is read where it stands: a large command is not copied on its way to the
// parser. Failures are reported, never returned.
void OBJECT_MANAGER(std::string_view word, std::string_view rest, int length);

// One command as the object manager carries it out: all or nothing. From its first change on, the
// object manager keeps what the command changes: the entries of the object and function-instance
// tables (objects made or deleted, references, ghosts made on the way, completeness, time stamps
// and saved marks), the class-wide reference list, the current object file, and the attribute
// values of the class modules' trees (only the entries changed). A command that is refused (a
// FATAL report while it runs, or refuse()) is put back whole when it ends: the class modules drop
// the objects it made, take back those it deleted, and take their earlier values again (the record
// each kept before a set, or their own "set" on the tree put back, which reports nothing); the
// tables are then as they were. Its out-file lines are
// held until the outcome is known: the blocks of a refused command say that it was refused
// ("Values not taken: the command was refused" for "New values in object"), what it echoed kept
// beneath them. A command that changes nothing costs nothing to keep, and the result data the
// class modules hold is never copied: a message that computes (get_modes, a plot, an
// optimisation) is no longer kept once it reaches its class module, so what it does stays.
// OBJECT_MANAGER and the GUI's data-mode requests open one; commands inside an open one join it.
// The number of the outermost command in progress (or the last one), counted from the program's
// start: what a class module tells once per command, however often the command meets it, is keyed
// by it.
int OM_COMMAND_SERIAL();

class OmCommand {
public:
    OmCommand();
    ~OmCommand();
    OmCommand(const OmCommand&) = delete;
    OmCommand& operator=(const OmCommand&) = delete;
    // The command failed without a FATAL report of its own (a data-mode request's status).
    void refuse();
    // Takes back the refusal of a part of the command (refuse(), or its FATAL report) that a later
    // part makes good: an object's data-mode write, whose member refused on the way is set again
    // once the others came down, is decided at its end. What that part changed stays kept.
    void take_back_refusal();
};

// The attribute store's note before it changes an attribute tree that a class module holds for an
// object (owner kind 1) or a function instance (2): entry `index` of the tree, or, with index -1,
// the tree's own fields (comment, given and read marks, the attributes kept as read). The open
// command keeps what they held.
void OM_NOTE_TREE_CHANGE(int owner_kind, int number, ATTRIBUTE_TREE& tree, int index);

// The object file last read by "readall" (or written by a plain "writeall"); unallocated otherwise.
std::optional<std::string>& om_object_file_name();
// The command file last read by "readkmd"; unallocated until one is read.
std::optional<std::string>& om_last_command_file();
// The first-foreign flag: raised when an object file starts being read; the first foreign object
// or attribute lowers it, so the summary warning comes once per reading.
bool& foreign_summary_due();

// File usage reports ("show file_access ...").
void OM_SHOW_FILE_ACCESS(std::string_view rest);
void OM_SHOW_FILES_USED(bool objects, bool functions);
// With the outputs: the entries instead of a report, each owner (132) and file name (200).
void OM_SHOW_FILES_USED(bool objects, bool functions, int& count, int& name_length, std::string& names);
void OM_SHORTEN_FILE_NAME(int n, std::string& text);

// ---- object table -----------------------------------------------------------------------------
void OM_INIT();
// instance > 0: a class module registers a defined object; -1 a ghost; -2 pending (file reading).
void OM_NEW(std::string_view name, std::string_view class_name, int instance, int& number, int& status);
void OM_GET_NO_CREATE(std::string_view name, int& number, int& status);
void OM_FIND(std::string_view name, int& number, int& status);
void OM_DEL(int number, int& status);
void OM_CLEAR_SLOT(int number);
int OM_COUNT();          // the highest slot in use
int OM_DEFINED_COUNT();  // objects created defined and not deleted
int OM_GET_CLOCK();
void OM_GET_NAME(int number, std::string& name, int& status);
void OM_SET_NAME(int number, std::string_view name, int& status);
void OM_GET_CLASS(int number, std::string& class_name, int& status);
void OM_SET_CLASS(int number, std::string_view class_name, int& status);
void OM_GET_INSTANCE(int number, int& instance, int& status);  // defined objects only
void OM_GET_INSTANCE_RAW(int number, int& instance, int& status);
void OM_SET_COMPLETE(int number, bool complete, int& status);   // defined objects only
void OM_GET_COMPLETE(int number, bool& complete, int& status);  // false on failure
void OM_SET_CHECK_LEVEL(int number, int level, int& status);
void OM_GET_CHECK_LEVEL(int number, int& level, int& status);
void OM_GET_STATE(int number, int& state, int& status);  // the completeness-check level
void OM_STAMP_TIME(int number, int& status);
void OM_SET_SAVED(int number, int& status);
void OM_CLEAR_SAVED(int number, int& status);
bool OM_GET_SAVED(int number);
bool OM_VALID_NUMBER(int number);
bool OM_EXISTS(int number);
bool OM_IS_DEFINED(int number);
bool OM_IS_PENDING(int number);
bool OM_IS_GHOST(int number);  // exists and instance index -1
void OM_SET_WRITE_UNIT(int unit);
int OM_GET_WRITE_UNIT();  // the unit when it is open now, else 0
// Defined objects of exactly that class / of that class or a descendant, ascending.
void OM_OBJECTS_OF_CLASS(std::string_view class_name, std::vector<int>& numbers, int& count, int& status);
void OM_OBJECTS_OF_CLASS_TREE(std::string_view class_name, std::vector<int>& numbers, int& count, int& status);

// ---- class ancestry -----------------------------------------------------------------------------
void CLASS_LEVELS(std::string_view class_name, int& levels, int& status);
void CLASS_LEVEL_NAME(std::string_view class_name, int level, std::string& name, int& status);
void OM_GET_LEVELS(int number, int& levels, int& status);
void OM_LEVEL_NAME(int number, int level, std::string& name, int& status);
void OM_GET_CLASS_PATH(int number, std::vector<std::string>& path, int& status);

// ---- references between objects -----------------------------------------------------------------
// index: the class-definition member index of the referring attribute (the reference value's
// integer field). "all"/"ALL" on an all-reference member follows every object of the class.
void OM_SET_REFERENCE(int owner, int index, std::string_view name, bool& ok, int& status);
void GEN_REFERENCE(int owner, int index, std::string_view name, bool& ok, int& status, int mark = 0);
void OM_CHECK_REFERENCE(std::string_view referring_name, int referenced, std::string_view required_class,
                        int referenced_instance, std::string& actual_class, bool& ok, bool& narrow);
void OM_CLEAR_REFERENCE(int number, int index);
// The references of an object's kept attributes (those its class does not define, every attribute
// of a class the program does not know): the names their values refer to, after each input. The
// object refers to each of them that is a defined object, and to one that comes under such a name
// later, as to an object an attribute of its class names: it is listed among its referrers and is
// rewritten when it is renamed. A name of no defined object leaves no ghost (nothing of the class
// needs it), and the reference goes with the object it names when that is deleted.
void OM_SET_KEPT_REFERENCES(int owner, const std::vector<std::string>& names);
void OM_DROP_REFERENCES_TO(int number, int referenced);
void OM_GET_TIMES(int number, int& own_time, int& references_time, int& status);
void OM_CHECK_CHANGE(int number, bool& changed, int& status);
void OM_CHANGED_SINCE(int number, int time, bool& changed, int& status);
void OM_DEPENDENTS(int number, std::vector<int>& numbers, int& count);
bool OM_IS_DEPENDENT(int number, int other);
int OM_FIND_UNDEFINED_REFERENCE(int number);
bool OM_FIND_ACTIVE_FUNCTION_REFERRER(int number, std::string& function_name);

// One reference node as the listings see it.
struct OmReference {
    int number = 0;          // the other end
    std::string class_text;  // a class name (the referenced class, or the class the referrer requires)
    char kind = 'O';         // 'O' object, 'F' function instance
    int index = 0;           // attribute index; 9999 the target of a function instance
    bool mark = false;       // made by an "all" reference
};
// The object's references (to = true) or referrers, newest first.
std::vector<OmReference> om_references(int number, bool to);
std::vector<OmReference> omfnci_references(int number);

// ---- messages about objects -------------------------------------------------------------------
// Lines a class module adds to its next OM_OBJECT_MESSAGE (cut to 80 characters each).
void OM_MESSAGE_LINE(std::string_view line);
void OM_OBJECT_MESSAGE(int number, std::string_view routine, std::string_view severity, std::string_view text);
// The object-level fail(): status 1 and one FATAL report on behalf of the object, under the
// routine's name: `return fail_object(status, number, routine, text);`. `internal`: input cannot
// cause it, so the report carries the internal-error notice.
void fail_object(int& status, int number, std::string_view routine, std::string_view text, bool internal = false);
void OM_OUT_MESSAGE(int number, std::string_view text);
void OUT_OBJECT_MESSAGE(std::string_view name, std::string_view class_name, std::string_view text);
// The out file's block for a message word a class does not answer: the word, the object, the class.
void OUT_ILLEGAL_MESSAGE(std::string_view name, std::string_view class_name, std::string_view word);
// Refuses such a word: its block on the out file, then `text` on behalf of the object with a line
// naming the word; status 1.
void OM_REFUSE_ILLEGAL_MESSAGE(int& status, int number, std::string_view routine, std::string_view name,
                               std::string_view class_name, std::string_view word, std::string_view text);
// "write", "get_channel", "set_channel", "get_comment", "set_comment", "get_object_data" on the
// object's tree; other words leave status 0 and do nothing.
void OM_COMMON_MESSAGE(std::string_view name, std::string_view class_name, std::string_view word, ATTRIBUTE_TREE& tree,
                       int& status);
void OM_REPORT_NOT_FOUND(std::string_view routine, std::string_view name, char kind,
                         std::string_view severity = "FATAL");
// reason: a further line that says why the value is illegal (none when empty).
void OM_REPORT_MISSING_OR_ILLEGAL(std::string_view routine, std::string_view item, std::string_view value,
                                  std::string_view reason = {});
// The report of a command whose memory ran out (FATAL "Could not allocate memory"), as other
// failures are reported: on behalf of the object the command was sent to, and with the command
// file line it came from.
void OM_REPORT_ALLOCATION_FAILURE(std::string_view routine);

// Comments over the channel and the object data record.
void ATT_GET_COMMENT(const ATTRIBUTE_TREE& tree);
void ATT_SET_COMMENT(ATTRIBUTE_TREE& tree);
void OM_PUT_OBJECT_DATA(ATTRIBUTE_TREE& tree);
// The owner's tree itself (shared, owned by the class module): valid until the owner changes shape.
void OM_GET_OBJECT_DATA(int number, ATTRIBUTE_TREE*& record, int& status);
void OMFNCI_GET_FUNCTION_DATA(int number, ATTRIBUTE_TREE*& record, int& status);
void WRITE_PREFIX_SET(std::string_view prefix);
void WRITE_PREFIX_CLEAR();

// ---- class dispatcher -------------------------------------------------------------------------
// A class module's router: number, name, lower-case class (132 characters), message word -> status.
using ClassMessageRoutine = void (*)(int number, std::string_view name, std::string_view class_name,
                                     std::string_view message, int& status);
// Routes the family (the class's level-1 ancestor) to the router; registering again replaces it.
void OM_REGISTER_CLASS_MODULE(std::string_view family, ClassMessageRoutine router);
void OM_REGISTER_FOREIGN_MODULE(ClassMessageRoutine router);   // every family without a module
void OM_REGISTER_FUNCTION_MODULE(ClassMessageRoutine router);  // function instances (kind 'F')
// A class of the definitions that no object can be made of: a class that only gathers the classes
// derived from it (reason empty), or one that has no module's work behind it (reason: why, as a
// clause the report ends with). Its create is refused before any class module sees it, in one report
// that names the class and the classes derived from it that objects are made of.
void OM_REGISTER_UNMADE_CLASS(std::string_view class_name, std::string_view reason = {});
// "create_plot_objects": the plot family's routine that makes the standard plot objects; status 0
// done, 1 failed ("Can't create or update plot objects!"), 2 made but improper (a warning).
using PlotObjectsRoutine = void (*)(int& status);
void OM_REGISTER_PLOT_OBJECTS(PlotObjectsRoutine routine);
void OM_PLOT_OBJECTS();
// What a class module keeps for one owner beside its attribute tree: asked with the owner's instance
// and tree before the open command runs a set on an owner that existed when the command began, it
// returns a routine that puts the record back as it was then, or nothing when the owner is not one
// of the module's. The journal calls the routine when the command is refused and drops it otherwise.
// Registering returns the keeper's handle, which its table drops when it goes.
using RecordKeeper = std::function<std::function<void()>(int instance, const ATTRIBUTE_TREE* tree)>;
int OM_REGISTER_RECORD_KEEPER(RecordKeeper keeper);
void OM_DROP_RECORD_KEEPER(int handle);
// kind 'O' an object, any other a function instance. Keeps the time stamp and the saved mark.
void OM_CLASS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      char kind, int& status);

// ---- object commands --------------------------------------------------------------------------
void OM_OBJECT(std::string_view name, std::string_view text);
void OM_CREATE_OBJECT(std::string_view name, std::string_view class_name, int& status);
void OM_DELETE_OBJECT(std::string_view name);
// A message whose class module tells in its own words a reference argument that names no defined
// object (an unknown name or a ghost): the command line's check hands such a name to the refusal,
// which reports it on behalf of the object the message was sent to, instead of the general "Object
// ... does not exist!". Registered by the class module at start.
using OmReferenceRefusal = void (*)(int object, std::string_view message, std::string_view referenced);
void OM_REGISTER_REFERENCE_REFUSAL(std::string_view message, OmReferenceRefusal refusal);
// held: the values the object already holds, for a set of an existing object (see OSCHECK_CONTEXT).
// For kind 'C' (a message's arguments), number is the object the message is sent to.
void OM_PARSE_DATA(std::string_view name, int number, std::string_view data, std::string_view class_name, char kind,
                   bool check_mode, int& status, const ATTRIBUTE_TREE* held = nullptr);
void OM_SENDTO_OBJECT(std::string_view name, std::string_view message, std::string_view arguments);
void OM_COPY_OBJECT(std::string_view name, std::string_view rest);
void OM_RENAME_OBJECT(std::string_view name, std::string_view new_name);
// "getpath"/"setpath" (get = true/false): a value by path, name / name(member) / name(i) /
// name(i)(column) / name(i,j); "getsize": the element count of a sequence or table ("setsize" is
// answered "error": sizes are not changed this way). Replies go to the console or the GUI.
void OmUtilGetAttribValue(std::string_view object_name, std::string_view text, int& status, bool get = true);
void OmUtilGetOrSetSizes(std::string_view object_name, std::string_view text, int& status, bool get = true);
void OM_READALL(std::string_view file);
void OM_READOBJECT(std::string_view name, std::string_view file, bool saved);
void OM_LIST_FILE_OBJECTS(std::string_view file);
void OM_WRITE(std::string_view name, std::string_view destination, bool append = false, bool temporary = false);
// Writes every object (or those whose name starts with prefix); false when the file was not written
// (reported).
bool OM_WRITEALL(std::string_view destination, bool submit, std::optional<std::string_view> prefix = std::nullopt,
                 bool keep_name = false);
// The check before a computation: no object an active held command needs is missing (a ghost),
// nor, when `target` is given (the object a message is sent to), one that object reaches through
// its references, named with the message word. The first missing object is named with what needs
// it and the object that refers to it; the references-ok flag says whether none is missing.
void OM_REF_CHECK(bool temporary_command, int target = 0, std::string_view message = {});
void OM_PLOT_REF_CHECK();
void OM_COMPL_CHECK();
bool om_references_ok();
bool om_complete_ok();
void OM_DELETE_ALL();
void OM_PREFIX_DELETE(std::string_view prefix);

// ---- function instances -----------------------------------------------------------------------
void OMFNCI_INIT();
void OM_NEW_FNCI(std::string_view name, std::string_view function, int instance, int& number, int& status);
void OMFNCI_DEL(int number, int& status);
int OMFNCI_COUNT();  // the highest number in use; skip numbers for which OMFNCI_EXISTS is false
bool OMFNCI_EXISTS(int number);
void OMFNCI_FIND(std::string_view name, int& number, int& status);
void OMFNCI_GET_NAME(int number, std::string& name, int& status);
void OMFNCI_GET_FUNCTION(int number, std::string& function_name, int& status);
// A function instance as a report names it: its name, or, for the instance that holds a command's
// unnamed arguments (kUnnamedCommandInstance), "the <function> command to <object>".
std::string OMFNCI_REPORT_NAME(std::string_view name);
void OMFNCI_GET_TARGET_NAME(int number, std::string& target, int& status);
void OMFNCI_SET_TARGET_NAME(int number, std::string_view target, int& status);
void OMFNCI_GET_INSTANCE(int number, int& instance, int& status);
bool OMFNCI_IS_ACTIVE(int number);
bool OMFNCI_GET_ACTIVE(int number);
// active false lowers the flag (the attribute input does so for an unresolved reference argument).
void OMFNCI_SET_ACTIVE(int number, bool active, int& status);
void OMFNCI_SET_INACTIVE(int number, int& status);
void OMFNCI_SET_COMPLETE(int number, bool complete, int& status);
bool OMFNCI_GET_COMPLETE(int number);
void OMFNCI_SET_COMMENT(int number, std::optional<std::string> comment, int& status);
const std::optional<std::string>* OMFNCI_GET_COMMENT(int number);  // nullptr: no such instance
void OMFNCI_SET_NAMED(int number, int& status);
bool OMFNCI_GET_NAMED(int number);
std::string OMFNCI_AUTO_NAME(int hint);
void OMFNCI_SET_REFERENCE(int number, int index, std::string_view name, bool& ok, int& status);
void OMFNCI_REFERENCE(int number, int index, std::string_view name, bool& ok, int& status, int mark = 0);
void OMFNCI_REMOVE_REFERENCE(int number, int object, int index);
void OMFNCI_DROP_REFERENCES(int number, int index);
// The attribute store's release of a reference argument: drops the references under that index.
void OMFNCI_DROP_REFERENCE(int number, int index);
void OM_FUNCTION(std::string_view name, std::string_view rest);
void OM_CREATE_FNCI(std::string_view name, std::string_view text, int& status, bool named = true);
void OM_COPY_FUNCTION(std::string_view name, std::string_view rest);
void OM_REORDER_FUNCTIONS(std::string_view rest, int& status);
void OM_READKMD(std::string_view file);
// The same for the command file already open as `in` (a project's, which is then run from it),
// read from its start: it is not opened again.
void OM_READKMD(std::string_view file, std::istream& in);
void OM_WRITEKMD(std::string_view file, std::string_view rest, bool submit, bool all = false);
void OM_INTERN_SUBMIT(std::string_view rest);
void OM_KMD_BATCH_NOTE(std::string_view severity);

// ---- listings ---------------------------------------------------------------------------------
void OM_BROWSE(std::string_view keyword, std::string_view rest);
void OM_BROWSE_CHANNEL(std::string_view keyword, std::string_view rest);
void OM_BROWSE_CHANGED();
void OM_BROWSE_CHANGED_CHANNEL();

// Back to the state of program start (tests): tables, clock, file name, flags.
void om_reset_for_tests();

}  // namespace zoral
