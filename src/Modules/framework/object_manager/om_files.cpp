// om_files.cpp — object files (.kob): reading all objects of a file in three passes (announce,
// references, create and set), reading or importing one object, listing a file's objects, and
// writing one object or all objects.
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/object_writer.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/om_internal.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/prefixed_names.h"
#include "util/file_units.h"

namespace zoral {

using namespace om;

namespace {

// The line a file written without objects holds, and that line as a read captures it: the
// program's own, never kept as a comment of the user's.
constexpr std::string_view kNoObjectsLine = "// no objects";
constexpr std::string_view kNoObjectsComment = "%&%// no objects%&%";

bool parse_file(std::string_view file)
{
    int error = 0;
    PARSER(file, std::nullopt, "file", error);
    return error != 1;
}

// The next object header's name and its class word; false at the end (or with no items).
bool next_object(std::string& name, std::string& cls, bool& failed)
{
    failed = false;
    int st = 0;
    PARSER_NEXT_OBJECT_NAME(name, st);
    if (st != 0)  // the end of the list (kEndOfItems), or no list
        return false;
    name = trim(name, " \t");
    PARSER_NEXT_WORD(cls, st);
    cls = to_lower(trim(cls, " \t"));
    if (st != 0 || cls.empty())
        failed = true;
    return true;
}

// Sets the references that the last check collected, for object number.
bool set_collected_references(int number)
{
    while (true) {
        std::string object_name, object_class, referenced, target_class;
        int index = 0, st = 0;
        OSCHECK_NEXT_REFERENCE(object_name, object_class, index, referenced, target_class, st);
        if (st != 0)
            return true;
        bool ok = false;
        int rs = 0;
        OM_SET_REFERENCE(number, index, referenced, ok, rs);
        if (rs != 0 || !ok)
            return false;
    }
}

// Every reference attribute of the class that may follow a whole class starts as an "all" reference.
void register_class_references(int number, std::string_view cls)
{
    bool found = false;
    std::string resolved;
    IDL_FIND_CLASS(cls, found, resolved);
    if (!found)
        return;
    for (int node = idl_node(idl_current())->first_member; node != 0;) {
        const CLASS_NODE* m = idl_node(node);
        if (!m || m->kind == idl_kind::function)
            break;
        if (m->kind == idl_kind::reference && member_type_kind(m->number) == idl_kind::target_all)
            set_class_reference(number, m->number, 'O');
        node = m->sister;
    }
}

void remove_pending()
{
    for (int i = OM_COUNT(); i >= 1; --i)
        if (OM_IS_PENDING(i)) {
            int st = 0;
            OM_DEL(i, st);
        }
}

}  // namespace

bool om::object_reads_back(std::string_view name, std::string_view class_name, const ATTRIBUTE_TREE& tree)
{
    std::optional<std::string> text;
    if (OBJECT_TO_TEXT(trim(name, " \t"), trim(class_name, " \t"), tree, text) != 0)
        return false;
    int error = 0;
    PARSER("", text, "string", error);
    if (error == 1)
        return false;
    PARSER_REWIND();
    std::string oname, cls;
    bool failed = false;
    if (!next_object(oname, cls, failed) || failed)
        return false;
    // Only errors count: a warning (an empty reference) does not stop a file from being read.
    LsiState& st = lsi();
    const bool warnings = st.warning_enabled;
    st.warning_enabled = false;
    int status = 0;
    OSCHECK_CONTEXT(oname, cls, false, 'O', status);
    st.warning_enabled = warnings;
    return status != 1;
}

void OM_READALL(std::string_view file)
{
    constexpr std::string_view routine = "OM_READALL";
    State& s = state();
    // A file read in part would leave objects of it beside the session's: a read that is refused
    // leaves the session exactly as it was, and the out file says that nothing of it was taken.
    OmCommand command;
    KAV_LSI_WRITE_OUT(" Reading kob-file: " + trim(file, " \t"));
    s.first_foreign = true;
    bool error = !parse_file(file);
    if (!error && parser_items_count() == 0) {
        s.first_foreign = false;
        command.refuse();
        return KAV_LSI_MESSAGE(routine, "FATAL", "No object constructors in file " + std::string(file));
    }
    std::string name, cls;
    bool failed = false;
    int announced = 0;
    if (!error) {  // pass 1: announce every object, so references may point forward
        PARSER_REWIND();
        while (!error && next_object(name, cls, failed)) {
            ++announced;
            int number = 0, st = 0;
            const std::optional<std::string>& prefix = parser_prefix();
            if (const std::optional<PrefixClash> clash = prefix ? prefixed_read_clash(*prefix, file) : std::nullopt) {
                OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name", shown_name(clash->name), clash->reason);
                st = 1;
            } else if (const std::optional<std::string> refusal = object_name_refusal(name); refusal && !failed) {
                OM_REPORT_MISSING_OR_ILLEGAL(routine, "object name", shown_name(name), *refusal);
                st = 1;
            } else if (!failed) {
                OM_NEW(name, cls, -2, number, st);
            }
            error = failed || st != 0;
        }
    }
    if (!error) {  // pass 2: check each object and set its references
        PARSER_REWIND();
        while (!error && next_object(name, cls, failed)) {
            int st = 0;
            OSCHECK_CONTEXT(name, cls, true, 'O', st);
            if (st == -1)
                continue;
            if (st != 0) {
                error = true;
                break;
            }
            int number = 0;
            OM_FIND(name, number, st);
            register_class_references(number, cls);
            error = !set_collected_references(number);
        }
    }
    if (!error) {  // pass 3: create and set
        // From here on objects are made under the names the prefix gave: a write under it puts
        // back the names it shortened.
        if (const std::optional<std::string>& prefix = parser_prefix())
            prefixed_read_keep(*prefix);
        PARSER_REWIND();
        while (next_object(name, cls, failed)) {
            int st = 0;
            if (failed) {
                error = true;
                continue;
            }
            OM_CREATE_OBJECT(name, cls, st);
            if (st != 0) {
                error = true;
                continue;
            }
            PARSER_STEP_BACK();
            int number = 0;
            OM_FIND(name, number, st);
            std::string oname, ocls;
            OM_GET_NAME(number, oname, st);
            OM_GET_CLASS(number, ocls, st);
            OM_CLASS_MESSAGE(number, oname, ocls, "set", 'O', st);
            if (st == 0) {
                s.object_file_name = std::string(trim(file, " \t"));
                OM_SET_SAVED(number, st);
            } else {
                error = true;
                OM_CLEAR_SAVED(number, st);
            }
            // Past this object's header, whatever the class module read: the next search moves on.
            PARSER_STEP_BACK();
            std::optional<std::string> item;
            do
                PARSER_NEXT_ITEM(item, st);
            while (st == 0 && !parser_last_item_is_header());
        }
    }
    s.first_foreign = false;
    if (!error) {
        // A file of comments alone (all of it one comment that is never closed, too) is kept for
        // the end of the next file of all objects: its text is the user's, and is written back,
        // once when the file is read again.
        if (announced == 0 && !parser_prefix()) {
            PARSER_REWIND();
            if (std::optional<std::string> comments = parser_closing_comment();
                comments && *comments != kNoObjectsComment &&
                s.objectless_comments.find(*comments) == std::string::npos)
                s.objectless_comments += *comments;
        }
        return;
    }
    command.refuse();
    refusal_out_tail({" ", " The kob-file has not been read!"});
    remove_pending();
    if (gui_mode()) {
        std::string a = "The kob-file has not been read!";
        a.resize(80, ' ');
        reply_bytes(a + std::string(80, ' '));
    } else {
        lsi().fatal_state = false;  // the summary follows the detailed cause reported first
        KAV_LSI_MESSAGE(routine, "FATAL", "The kob-file has not been read!");
    }
}

void OM_READOBJECT(std::string_view name, std::string_view file, bool saved)
{
    if (const std::optional<std::string> refusal = object_name_refusal(name))
        return OM_REPORT_MISSING_OR_ILLEGAL("OM_READOBJECT", "object name", shown_name(name), *refusal);
    if (!parse_file(file))
        return;
    PARSER_REWIND();
    bool found = false;
    PARSER_FIND_OBJECT(name, found);
    if (!found)
        return KAV_LSI_MESSAGE("OM_READOBJECT", "FATAL",
                               "Object constructor " + trim(name, " \t") + " not found in file " + std::string(file));
    std::string cls;
    int st = 0;
    PARSER_NEXT_WORD(cls, st);
    cls = to_lower(trim(cls, " \t"));
    OSCHECK_CONTEXT(name, cls, true, 'O', st);
    if (st == 1)
        return;
    int registered = 0;
    if (st == 0) {
        OM_NEW(name, cls, -2, registered, st);
        if (st != 0)
            return;
        if (!set_collected_references(registered)) {
            OM_DEL(registered, st);
            return;
        }
    }
    PARSER_REWIND();
    PARSER_FIND_OBJECT(name, found);
    PARSER_NEXT_WORD(cls, st);
    OM_CREATE_OBJECT(name, to_lower(trim(cls, " \t")), st);
    if (st != 0) {
        if (registered > 0 && OM_IS_PENDING(registered))
            OM_DEL(registered, st);
        return;
    }
    parser_to_header(name);
    int number = 0;
    OM_FIND(name, number, st);
    std::string oname, ocls;
    OM_GET_NAME(number, oname, st);
    OM_GET_CLASS(number, ocls, st);
    OM_CLASS_MESSAGE(number, oname, ocls, "set", 'O', st);
    if (st == 0 && saved)
        OM_SET_SAVED(number, st);
    else
        OM_CLEAR_SAVED(number, st);
}

void OM_LIST_FILE_OBJECTS(std::string_view file)
{
    if (!parse_file(file))
        return;
    PARSER_REWIND();
    std::vector<std::pair<std::string, std::string>> list;
    std::string name, cls;
    bool failed = false;
    while (next_object(name, cls, failed))
        list.insert(list.begin(), {name, cls});
    if (gui_mode()) {
        reply_record("objects");
        reply_double(static_cast<double>(list.size()));
        for (const auto& [n, c] : list) {
            reply_record(n);
            reply_record(c);
        }
        return;
    }
    if (list.empty())
        return KAV_LSI_MESSAGE("OM_BROWSE", "INFORMATION", "No objects found.");
    browse_heading("O");
    int k = 0;
    for (const auto& [n, c] : list)
        browse_line(int_field(++k, 5), n, c, std::string_view("n/a"));
    KAV_LSI_MESSAGE_PART(" ", " ", "End of list.", "append");
    KAV_LSI_MESSAGE_PART(" ", " ", " ", "flush");
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

// The object file being written: a unit on a temporary beside the destination ("*": the screen),
// and the objects written to it, which count as saved only once the file has taken its place.
class ObjectFileOutput {
public:
    ObjectFileOutput()
    {
        state().written = &written_;
        OBJECT_FILE_BEGIN();
    }
    ~ObjectFileOutput()
    {
        OBJECT_FILE_BEGIN();  // what an unfinished write held for its end goes
        if (unit_ > 0)
            drop_unit(unit_);  // not finished: the earlier file stays
        OM_SET_WRITE_UNIT(0);
        state().written = nullptr;
    }
    ObjectFileOutput(const ObjectFileOutput&) = delete;
    ObjectFileOutput& operator=(const ObjectFileOutput&) = delete;

    // Opens the destination; false after reporting why.
    bool open(std::string_view routine, const std::string& dest, bool append)
    {
        if (dest != "*") {
            int error = 0;
            OPEN_FILE_WRITE(dest, "formatted", append ? "OLD" : "UNKNOWN", unit_, error, append);
            if (error != 0) {
                const std::string& why = last_open_error();
                KAV_LSI_MESSAGE_PART(routine, "FATAL", "Output file could not be opened!", "append");
                KAV_LSI_MESSAGE_PART(routine, "FATAL", why.empty() ? "File " + dest : why, "flush");
                return false;
            }
        }
        OM_SET_WRITE_UNIT(unit_);
        return true;
    }

    // A file that holds no object holds this line: reading it gives no objects, where a file with
    // nothing in it is refused as holding no object constructors.
    void note_no_objects()
    {
        if (unit_ > 0)
            unit_write_line(unit_, kNoObjectsLine);
    }

    // Puts the file in place and marks what it holds saved; false after reporting why.
    bool finish(std::string_view routine)
    {
        OM_SET_WRITE_UNIT(0);
        state().written = nullptr;
        if (unit_ > 0) {
            OBJECT_FILE_END(unit_);  // a comment left open ends the file, whose rest it takes
            std::string error;
            const int err = finish_unit(unit_, error);
            unit_ = 0;
            if (err != 0) {
                KAV_LSI_MESSAGE(routine, "FATAL", error);
                return false;
            }
        }
        for (int number : written_) {
            int st = 0;
            OM_SET_SAVED(number, st);
        }
        return true;
    }

private:
    int unit_ = 0;
    std::vector<int> written_;
};

}  // namespace

void OM_WRITE(std::string_view name, std::string_view destination, bool append, bool temporary)
{
    constexpr std::string_view routine = "OM_WRITE";
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st != 0 || number == 0)
        return OM_REPORT_NOT_FOUND(routine, name, 'O');
    const std::string dest = trim(destination, " \t");
    if (dest.empty())
        return KAV_LSI_MESSAGE(routine, "FATAL", "Missing destination specification!");
    // What follows a comment that is never closed is read as its text: an object added there would
    // be gone from the file the next time it is read.
    if (append && PARSER_FILE_ENDS_IN_COMMENT(dest))
        return KAV_LSI_MESSAGE(routine, "FATAL",
                               "Cannot add object " + trim(name, " \t") + " to file " + dest +
                                   ": the file ends inside a comment that is never closed, which would take the "
                                   "object for its text");
    ObjectFileOutput output;
    if (!output.open(routine, dest, append))
        return;
    std::string oname, ocls;
    OM_GET_NAME(number, oname, st);
    OM_GET_CLASS(number, ocls, st);
    OM_CLASS_MESSAGE(number, oname, ocls, temporary ? "writetemp" : "write", 'O', st);
    if (st == 0)
        output.finish(routine);
}

bool OM_WRITEALL(std::string_view destination, bool submit, std::optional<std::string_view> prefix, bool keep_name)
{
    constexpr std::string_view routine = "OM_WRITEALL";
    const std::string dest = trim(destination, " \t");
    if (dest.empty()) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Missing destination specification!");
        return false;
    }
    ObjectFileOutput output;
    if (!output.open(routine, dest, false))
        return false;
    const std::string pre = prefix ? trim(*prefix, " \t") : std::string();
    int written = 0;
    for (int i = 1; i <= OM_COUNT(); ++i) {
        const ObjectRecord* r = object(i);
        if (!r || r->instance <= 0)
            continue;
        if (prefix && r->name.compare(0, pre.size(), pre) != 0)
            continue;
        const std::string name = r->name, cls = r->class_name;
        int st = 0;
        OM_CLASS_MESSAGE(i, name, cls, submit ? "write_submit" : "write", 'O', st);  // reports its own failure
        // A file without one of its objects would be read back as the whole set: the write is
        // refused, no file is made and an earlier one stays as it was.
        if (st != 0)
            return false;
        ++written;
    }
    // The comments of files read that held no object end a file of all objects.
    if (!prefix)
        OBJECT_FILE_END_ADD(state().objectless_comments);
    if (written == 0 && (prefix || state().objectless_comments.empty()))
        output.note_no_objects();
    if (!output.finish(routine))
        return false;
    if (!keep_name && dest != "*" && !submit)
        state().object_file_name = dest;
    return true;
}

}  // namespace zoral
