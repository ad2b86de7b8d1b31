// om_dispatch.cpp — OBJECT_MANAGER, the one entry from the shell (names and file names taken off the
// command text, then the routine that carries the command out), and OM_CLASS_MESSAGE, the one road
// from the manager to the class modules.
#include <map>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/object_manager/om_internal.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"

namespace zoral {

using namespace om;

namespace {

struct Routers {
    std::map<std::string, ClassMessageRoutine> families;
    ClassMessageRoutine foreign = nullptr;
    ClassMessageRoutine function = nullptr;
    std::map<std::string, std::string> unmade;  // class -> why no object is made of it
};

Routers& routers()
{
    static Routers r;
    return r;
}

}  // namespace

void OM_REGISTER_CLASS_MODULE(std::string_view family, ClassMessageRoutine router)
{
    routers().families[to_lower(trim(family, " \t"))] = router;
}
void OM_REGISTER_FOREIGN_MODULE(ClassMessageRoutine router) { routers().foreign = router; }
void OM_REGISTER_FUNCTION_MODULE(ClassMessageRoutine router) { routers().function = router; }
void OM_REGISTER_UNMADE_CLASS(std::string_view class_name, std::string_view reason)
{
    routers().unmade[to_lower(trim(class_name, " \t"))] = std::string(reason);
}

namespace {
struct Keepers {
    std::map<int, RecordKeeper> by_handle;
    int next = 1;
};
Keepers& keepers()
{
    static Keepers k;
    return k;
}
}  // namespace

int OM_REGISTER_RECORD_KEEPER(RecordKeeper keeper)
{
    Keepers& k = keepers();
    k.by_handle.emplace(k.next, std::move(keeper));
    return k.next++;
}

void OM_DROP_RECORD_KEEPER(int handle) { keepers().by_handle.erase(handle); }

std::function<void()> om::keep_class_record(int instance, const ATTRIBUTE_TREE* tree)
{
    if (!tree)
        return {};
    for (const auto& [handle, keeper] : keepers().by_handle)
        if (std::function<void()> put_back = keeper(instance, tree))
            return put_back;
    return {};
}

std::optional<std::string> om::unmade_class_reason(std::string_view cls)
{
    const auto it = routers().unmade.find(to_lower(trim(cls, " \t")));
    if (it == routers().unmade.end())
        return std::nullopt;
    return it->second;
}

namespace {
// The plot family's "create_plot_objects" routine; none until the family registers it.
PlotObjectsRoutine& plot_objects_routine()
{
    static PlotObjectsRoutine r = nullptr;
    return r;
}
}  // namespace

void OM_REGISTER_PLOT_OBJECTS(PlotObjectsRoutine routine) { plot_objects_routine() = routine; }

void OM_PLOT_OBJECTS()
{
    constexpr std::string_view routine = "OM_PLOT_OBJECTS";
    int status = 1;
    if (plot_objects_routine())
        plot_objects_routine()(status);
    if (status == 1) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Can't create or update plot objects!");
    } else if (status == 2) {
        KAV_LSI_ADD_LINE("Check plot_accuracy in object D3_plot,");
        KAV_LSI_ADD_LINE("axis_length in Coor_sys_plot and");
        KAV_LSI_ADD_LINE("distance in Output_points_plot (if used)");
        KAV_LSI_MESSAGE(routine, "WARNING", "Plot settings may be improper!");
    }
}

void OM_CLASS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      char kind, int& status)
{
    std::string cls = fixed_text(to_lower(trim(class_name, " \t")), kNameLength);
    std::string word = trim(message, " \t");
    bool submitted = false, temporary = false;
    if (word == "write_submit") {
        word = "write";
        submitted = true;
    } else if (word == "writetemp") {
        word = "write";
        temporary = true;
    }
    if (kind != 'O' && word == "delete")
        note_deletion('F', number);
    // What the class keeps for the owner beside its tree is kept too while a set may be refused.
    if (word == "set")
        note_record(kind == 'O' ? 'O' : 'F', number);
    if (kind != 'O') {
        if (!routers().function)
            return fail(status, "OM_CLASS_MESSAGE", "No module for function instances");
        routers().function(number, name, cls, word, status);
        return;
    }
    std::string family;
    int st = 0;
    // What a deletion takes is kept whole while the command may still be refused.
    if (word == "delete")
        note_deletion('O', number);
    CLASS_LEVEL_NAME(cls, 1, family, st);
    family = st == 0 ? to_lower(trim(family, " \t")) : std::string();
    const auto it = routers().families.find(family);
    const bool foreign = it == routers().families.end() || !it->second;
    ClassMessageRoutine router = foreign ? routers().foreign : it->second;
    if (!router)
        return fail(status, "OM_CLASS_MESSAGE", "No module for class " + trim(cls, " \t"));
    router(number, name, cls, word, status);
    int obj = number;
    if (word == "create" && status == 0) {
        int found = 0;
        OM_FIND(name, obj, found);
        if (found != 0)
            obj = 0;
        if (foreign)
            OM_SET_CHECK_LEVEL(obj, 1, st);
    }
    if (status != 0) {
        lsi().fatal_state = false;
        return;
    }
    if (word == "set") {
        OM_STAMP_TIME(obj, st);
        OM_CLEAR_SAVED(obj, st);
    } else if (word == "create") {
        OM_CLEAR_SAVED(obj, st);
    } else if (word == "write" && !submitted && !temporary) {
        if (state().written != nullptr)
            state().written->push_back(obj);
        else
            OM_SET_SAVED(obj, st);
    }
}

// ---- the shell's entry --------------------------------------------------------------------------

namespace {

bool takes_name(std::string_view k)
{
    for (std::string_view w : {"object", "readobject", "function", "writeobject", "copy", "writeobject_add",
                               "importobject", "writetemp", "readprefixall", "writeprefixall"})
        if (k == w)
            return true;
    return false;
}

// The requests that name a file after the name they take, or first.
bool takes_file(std::string_view k)
{
    for (std::string_view w : {"readobject", "importobject", "readall", "readprefixall", "writeobject", "writetemp",
                               "writeobject_add", "writeall", "writeprefixall", "writeall_submit", "listall", "readkmd",
                               "writekmd", "writekmd_all", "writekmd_submit"})
        if (k == w)
            return true;
    return false;
}

}  // namespace

void OBJECT_MANAGER(std::string_view word, std::string_view text, int length)
{
    constexpr std::string_view routine = "OBJECT_MANAGER";
    State& s = state();
    if (s.first_call) {
        OM_INIT();
        OMFNCI_INIT();
        s.first_call = false;
    }
    const std::string keyword = to_lower(
        trim(word.substr(0, std::min<std::size_t>(word.size(), static_cast<std::size_t>(std::max(length, 0)))), " \t"));
    // The command's text is read where it stands (the command line's one copy): only the name and
    // the file name are taken out of it.
    std::size_t p = 0;
    std::string name;
    if (takes_name(keyword)) {
        const std::string_view given = first_word_in(text, &p);
        const char* item = keyword == "function" ? "function instance name" : "object name";
        // A name past the limit is refused whole: cut, two names would become one.
        if (given.size() > static_cast<std::size_t>(kNameLength))
            return OM_REPORT_MISSING_OR_ILLEGAL(routine, item, shown_name(given), *object_name_refusal(given));
        name = std::string(given);
        if (!legal_name(name))
            return OM_REPORT_MISSING_OR_ILLEGAL(routine, item, name);
    }
    std::string file;
    if (takes_file(keyword)) {
        const bool first_token = keyword == "writekmd" || keyword == "writekmd_all" || keyword == "writekmd_submit";
        if (first_token) {
            if (blank_trimmed(text).empty() && keyword == "writekmd")
                return OM_REPORT_MISSING_OR_ILLEGAL(routine, "file name", "");
            std::size_t i = text.find_first_not_of(" \t");
            if (i != std::string_view::npos && text[i] == '"') {
                const std::size_t close = text.find('"', i + 1);
                file = std::string(
                    text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
                p = close == std::string_view::npos ? text.size() : close + 1;
            } else {
                file = first_word(text, &p);
            }
        } else {
            file = trim(text.substr(std::min(p, text.size())), " \t");
            if (!file.empty() && file[0] == '"') {
                file[0] = ' ';
                if (const std::size_t close = file.find('"'); close != std::string::npos)
                    file[close] = ' ';
                file = trim(file, " \t");
            }
        }
    }
    const std::string_view args = blank_trimmed(text.substr(std::min(p, text.size())));
    const std::string outer = std::exchange(s.messaged_object, keyword == "object" ? name : std::string());
    if (keyword == "compute")
        lsi().error_seen = false;  // the run's commands start afresh; the command itself may still fail
    // All or nothing: what a refused command changed is put back when it ends.
    OmCommand command;

    if (keyword == "object")
        OM_OBJECT(name, text.substr(std::min(p, text.size())));
    else if (keyword == "readobject")
        OM_READOBJECT(name, file, true);
    else if (keyword == "importobject")
        OM_READOBJECT(name, file, false);
    else if (keyword == "readall")
        OM_READALL(file);
    else if (keyword == "readprefixall") {
        PARSER_SET_PREFIX(name);
        OM_READALL(file);
        PARSER_CLEAR_PREFIX();
    } else if (keyword == "writeobject")
        OM_WRITE(name, file);
    else if (keyword == "writetemp")
        OM_WRITE(name, file, false, true);
    else if (keyword == "writeobject_add")
        OM_WRITE(name, file, true);
    else if (keyword == "writeall")
        OM_WRITEALL(file, false);
    else if (keyword == "writeprefixall") {
        WRITE_PREFIX_SET(name);
        OM_WRITEALL(file, false, name);
        WRITE_PREFIX_CLEAR();
    } else if (keyword == "writeall_submit")
        OM_WRITEALL(file, true);
    else if (keyword == "listall")
        OM_LIST_FILE_OBJECTS(file);
    else if (keyword == "deleteall")
        OM_DELETE_ALL();
    else if (keyword == "prefixdelete")
        OM_PREFIX_DELETE(args);
    else if (keyword == "create_plot_objects")
        OM_PLOT_OBJECTS();
    else if (keyword == "function")
        OM_FUNCTION(name, text.substr(std::min(p, text.size())));
    else if (keyword == "readkmd")
        OM_READKMD(file);
    else if (keyword == "writekmd")
        OM_WRITEKMD(file, args, false);
    else if (keyword == "writekmd_all")
        OM_WRITEKMD(file, args, false, true);
    else if (keyword == "writekmd_submit")
        OM_WRITEKMD(file, args, true);
    else if (keyword == "reorder_functions") {
        int st = 0;
        OM_REORDER_FUNCTIONS(args, st);
    } else if (keyword == "compute") {
        OM_INTERN_SUBMIT(args);
    } else if (keyword == "copy") {
        int number = 0, st = 0;
        OM_FIND(name, number, st);
        if (st == 0) {
            OM_COPY_OBJECT(name, args);
        } else {
            OMFNCI_FIND(name, number, st);
            if (st == 0) {
                OM_COPY_FUNCTION(name, args);
            } else {
                // Nothing was copied: the command failed, and a command file ends here.
                KAV_LSI_ADD_LINE("named " + trim(name, " \t"));
                KAV_LSI_MESSAGE(routine, "FATAL", "Can't find object or function");
            }
        }
    } else if (keyword == "browse_changed") {
        if (gui_mode())
            OM_BROWSE_CHANGED_CHANNEL();
        else
            OM_BROWSE_CHANGED();
    } else if (gui_mode()) {
        OM_BROWSE_CHANNEL(keyword, text);
    } else {
        lsi().display_threshold = -1;
        OM_BROWSE(keyword, text);
        lsi().display_threshold = 1;
    }
    // Known only while the request runs (a request made inside another gives the other's back): an
    // allocation failure that ends it is reported on behalf of its object, no later command's is.
    s.messaged_object = outer;
}

void om_reset_for_tests()
{
    state() = State{};
    OM_INIT();
    OMFNCI_INIT();
}

}  // namespace zoral
