// task_log.cpp — the task log: headers with start stamps, task names, total task times and the
// end-of-tasks line.
#include "main/console/task_log.h"

#include "base/platform/platform.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "util/task_timing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zoral {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The stamp is local time. A tm counts years from 1900 and months from 0, while task_time_stamp
// takes the calendar year and a month from 1.
std::string now_stamp(bool completed)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return task_time_stamp(completed, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// The setters and TASK_BEGIN call this before they touch the state. The clearing therefore happens
// once, ahead of the first stored name, and a name set before the first TASK_BEGIN is still there
// when its header is written.
void first_use_reset()
{
    TaskLogState& s = task_log();
    if (!s.first_use)
        return;
    s.task_number = 0;
    s.task_name.reset();
    s.loop_summary.reset();
    s.first_use = false;
}

// The task log writes while it is switched on and the program is not being ended by a signal.
bool reporting() { return task_log().task_reporting && !platform_aborting(); }

// Taking the name leaves none stored, so one name serves one header. A single blank stands for no
// name, which callers test with trimmed_length.
std::string take_name()
{
    std::optional<std::string> name;
    name.swap(task_log().task_name);
    return name.value_or(" ");
}

}  // namespace

TaskLogState& task_log()
{
    static TaskLogState s;
    return s;
}

void task_log_reset() { task_log() = TaskLogState{}; }

std::string task_time_stamp(bool completed, int year, int month, int day, int hour, int minute, int second)
{
    char clock[16], date[8];
    std::snprintf(clock, sizeof clock, "%2d:%02d:%02d", hour, minute, second);
    std::snprintf(date, sizeof date, "%2d", day);
    // The month must be 1 or more; 3 picks index 2, March. Hours and days are padded to two
    // places, as in " Started at  9:05:03 on March  7, 2024", and blanks fill the rest.
    return fixed_text(std::string(completed ? " Completed at " : " Started at ") + clock + " on " +
                          kMonths[(month - 1) % 12] + " " + date + ", " + std::to_string(year),
                      60);
}

// The result is exactly as long as the input: "Far  field (cut 1) x" becomes "Far field (cut 1)"
// followed by three blanks, 20 characters in both.
std::string task_tidy_name(std::string_view name)
{
    std::string out;
    // A blank is dropped when another follows it, so the last of each run stays.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] != ' ' || i + 1 == name.size() || name[i + 1] != ' ')
            out.push_back(name[i]);
    out.resize(name.size(), ' ');
    if (const std::size_t close = out.rfind(')'); close != std::string::npos)
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(close) + 1, out.end(), ' ');
    return out;
}

std::string task_counts_line(std::string_view templ, const std::vector<long long>& values)
{
    std::string line;
    std::size_t next = 0;
    int pos = 1, count = 0;
    VString word;
    for (VSTR_NEXT_TOKEN_VSTR(templ, " ", pos, word, count); count > 0;
         VSTR_NEXT_TOKEN_VSTR(templ, " ", pos, word, count)) {
        std::string w = *word;
        // A word that starts with '%' is replaced whole, including anything attached to it. Once
        // the values run out such words stay, and the loop below blanks their '%': "Cuts: %d of
        // %d" with the one value 3 gives "Cuts: 3 of  d".
        if (w[0] == '%' && next < values.size())
            w = std::to_string(values[next++]);
        line += (line.empty() ? "" : " ") + w;
    }
    for (char& c : line)
        if (c == '%')
            c = ' ';
    return fixed_text(line, 132);
}

void TASK_CLOCK() { task_log().task_start = time_now_seconds(); }

void TASK_CLOCK_READ(double& seconds) { seconds = time_now_seconds(); }

// With begin_enabled off, no new task is numbered or timed. A name for the header has to be stored
// before this call, because the closing TASK_END takes it.
void TASK_BEGIN()
{
    first_use_reset();
    TaskLogState& s = task_log();
    if (s.begin_enabled) {
        ++s.task_number;
        s.task_stamp = now_stamp(false);
        s.header_written = false;
        // TASK_TOTAL_TIME stays silent for this task until the flag is set again, by
        // task_compute_run_ended or the object manager's task_arm_total.
        s.total_time_due = false;
        s.loop_summary = std::string();
        if (s.task_number > 1)
            TASK_STACK_FREE();
        s.open_loops.clear();
        s.estimate_due = false;
        TaskRecord root;
        root.name = "Root";
        int status = 0;
        TASK_STACK_RESET(root, status);
        TASK_CLOCK();
    }
    // Without the final flag, TASK_END writes the header of the task just begun.
    TASK_END();
}

void TASK_END(std::string_view, std::optional<bool> final)
{
    first_use_reset();
    TaskLogState& s = task_log();
    const bool is_final = final.value_or(false);
    if (!s.end_enabled)
        return;
    if (is_final) {
        s.task_stamp = now_stamp(true);
        // The current task's header may already be written; clearing the flag keeps that from
        // suppressing the end line.
        s.header_written = false;
    }
    if (s.header_written || !reporting())
        return;
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_PROGRESS_LINE("");
    std::string line = is_final
                           ? "----- END OF TASKS -----     " + trim(s.task_stamp)
                           : "----- TASK No. " + std::to_string(s.task_number) + " -----     " + trim(s.task_stamp);
    line = line.substr(0, 80);
    if (lsi().log_open) {
        if (!lsi().gui_mode)
            KAV_LSI_WRITE_LOG_LINE(line);
        KAV_LSI_WRITE_OUT(line);
    }
    KAV_LSI_PROGRESS_LINE(line);
    KAV_LSI_PROGRESS_LINE("");
    if (is_final)
        return;
    const std::string name = task_tidy_name(take_name());
    if (trimmed_length(name) > 0) {
        KAV_LSI_WRITE_WRAPPED(name, 79, "SCREEN");
        KAV_LSI_PROGRESS_LINE("");
        if (lsi().log_open)
            KAV_LSI_WRITE_WRAPPED(name, 79, "OUT_FILE");
        // Set only when a name was written. After a nameless header the flag stays false, and the
        // next TASK_END writes the header again with any name stored since.
        s.header_written = true;
    }
}

void TASK_SET_NAME(std::string_view text)
{
    first_use_reset();
    // A name already waiting wins and text only fills a gap: with "Far field" stored, a call with
    // "Plot" keeps "Far field". The two setters below overwrite instead, and store the name
    // untidied.
    std::string name = take_name();
    if (trimmed_length(name) == 0)
        name = std::string(text);
    task_log().task_name = task_tidy_name(name);
}

void TASK_SET_NAME_VSTR(const std::optional<std::string>& name)
{
    first_use_reset();
    task_log().task_name = name.value_or(" ");
}

void TASK_SET_NAME_TEXT(std::string_view text)
{
    first_use_reset();
    task_log().task_name = std::string(text);
}

void TASK_TOTAL_TIME()
{
    TaskLogState& s = task_log();
    if (!s.total_time_due)
        return;
    // A start of 0 means no clock is running; the small bound avoids comparing a double for
    // equality.
    if (!reporting() || s.task_start <= 1e-7)
        return;
    std::string text;
    TIME_INTERVAL_TEXT(time_now_seconds() - s.task_start, text);
    const std::string line = fixed_text("Total task time: " + std::string(trimmed(text)), 41);
    KAV_LSI_PROGRESS_LINE(line);
    if (!lsi().gui_mode && lsi().log_open)
        KAV_LSI_WRITE_LOG_LINE(line);
    // Stopping the clock makes a second call print nothing until TASK_CLOCK runs again.
    s.task_start = 0.0;
}

void TASK_PRINT_COUNTS(std::string_view templ, const std::vector<long long>& values)
{
    const std::string line = task_counts_line(templ, values);
    if (reporting())
        KAV_LSI_PROGRESS_LINE(line.substr(0, 78));
    // The log gets the full 132 characters, even while task reporting is off; the screen gets 78.
    if (!lsi().gui_mode && lsi().log_open)
        KAV_LSI_WRITE_LOG_LINE(line);
}

int TASK_NUMBER() { return task_log().task_number; }
void TASK_REPORT_ON() { task_log().task_reporting = true; }
void TASK_REPORT_OFF() { task_log().task_reporting = false; }

void TASK_LOOP_BEGIN(long long n1, long long n2, long long n3, int& status, std::string_view title, std::optional<int>)
{
    status = 0;
    TaskLogState& s = task_log();
    if (!s.loop_timing)
        return;
    if (s.estimate_due) {
        s.estimate_due = false;
        const TaskRecord* root = task_root();
        const std::string line =
            task_estimate_line(TASK_ESTIMATE(), root ? time_now_seconds() - root->start_time : 0.0);
        KAV_LSI_PROGRESS_LINE(line);
        if (!lsi().gui_mode && lsi().log_open)
            KAV_LSI_WRITE_LOG_LINE(line);
    }
    TaskRecord record;
    record.name = fixed_text(title, 132);
    record.first_unit = n1;
    record.last_unit = n2;
    record.total_units = n3;
    TASK_STACK_PUSH(record, status);
    // open_loops follows the record stack without its root, so it grows only when the push
    // succeeded.
    if (status == 0)
        s.open_loops.push_back(n3);
}

std::string task_estimate_line(double estimate, double elapsed)
{
    std::string total, remaining;
    TIME_INTERVAL_TEXT(estimate, total);
    TIME_INTERVAL_TEXT(std::max(estimate - elapsed, 0.0), remaining);
    return "Estimated task time: " + std::string(trimmed(total)) +
           ", Estimated remaining time: " + std::string(trimmed(remaining));
}

void TASK_LOOP_STEP(int& status, std::optional<std::pair<long long, long long>> counts)
{
    status = 0;
    TaskLogState& s = task_log();
    if (!s.loop_timing || s.open_loops.empty())
        return;
    // The step ends: its time is measured and its sub-loops go, and the next step is estimated from it.
    const TaskRecord* step = task_current();
    // Read before the pop, which ends the record that step points to.
    const long long last = counts ? counts->second : step ? step->last_unit : 0;
    const long long total = s.open_loops.back();
    TASK_STACK_POP(status, counts ? std::optional<std::int64_t>(counts->second) : std::nullopt);
    // The ended loop leaves the list first, so the test below sees only the loops around it. With
    // counts {1, 5, 3}, a step of the 3-loop leaves {1, 5} and shows nothing; step 2 of the 5-loop
    // leaves {1}, and an estimate becomes due.
    s.open_loops.pop_back();
    if (status != 0)
        return;
    // The outermost loop of more than one step tells how far the task has come; loops of one step
    // around it (a single frequency, a single beam) say nothing.
    const bool outermost =
        total >= 2 && std::all_of(s.open_loops.begin(), s.open_loops.end(), [](long long count) { return count < 2; });
    s.estimate_due = outermost && last < total && reporting();
}

void TASK_LOOP_REPORT(long long count, std::string_view title)
{
    TaskLogState& s = task_log();
    if (!s.loop_timing || !reporting() || count < 2)
        return;
    // Padding the title to 35 characters lines the counts up in one column.
    const std::string line = fixed_text(title, 35) + std::to_string(count);
    VString& summary = s.loop_summary;
    const std::string piece = std::string(trimmed(fixed_text(line, 80))) + "\n";
    VSTR_APPEND(summary, piece, static_cast<int>(piece.size()));
}

void task_compute_run_started()
{
    // A run starts its own task and clock, also after a run that ended on an error or a break and
    // so never reached its end: its time is counted from here, not from that earlier start.
    TaskLogState& s = task_log();
    s.begin_enabled = s.end_enabled = true;
    TASK_BEGIN();
    // While both switches are off, TASK_BEGIN and TASK_END calls made during the run neither start
    // another task nor write a header.
    task_log().begin_enabled = false;
    task_log().end_enabled = false;
}

void task_compute_run_ended()
{
    TaskLogState& s = task_log();
    // The total must be armed before the call below, since TASK_BEGIN disarmed it at the start of
    // the run. With end_enabled on again, the program's final TASK_END can write its line.
    s.begin_enabled = s.end_enabled = s.total_time_due = true;
    TASK_TOTAL_TIME();
}

}  // namespace zoral
