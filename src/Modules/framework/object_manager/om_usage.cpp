// om_usage.cpp — which files the objects and held commands use, derived on demand from their
// attributes whose class-definition type is a file name: a console report, GUI records, or a list
// for the navigator.
#include <algorithm>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/om_internal.h"

namespace zoral {

using namespace om;

namespace {

// State shared by the console report, the GUI records and the navigator list. collect selects the
// list form and must be set before files_used runs; collection holds fixed-width records back to
// back, and count says how many, so a reader can cut them apart without separators.
struct UsageReport {
    bool collect = false, header = false;
    std::string collection;
    int count = 0;
};

UsageReport& report()
{
    // One instance lives for the whole program, so whatever a run leaves in it is there for the
    // next one until files_used resets it.
    static UsageReport r;
    return r;
}

// Keeps the column arithmetic sensible for odd window sizes: a window of 60 is treated as 79, one
// of 500 as 300.
int width() { return std::clamp(lsi().window_width, 79, 300); }

void part(std::string_view text) { KAV_LSI_MESSAGE_PART(" ", " ", text, "append"); }

// The file-name mark sits on the type node, the first child of the member, not on the member
// itself. A null member or a missing type node gives false.
bool is_file_kind(const CLASS_NODE* member)
{
    const CLASS_NODE* type = member ? idl_node(member->first_member) : nullptr;
    return type && (type->kind == idl_kind::file_name || type->kind == idl_kind::optional_file_name);
}

// Cuts or pads to exactly n characters: "abc" with n = 5 gives "abc" and two blanks. The records
// in UsageReport::collection depend on this exact length.
std::string fixed(std::string_view text, std::size_t n)
{
    std::string s(text.substr(0, std::min(text.size(), n)));
    s.resize(n, ' ');
    return s;
}

}  // namespace

// Shortens a path to n columns: leading directories give way to "..", the file name stays.
void OM_SHORTEN_FILE_NAME(int n, std::string& text)
{
    text = trim(text, " \t");
    const int L = static_cast<int>(text.size());
    // Six columns are the least the last form below needs: three leading characters, ".." and one
    // character of the tail.
    if (L < n || n < 6)
        return;
    const std::size_t b = text.find_last_of("/\\");
    // Without a directory there is nothing to drop in the middle, so the end is cut:
    // "averylongname" with n = 10 becomes "averylon..".
    if (b == std::string::npos) {
        text = text.substr(0, static_cast<std::size_t>(n - 2)) + "..";
        return;
    }
    // The tail keeps its separator, so the ".." can be put straight in front of it.
    const std::string tail = text.substr(b);
    std::vector<std::size_t> earlier;
    for (std::size_t k = 0; k < b; ++k)
        if (text[k] == '/' || text[k] == '\\')
            earlier.push_back(k);
    // Going from the right keeps as many leading directories as fit. "/home/user/data/mesh.msh"
    // with n = 20: the separator at 10 needs 10 + 1 + 2 + 9 = 22 columns, the one at 5 needs 17,
    // which gives "/home/../mesh.msh".
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        if (static_cast<int>(*it + 1 + 2 + tail.size()) <= n) {
            text = text.substr(0, *it + 1) + ".." + tail;
            return;
        }
    // A name directly under a drive root, such as "C:/name", has no directory to give up and stays
    // as it is, even when longer than n.
    if (b == 2)
        return;
    // No directory boundary fits, so the first three characters stand for the start, and the file
    // name is cut too if needed: "C:/data/longfile.dat" with n = 12 ends as "C:/../long..".
    std::string r = text.substr(0, 3) + ".." + tail;
    if (static_cast<int>(r.size()) > n)
        r = r.substr(0, static_cast<std::size_t>(n - 2)) + "..";
    text = r;
}

namespace {

// Called by usage_line at the first labelled entry, so a run that finds no files prints no table
// heading and sends no GUI record name.
void usage_header()
{
    UsageReport& u = report();
    u.header = true;
    if (gui_mode()) {
        reply_record("show_object_file_usage");
        return;
    }
    const int W = width();
    part(" ");
    part("Files used by objects or commands:");
    part(fixed("Object/Command", static_cast<std::size_t>(W / 2)) + "File");
    part(std::string(static_cast<std::size_t>(W), '-'));
}

// Sends one entry to the output in force. A blank label means the report on a single object: the
// file name goes out alone, without header or record.
void usage_line(std::string_view file_in, std::string_view label, std::string_view attribute, bool& found)
{
    UsageReport& u = report();
    found = true;
    // 200 characters is also the width of the file field in the records, so both kinds of output
    // cut at the same place.
    std::string file = trim(file_in.substr(0, std::min<std::size_t>(file_in.size(), 200)), " \t");
    if (trim(label, " \t").empty())
        return part(file);
    if (!u.header && !u.collect)
        usage_header();
    if (u.collect || gui_mode()) {
        // A list record is label and file; a GUI record has the attribute between them.
        // OM_SHOW_FILES_USED depends on this layout when it cuts the GUI records apart.
        u.collection += fixed(label, kNameLength);
        if (!u.collect)
            u.collection += fixed(attribute, kNameLength);
        u.collection += fixed(file, 200);
        ++u.count;
        return;
    }
    // At the least width of 79 the name column is at most 79 / 2 - 1 = 38, which leaves 79 - 38 -
    // 1 = 40 columns for the file after the separating blank.
    const int name_column = std::min(width() / 2 - 1, kNameLength);
    const int n = width() - name_column - 1;
    if (static_cast<int>(file.size()) > n)
        OM_SHORTEN_FILE_NAME(n, file);
    part(fixed(trim(label, " \t"), static_cast<std::size_t>(name_column)) + " " + file);
}

// Emits one entry per non-blank file attribute at the top level of the tree (and inside its
// top-level structures). definition: the class (or, for a command, the function) node. A class's
// member list already holds everything it inherits, so the ancestors are not visited again.
void tree_usage(int definition, const ATTRIBUTE_TREE& tree, std::string_view label, bool commands, bool& found)
{
    found = false;
    const CLASS_NODE* o = idl_node(definition);
    if (!o)
        return;
    // Walks the definition, not the stored values, because only the class tree knows which strings
    // are file names. The first function member ends the walk.
    for (int m = o->first_member; m != 0;) {
        const CLASS_NODE* member = idl_node(m);
        if (!member || member->kind == idl_kind::function)
            break;
        const int k = tree.find(member->name);
        if (k >= 0) {
            const ATTRIBUTE_ENTRY& e = tree.entries[static_cast<std::size_t>(k)];
            if (member->kind == idl_kind::string && is_file_kind(member) && e.generic &&
                !trim(e.generic->text, " \t").empty())
                usage_line(e.generic->text, label, member->name, found);
            else if (!commands && member->kind == idl_kind::structure && e.structure) {
                // Structure fields are matched by position: the field index advances together with
                // the sister chain, so the stored members must be in definition order.
                int field = 0;
                for (int f = member->first_member; f != 0 && field < e.structure->count(); ++field) {
                    const CLASS_NODE* fn = idl_node(f);
                    if (!fn)
                        break;
                    const ATTRIBUTE_ENTRY& fe = e.structure->members[static_cast<std::size_t>(field)];
                    if (fn->kind == idl_kind::string && is_file_kind(fn) && fe.generic &&
                        !trim(fe.generic->text, " \t").empty())
                        usage_line(fe.generic->text, label, fn->name, found);
                    f = fn->sister;
                }
            }
        }
        m = member->sister;
    }
}

void object_usage(int number, std::string_view label, bool& found)
{
    found = false;
    const ObjectRecord* r = object(number);
    bool known = false;
    std::string resolved;
    if (!r)
        return;
    IDL_FIND_CLASS(r->class_name, known, resolved);
    if (!known)
        return;
    // The class lookup reports its node through the current position, so it is read before any
    // other call can move that position.
    const int definition = idl_current();
    ATTRIBUTE_TREE* tree = nullptr;
    int st = 0;
    OM_GET_OBJECT_DATA(number, tree, st);
    if (st == 0 && tree)
        tree_usage(definition, *tree, label, false, found);
}

// The counterpart of object_usage for a held command; the true passed to tree_usage keeps it from
// looking inside structures.
void command_usage(int number, std::string_view label, bool& found)
{
    found = false;
    const FnciRecord* f = fnci(number);
    if (!f)
        return;
    bool known = false;
    std::string cls, resolved;
    IDL_FIND_FUNCTION(f->function, cls, known, resolved);
    if (!known)
        return;
    const int definition = idl_current();
    ATTRIBUTE_TREE* tree = nullptr;
    int st = 0;
    OMFNCI_GET_FUNCTION_DATA(number, tree, st);
    if (st == 0 && tree)
        tree_usage(definition, *tree, label, true, found);
}

// Starts each run from an empty collection. On the console it only opens the message: the caller
// has to flush it and set the display threshold back to 1.
void files_used(bool objects, bool commands)
{
    UsageReport& u = report();
    u.header = false;
    u.collection.clear();
    u.count = 0;
    if (!u.collect && !gui_mode()) {
        lsi().display_threshold = -1;
        KAV_LSI_MESSAGE_PART("OM_SHOW_FILES_USED", "INFORMATION", "Files accessed in current session -", "start");
        if (objects && commands) {
            part("Control files:");
            part(std::string(80, '-'));
            const OmCommandContext& c = om_command_context();
            // The command file name comes from an optional hook; when none is set the line stays
            // blank.
            part("LSI (command) file                " + (c.command_file_name ? c.command_file_name() : std::string()));
            part("Out file                          " + lsi().out_file_name.value_or(""));
            part("Log file                          " + lsi().log_file_name.value_or(""));
        }
    }
    bool found = false;
    // Numbers start at 1 and may have gaps, so each is tested before its record is used.
    if (objects)
        for (int i = 1; i <= OM_COUNT(); ++i)
            if (OM_IS_DEFINED(i))
                object_usage(i, fixed_text(object(i)->name, kNameLength), found);
    if (commands)
        for (int i = 1; i <= OMFNCI_COUNT(); ++i)
            if (fnci(i))
                command_usage(i, fixed_text(fnci(i)->name, kNameLength), found);
}

}  // namespace

void OM_SHOW_FILE_ACCESS(std::string_view rest)
{
    constexpr std::string_view routine = "OM_SHOW_FILE_ACCESS";
    const std::string name = first_word(rest);
    int number = 0, st = 0;
    OM_FIND(name, number, st);
    if (st != 0 || number == 0)
        return KAV_LSI_MESSAGE(routine, "FATAL", "Unknown object >" + trim(name, " \t") + "<");
    lsi().display_threshold = -1;
    KAV_LSI_MESSAGE_PART(routine, "INFORMATION", "Files accessed by object " + trim(name, " \t") + " -", "start");
    bool found = false;
    // The empty label makes usage_line print bare file names, since the object is already named in
    // the heading.
    object_usage(number, "", found);
    KAV_LSI_MESSAGE_PART(" ", " ", found ? " " : "No files found!", "flush");
    lsi().display_threshold = 1;
}

void OM_SHOW_FILES_USED(bool objects, bool commands)
{
    UsageReport& u = report();
    u.collect = false;
    files_used(objects, commands);
    if (gui_mode()) {
        if (u.count > 0) {
            reply_double(static_cast<double>(u.count));
            // The stride of 464 has to equal two name fields plus the 200 file characters, which
            // holds for a kNameLength of 132. A change to either width must be made here too.
            for (int k = 0; k < u.count; ++k)
                reply_bytes(u.collection.substr(static_cast<std::size_t>(k) * 464, 464));
        }
    } else {
        KAV_LSI_MESSAGE_PART(" ", " ", " ", "flush");
        lsi().display_threshold = 1;
    }
    u.collection.clear();
}

void OM_SHOW_FILES_USED(bool objects, bool commands, int& count, int& name_length, std::string& names)
{
    UsageReport& u = report();
    u.collect = true;
    files_used(objects, commands);
    count = u.count;
    // This is the width of the file field; each record in names is kNameLength characters longer,
    // for the label in front.
    name_length = 200;
    names = u.collection;
    u.collection.clear();
    u.collect = false;
}

}  // namespace zoral
