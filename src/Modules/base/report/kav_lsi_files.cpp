// kav_lsi_files.cpp — the log and out files, word wrapping, dated header lines and the
// "customize" settings of the message system.
#include "base/platform/output_file.h"
#include "base/platform/run_inputs.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/control_characters.h"
#include "base/strings/vstr.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <utility>

namespace zoral {
namespace {

// Written in place as the run goes (a GUI reads the log while it grows), each line handed to the
// system as it is written; never through a link, and never waiting for a FIFO's reader.
struct Files {
    OutputFile log, out;
};
Files& files()
{
    static Files f;
    return f;
}

// A log or out file that stops taking lines (a full disk, a size limit) is reported once, with its
// name and the system's reason, and written no further; the run then ends with a failure status.
void check_written(const OutputFile& file, bool& open, const std::string& name)
{
    if (file.error() == 0)
        return;
    open = false;  // the report below must not come back here
    KAV_LSI_MESSAGE("KAV_LSI_WRITE", "FATAL", "Cannot write file " + name + ": " + std::strerror(file.error()));
}

// The out-file lines held while a command's outcome is not known (KAV_LSI_HOLD_OUT).
std::optional<std::string>& held_out()
{
    static std::optional<std::string> held;
    return held;
}

void write_out_raw(std::string_view line)
{
    if (!lsi().out_open)
        return;
    const std::string text = " " + std::string(trimmed(line)) + "\n";
    if (held_out()) {
        *held_out() += text;
        return;
    }
    files().out.write(text);
    check_written(files().out, lsi().out_open, VSTR_TO_CHAR(lsi().out_file_name));
}

// Reads an integer the way a list-directed read does: the first item, optional sign, digits.
std::optional<int> read_integer(std::string_view value)
{
    VString token;
    int pos = 1, count = 0;
    VSTR_NEXT_TOKEN_VSTR(value, " ,", pos, token, count);
    if (count == 0)
        return std::nullopt;
    const std::string& t = *token;
    const bool negative = t[0] == '-';
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    long long number = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (!CHAR_IS_DIGIT(t[k]))
            return std::nullopt;
        number = std::min(number * 10 + (t[k] - '0'), 1LL << 40);  // far beyond every range checked
    }
    number = negative ? -number : number;
    return static_cast<int>(std::clamp<long long>(number, -(1LL << 30), 1LL << 30));
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

}  // namespace

void kav_lsi_write_log_raw(std::string_view line)
{
    if (!lsi().log_open)
        return;
    files().log.write_line(line);
    check_written(files().log, lsi().log_open, VSTR_TO_CHAR(lsi().log_file_name));
}

void KAV_LSI_WRITE_OUT(std::string_view line) { write_out_raw(line); }

void KAV_LSI_HOLD_OUT()
{
    if (!held_out())
        held_out().emplace();
}

std::string* KAV_LSI_HELD_OUT() { return held_out() ? &*held_out() : nullptr; }

void KAV_LSI_RELEASE_OUT(bool write)
{
    std::optional<std::string> held = std::exchange(held_out(), std::nullopt);
    if (!write || !held || held->empty() || !lsi().out_open)
        return;
    files().out.write(*held);
    check_written(files().out, lsi().out_open, VSTR_TO_CHAR(lsi().out_file_name));
}

void KAV_LSI_WRITE_LOG_LINE(std::string_view line)
{
    if (lsi().log_open)
        kav_lsi_write_log_raw(" " + std::string(trimmed(line)));
}

// Splits the line into words (runs of non-blank, non-TAB characters) each followed by the run
// of blanks after it; the output line is written before a word that would reach the width. With
// keep_indent the blanks in front of the first word stay in front of it.
static void write_wrapped(std::string_view line, int width, const auto& emit, bool keep_indent = false)
{
    std::size_t i = line.find_first_not_of(" \t");
    std::string out(keep_indent ? line.substr(0, i) : std::string_view());
    while (i < line.size()) {
        std::size_t end = line.find_first_of(" \t", i);
        if (end == std::string_view::npos)
            end = line.size();
        std::size_t gap_end = line.find_first_not_of(" \t", end);
        if (gap_end == std::string_view::npos)
            gap_end = line.size();
        const std::string_view word = line.substr(i, end - i);
        if (!trimmed(out).empty() && static_cast<int>(out.size() + word.size()) >= width) {
            emit(std::string_view(out));
            out.clear();
        }
        out.append(word);
        if (gap_end == line.size())
            out.push_back(' ');
        else
            out.append(line.substr(end, gap_end - end));
        i = gap_end;
    }
    emit(std::string_view(out));
}

void KAV_LSI_WRITE_LOG(std::string_view line, int width, bool keep_indent)
{
    if (trimmed(line).find_first_not_of(" \t") == std::string_view::npos) {
        kav_lsi_write_log_raw("");
        return;
    }
    // A wrapped line ends in the blanks that followed its last word; the file does not keep them.
    write_wrapped(
        line, width, [](std::string_view l) { kav_lsi_write_log_raw(trimmed(l)); }, keep_indent);
}

void KAV_LSI_WRITE_WRAPPED(std::string_view line, int width, std::string_view destination, bool keep_indent)
{
    const bool screen = trimmed(destination) == "SCREEN";
    if (trimmed(line).find_first_not_of(" \t") == std::string_view::npos) {
        if (!screen) {
            write_out_raw("");
        } else if (lsi().gui_mode) {
            if (lsi().compute_running) {
                KAV_LSI_MESSAGE("", "PROGRESS", "\n ");
                CHAN_SYNC();
            }
        } else {
            if (lsi().progress_open)
                KAV_LSI_PROGRESS_END();
            std::cout << " \n" << std::flush;
        }
        return;
    }
    if (screen)
        write_wrapped(
            line, width, [](std::string_view l) { KAV_LSI_PROGRESS_LINE(l); }, keep_indent);
    else
        write_wrapped(
            line, width, [](std::string_view l) { write_out_raw(l); }, keep_indent);
}

std::string kav_lsi_time_header_text(std::string_view word, int year, int month, int day, int hour, int minute,
                                     int second)
{
    char clock[16], date[8];
    std::snprintf(clock, sizeof clock, "%2d:%02d:%02d", hour, minute, second);
    std::snprintf(date, sizeof date, "%2d", day);
    return "Program " + std::string(trimmed(word)) + " at " + clock + " on " + date + " " + kMonths[(month - 1) % 12] +
           " " + std::to_string(year);
}

void KAV_LSI_TIME_HEADER(std::string_view word, bool to_out_file)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const std::string line =
        kav_lsi_time_header_text(word, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    if (to_out_file) {
        KAV_LSI_WRITE_OUT(line);
        KAV_LSI_WRITE_OUT("");
    }
    KAV_LSI_WRITE_LOG_LINE(line);
}

void KAV_LSI_OPEN_FILES(int& status)
{
    LsiState& st = lsi();
    status = 0;
    // A log or out file named like an input of the run (its command file) would destroy it.
    const std::string log_name = VSTR_TO_CHAR(st.log_file_name), out_name = VSTR_TO_CHAR(st.out_file_name);
    for (const std::string& name : {log_name, out_name}) {
        if (has_control_character(name))
            return fail(status, "KAV_CUI_CHAIN_FILE", control_character_file_name_refusal(name));
        if (const std::optional<std::string> refusal = run_file_refusal(name))
            return fail(status, "KAV_CUI_CHAIN_FILE", *refusal);
    }
    // Both opened on one file, each would write over the other's lines.
    if (same_file(log_name, out_name))
        return fail(status, "KAV_CUI_CHAIN_FILE", "Cannot write file " + out_name + ": it is also the log file");
    // The fixed text, then which file and the system's reason.
    const auto refusal = [](const char* text, const std::string& name, const FileFault& fault) {
        return std::string(text) + ": " + name + ": " + fault.reason;
    };
    if (const FileFault fault = files().log.open(log_name); fault.error != 0) {
        st.log_open = false;
        return fail(status, "KAV_CUI_CHAIN_FILE",
                    refusal("Could not open log file! (check protection attributes)", log_name, fault));
    }
    st.log_open = true;
    if (const FileFault fault = files().out.open(out_name); fault.error != 0)
        return fail(status, "KAV_CUI_CHAIN_FILE",
                    refusal("Could not open output file! (check protection attributes)", out_name, fault));
    st.out_open = true;
    // Written as the run goes, neither may be replaced by another output of the run.
    register_run_output(log_name, "log");
    register_run_output(out_name, "out");
}

void KAV_LSI_CLOSE_FILES()
{
    files().out.close();
    lsi().out_open = false;
    files().log.close();
    forget_run_outputs();
}

void KAV_LSI_CUSTOMIZE(std::string_view keyword, std::string_view value)
{
    LsiState& st = lsi();
    const std::string_view k = trimmed(keyword);
    const bool enable = trimmed(value) == "enable";
    if (k == "information")
        st.info_enabled = enable;
    else if (k == "message")
        st.message_enabled = enable;
    else if (k == "warning")
        st.warning_enabled = enable;
    else if (k == "fatal")
        st.fatal_enabled = enable;
    else if (k == "threshold") {
        if (st.gui_mode)
            return;
        const std::optional<int> v = read_integer(value);
        if (!v)
            return KAV_LSI_MESSAGE("KAV_LSI_CUSTOMIZE", "FATAL", "Missing or illegal threshold value!");
        st.general_threshold = std::clamp(*v, 0, 4);
    } else if (k == "com_window_width") {
        const std::optional<int> v = read_integer(value);
        if (!v || *v < 79 || *v > 300)
            return KAV_LSI_MESSAGE("KAV_LSI_CUSTOMIZE", "FATAL", "Missing or illegal width ( 78<integer<301 )!");
        st.window_width = *v;
    }
}

}  // namespace zoral
