// kav_lsi.cpp — message reports: severity codes and levels, reports made in parts, pending
// lines, the internal-error notice, and the output of one line to the GUI, the screen and the log.
#include "base/report/kav_lsi.h"

#include "base/report/reply_port.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"

namespace zoral {
namespace {

// State of the line being put out and of the report in progress.
struct LineState {
    std::string routine;  // 32 characters; blank for continuation lines
    std::string text;     // whole, however long
    int line_code = 1;
    int current_severity = 1;
    int level = -2;  // -2: derive it from line_code
    bool first_part = true;
    int saved_part_level = -2;
    bool recording = false;  // a warning report is being put out
};
LineState& line_state()
{
    static LineState s;
    return s;
}

constexpr const char* kTags[] = {"", "", "INFO", "WARNING", "ERROR", "FATAL", "MESSAGE", "", ""};
constexpr const char* kKinds[] = {"", "", "info", "warning", "error", "fatal", "message", "progress", "progress2"};

void KAV_LSI_OUTPUT()
{
    LsiState& st = lsi();
    LineState& ls = line_state();
    if (ls.level < 0)
        ls.level = KAV_LSI_LEVEL(ls.line_code);
    if (ls.level >= st.general_threshold) {
        // A report often repeats its input (a command word, a name, a line of a file): a control
        // byte or a byte of no character in it is shown as \xNN, never written raw to the screen,
        // the log or the GUI. Progress reports are the program's own lines, whose line ends move
        // the GUI's progress display.
        const bool progress = ls.current_severity == 7 || ls.current_severity == 8;
        std::string line = progress ? std::string(trimmed(ls.text)) : shown_with_escapes(trimmed(ls.text));
        if (ls.line_code >= 2 && ls.line_code <= 6)
            line = std::string(kTags[ls.line_code]) + ": " + line;
        if (st.gui_mode) {
            if (ls.level >= st.display_threshold) {
                int status = 0;
                if (!st.reply_started) {
                    st.reply_started = true;
                    status = reply_write_record(kKinds[ls.line_code]);
                    if (status != 0 && st.log_open)
                        kav_lsi_write_log_raw("FATAL - CHAN_WRITE FAILED!");
                    reply_mark_written();
                }
                // The line whole: a report names files the user copies from it, and the GUI reads a
                // line of any length (it would join two parts of one with a blank).
                const std::string_view sent = trimmed(line);
                reply_write_double(static_cast<double>(sent.size()));
                reply_write(sent);
                reply_mark_written();
            }
        } else if (ls.level >= st.display_threshold) {
            KAV_LSI_WRITE_WRAPPED(line, st.window_width, "SCREEN", true);
        }
        if (st.log_open && !st.log_suppressed)
            KAV_LSI_WRITE_LOG(line, st.window_width, true);
    }
    ls.level = -2;
}

// Puts out the current text buffer at the report's level and offers it to the warning record.
void put_report_line(std::string_view text)
{
    LineState& ls = line_state();
    ls.text = std::string(text);
    ls.level = KAV_LSI_LEVEL(ls.current_severity);
    KAV_LSI_OUTPUT();
    if (ls.recording)
        KAV_LSI_RECORD_WARNING(ls.routine, ls.text);
}

}  // namespace

LsiState& lsi()
{
    static LsiState state;
    return state;
}

int KAV_LSI_SEVERITY_CODE(std::string_view word)
{
    const std::string_view w = trimmed(word);
    if (w.empty())
        return 1;
    if (w == "INFORMATION" || w == "INFO" || w == "information" || w == "info")
        return 2;
    if (w == "WARNING" || w == "warning")
        return 3;
    if (w == "STOP" || w == "stop")
        return 5;
    if (w == "MESSAGE" || w == "message")
        return 6;
    if (w == "PROGRESS" || w == "progress")
        return 7;
    if (w == "PROGRESS2" || w == "progress2")
        return 8;
    return 4;  // "FATAL" and every word not in the table
}

int KAV_LSI_LEVEL(int code)
{
    const LsiState& st = lsi();
    switch (code) {
    case 2:
        return st.info_enabled ? 0 : -2;
    case 3:
        return st.warning_enabled ? 2 : -2;
    case 4:
        return st.fatal_enabled ? 3 : -2;
    case 5:
        return st.fatal_enabled ? 999 : -2;
    case 6:
        return st.message_enabled ? 1 : -2;
    case 7:
    case 8:
        return st.warning_enabled ? 2 : -2;
    default:
        return -2;
    }
}

void KAV_LSI_MESSAGE(std::string_view routine, std::string_view word, std::string_view text, std::optional<int> mode)
{
    LsiState& st = lsi();
    LineState& ls = line_state();
    const bool continuation = mode && *mode != 0;
    if (continuation) {
        ls.line_code = 1;
    } else {
        int code = KAV_LSI_SEVERITY_CODE(word);
        if (st.demote_errors && code == 4)
            code = 3;
        ls.line_code = code;
        ls.current_severity = code;
        ls.recording = code == 3;
        if (code == 4 || code == 5) {
            st.error_seen = true;
            st.errors_reported = true;
        }
    }
    // Only the first FATAL or STOP report of a command is put out.
    if ((ls.current_severity == 4 || ls.current_severity == 5) && st.fatal_state) {
        ls.level = -2;
        return;
    }
    ls.routine = fixed_text(routine, 32);
    ls.text = std::string(text);
    KAV_LSI_OUTPUT();
    if (ls.recording)
        KAV_LSI_RECORD_WARNING(ls.routine, ls.text);

    if (mode && *mode != 2)
        return;
    // The report ends: pending lines, the internal-error notice, the closing blank line.
    ls.line_code = 1;
    ls.routine.assign(32, ' ');
    for (const std::string& line : KAV_LSI_TAKE_PENDING_LINES())
        put_report_line(line);
    if (st.internal_error_pending) {
        st.internal_error_pending = false;
        put_report_line("");
        put_report_line("An internal error has occured in the program.");
        put_report_line("Please report the error to KAVRO (email: " + st.support_email + ")");
        put_report_line("");
    }
    if (ls.current_severity != 7)
        put_report_line("");
    if (!mode) {
        const int own = KAV_LSI_SEVERITY_CODE(word);
        if (own == 4 || own == 5)
            st.fatal_state = true;
    } else if (ls.current_severity == 4 || ls.current_severity == 5) {
        st.fatal_state = true;
    }
    ls.level = -2;
}

void KAV_LSI_MESSAGE_PART(std::string_view routine, std::string_view word, std::string_view text, std::string_view part)
{
    LineState& ls = line_state();
    const std::string_view p = trimmed(part);
    const bool ends = p == "FLUSH" || p == "flush";
    if (ls.first_part) {
        ls.first_part = false;
        ls.saved_part_level = KAV_LSI_LEVEL(KAV_LSI_SEVERITY_CODE(word));
        KAV_LSI_MESSAGE(routine, word, text, 0);
    } else {
        ls.level = ls.saved_part_level;
        KAV_LSI_MESSAGE("", "", text, ends ? 2 : 1);
    }
    ls.first_part = ends;
}

std::vector<std::string> KAV_LSI_TAKE_PENDING_LINES()
{
    std::vector<std::string> lines;
    const VString pending = lsi().pending_lines;
    lsi().pending_lines.reset();
    if (!pending)
        return lines;
    int pos = 1, count = 0;
    VString piece;
    for (VSTR_NEXT_TOKEN(pending, "$", pos, piece, count); count > 0; VSTR_NEXT_TOKEN(pending, "$", pos, piece, count))
        lines.push_back(*piece);
    return lines;
}

void KAV_LSI_ADD_LINE(std::string_view text)
{
    if (trimmed(text).empty())
        return;
    VString& p = lsi().pending_lines;
    VSTR_APPEND(p, "$", 1);
    VSTR_APPEND(p, text, static_cast<int>(text.size()));
}

void kav_lsi_set_level(int level) { line_state().level = level; }

void KAV_LSI_NEW_REPLY() { lsi().reply_started = false; }
bool KAV_LSI_ERROR_SEEN() { return lsi().error_seen; }
void KAV_LSI_ERROR_RESET() { lsi().error_seen = false; }
void KAV_LSI_DEMOTE_ON() { lsi().demote_errors = true; }
void KAV_LSI_DEMOTE_OFF() { lsi().demote_errors = false; }

void KAV_LSI_INIT()
{
    LsiState& st = lsi();
    st.log_file_name.reset();
    st.out_file_name.reset();
    st.pending_lines.reset();
    st.warning_text.reset();
}

void KAV_LSI_RESET_STATE()
{
    KAV_LSI_CLOSE_FILES();
    lsi() = LsiState{};
    line_state() = LineState{};
}

}  // namespace zoral
