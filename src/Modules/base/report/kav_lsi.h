// kav_lsi.h — the one door through which every routine reports errors, warnings, information and
// progress, and writes result lines to the log and out files.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

// The process-wide message state. Other parts read and set these fields directly (for example
// gui_mode, display_threshold around their own output, internal_error_pending before a failure).
struct LsiState {
    bool gui_mode = false;  // background module of the GUI: reports go into channel replies
    bool log_open = false;
    bool out_open = false;
    bool log_suppressed = false;  // report lines are kept out of the log while set
    std::optional<std::string> log_file_name, out_file_name;
    bool info_enabled = true, message_enabled = true, warning_enabled = true, fatal_enabled = true;
    int general_threshold = -1;                // lowest display level put out at all
    int display_threshold = 1;                 // lowest display level shown on the screen or sent to the GUI
    int window_width = 80;                     // wrapping width, 79..300
    bool demote_errors = false;                // FATAL reports count as warnings
    bool error_seen = false;                   // a FATAL or STOP report since the last KAV_LSI_ERROR_RESET
    bool errors_reported = false;              // a FATAL or STOP report during the run; never cleared
    bool fatal_state = false;                  // later FATAL/STOP reports are dropped until the next command
    bool internal_error_pending = false;       // the next report that ends adds the internal-error notice
    bool reply_started = false;                // the kind record of the current GUI reply has been written
    bool compute_running = false;              // a compute run is in progress
    bool break_requested = false;              // the GUI asked to break the run
    std::optional<std::string> pending_lines;  // extra lines for the next report, each after '$'
    int warning_count = 0;
    std::optional<std::string> warning_text;          // recorded lines of the first five warnings
    bool progress_open = false;                       // a progress line is open on the console
    int progress_length = 0;                          // length of the last progress text that was not final
    std::string support_email = "support@kavro.com";  // shown in the internal-error notice
};
LsiState& lsi();
// Puts the message state back to its start values and closes the files (tests, start of a run).
void KAV_LSI_RESET_STATE();

// One report: routine name (cut to 32 characters), severity word ("FATAL", "WARNING",
// "INFORMATION", "INFO", "STOP", "MESSAGE", "PROGRESS", "PROGRESS2", blank), text, put out whole
// however long (a report names files and paths the user copies from it): the screen and the log
// wrap it between words, a word longer than a line standing alone, and the GUI gets it as one line.
// Modes 0, 1 and 2 are used only by KAV_LSI_MESSAGE_PART.
void KAV_LSI_MESSAGE(std::string_view routine, std::string_view word, std::string_view text,
                     std::optional<int> mode = std::nullopt);

// One line of a report made in parts; part "flush"/"FLUSH" ends it, any other word continues it.
void KAV_LSI_MESSAGE_PART(std::string_view routine, std::string_view word, std::string_view text,
                          std::string_view part);

// Sets the display level of the next line put out (a report with a blank severity word then
// comes out at that level instead of vanishing).
void kav_lsi_set_level(int level);

// An extra line that comes out after the next complete report; a '$' inside splits it.
void KAV_LSI_ADD_LINE(std::string_view text);
// The lines added since the last report, in order; none are left pending.
std::vector<std::string> KAV_LSI_TAKE_PENDING_LINES();

int KAV_LSI_SEVERITY_CODE(std::string_view word);  // 1 blank .. 8 PROGRESS2; unknown words 4
int KAV_LSI_LEVEL(int code);                       // display level under the current switches

// Word-wrapped output of one line: to the log (no leading column), or to "SCREEN" / the out file.
// keep_indent: the blanks in front of the line's first word stay (a report line's own indent).
void KAV_LSI_WRITE_LOG(std::string_view line, int width, bool keep_indent = false);
void KAV_LSI_WRITE_WRAPPED(std::string_view line, int width, std::string_view destination, bool keep_indent = false);

// A result line for the out file (a blank column, then the text without trailing blanks).
void KAV_LSI_WRITE_OUT(std::string_view line);
// Out-file lines of a command whose outcome is not known yet are held from KAV_LSI_HOLD_OUT on;
// KAV_LSI_RELEASE_OUT ends the holding and writes them (write true) or drops them. While they are
// held, KAV_LSI_HELD_OUT gives their text (each line as it will be written), else nullptr: the
// holder may still tell in them what became of the command.
void KAV_LSI_HOLD_OUT();
void KAV_LSI_RELEASE_OUT(bool write);
std::string* KAV_LSI_HELD_OUT();
// A line for the log with the leading blank column, when the log is open.
void KAV_LSI_WRITE_LOG_LINE(std::string_view line);
// A line for the log exactly as given (listings written to the log as to a file).
void kav_lsi_write_log_raw(std::string_view line);

// "Program <word> at hh:mm:ss on dd Month yyyy" to the log, and to the out file when asked.
void KAV_LSI_TIME_HEADER(std::string_view word, bool to_out_file);
std::string kav_lsi_time_header_text(std::string_view word, int year, int month, int day, int hour, int minute,
                                     int second);

// Opens the log and out files named in the state; status 0 or 1 (reported).
void KAV_LSI_OPEN_FILES(int& status);
void KAV_LSI_CLOSE_FILES();

// One "customize" setting: "information"/"message"/"warning"/"fatal" + enable|disable,
// "threshold" + integer, "com_window_width" + integer.
void KAV_LSI_CUSTOMIZE(std::string_view keyword, std::string_view value);

void KAV_LSI_NEW_REPLY();
bool KAV_LSI_ERROR_SEEN();
void KAV_LSI_ERROR_RESET();
void KAV_LSI_DEMOTE_ON();
void KAV_LSI_DEMOTE_OFF();
void KAV_LSI_INIT();

// Warning summary: records one line of a warning report; the summary at the end of a run.
void KAV_LSI_RECORD_WARNING(std::string_view routine, std::string_view text);
void KAV_LSI_WARNING_SUMMARY();

// Sets status and reports once under the routine's name: `return fail(status, routine, text);`.
inline void fail(int& status, std::string_view routine, const std::string& text, int code = 1)
{
    status = code;
    KAV_LSI_MESSAGE(routine, "FATAL", text);
}

}  // namespace zoral
