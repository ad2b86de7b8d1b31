// cui_sources.cpp — where command lines come from (compute queue, GUI channel, command file,
// console), the opening and closing of the interface's files, and "customize".
#include "main/console/kav_cui.h"

#include "base/platform/file_faults.h"
#include "base/platform/run_inputs.h"
#include "base/platform/text_input.h"
#include "base/platform/text_lines.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/report/text_queue.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"
#include "main/channel/chan.h"
#include "main/console/prg.h"
#include "main/console/task_log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <iostream>
#include <utility>
#include <vector>

namespace zoral {

CuiState& cui()
{
    static CuiState state;
    return state;
}

void cui_reset()
{
    CuiState& c = cui();
    c.vocabulary.close();
    c.command_file.close();
    c.vocabulary_file_name = "kav_cui.cmd";
    c.command_file_name = "kav_cui.lgi";
    c.prompt = "KAVCUI";
    c.vocabulary_open = c.command_file_open = false;
    c.first_call = true;
    c.keyword.clear();
    c.rest.reset();
    c.ready = true;
    c.prompt_mode = false;
    c.line_counter = 0;
    c.failed_line = 0;
    c.project = false;
    c.argument_count = 0;
    c.end_of_input = false;
    c.at_file_start = true;
    CMD_TREE_RESET();
}

void KAV_CUI_DEFAULTS(bool& ready, bool& second)
{
    cui_reset();
    ready = true;
    second = true;
}

namespace {

// True when the open file holds no character other than blanks and line ends (or cannot be
// read); the file is then read again from its start.
bool holds_only_blanks(TextInputFile& in)
{
    bool blank = true;
    for (char ch = 0; blank && in.get(ch);)
        blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
    in.rewind();
    return blank;
}

// A project the GUI saved holds no command file of its own: its runs were made in the GUI, and each
// run's folder keeps the command file that repeats that run. The report says what to run instead.
// The run folders of a project saved by the GUI, "<project>_data/Analysis_NNNN", that hold the
// command file repeating their run, in the order of their names.
std::vector<std::string> project_run_folders(const std::string& project)
{
    namespace fs = std::filesystem;
    std::vector<std::string> runs;
    std::error_code ec;
    const fs::path data(project + "_data");
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.rfind("Analysis_", 0) == 0 && fs::is_regular_file(it->path() / "geometry.kmd", kind))
            runs.push_back((fs::path(project + "_data") / name).string());
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

// The vocabulary file holds no line of command words (it is empty, or only comments and blank
// lines); the file is rewound either way. A line the reader refuses counts as words: its loading
// reports it.
bool vocabulary_has_no_words(TextInputFile& file)
{
    std::string line;
    bool words = false;
    for (TextLine got = read_text_line(file, line); !words && got != TextLine::end; got = read_text_line(file, line))
        words = got != TextLine::line || (trimmed_length(line) > 0 && line[0] != '#');
    file.rewind();
    return !words;
}

void report_project_without_commands(const std::string& name)
{
    // One line each, the run folder's path on a line of its own, so that the screen's wrapping
    // never breaks the path.
    constexpr std::string_view routine = "KAV_CUI_CHAIN_FILE";
    const std::string& project = run_settings().first_argument;
    const std::vector<std::string> runs = project_run_folders(project);
    KAV_LSI_MESSAGE_PART(routine, "FATAL", "File " + name + " not found!", "start");
    KAV_LSI_MESSAGE_PART(routine, "FATAL", "A project saved by the GUI has no command file of its own; each of its",
                         "line");
    KAV_LSI_MESSAGE_PART(routine, "FATAL", "analysis runs keeps the command file that repeats it in its run folder.",
                         "line");
    if (runs.empty()) {
        // Nothing to copy: the advice names what is missing, not a folder that is not there.
        KAV_LSI_MESSAGE_PART(routine, "FATAL", "This project has no analysis run yet: no run folder in", "line");
        KAV_LSI_MESSAGE_PART(routine, "FATAL", project + "_data", "line");
        KAV_LSI_MESSAGE_PART(routine, "FATAL", "holds a geometry.kmd. Run an analysis of it in the GUI and save it,",
                             "line");
        KAV_LSI_MESSAGE_PART(routine, "FATAL", "then copy its run folder and run zoral-analysis geometry.kmd inside.",
                             "flush");
        return;
    }
    KAV_LSI_MESSAGE_PART(routine, "FATAL", "Copy a run folder, such as", "line");
    KAV_LSI_MESSAGE_PART(routine, "FATAL", runs.front(), "line");
    KAV_LSI_MESSAGE_PART(routine, "FATAL", "and run zoral-analysis geometry.kmd inside the copy.", "flush");
}

}  // namespace

void KAV_CUI_CHAIN_FILE(bool& ready, bool, int& status)
{
    CuiState& c = cui();
    ready = true;
    // The files the run reads its commands and objects from: no output of the run may replace them.
    // A project run reads the project file, its object file and its command file.
    register_run_input(c.vocabulary_file_name);
    if (!lsi().gui_mode)
        register_run_input(c.command_file_name);
    if (!lsi().gui_mode && c.project) {
        register_run_input(run_settings().first_argument);
        register_run_input(run_settings().object_file_name);
    }
    KAV_LSI_OPEN_FILES(status);
    if (status != 0) {
        ready = false;
        return;
    }
    // The definition files the GUI named could not be read: the run stops here, and the main
    // program reports that alone (the vocabulary file beside them is not looked for).
    if (!run_settings().definitions_error.empty()) {
        ready = false;
        return;
    }
    if (const FileFault fault = c.vocabulary.open(c.vocabulary_file_name); fault.error != 0) {
        c.vocabulary_open = false;
        lsi().general_threshold = 0;
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL", "Could not open command file!", "start");
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL", "COMMAND FILE: " + c.vocabulary_file_name, "append");
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL", "Reason: " + fault.reason, "flush");
        ready = false;
        return;
    }
    if (vocabulary_has_no_words(c.vocabulary)) {
        // Read as it stands it would leave only the built-in words, and every command of the run
        // would be refused as a "Command error": the file is named now, with the reason.
        c.vocabulary.close();
        c.vocabulary_open = false;
        lsi().general_threshold = 0;
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL", "Command file holds no command words!", "start");
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL", "COMMAND FILE: " + c.vocabulary_file_name, "append");
        KAV_LSI_MESSAGE_PART("KAV_CUI_CHAIN_FILE", "FATAL",
                             "Reason: it holds only comments and blank lines, or nothing", "flush");
        ready = false;
        return;
    }
    c.vocabulary_open = true;
    if (lsi().gui_mode) {
        c.command_file.close();  // the GUI's commands come over the channel
    } else {
        // The file named on the command line is open already: the project check read it.
        FileFault fault;
        if (!c.command_file.is_open())
            fault = c.command_file.open(c.command_file_name);
        if (fault.error == EISDIR) {
            fail(status, "KAV_CUI_CHAIN_FILE",
                 "Cannot read command file " + c.command_file_name + ": " + std::strerror(EISDIR));
            ready = false;
            return;
        }
        // A file named on the command line that holds nothing at all (an emptied project file) runs
        // nothing: that is a failure, not a finished run.
        if (c.command_file.is_open() && !c.project && c.argument_count > 0 && holds_only_blanks(c.command_file)) {
            c.command_file.close();
            fail(status, "KAV_CUI_CHAIN_FILE", "File " + c.command_file_name + " is empty: there is nothing to run");
            ready = false;
            return;
        }
        if (c.command_file.is_open()) {
            c.command_file_open = true;
            c.at_file_start = true;
            KAV_LSI_PROGRESS_LINE("Kmd file: " + shown_with_escapes(c.command_file_name));
        } else {
            c.command_file_open = false;
            KAV_LSI_ADD_LINE("Usage: zoral-analysis [zoral-filename [out-filename [log-filename]]]");
            // A file that is there but cannot be opened (a loop of links, a name too long, a fifo, a
            // device) is said so.
            if (c.argument_count > 0 && fault.error != ENOENT && fault.error != 0)
                KAV_LSI_MESSAGE("KAV_CUI_CHAIN_FILE", "FATAL",
                                file_fault_text("command file", c.command_file_name, fault));
            else if (c.argument_count > 0 && c.project && c.project_default_commands)
                report_project_without_commands(c.command_file_name);
            else if (c.argument_count > 0)
                KAV_LSI_MESSAGE("KAV_CUI_CHAIN_FILE", "FATAL", "File " + c.command_file_name + " not found!");
            else
                KAV_LSI_MESSAGE("KAV_CUI_CHAIN_FILE", "MESSAGE", "No zoral or kmd file found!");
            // Nothing was run: a failure in every case, also without arguments.
            status = 1;
            ready = false;
            return;
        }
    }
    KAV_LSI_PROGRESS_LINE("Out file: " + shown_with_escapes(VSTR_TO_CHAR(lsi().out_file_name)));
    if (lsi().log_open)
        KAV_LSI_PROGRESS_LINE("Log file: " + shown_with_escapes(VSTR_TO_CHAR(lsi().log_file_name)));
}

bool cui_rewind_command_file()
{
    CuiState& c = cui();
    c.command_file_open = c.command_file.rewind();
    c.at_file_start = true;
    return c.command_file_open;
}

namespace {

// The line count as the texts show it: left-aligned, at most four digits.
std::string count_text(int n) { return n >= 0 && n <= 9999 ? std::to_string(n) : std::string(); }

// The report of a command file line past the bound of text lines, alone or joined from
// continuation lines.
void report_too_long(int line_number)
{
    CuiState& c = cui();
    c.failed_line = line_number;
    KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL",
                    "Command file " + c.command_file_name + " line " + std::to_string(line_number) +
                        " is longer than " + std::to_string(kMaxTextLine) + " characters");
}

// One physical line of the command file without its line end; false at end of file. A line past
// the bound of text lines is reported with the file and line, and the file ends there (the rest of
// that line is not read: it may never end). A last line without its line end is read as it stands:
// many editors save a file so.
bool read_command_line(std::string& line)
{
    CuiState& c = cui();
    const TextLine got = read_text_line(c.command_file, line);
    if (got == TextLine::too_long)
        report_too_long(c.line_counter + 1);
    if (got != TextLine::line) {
        line.clear();
        return false;
    }
    if (c.at_file_start)
        pass_byte_order_mark(line);
    c.at_file_start = false;
    // A file whose lines end in CR alone reads as one line: it is refused where it starts, and the
    // file ends there, as after a line past the bound.
    if (holds_carriage_return(line)) {
        c.failed_line = c.line_counter + 1;
        KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL",
                        carriage_return_refusal("Command file", c.command_file_name, c.line_counter + 1));
        c.command_file.setstate(std::ios::failbit);
        line.clear();
        return false;
    }
    return true;
}

// Reads the command file until a line is accepted; returns false at its end.
bool next_file_command(VString& result)
{
    CuiState& c = cui();
    std::string line;
    while (true) {
        // A line refused by the reader (too long) ends the file's commands: none after it runs.
        if (!read_command_line(line) || lsi().error_seen)
            return false;
        ++c.line_counter;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line.erase(0, first);
        if (line[0] == '#' || line.compare(0, 2, "//") == 0)
            continue;
        if (const std::size_t at = line.find("//"); at != std::string::npos)
            std::fill(line.begin() + static_cast<std::ptrdiff_t>(at), line.end(), ' ');
        if (trimmed_length(line) > 0)
            break;
    }
    // Continuation lines: a last non-blank "&" joins the next physical line.
    while (trimmed_length(line) > 0 && line[static_cast<std::size_t>(trimmed_length(line) - 1)] == '&') {
        std::string next;
        const bool got = read_command_line(next);
        if (got)
            ++c.line_counter;
        if (!got || trimmed_length(next) == 0) {
            // The line is refused: it does not run as it stands, with its "&" and without its end.
            KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL",
                            "Login command file line " + count_text(c.line_counter) + " illegal continuation!");
            line.clear();
            return false;
        }
        // The joined line is held to the bound of one line, and the file ends there as it does
        // after a physical line past it: continuation lines may never end.
        if (!joined_line_fits(line.size(), next.size())) {
            report_too_long(c.line_counter);
            c.command_file.setstate(std::ios::failbit);
            line.clear();
            return false;
        }
        line[static_cast<std::size_t>(trimmed_length(line) - 1)] = ' ';
        line += next;
    }
    result = std::move(line);  // the line's one copy goes on to the word reader
    return true;
}

void close_command_file()
{
    cui().command_file.close();
    cui().command_file_open = false;
}

// After a failure the console takes over only for a person at a terminal, who can type the command
// again. A run whose input is a file, a pipe or nothing at all ends instead: a batch run, an ssh
// command or a CI step must not wait for input nobody types.
bool console_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace

void KAV_CUI_GET_COMLINE(VString& line)
{
    CuiState& c = cui();
    LsiState& st = lsi();
    // A new command line: its reports start a new reply, and its first error is not dropped.
    st.fatal_state = false;
    c.word_refused = false;

    if (st.compute_running) {
        int status = 0;
        if (st.error_seen || st.break_requested) {
            INTERN_QUEUE_CLEAR(status);
            st.compute_running = st.break_requested = false;
            return;
        }
        VString taken;
        INTERN_QUEUE_TAKE(taken, status);
        if (status != 0) {
            task_compute_run_ended();
            st.compute_running = st.break_requested = false;
            return;
        }
        line = std::move(taken);
    } else if (st.gui_mode) {
        const int result = CHAN_GET_COMMAND(line);
        KAV_LSI_NEW_REPLY();
        st.fatal_state = false;
        if (result == kChanMessageRefused) {
            // Refused as a failing command is: the reply says why, and the next command is read.
            KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL", chan_failure());
            line = std::string();
            return;
        }
        if (result < 0) {
            KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL", "Channel receive failed! " + chan_failure());
            line = std::string("QUIT");
            c.end_of_input = true;
        }
        return;  // lines from the GUI are not echoed to the log
    } else {
        bool from_console = !c.command_file_open;
        if (c.command_file_open) {
            VString got;
            bool have = false;
            if (!st.error_seen) {
                if (next_file_command(got)) {
                    have = true;
                } else if (!c.prompt_mode && !st.error_seen) {
                    // The end of the file; a line the reader refused is the file's failure, below.
                    got = std::string("QUIT");
                    c.end_of_input = true;
                    have = true;
                }
            }
            // The lines up to the one that failed are the ones the file ran.
            int processed = c.line_counter;
            if (!have && st.error_seen) {
                if (c.failed_line == 0)
                    c.failed_line = c.line_counter;
                st.fatal_state = false;  // the reader's own refusal of a line may have come just now
                KAV_LSI_MESSAGE_PART("KAV_CUI_GET_COMLINE ", "FATAL", " ", "start");
                if (c.failed_line > 0) {
                    KAV_LSI_MESSAGE_PART("KAV_CUI_GET_COMLINE ", "FATAL",
                                         "Line " + count_text(c.failed_line) + " in Kmd-file caused fatal error.",
                                         "append");
                    KAV_LSI_MESSAGE_PART("KAV_CUI_GET_COMLINE ", "FATAL", "Remaining commands in file not processed!",
                                         "flush");
                } else {
                    // The failure came before the file's first line (the out or log file could not
                    // take the banner): no line of the file caused it, and none of them has run.
                    KAV_LSI_MESSAGE_PART(
                        "KAV_CUI_GET_COMLINE ", "FATAL",
                        "Commands in file " + shown_with_escapes(c.command_file_name) + " not processed!", "flush");
                }
                std::string skipped;
                while (read_command_line(skipped)) {
                    ++c.line_counter;
                    if (to_upper(skipped).find("QUIT") != std::string::npos) {
                        // The line ends the run, also when "QUIT" stands inside other words: nothing
                        // of it runs, a command that holds the word (an object named quit_cs) no more
                        // than the rest of the file.
                        got = std::string("QUIT");
                        have = true;
                        c.end_of_input = true;
                        break;
                    }
                }
            }
            if (have) {
                line = std::move(got);
            } else {
                close_command_file();
                if (c.project) {
                    if (!line || trimmed_length(*line) == 0) {
                        line = std::string("QUIT");
                        c.end_of_input = true;
                    }
                    return;
                }
                if (processed > 0 && st.error_seen) {
                    KAV_LSI_MESSAGE_PART("KAV_CUI_GET_COMLINE", "INFORMATION",
                                         "Kmd file closed. " + count_text(processed) + " line(s) processed", "start");
                    KAV_LSI_MESSAGE_PART("KAV_CUI_GET_COMLINE", "INFORMATION", " ", "flush");
                }
                if (st.error_seen && !console_is_terminal()) {
                    line = std::string("QUIT");
                    c.end_of_input = true;
                } else {
                    from_console = true;
                }
            }
        }
        if (from_console) {
            STR_WRITE_PROMPT(c.prompt);
            std::string input;
            // The console's lines are held to the bound of a command file's: an input without line
            // ends (a device) is refused rather than read into memory whole, and ends the input.
            const TextLine got = read_text_line(std::cin, input);
            if (got == TextLine::too_long)
                KAV_LSI_MESSAGE("KAV_CUI_GET_COMLINE", "FATAL",
                                "Console input is longer than " + std::to_string(kMaxTextLine) + " characters");
            if (got != TextLine::line) {
                // End of the console input means the user is done.
                std::cout << '\n' << std::flush;
                input = "QUIT";
                c.end_of_input = true;
            }
            line = input.empty() ? std::string(" ") : std::move(input);
        }
    }
    // The echo shows a line as the reports do, its indenting tabs aside: a binary file's bytes never
    // reach the log raw. It is built once, after its prompt, from the line where it stands.
    if (!st.gui_mode && st.log_open) {
        std::string echo(trimmed(c.prompt));
        append_shown_with_escapes(echo, trimmed(line ? std::string_view(*line) : std::string_view()), true);
        kav_lsi_write_log_raw(echo);
    }
}

void CHANGE_DIRECTORY(std::string_view path, int& status)
{
    status = 1;
    std::string p(trimmed(path));
    const std::size_t first = p.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    p.erase(0, first);
    if (p.front() == '"') {
        p.erase(0, 1);
        if (!p.empty() && p.back() == '"')
            p.pop_back();
    }
    if (!p.empty() && ::chdir(p.c_str()) == 0)
        status = 0;
}

void KAV_CUI_CUSTOMIZE()
{
    CuiState& c = cui();
    for (std::string word = cui_next_word(); !word.empty(); word = cui_next_word()) {
        if (word == "lsi") {
            const std::string what = cui_next_word();
            if (what.empty())
                break;
            if (what == "threshold") {
                KAV_LSI_CUSTOMIZE("threshold", c.rest.value_or(std::string_view()));
            } else if (what == "information" || what == "message" || what == "warning" || what == "fatal") {
                const std::string value = cui_next_word();
                KAV_LSI_CUSTOMIZE(what, value);
                if (value.empty())
                    break;
            }
        } else if (word == "com_window_width") {
            KAV_LSI_CUSTOMIZE("com_window_width", c.rest.value_or(std::string_view()));
        } else if (word == "directory") {
            int status = 0;
            CHANGE_DIRECTORY(c.rest.value_or(std::string_view()), status);
            if (status != 0)
                KAV_LSI_MESSAGE("KAV_CUI_CUSTOMIZE", "FATAL", "Incorrect or missing path name");
        }
    }
}

void KAV_CUI_CLOSE()
{
    CuiState& c = cui();
    KAV_LSI_TIME_HEADER("stopped", true);
    KAV_LSI_CLOSE_FILES();
    if (c.command_file_open)
        close_command_file();
    c.vocabulary_open = false;
    lsi().log_open = false;
    c.command_file_open = false;
}

}  // namespace zoral
