// main_program.cpp — zoral-analysis: start-up (threads, arguments, definition files, log and out
// files, banner), the command loop and the end of the run with its exit status.
#include "base/platform/atomic_file.h"
#include "base/platform/memory_bound.h"
#include "base/platform/platform.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/report/reply_port.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "edi/edi_file.h"
#include "edi_exchange/edx.h"
#include "framework/idl/idl.h"
#include "framework/object_manager/object_manager.h"
#include "main/channel/chan.h"
#include "main/console/kav_cui.h"
#include "main/console/prg.h"
#include "main/console/startup.h"
#include "main/console/task_log.h"
#include "util/file_units.h"
#include "util/linalg/thread_reserve.h"
#include "util/task_timing.h"
#include "util/units.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace zoral {
namespace {

// Every answer the framework writes to the GUI joins the reply of the running command.
void install_reply_port() { set_reply_port(chan_reply_port()); }

// An EDI document written as it is made, through the program's one file writer: its text is never
// held whole (a field file's text is three times its values), and a failed or abandoned write leaves
// the earlier file as it was.
class EdiFileStream final : public EDI::FileStream {
public:
    std::ostream* open(const std::string& name, std::string& error) override
    {
        return file_.open(name, error) == 0 ? &file_.stream() : nullptr;
    }
    int finish(bool keep, std::string& error) override
    {
        if (keep)
            return file_.commit(error);
        file_.abandon();
        return 0;
    }

private:
    AtomicFile file_;
};

// EDI files take the program's one file writer: a failed write leaves the earlier file as it was.
void install_edi_writer()
{
    EDI::setFileWriter([](const std::string& name, const std::string& contents, std::string& error) {
        return write_file_atomically(name, contents, error);
    });
    EDI::setFileStreamMaker([]() -> std::unique_ptr<EDI::FileStream> { return std::make_unique<EdiFileStream>(); });
}

// The class modules join the object manager's dispatcher, and the manager learns where the current
// command line comes from and whom to tell about message commands.
void install_object_manager()
{
    CLASS_MODULES_REGISTER();
    OmCommandContext& c = om_command_context();
    c.command_file_line = [] {
        const CuiState& cs = cui();
        return cs.command_file_open && !cs.project && !lsi().gui_mode ? cs.line_counter : 0;
    };
    c.project_mode = [] { return run_settings().project; };
    c.task_name = [](std::string_view text) { TASK_SET_NAME(text); };
    c.task_begin = [] { TASK_BEGIN(); };
    c.task_arm_total = [] { task_log().total_time_due = true; };
    c.task_total_time = [] { TASK_TOTAL_TIME(); };
    c.task_loop_report = [](long long count, std::string_view title) { TASK_LOOP_REPORT(count, title); };
    c.task_loop_begin = [](long long step, long long count, std::string_view title) {
        int st = 0;
        TASK_LOOP_BEGIN(step, step, count, st, title);
    };
    c.task_loop_step = [] {
        int st = 0;
        TASK_LOOP_STEP(st);
    };
    c.task_print_counts = [](std::string_view templ, const std::vector<long long>& values) {
        TASK_PRINT_COUNTS(templ, values);
    };
    c.command_file_name = [] { return cui().command_file_name; };
}

// A GUI whose program cannot start waits for the answer to its first message: the report already
// made goes there as the reply, and the reason to the error stream for whoever started the GUI.
void report_start_failure()
{
    const RunSettings& rs = run_settings();
    const std::string reason = !rs.definitions_error.empty() ? rs.definitions_error
                               : !cui().vocabulary_open
                                   ? "Cannot read command vocabulary file " + cui().vocabulary_file_name
                                   : std::string("Cannot open the log or out file");
    int status = 0;
    chan_send(status);
    std::cerr << rs.lower_name << "-analysis: " << reason << '\n';
}

// A project whose object file is the project file itself or its command file would be read as
// objects and fail on its first section or command line: refused, naming both files, before it
// is read. "" when the object file is another file (or none that exists: its reading says so).
std::string project_object_file_refusal(const std::string& project, const std::string& objects,
                                        const std::string& commands)
{
    std::error_code ec;
    if (std::filesystem::equivalent(objects, project, ec))
        return "The KOB file " + objects + " of project " + project + " is the project file itself";
    if (std::filesystem::equivalent(objects, commands, ec))
        return "The KOB file " + objects + " of project " + project + " is its KMD file, " + commands;
    return "";
}

// The last word of a run that ends with exit status 1, "" for one that ends with 0: where its command
// file failed, or what else failed.
std::string run_failure_line(const RunSettings& rs)
{
    if (rs.status == 0 && !lsi().errors_reported)
        return "";
    if (const CuiState& c = cui(); c.failed_line > 0)
        return "The run failed at line " + std::to_string(c.failed_line) + " of " +
               shown_with_escapes(c.command_file_name) + "; the lines after it were not run.";
    if (rs.status != 0)
        return "The run failed: a system command could not be executed.";
    return "The run failed: an error was reported.";
}

// The definition files found in no place together: the pair, each place looked in and what it
// lacks.
void report_definitions_not_found(const DefinitionSearch& search)
{
    constexpr std::string_view routine = "MAIN";
    KAV_LSI_MESSAGE_PART(routine, "STOP", "IDL file not found", "start");
    KAV_LSI_MESSAGE_PART(routine, "STOP", "IDL FILE: " + search.idl + ", with " + search.cmd + " beside it", "append");
    for (const DefinitionSearch::Place& place : search.places)
        KAV_LSI_MESSAGE_PART(
            routine, "STOP",
            place.label + ": " + shown_with_escapes(place.folder) + " (" + shown_with_escapes(place.missing) + ")",
            "append");
    if (!search.not_along_path.empty())
        KAV_LSI_MESSAGE_PART(routine, "STOP", "Along PATH: " + shown_with_escapes(search.not_along_path), "append");
    KAV_LSI_MESSAGE_PART(routine, "STOP", "Both files must stand in one of these folders.", "flush");
}

// The pair found, its class-definition file not taken: the file and why.
void report_definitions_refused(const DefinitionSearch& search)
{
    constexpr std::string_view routine = "MAIN";
    KAV_LSI_MESSAGE_PART(routine, "STOP", "Error in IDL file - program terminates", "start");
    KAV_LSI_MESSAGE_PART(routine, "STOP", "IDL FILE: " + shown_with_escapes(search.file), "append");
    KAV_LSI_MESSAGE_PART(routine, "STOP", "Reason: " + shown_with_escapes(search.reason), "flush");
}

void PRG_BANNER()
{
    const std::string line =
        std::string(PRG_NAME) + " version " + std::string(PRG_VERSION) + " " + std::string(PRG_PLATFORM);
    for (const char* l : {"", ""})
        KAV_LSI_PROGRESS_LINE(l);
    KAV_LSI_PROGRESS_LINE(line);
    KAV_LSI_PROGRESS_LINE("");
    KAV_LSI_PROGRESS_LINE("");
    KAV_LSI_WRITE_LOG_LINE("");
    KAV_LSI_WRITE_LOG_LINE(line);
    KAV_LSI_WRITE_LOG_LINE("");
    std::string spaced;
    for (char c : PRG_NAME)
        spaced += (spaced.empty() ? "" : " ") + std::string(1, c);
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(std::string(39, ' ') + spaced);
    KAV_LSI_WRITE_OUT(std::string(39, ' ') + std::string(2 * PRG_NAME.size() - 1, '='));
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(" Corrugated horn analysis program");
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(line);
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT("");
}

// From the first moment on, a request to end the program ends it with its notice, removing the
// files being written, and a write the system refuses by a signal fails as a write. The handling
// is set before anything else runs: the program's .preinit_array is called once the dynamic loader
// has loaded and relocated the libraries (a few milliseconds), before any of them starts (the CAD
// kernel's libraries and the OpenMP and BLAS run times take tens of milliseconds) and before this
// program's own constructors and main.
void start_signal_handling(int, char**, char**)
{
    platform_install_termination_handlers();
    platform_write_signals_fail_writes();
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const kStartSignalHandling)(int, char**,
                                                                                 char**) = start_signal_handling;

int run(int argc, char** argv)
{
    platform_set_args(argc, argv);
    RunSettings& rs = run_settings();
    LsiState& st = lsi();
    int status = 0;

    // 1-2: threads, names, message state. Under an address-space or data limit the run times started
    // on one thread: the team takes the threads the limit holds the start of (thread_reserve.h).
    la::take_start_threads();
    KAV_PARALLEL_INIT(rs.thread_count);
    rs.upper_name = to_upper(PRG_NAME);
    rs.lower_name = to_lower(PRG_NAME);
    rs.start_time = time_now_seconds();
    KAV_LSI_INIT();
    st.general_threshold = -1;
    st.display_threshold = 1;
    install_reply_port();
    install_edi_writer();
    install_object_manager();
    platform_set_abort_texts(rs.upper_name, false);
    // The linear-algebra library's buffers and the threads' arenas, before any data: without a limit
    // for every thread, under one for the first thread's calls (an analysis makes those of the
    // threads it takes). A limit that cannot hold them is refused here, and no later call waits for
    // memory.
    double pending = 0;
    if (AddressRoom room; !la::reserve_thread_buffers(la::start_limited() ? 1 : rs.thread_count, pending, room)) {
        KAV_LSI_MESSAGE("MAIN", "STOP", la::start_limit_refusal(room, pending));
        std::cout.flush();
        return 1;
    }
    memory_reserve_install();

    // 3: the interface's defaults and the default file names.
    bool ready = true, second = true;
    KAV_CUI_DEFAULTS(ready, second);
    cui().command_file_name = rs.lower_name + ".kmd";
    st.out_file_name = rs.lower_name + ".out";
    st.log_file_name = rs.lower_name + ".log";

    // 4: the arguments; the project text they bring heads every result file of the run.
    read_arguments();
    edx_header_identity().project = rs.title;
    cui().argument_count = ARG_COUNT() - 1;
    platform_set_abort_texts(rs.upper_name, rs.press_enter);

    bool started = false;
    // 5: the definition files beside the program (console mode).
    if (!st.gui_mode) {
        DefinitionSearch search;
        FIND_DEFINITION_FILES(rs.lower_name, status, search);
        if (status != 0) {
            st.fatal_state = false;  // the stop report must not be swallowed by an earlier error
            if (status == 2)
                report_definitions_refused(search);
            else
                report_definitions_not_found(search);
        }
    }
    if (status == 0) {
        // 6: log, out, vocabulary and command files.
        cui().prompt = rs.upper_name;
        KAV_CUI_CHAIN_FILE(ready, second, status);
        if (status == 0 && !rs.definitions_error.empty()) {
            st.fatal_state = false;  // the reader's own report came before the log was open
            status = 1;
            KAV_LSI_MESSAGE("MAIN", "FATAL", rs.definitions_error);
            ready = false;
        }
        if (!ready && st.gui_mode)
            report_start_failure();
        if (ready && status == 0) {
            started = true;
            // 7: banner and core count.
            PRG_BANNER();
            char count[8];
            std::snprintf(count, sizeof count, "%3d", rs.thread_count);
            const std::string core = rs.thread_count < 2 ? rs.upper_name + " found 1 CPU core"
                                                         : rs.upper_name + " found" + count + " CPU cores";
            KAV_LSI_PROGRESS_LINE(core);
            KAV_LSI_WRITE_OUT(core);
            KAV_LSI_WRITE_LOG_LINE(core);
            // A start that took fewer threads than asked for says why, under the core line.
            if (const std::string fewer = la::start_threads_line(); !fewer.empty()) {
                KAV_LSI_PROGRESS_LINE(fewer);
                KAV_LSI_WRITE_OUT(fewer);
                KAV_LSI_WRITE_LOG_LINE(fewer);
            }
            KAV_LSI_WRITE_OUT("");
            KAV_LSI_WRITE_LOG_LINE("");
            // 8
            MATH_CONSTANTS_INIT();
            // 9: a project's objects and function instances.
            if (!rs.project_notice.empty())
                KAV_LSI_MESSAGE("MAIN", "WARNING", rs.project_notice);
            bool run_commands = true;
            const std::string refusal = rs.project ? project_object_file_refusal(rs.first_argument, rs.object_file_name,
                                                                                 cui().command_file_name)
                                                   : "";
            if (!refusal.empty()) {
                KAV_LSI_MESSAGE("MAIN", "FATAL", refusal);
                run_commands = false;
            } else if (rs.project && !rs.object_file_name.empty()) {
                OBJECT_MANAGER("readall", rs.object_file_name, 7);
                // The function instances come from the open command file, which then runs from its
                // start: it is opened once (a fifo would hand the second opening other lines).
                cui().command_file_open = false;
                OM_READKMD(cui().command_file_name, cui().command_file);
                if (st.error_seen)
                    run_commands = false;
                else
                    cui_rewind_command_file();
            }
            // The project is read: a save of it may replace its files from here on.
            end_project_read();
            // 10: the command loop.
            if (run_commands)
                PRG_COMMAND_LOOP();
        }
    }

    // 11: the end of a run that started.
    if (started) {
        if (rs.status == 0) {
            if (TASK_NUMBER() > 0)
                TASK_END({}, true);
            st.display_threshold = -1;
            KAV_LSI_WARNING_SUMMARY();
            st.display_threshold = 1;
        }
        std::string scratch;
        OPEN_TEMP_FILE(scratch, true);
        std::string interval;
        TIME_INTERVAL_TEXT(time_now_seconds() - rs.start_time, interval);
        const std::size_t first = interval.find_first_not_of(' ');
        const std::string total =
            "Total time was " +
            (first == std::string::npos ? std::string() : std::string(trimmed(interval.substr(first))));
        KAV_LSI_WRITE_LOG_LINE(total);
        KAV_LSI_PROGRESS_LINE(total);
        KAV_LSI_WRITE_OUT(total);
        // A failed run says so where a run ends, so that its out file does not read as a success's.
        if (const std::string failed = run_failure_line(rs); !st.gui_mode && !failed.empty()) {
            KAV_LSI_WRITE_LOG_LINE(failed);
            KAV_LSI_PROGRESS_LINE(failed);
            KAV_LSI_WRITE_OUT(failed);
        }
        KAV_CUI_CLOSE();
        // Only the file named on the command line is removed; no name that a command could
        // have supplied is ever deleted.
        if (rs.delete_input && !rs.first_argument.empty() && ::access(rs.first_argument.c_str(), R_OK) == 0)
            std::remove(rs.first_argument.c_str());
    }
    // 12-13
    if (rs.press_enter) {
        std::cout << "Press enter to continue" << std::endl;
        char key = ' ';
        GET_KEY(key);
    }
    std::cout.flush();
    // An error told at any point fails the run, also one a later compute did not repeat.
    return (rs.status != 0 || st.errors_reported || status != 0) ? 1 : 0;
}

}  // namespace
}  // namespace zoral

int main(int argc, char** argv) { return zoral::run(argc, argv); }
