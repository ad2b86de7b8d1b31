// task_timing.h — the wall clock in seconds, the text form of time intervals, and the tree of
// timed tasks from which the task log estimates how long a computation will take.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zoral {

// Seconds since the start of the calendar year at the first reading, advanced afterwards by a
// monotonic clock, with millisecond resolution or better: intervals between two readings are
// never negative, also across New Year or a change of the system clock.
void TIME_NOW_SECONDS(double& seconds);
double time_now_seconds();

// An interval as at most 10 characters: "42.50 sec", " 2:30 min", " 1:30 hrs", " 1:12 days" or
// " >100 days". Callers left-adjust and trim it.
void TIME_INTERVAL_TEXT(double seconds, std::string& text);

// The caller's template for a new task (its start time is the node's creation time).
struct TaskRecord {
    std::string name;              // title, up to 132 characters; "&" separates table header rows
    std::int64_t first_unit = 1;   // first work unit this task covers
    std::int64_t last_unit = 1;    // last work unit reached so far
    std::int64_t total_units = 1;  // work units of the whole loop
    double start_time = 0.0;       // seconds (ignored by push: the node keeps its creation time)
    double elapsed = 0.0;          // seconds: an estimate while running, measured once ended
    double setup = 0.0;            // seconds of one-off set-up (not repeated per unit)
    bool finished = false;
    bool listed = false;    // a column in the task table even with fewer than 2 total units
    bool own_time = false;  // its own elapsed time stands for its sub-tasks
    bool percent = false;   // the task table shows progress as a percentage
};

// Status of the tree operations: 0 success; 1 no tree or no current task; other values: a node
// could not be allocated (reported under the routine's name).
void TASK_TREE_START(const TaskRecord& record, int& status);
void TASK_STACK_PUSH(const TaskRecord& record, int& status);
void TASK_STACK_POP(int& status, std::optional<std::int64_t> last_unit = std::nullopt);
void TASK_SET_ELAPSED(double seconds, int& status);
void TASK_SETUP_BEGIN();
void TASK_SETUP_END();
double TASK_ESTIMATE();            // estimated total time of the whole tree in seconds; 0 without one
double TASK_ESTIMATE_RECURSIVE();  // the same estimate with negative (elapsed - set-up) taken as 0
void TASK_TREE_FREE();
void TASK_TREE_FORGET();                             // drops the root without freeing; the current task stays
void TASK_TREE_DUMP(int& status);                    // to the console and to "VDT.OUT"
void TEXT_PAIR_PAD(std::string& a, std::string& b);  // pads the shorter to the other's length
// One line of the progress table of the running tasks, shown as progress lines: a column per task
// with 2 or more total units (or listed), from the current task up to the root, then the
// accumulated, remaining and total time since start_time. The title and the header rows come
// first when the key changes, every 21st call, and (header rows) when the task columns change.
void TASK_TABLE_SHOW(int key, double start_time, const std::string& title, int& status);

// The task log's names for the same tree.
inline void TASK_STACK_RESET(const TaskRecord& record, int& status) { TASK_TREE_START(record, status); }
inline void TASK_STACK_FREE() { TASK_TREE_FREE(); }
// Marks one step of the current task: its elapsed time becomes the time since its start; counts
// (first unit, last unit) are stored when they advance beyond the stored ones. Status 1 when
// there is no current task.
void TASK_STACK_STEP(int& status, std::optional<std::pair<std::int64_t, std::int64_t>> counts = std::nullopt);

// Read-only view of the running task, for the task log and for tests; nullptr without one.
const TaskRecord* task_current();
const TaskRecord* task_root();  // the task the tree was started with; nullptr without a tree
int task_depth();               // depth of the current task; root = 1; 0 without a tree
// Tests only: every clock reading returns the given seconds until reset with std::nullopt.
void task_clock_override(std::optional<double> seconds);

}  // namespace zoral
