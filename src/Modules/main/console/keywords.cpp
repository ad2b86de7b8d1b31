// keywords.cpp — the top-level command keywords and the handlers that pass their requests on to
// the object manager, the navigator and the class-definition export.
#include "main/console/prg.h"

#include "base/platform/memory_bound.h"
#include "base/platform/platform.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "main/channel/chan.h"
#include "main/console/kav_cui.h"
#include "main/console/task_log.h"
#include "main/navigator/navigator.h"
#include "util/expr.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace zoral {
namespace {

// The rest of the line after the word just read: a view into the line, valid until the next word.
std::string_view rest() { return cui().rest.value_or(std::string_view()); }

void om(std::string_view request) { OBJECT_MANAGER(request, rest(), static_cast<int>(request.size())); }

std::string rest_text() { return std::string(trimmed(rest())); }

// The navigator's status text, kept for the whole run.
std::optional<std::string>& navigator_status()
{
    static std::optional<std::string> text = std::string();
    return text;
}

void PRG_COMMAND()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "object" || w == "function" || w == "reorder_functions" || w == "deleteall" || w == "prefixdelete" ||
            w == "create_plot_objects")
            om(w);
        if (!lsi().gui_mode && lsi().error_seen)
            break;
    }
}

void PRG_COMPUTE()
{
    LsiState& st = lsi();
    st.compute_running = true;
    st.break_requested = false;
    TASK_SET_NAME_TEXT(" ");
    om("compute");
    if (!st.error_seen)
        task_compute_run_started();
}

void PRG_SYSTEM()
{
    const std::string command = rest_text();
    bool failed = false;
    RUN_SYSTEM_COMMAND(command, failed);
    run_settings().status = failed ? 1 : 0;
    if (failed) {
        KAV_LSI_PROGRESS_LINE("Could not execute system command: " + command);
        KAV_LSI_WRITE_OUT("Could not execute system command: " + command);
    }
}

}  // namespace

RunSettings& run_settings()
{
    static RunSettings s;
    return s;
}

void PRG_COMMAND_LOOP()
{
    LsiState& st = lsi();
    while (true) {
        bool quit = false;
        // A command whose memory runs out, in its handler or while its line is read, ends with the
        // report, as any failing command does, and the rest of its line is dropped; the program
        // goes on with what its state allows (error_seen ends a command file).
        try {
            const std::string w = cui_next_word();
            if (w == "command")
                PRG_COMMAND();
            else if (w == "copy")
                om("copy");
            else if (w == "files")
                PRG_FILES();
            else if (w == "browse")
                PRG_BROWSE();
            else if (w == "data_mode") {
                if (st.gui_mode)
                    PRG_DATA_MODE();
                else  // not taken: a command file's lines after it would be run as commands
                    KAV_LSI_MESSAGE("MERLO9", "FATAL", "Data mode not valid in Console or Batch execution");
            } else if (w == "customize")
                KAV_CUI_CUSTOMIZE();
            else if (w == "prg_config")
                PRG_CONFIG();
            else if (w == "show")
                PRG_SHOW();
            else if (w == "navigate")
                PRG_NAVIGATE();
            else if (w == "idl")
                PRG_IDL();
            else if (w == "calculate")
                PRG_CALCULATE(rest());
            else if (w == "compute")
                PRG_COMPUTE();
            else if (w == "system")
                PRG_SYSTEM();
            else if (w == "prompt")
                cui().prompt_mode = true;
            else if (w == "quit" || w == "exit" || w == "finito" || w == "stop" || w == "bye")
                quit = true;
            // "cui_mode", any other word and the empty word do nothing at the root.
        } catch (const std::bad_alloc&) {
            OM_REPORT_ALLOCATION_FAILURE("PRG_COMMAND_LOOP");
            cui_drop_line();
        } catch (const std::length_error&) {  // a size beyond what a container can hold
            OM_REPORT_ALLOCATION_FAILURE("PRG_COMMAND_LOOP");
            cui_drop_line();
        }
        memory_reserve_restore();  // the command's memory is given back: the next failure is reported too
        st.fatal_state = false;
        // A command names its task before it is checked; one refused before its task began leaves
        // the name behind, and the next task would be headed with the refused command.
        task_log().task_name.reset();
        if (quit || cui().end_of_input)
            return;
        // A failed command ends the command file here. A word the reader refused is told where the
        // next line is read, as when it stands first on its line: the file's failure is said there,
        // and a person at a terminal is given the console.
        if (st.error_seen && !st.gui_mode && cui().command_file_open && !cui().word_refused) {
            cui().failed_line = cui().line_counter;
            return;
        }
    }
}

void PRG_FILES()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "read") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                if (s == "object")
                    om("readobject");
                else if (s == "all")
                    om("readall");
                else if (s == "prefixall")
                    om("readprefixall");
                else if (s == "kmd")
                    om("readkmd");
            }
        } else if (w == "write") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                if (s == "object")
                    om("writeobject");
                else if (s == "add_object")
                    om("writeobject_add");
                else if (s == "all")
                    om("writeall");
                else if (s == "prefixall")
                    om("writeprefixall");
                else if (s == "submit_all")
                    om("writeall_submit");
                else if (s == "kmd")
                    om("writekmd");
                else if (s == "kmd_all")
                    om("writekmd_all");
                else if (s == "submit_kmd")
                    om("writekmd_submit");
                else if (s == "temp")
                    om("writetemp");
            }
        } else if (w == "import") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word())
                if (s == "object")
                    om("importobject");
        } else if (w == "listall") {
            om("listall");
        }
    }
}

void PRG_BROWSE()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "class")
            om("browseclass");
        else if (w == "ghosts")
            om("browseghost");
        else if (w == "ghosts_class")
            om("browseghost_class");
        else if (w == "incomplete")
            om("browseincmpl");
        else if (w == "objects")
            om("browseobject");
        else if (w == "changed")
            om("browse_changed");
        else if (w == "number")
            om("browse_number");
        else if (w == "references") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                if (s == "to")
                    om("browserefs_to");
                else if (s == "from")
                    om("browserefs_from");
            }
        } else if (w == "functions") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                if (s == "all")
                    om("browsefunction");
                else if (s == "class")
                    om("browsefunctionclass");
                else if (s == "active")
                    om("browsefunctionactive");
                else if (s == "incomplete")
                    om("browsefunctionincmpl");
                else if (s == "references")
                    om("browsefunctionrefs");
                else
                    om("browsefunctn");
            }
        } else if (w == "real") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                if (s == "class")
                    om("browse_real_class");
                else if (s == "objects")
                    om("browse_real_object");
            }
        }
    }
}

void PRG_SHOW()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w != "file_access")
            continue;
        for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
            if (s == "object")
                OM_SHOW_FILE_ACCESS(rest());
            else if (s == "all_objects")
                OM_SHOW_FILES_USED(true, false);
            else if (s == "commands")
                OM_SHOW_FILES_USED(false, true);
            else if (s == "files_all")
                OM_SHOW_FILES_USED(true, true);
        }
    }
}

void PRG_NAVIGATE()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "project")
            NAVIGATOR_INIT("project");
        else if (w == "oc_status_set") {
            navigator_status() = std::string(rest());  // kept for the run: the line goes
            NAVIGATOR_INIT("oc_status_set", navigator_status());
        } else if (w == "oc_status_get")
            NAVIGATOR_INIT("oc_status_get");
        else if (w == "frames")
            NAVIGATOR_INIT("frames");
    }
}

void PRG_IDL()
{
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "class_structure")
            IDL_XML_MODULE(rest_text());
        else if (w == "all_classes")
            IDL_XML_ALL_CLASSES(run_settings().lower_name);
    }
}

void PRG_CONFIG()
{
    LsiState& st = lsi();
    st.display_threshold = -1;
    auto info = [](const std::string& text) { KAV_LSI_MESSAGE("PRG_CONFIG", "INFORMATION", text); };
    for (std::string w = cui_next_word(); !w.empty(); w = cui_next_word()) {
        if (w == "set") {
            // Settings are read and ignored. A "set" without words under it opened no level,
            // so reading on would take the empty word that ends prg_config itself.
            if (cui_word_has_children())
                for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                }
        } else if (w == "show") {
            for (std::string s = cui_next_word(); !s.empty(); s = cui_next_word()) {
                const RunSettings& run = run_settings();
                if (s == "idl_file")
                    info(idl_file_path());
                else if (s == "cmd_file")
                    info(cui().vocabulary_file_name);
                else if (s == "cfg_file") {
                    kav_lsi_set_level(3);
                    KAV_LSI_MESSAGE("", "", run.lower_name + "w.cfg");
                } else if (s == "start_kmd_file")
                    info(cui().command_file_name);
                else if (s == "length_of_names")
                    info("Max. length of object names is 132");
                else if (s == "platform_dep")
                    info("Directory separation character: /");
                else if (s == "log_file")
                    info(VSTR_TO_CHAR(st.log_file_name));
                else if (s == "out_file")
                    info(VSTR_TO_CHAR(st.out_file_name));
                else if (s == "kob_file")
                    info(VSTR_TO_CHAR(om_object_file_name()));
                else if (s == "program_name")
                    info(std::string(PRG_NAME));
                else if (s == "program_version")
                    info(std::string(PRG_VERSION));
            }
        }
    }
    st.display_threshold = 1;
}

std::string prg_real_text(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

void PRG_CALCULATE(std::string_view text)
{
    std::string status;
    const double value = EXPR_CALCULATE(text, status);
    const bool ok = trimmed(status) == "OK";
    LsiState& st = lsi();
    if (st.gui_mode) {
        const std::string reply = ok ? prg_real_text(value) : "error " + std::string(trimmed(status));
        int s = 0;
        chan_write(reply.data(), reply.size(), s);
        chan_reply_sent() = true;
        return;
    }
    st.display_threshold = -1;
    if (ok)
        KAV_LSI_MESSAGE("PRG_CALCULATE", "MESSAGE", prg_real_text(value));
    else
        KAV_LSI_MESSAGE("PRG_CALCULATE", "FATAL", std::string(trimmed(status)));
    st.display_threshold = 1;
}

}  // namespace zoral
