// startup.cpp — thread count, command-line arguments, project files and definition files.
#include "main/console/startup.h"

#include "base/platform/file_faults.h"
#include "base/platform/platform.h"
#include "base/platform/project_replacement.h"
#include "base/platform/text_input.h"
#include "base/platform/text_lines.h"
#include "base/report/kav_lsi.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"
#include "main/channel/chan.h"
#include "main/console/kav_cui.h"
#include "main/console/prg.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace zoral {

void KAV_PARALLEL_INIT(int& thread_count)
{
    int count = 0;
#pragma omp parallel
    {
#pragma omp critical
        ++count;
    }
    thread_count = std::max(count, 1);
    const char* env = std::getenv("OMP_NUM_THREADS");
    if (thread_count >= 2 && (!env || trimmed(env).empty())) {
        ::setenv("OMP_NUM_THREADS", std::to_string(thread_count).c_str(), 1);
        omp_set_num_threads(thread_count);  // the run time read the variable before we set it
    }
}

bool IS_PROJECT_SECTION(std::string_view line)
{
    const std::string_view t = trimmed(line);
    if (t == "[Comment]" || t == "[KOB file]" || t == "[KMD file]" || t == "[Commands]" || t == "[Default units]" ||
        t == "[Auxiliary KOB files]")
        return true;
    // The graphical program writes this section's fixed content on the header's own line
    // ("[Default units]MHz m S/m 1"); it is still a section line, never a file name.
    return t.substr(0, 15) == "[Default units]";
}

namespace {

// A project made by the graphical program keeps its files in the data folder beside it (the
// project file's name followed by "_data"): a relative name found there is taken from there,
// otherwise it stays as written (relative to the working directory). Whatever stands there under
// the name is taken, a FIFO, a device, a folder or a link to nowhere as well, so that its reader
// refuses that file by its name and kind instead of a file of the same name elsewhere.
std::string in_data_folder(const std::string& project_file, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path relative(name);
    if (name.empty() || relative.is_absolute())
        return name;
    std::error_code ec;
    const fs::path candidate = fs::path(project_file + "_data") / relative;
    return fs::exists(fs::symlink_status(candidate, ec)) ? candidate.string() : name;
}

// The project's lock while its files are read (end_project_read lets it go).
ProjectAccess& project_read()
{
    static ProjectAccess held;
    return held;
}

}  // namespace

void end_project_read() { project_read().release(); }

void READ_PROJECT_FILE(const std::string& file_name, std::string& command_file_name, std::string& object_file_name,
                       bool& project)
{
    TextInputFile in;
    in.open(file_name);
    READ_PROJECT_FILE(in, file_name, command_file_name, object_file_name, project);
}

void READ_PROJECT_FILE(TextInputFile& in, const std::string& file_name, std::string& command_file_name,
                       std::string& object_file_name, bool& project)
{
    project = false;
    RunSettings& rs = run_settings();
    if (in.is_open()) {
        std::string line;
        std::string* pending = nullptr;  // the value the next line sets
        // A line past the bound ends the reading; the command reader reports it when it meets it.
        // So does a line that is not text (a control character other than a tab): a device or a
        // binary file is no project, and one without end (/dev/urandom) is not read for ever.
        for (bool first_line = true; read_text_line(in, line) == TextLine::line; first_line = false) {
            if (first_line)
                pass_byte_order_mark(line);
            if (std::any_of(line.begin(), line.end(), [](char ch) {
                    return ch != '\t' && has_control_character({&ch, 1});
                }))
                break;
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            line.erase(0, first);
            if (pending) {
                // The line after a value section is consumed even when it is a section line.
                if (!IS_PROJECT_SECTION(line))
                    *pending = std::string(trimmed(line));
                pending = nullptr;
                if (!project && IS_PROJECT_SECTION(line))
                    project = true;
                continue;
            }
            if (!project && IS_PROJECT_SECTION(line))
                project = true;
            const std::string_view t = trimmed(line);
            if (t == "[Comment]")
                pending = &rs.title;
            else if (t == "[KOB file]")
                pending = &object_file_name;
            else if (t == "[KMD file]")
                pending = &command_file_name;
        }
    }
    if (!project) {
        rs.title = file_name;
        return;
    }
    object_file_name = in_data_folder(file_name, object_file_name);
    command_file_name = in_data_folder(file_name, command_file_name);
}

ArgumentResult read_arguments()
{
    ArgumentResult result;
    RunSettings& rs = run_settings();
    LsiState& st = lsi();
    std::string host_port;  // starts blank, so blank arguments are skipped
    int positional = 0;
    for (int i = 1; i < ARG_COUNT(); ++i) {
        VString arg;
        GET_ARG(i, arg);
        const std::string a = arg.value_or(std::string());
        if (a == host_port)
            continue;
        if (a == "background") {
            st.gui_mode = true;
            st.general_threshold = 0;
            VString next;
            GET_ARG(i + 1, next);
            host_port = next.value_or(std::string()).substr(0, 100);
            chan_host_port() = host_port;
            // The GUI's first message names the directory of the definition files. What went
            // wrong is reported once the log is open, and to the GUI.
            VString directory;
            if (CHAN_GET_COMMAND(directory) != 0) {
                rs.definitions_error = "Channel receive failed! " + chan_failure();
            } else {
                const std::string dir(trimmed(VSTR_TO_CHAR(directory)));
                cui().vocabulary_file_name = dir + "/" + rs.lower_name + ".cmd";
                const std::string idl = dir + "/" + rs.lower_name + ".idl";
                // Looked at before it is read: the name of a directory of random bytes, a fifo or a
                // missing file is refused with the reason (and its control bytes escaped). The file
                // looked at is the one read: its name is opened once.
                TextInputFile idl_file;
                FileFault fault = has_control_character(idl) ? FileFault{EINVAL, "a control character in its name"}
                                                             : idl_file.open(idl);
                if (fault.error == 0)
                    fault = binary_content_fault(idl_file);
                int status = fault.error;
                if (status == 0)
                    IDL_LOAD(idl, std::move(idl_file), status);
                if (fault.error != 0)
                    rs.definitions_error = file_fault_text("definitions file", idl, fault);
                else if (status != 0)
                    rs.definitions_error = "Cannot read definitions file " + idl;
            }
            result.definitions_from_gui = true;
        } else if (a == "debug") {
        } else if (a == "prompt_before_exit") {
            rs.press_enter = true;
            rs.delete_input = true;
        } else if (a == "keep_window_open") {
            rs.press_enter = true;
        } else {
            ++positional;
            if (positional == 1) {
                rs.first_argument = a;
                std::string command = cui().command_file_name;
                // Opened once: a file that is no project is the command file, read from its start.
                TextInputFile& first = cui().command_file;
                first.open(a);
                READ_PROJECT_FILE(first, a, command, rs.object_file_name, rs.project);
                // A project whose file a cut replacement left aside is one too: its record says so.
                if (!has_control_character(a) && (rs.project || has_replacement_record(a))) {
                    // A project is read again as every reader reads one: under the project's lock,
                    // held until its object and command files are read too, after a replacement
                    // that was cut off has been completed (or the project refused: the run then
                    // stops where unreadable definitions stop it, never on a project half replaced).
                    first.close();
                    ProjectOpening opening = open_project_for_reading(a);
                    if (opening.failed) {
                        rs.definitions_error = opening.message;
                    } else if (opening.fd < 0) {
                        rs.definitions_error = file_fault_text("project file", a, opening.fault);
                    } else {
                        rs.project_notice = opening.message;
                        first.adopt(opening.fd);
                        command = cui().command_file_name;
                        rs.object_file_name.clear();
                        READ_PROJECT_FILE(first, a, command, rs.object_file_name, rs.project);
                        project_read() = std::move(opening.access);
                    }
                }
                if (rs.project)
                    first.close();
                else
                    first.rewind();
                cui().project_default_commands = rs.project && command == cui().command_file_name;
                cui().command_file_name = rs.project ? command : a;
                cui().project = rs.project;
            } else if (positional == 2) {
                st.out_file_name = a;
            } else {
                st.log_file_name = a;
            }
        }
    }
    return result;
}

void FIND_DEFINITION_FILES(const std::string& lower_name, int& status, DefinitionSearch& search)
{
    namespace fs = std::filesystem;
    status = 1;
    search = DefinitionSearch{};
    search.cmd = lower_name + ".cmd";
    search.idl = lower_name + ".idl";
    // The two files belong together: they are taken from the first of these places that holds
    // both, never one from here and the other from there. Beside the program (where its file is,
    // links followed), then the current folder, then the folder where PATH finds the program.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        search.places.push_back({"Beside the program", exe.parent_path().string(), ""});
    const fs::path here = fs::current_path(ec);
    search.places.push_back({"In the current folder", ec ? std::string(".") : here.string(), ""});
    std::optional<std::string> invoked;
    GET_ARG(0, invoked);
    const std::string program = fs::path(invoked.value_or(std::string())).filename().string();
    std::optional<std::string> found;
    if (!program.empty() && SEARCH_PATH(program, "path", found) > 0 && found)
        search.places.push_back({"Where PATH finds " + program, fs::path(*found).parent_path().string(), ""});
    else
        search.not_along_path =
            std::getenv("PATH") ? program + " is not found along PATH" : std::string("PATH is not set");

    for (DefinitionSearch::Place& place : search.places) {
        const fs::path dir(place.folder.empty() ? std::string(".") : place.folder);
        // Whatever stands under the name counts, a folder or a link to nowhere too: the pair is
        // taken here and its reader says what is wrong with it, rather than a file elsewhere
        // being taken in its stead. A folder that cannot be looked into is passed, with its reason.
        std::string missing;
        for (const std::string& name : {search.cmd, search.idl}) {
            std::error_code looked;
            const fs::file_status st = fs::symlink_status(dir / name, looked);
            if (fs::exists(st))
                continue;
            if (looked && looked != std::errc::no_such_file_or_directory && looked != std::errc::not_a_directory) {
                missing = (dir / name).string() + ": " + looked.message();
                break;
            }
            missing += (missing.empty() ? "no " : " and no ") + name;
        }
        place.missing = missing;
        if (!missing.empty())
            continue;
        cui().vocabulary_file_name = (dir / search.cmd).string();
        const std::string idl = (dir / search.idl).string();
        search.file = idl;
        // Looked at before it is read: a folder, a fifo or a file of binary bytes is refused with
        // the reason, and so is a file that defines no class (an empty one).
        TextInputFile idl_file;
        FileFault fault = idl_file.open(idl);
        if (fault.error == 0)
            fault = binary_content_fault(idl_file);
        if (fault.error != 0) {
            search.reason = fault.reason;
            status = 2;
            return;
        }
        int idl_status = 0;
        IDL_LOAD(idl, std::move(idl_file), idl_status);
        if (idl_status != 0) {
            search.reason = "its definitions could not be read (see above)";
            status = 2;
            return;
        }
        if (idl_class_count() <= 1) {  // the root the reader always adds, and nothing of the file
            search.reason = "it defines no class";
            status = 2;
            return;
        }
        status = 0;
        return;
    }
}

}  // namespace zoral
