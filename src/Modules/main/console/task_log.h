// task_log.h — numbered tasks with their headers, names and total times on the screen, in the
// out file and in the log, and the timed loops of the class modules.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

struct TaskLogState {
    int task_number = 0;
    double task_start = 0.0;  // seconds; 0: no task is being timed
    std::string task_stamp;   // " Started at ..." / " Completed at ..."
    std::optional<std::string> task_name;
    bool task_reporting = true;
    bool loop_timing = true;
    bool header_written = false;
    bool total_time_due = true;
    bool begin_enabled = true, end_enabled = true;  // both off during a compute run
    std::optional<std::string> loop_summary;
    std::vector<long long> open_loops;  // step count of each timed loop open, outermost first
    // An outer step ended and steps remain: the estimate is shown when the next one begins, so that
    // a loop left on a failure says nothing more after its error.
    bool estimate_due = false;
    bool first_use = true;
};
TaskLogState& task_log();

void TASK_BEGIN();
void TASK_END(std::string_view text = {}, std::optional<bool> final = std::nullopt);
void TASK_SET_NAME(std::string_view text);
void TASK_SET_NAME_VSTR(const std::optional<std::string>& name);
void TASK_SET_NAME_TEXT(std::string_view text);
void TASK_TOTAL_TIME();
void TASK_PRINT_COUNTS(std::string_view templ, const std::vector<long long>& values);
int TASK_NUMBER();
void TASK_REPORT_ON();
void TASK_REPORT_OFF();
void TASK_CLOCK();
void TASK_CLOCK_READ(double& seconds);
void TASK_LOOP_BEGIN(long long n1, long long n2, long long n3, int& status, std::string_view title = {},
                     std::optional<int> extra = std::nullopt);
// Ends the step the last TASK_LOOP_BEGIN opened. After a step of the task's outermost loop of two or
// more steps, while steps remain, the next TASK_LOOP_BEGIN shows the estimate of the task's time and
// what remains of it.
void TASK_LOOP_STEP(int& status, std::optional<std::pair<long long, long long>> counts = std::nullopt);
void TASK_LOOP_REPORT(long long count, std::string_view title);

// Pure helpers.
// " Started at hh:mm:ss on Month dd, yyyy" (or " Completed at ..."), 60 characters.
std::string task_time_stamp(bool completed, int year, int month, int day, int hour, int minute, int second);
// Runs of blanks become one blank; everything after the last ')' goes.
std::string task_tidy_name(std::string_view name);
std::string task_counts_line(std::string_view templ, const std::vector<long long>& values);
// "Estimated task time: 42.50 sec, Estimated remaining time: 20.00 sec" (remaining not below 0).
std::string task_estimate_line(double estimate, double elapsed);

// The compute run begins (TASK_BEGIN, then begin and end switched off) and ends (switches on
// again, total time reported).
void task_compute_run_started();
void task_compute_run_ended();
void task_log_reset();  // start values (tests)

}  // namespace zoral
