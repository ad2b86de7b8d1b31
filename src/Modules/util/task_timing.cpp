// task_timing.cpp — the clock, interval texts and the tree of timed tasks behind the task log's
// time estimates.
#include "util/task_timing.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "util/file_units.h"

namespace zoral {
namespace {

// ---- clock ------------------------------------------------------------------------------------

double seconds_since_new_year()
{
    using namespace std::chrono;
    // tm_yday counts from 0, so local midnight on 1 January gives 0, and 01:00:00.250 on 2 January
    // gives 86400 + 3600 + 0.25 = 90000.25.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double millis = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return local.tm_yday * 86400.0 + local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + millis / 1000.0;
}

struct Clock {
    // The calendar reading is taken once; later readings advance it by the monotonic clock, so
    // an interval never turns negative at New Year or when the system clock is set.
    double anchor = seconds_since_new_year();
    // Members are initialised in declaration order, so this reading follows the calendar one at
    // once and both mark nearly the same instant.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// ---- tree -------------------------------------------------------------------------------------

struct Node {
    TaskRecord r;
    // The parent and prev links are for navigation only; release_chain frees nodes through next
    // and first_child, so a node must hang in exactly one chain.
    Node* parent = nullptr;
    Node* next = nullptr;  // next sibling
    Node* prev = nullptr;  // previous sibling
    Node* first_child = nullptr;
};

// One instance serves the whole process and is used without a lock, so the task calls must not
// overlap between threads. The current pointer can outlive root: TASK_TREE_FORGET clears root
// alone, and push, pop and step depend only on current.
struct Tree {
    bool exists = false;
    Node* root = nullptr;
    Node* current = nullptr;
    int depth = 0;
    std::vector<Node*> forgotten;  // roots dropped by TASK_TREE_FORGET, freed with the next tree
    bool dump_open = false;
    int dump_unit = -1;
};

Tree& tree()
{
    static Tree t;
    return t;
}

// Frees the node, its later siblings and all their descendants.
void release_chain(Node* n)
{
    // Siblings are walked in a loop and only children recurse, so the stack grows with nesting
    // depth and not with the number of chunks. The next link is read first because the node is
    // gone after the delete.
    while (n != nullptr) {
        Node* next = n->next;
        release_chain(n->first_child);
        delete n;
        n = next;
    }
}

void release_children(Node* n)
{
    release_chain(n->first_child);
    n->first_child = nullptr;
}

// Makes a node from the template; the start time is the node's creation time.
Node* new_node(const TaskRecord& record, std::string_view routine, int& status)
{
    Node* n = new (std::nothrow) Node;
    if (n == nullptr) {
        fail(status, routine, "Insufficient memory", 2);
        return nullptr;
    }
    // Copying the name can throw even though the node itself was allocated. Catching it here means
    // a caller gets either a complete node or nullptr with a failure status.
    try {
        n->r = record;
    } catch (const std::bad_alloc&) {
        delete n;
        fail(status, routine, "Insufficient memory", 2);
        return nullptr;
    }
    // Leading blanks go, and a name of blanks only becomes empty. Elapsed and set-up times from
    // the template are kept as given.
    const auto first = n->r.name.find_first_not_of(' ');
    n->r.name.erase(0, first == std::string::npos ? n->r.name.size() : first);
    n->r.start_time = time_now_seconds();
    status = 0;
    return n;
}

// The root never qualifies, since it has no parent.
bool only_child(const Node* n)
{
    return n->parent != nullptr && n->parent->first_child == n && n->next == nullptr && n->prev == nullptr;
}

// The units still to run, per unit done so far.
double remaining_ratio(const TaskRecord& r)
{
    // With units 1 to 10 done out of 40 this is 30 / 10 = 3. A task whose last unit lies just
    // before its first has done nothing, and the zero test avoids dividing by it.
    const double done = static_cast<double>(r.last_unit - r.first_unit + 1);
    return done == 0.0 ? 0.0 : static_cast<double>(r.total_units - r.last_unit) / done;
}

// Decides whether the sub-tasks' time is added to the task's own. A finished task's measured time
// already covers them. A task marked own_time leaves them out too, unless it is an only child.
bool children_count(const Node* n)
{
    return n->first_child != nullptr && !n->r.finished && !(n->r.own_time && !only_child(n));
}

// Declared ahead because own_value and chain_value call each other, one tree level deeper each
// time.
double chain_value(const Node* first);

// Time spent so far plus the same time without set-up, scaled to the units still to run. With 12 s
// elapsed, 2 s set-up, units 1 to 10 of 40 and no children: 12 + 3 * (12 - 2) = 42 s.
double own_value(const Node* n)
{
    const double b = children_count(n) ? chain_value(n->first_child) : 0.0;
    const double e = n->r.elapsed;
    return b + e + remaining_ratio(n->r) * (b + e - n->r.setup);
}

// Finished siblings count with their measured times, the last one with its extrapolation.
double chain_value(const Node* first)
{
    // The chain must not be empty; own_value calls this only after children_count has found a
    // first child.
    double sum = 0.0;
    const Node* n = first;
    for (; n->next != nullptr; n = n->next)
        sum += n->r.elapsed;
    return sum + own_value(n);
}

// Adds up a sibling chain and its descendants in one function, extrapolating only the last sibling
// of each chain. An empty chain counts as 0.
double estimate_recursive(const Node* n)
{
    if (n == nullptr)
        return 0.0;
    const bool skip = n->r.finished || (n->r.own_time && !only_child(n));
    const double b = skip ? 0.0 : estimate_recursive(n->first_child);
    const double e = n->r.elapsed;
    if (n->next != nullptr)
        return estimate_recursive(n->next) + e + b;
    // With 1 s elapsed, 3 s set-up, a ratio of 3 and no children this gives 1 s, where own_value
    // gives 1 + 3 * (1 - 3) = -5 s.
    return e + b + remaining_ratio(n->r) * (b + std::max(e - n->r.setup, 0.0));
}

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string fixed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string integer(long long value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*lld", width, value);
    std::string s = buffer;
    // A number too wide for its field becomes asterisks, so columns keep their width: 123 in width
    // 2 gives "**".
    if (static_cast<int>(s.size()) > width)
        s.assign(static_cast<std::size_t>(width), '*');
    return s;
}

// Writes each task before its sub-tasks, with the depth rising by one per level. A negative unit
// means console only.
void dump_node(const Node* n, int depth, int unit)
{
    for (; n != nullptr; n = n->next) {
        const TaskRecord& r = n->r;
        const auto end = r.name.find_last_not_of(' ');
        const std::string head = "TEXT-FIELD: " + r.name.substr(0, end == std::string::npos ? 0 : end + 1) +
                                 (r.finished ? "  T" : "  F") + integer(depth, 4);
        const std::string console = integer(r.first_unit, 8) + integer(r.last_unit, 8) + integer(r.total_units, 8) +
                                    integer(r.last_unit - r.first_unit, 8) + fixed("%9.2f", r.elapsed) +
                                    fixed("%9.2f", r.setup);
        const std::string file =
            integer(r.first_unit, 9) + integer(r.last_unit, 9) + integer(r.total_units, 9) + fixed("%9.2f", r.elapsed);
        std::printf("%s\n%s\n", head.c_str(), console.c_str());
        if (unit >= 0) {
            unit_write_line(unit, head);
            unit_write_line(unit, file);
        }
        dump_node(n->first_child, depth + 1, unit);
    }
}

// Two digits, right-aligned, a leading blank turned into "0".
std::string two_digits_zero(long long v)
{
    std::string s = integer(v, 2);
    if (s[0] == ' ')
        s[0] = '0';
    return s;
}

std::optional<double>& clock_override()
{
    static std::optional<double> seconds;
    return seconds;
}

}  // namespace

void task_clock_override(std::optional<double> seconds) { clock_override() = seconds; }

double time_now_seconds()
{
    // Tested before the static clock below is touched, so an overridden reading does not set the
    // calendar anchor.
    if (clock_override())
        return *clock_override();
    static const Clock clock;
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - clock.start;
    return clock.anchor + since.count();
}

void TIME_NOW_SECONDS(double& seconds) { seconds = time_now_seconds(); }

void TIME_INTERVAL_TEXT(double t, std::string& text)
{
    // NaN fails every comparison below and would reach the integer conversion in the last branch,
    // where the result is undefined.
    if (std::isnan(t))
        t = 0.0;
    if (t >= 8640000.0) {
        text = " >100 days";
    } else if (t >= 86400.0) {
        // The branch above takes 100 days and more, so the whole days fit two digits. The fraction
        // is cut, not rounded: 108000 s is 1.25 days and gives " 1:06 days".
        const double d = t / 86400.0;
        const long long whole = static_cast<long long>(d);
        text = integer(whole, 2) + ":" + two_digits_zero(static_cast<long long>((d - whole) * 24.0)) + " days";
    } else if (t >= 3600.0) {
        const double h = t / 3600.0;
        const long long whole = static_cast<long long>(h);
        text = integer(whole, 2) + ":" + two_digits_zero(static_cast<long long>((h - whole) * 60.0)) + " hrs";
    } else if (t > 60.0) {
        // The test is strictly greater, so exactly 60 s still reads "60.00 sec", while 3600 s
        // already reads " 1:00 hrs".
        const double m = t / 60.0;
        const long long whole = static_cast<long long>(m);
        text = integer(whole, 2) + ":" + two_digits_zero(static_cast<long long>((m - whole) * 60.0)) + " min";
    } else {
        if (t < 0.0)
            t = 0.0;
        const long long s = static_cast<long long>(t);
        const long long c = static_cast<long long>((t - static_cast<double>(s)) * 100.0);
        // Hundredths of 0 or 1 show as 00: 3.01 s is 3.00 sec, as the binary fraction falls short.
        text = integer(s, 2) + "." + (c <= 1 ? std::string("00") : two_digits_zero(c)) + " sec";
    }
}

void TASK_TREE_START(const TaskRecord& record, int& status)
{
    constexpr std::string_view routine = "TASK_TREE_START";
    Tree& t = tree();
    // The old tree goes before the new node is made, so record must not refer to a record inside
    // it, such as the one task_current returns. If the allocation then fails, no tree is left.
    if (t.exists)
        TASK_TREE_FREE();
    Node* n = new_node(record, routine, status);
    if (n == nullptr)
        return;
    t.exists = true;
    t.root = t.current = n;
    t.depth = 1;
}

void TASK_STACK_PUSH(const TaskRecord& record, int& status)
{
    constexpr std::string_view routine = "TASK_STACK_PUSH";
    Tree& t = tree();
    if (t.current == nullptr) {
        status = 1;
        return;
    }
    const double now = time_now_seconds();
    // Nothing is linked until the node exists, so a failed push leaves the tree as it was.
    Node* n = new_node(record, routine, status);
    if (n == nullptr)
        return;
    Node* cur = t.current;
    if (cur->first_child != nullptr) {
        // The time per unit of the finished chunks, set-up excluded, gives the new chunk's estimate.
        double sum = 0.0;
        Node* last = cur->first_child;
        for (Node* c = cur->first_child; c != nullptr; c = c->next) {
            sum += std::max(c->r.elapsed - c->r.setup, 0.0);
            last = c;
        }
        // The chunks are taken to follow one another without gaps, so the span runs from the first
        // chunk's first unit to the last chunk's last. One chunk of units 1 to 10 with 22 s
        // elapsed and 2 s set-up averages 2 s, and a new chunk of 11 to 20 starts with an estimate
        // of 20 s.
        const double units = static_cast<double>(last->r.last_unit - cur->first_child->r.first_unit + 1);
        const double average = units == 0.0 ? 0.0 : sum / units;
        // Must follow the sum above, which uses the time stored earlier; from here on the chunk's
        // time runs up to this push, including any gap since it was popped.
        last->r.elapsed = now - last->r.start_time;
        last->r.finished = true;
        n->r.elapsed = static_cast<double>(n->r.last_unit - n->r.first_unit + 1) * average;
        last->next = n;
        n->prev = last;
    } else {
        cur->first_child = n;
        // Freezes the parent's own time at the moment its first sub-task starts, so that own_value
        // can add the sub-tasks' time on top without counting it twice.
        if (!(cur->r.own_time && !only_child(cur)))
            cur->r.elapsed = now - cur->r.start_time;
    }
    n->parent = cur;
    t.current = n;
    ++t.depth;
    status = 0;
}

void TASK_STACK_POP(int& status, std::optional<std::int64_t> last_unit)
{
    Tree& t = tree();
    Node* cur = t.current;
    if (cur == nullptr) {
        status = 1;
        return;
    }
    // This is the full time since the start, sub-tasks included, which is why the descendants can
    // be released below. The node itself stays linked so that the next push under the same parent
    // can average over it.
    cur->r.elapsed = time_now_seconds() - cur->r.start_time;
    cur->r.finished = true;
    // A last unit equal to or below the first is ignored and the stored one stays.
    if (last_unit && *last_unit > cur->r.first_unit)
        cur->r.last_unit = *last_unit;
    release_children(cur);
    // The root has no parent and remains current after its own pop.
    if (cur->parent != nullptr)
        t.current = cur->parent;
    --t.depth;
    status = 0;
}

void TASK_STACK_STEP(int& status, std::optional<std::pair<std::int64_t, std::int64_t>> counts)
{
    Node* cur = tree().current;
    if (cur == nullptr) {
        status = 1;
        return;
    }
    cur->r.elapsed = time_now_seconds() - cur->r.start_time;
    if (counts) {
        // Each count moves forward on its own: stored units 1 to 5 with counts (3, 4) become 3 to
        // 5.
        if (counts->first > cur->r.first_unit)
            cur->r.first_unit = counts->first;
        if (counts->second > cur->r.last_unit)
            cur->r.last_unit = counts->second;
    }
    status = 0;
}

void TASK_SET_ELAPSED(double seconds, int& status)
{
    Node* cur = tree().current;
    if (cur == nullptr) {
        status = 1;
        return;
    }
    // With a set-up time, a smaller value is read as excluding it: for a set-up of 5 s, 8 stays 8
    // and 3 becomes 8. Without one, only a task starting at unit 1 takes the value; others keep
    // their estimate, still with status 0.
    const double s = cur->r.setup;
    if (s > 0.0)
        cur->r.elapsed = seconds >= s ? seconds : seconds + s;
    else if (cur->r.first_unit == 1)
        cur->r.elapsed = seconds;
    status = 0;
}

void TASK_SETUP_BEGIN()
{
    // Until TASK_SETUP_END, setup holds a clock reading and not a duration, so estimates make no
    // sense between the two calls.
    if (Node* cur = tree().current)
        cur->r.setup = time_now_seconds();
}

void TASK_SETUP_END()
{
    Node* cur = tree().current;
    // Zero means no set-up was begun. Call this once per TASK_SETUP_BEGIN, since a second call
    // would take the stored duration for a clock reading.
    if (cur != nullptr && cur->r.setup != 0.0)
        cur->r.setup = std::max(time_now_seconds() - cur->r.setup, 0.0);
}

double TASK_ESTIMATE()
{
    const Tree& t = tree();
    return t.root == nullptr ? 0.0 : own_value(t.root);
}

double TASK_ESTIMATE_RECURSIVE() { return estimate_recursive(tree().root); }

void TASK_TREE_FREE()
{
    Tree& t = tree();
    // Pointers obtained from task_current or task_root are invalid after this. The dump file's
    // state is left alone, so the next tree continues in the same file.
    t.exists = false;
    release_chain(t.root);
    for (Node* n : t.forgotten)
        release_chain(n);
    t.forgotten.clear();
    t.root = t.current = nullptr;
    t.depth = 0;
}

void TASK_TREE_FORGET()
{
    Tree& t = tree();
    if (t.root != nullptr)
        t.forgotten.push_back(t.root);  // still reachable through the current task
    // The exists flag stays set, so the next TASK_TREE_START still calls TASK_TREE_FREE, which
    // frees the forgotten root.
    t.root = nullptr;
    t.depth = 0;
}

void TASK_TREE_DUMP(int& status)
{
    constexpr std::string_view routine = "TASK_TREE_DUMP";
    Tree& t = tree();
    if (!t.exists || t.root == nullptr) {
        status = 1;
        return;
    }
    // The dump file stays open between dumps; reopen it if its unit was closed meanwhile.
    t.dump_open = t.dump_open && unit_file_name(t.dump_unit) == "VDT.OUT";
    if (!t.dump_open) {
        int error = 0;
        OPEN_FILE_WRITE("VDT.OUT", "FORMATTED", "STREAM", t.dump_unit, error);
        t.dump_open = error == 0;
        // The dump file stays open between dumps; reopen it if its unit was closed meanwhile.
        t.dump_open = t.dump_open && unit_file_name(t.dump_unit) == "VDT.OUT";
        // Failing to open the file is only a warning: unit -1 keeps the dump on the console, the
        // status is still 0, and the next dump tries again.
        if (!t.dump_open) {
            t.dump_unit = -1;
            if (!last_open_error().empty())
                KAV_LSI_ADD_LINE(last_open_error());
            KAV_LSI_MESSAGE(routine, "WARNING", "Cannot open VDT.OUT (code " + std::to_string(error) + ")");
        }
    }
    const std::string rule(41, '=');
    std::printf("\n%s\n", rule.c_str());
    if (t.dump_open)
        unit_write_line(t.dump_unit, rule);
    dump_node(t.root, 1, t.dump_open ? t.dump_unit : -1);
    std::fflush(stdout);
    if (t.dump_open)
        unit_flush(t.dump_unit);
    status = 0;
}

void TEXT_PAIR_PAD(std::string& a, std::string& b)
{
    if (a.size() > b.size())
        b.append(a.size() - b.size(), ' ');
    else if (b.size() > a.size())
        a.append(b.size() - a.size(), ' ');
}

namespace {

struct TableState {
    // Starting at 20 makes the first call number 21, and 21 - 0 > 20 brings up the title and
    // header rows whatever the key.
    int calls = 20;
    int calls_at_header = 0;
    int key_at_header = 1;
    std::string previous_header = std::string(80, ' ');
};

TableState& table_state()
{
    static TableState t;
    return t;
}

// The first three "&"-separated parts of a 132-character name, each at most 80 characters; runs
// of "&" count as one, and a part not closed by "&" runs on to the end of the padded name.
std::array<std::string, 3> name_parts(const std::string& name)
{
    std::string padded = name.substr(0, std::min<std::size_t>(name.size(), 132));
    // The padding counts as part of an unclosed last part: "a&b&c" gives a third part of 80
    // characters, "c" and 79 blanks, and so a wide column, while "a&b&c&" gives just "c".
    padded.resize(132, ' ');
    std::array<std::string, 3> parts;
    std::size_t pos = 0;
    for (std::string& part : parts) {
        pos = padded.find_first_not_of('&', pos);
        if (pos == std::string::npos)
            break;
        const std::size_t end = std::min(padded.find('&', pos), padded.size());
        part = padded.substr(pos, std::min<std::size_t>(end - pos, 80));
        pos = end;
    }
    return parts;
}

std::string padded_interval(double seconds)
{
    std::string text;
    TIME_INTERVAL_TEXT(seconds, text);
    return fixed_text(text, 10);
}

// The log gets its own copy only while it is open and the program is not in GUI mode.
void show_line(const std::string& line)
{
    KAV_LSI_PROGRESS_LINE(line);
    if (lsi().log_open && !lsi().gui_mode)
        KAV_LSI_WRITE_LOG_LINE(line);
}

}  // namespace

void TASK_TABLE_SHOW(int key, double start_time, const std::string& title, int& status)
{
    TableState& ts = table_state();
    ++ts.calls;
    std::array<std::string, 4> rows;
    // Following the parent links puts the innermost task in the leftmost column.
    for (const Node* n = tree().current; n != nullptr; n = n->parent) {
        const TaskRecord& r = n->r;
        if (r.total_units < 2 && !r.listed)
            continue;
        std::array<std::string, 3> part = name_parts(r.name);
        // Three passes make all three parts equally long: lengths 4, 2, 6 become 4, 4, 6, then 4,
        // 6, 6, then 6, 6, 6.
        TEXT_PAIR_PAD(part[0], part[1]);
        TEXT_PAIR_PAD(part[1], part[2]);
        TEXT_PAIR_PAD(part[0], part[2]);
        const long long width = static_cast<long long>(part[0].size());
        const long long digits = static_cast<long long>(std::to_string(r.total_units).size());
        std::string cell;
        if (!r.percent) {
            // Centres the number as if it had as many digits as the total. For width 10 and a
            // total of 100, k is 3, so unit 7 gives 7 characters, padded to 10 below. A column
            // narrower than the total gives no side blanks.
            const long long k = (width - digits) / 2;
            const std::string side(static_cast<std::size_t>(std::max(k, 0LL)), ' ');
            cell = side + std::to_string(r.first_unit) + side;
        } else {
            const std::int64_t p = r.total_units == 0 ? 0 : 100 * r.last_unit / r.total_units;
            const std::string ptext = std::to_string(p);
            // Right-aligns the percentage: for a total of 200, 41 gets two leading blanks and
            // reads "  41%".
            const long long lead = digits - static_cast<long long>(ptext.size()) + 1;
            cell = std::string(static_cast<std::size_t>(std::max(lead, 0LL)), ' ') + ptext + "%";
        }
        // The cell can be wider than the headings, so its width is passed back through the parts
        // in this order until all four rows match.
        TEXT_PAIR_PAD(part[2], cell);
        TEXT_PAIR_PAD(part[1], part[2]);
        TEXT_PAIR_PAD(part[0], part[1]);
        rows[0] += part[0];
        rows[1] += part[1];
        rows[2] += part[2];
        rows[3] += cell;
    }
    // Only the first 80 characters of the first header row decide whether the columns changed, and
    // they are taken before the fixed captions are added.
    std::string head = rows[0].substr(0, std::min<std::size_t>(rows[0].size(), 80));
    head.resize(80, ' ');
    const bool changed = head != ts.previous_header;
    ts.previous_header = head;

    rows[0] += " Accum.    Remaining Total    ";
    rows[1] += " time of   time of   time of  ";
    rows[2] += " task      task      task     ";
    const double accumulated = time_now_seconds() - start_time;
    const double estimate = TASK_ESTIMATE();
    // Once the accumulated time exceeds the estimate the difference is negative, and
    // TIME_INTERVAL_TEXT shows it as zero.
    rows[3] += padded_interval(accumulated) + padded_interval(estimate - accumulated) + padded_interval(estimate);

    const bool due = ts.calls - ts.calls_at_header > 20 || key != ts.key_at_header;
    if (due)
        show_line(title);
    if (due || changed) {
        for (int i = 0; i < 3; ++i)
            show_line(rows[static_cast<std::size_t>(i)]);
        // Header rows shown because the columns changed also restart the count towards the next
        // title.
        ts.calls_at_header = ts.calls;
        ts.key_at_header = key;
    }
    show_line(rows[3]);
    status = 0;
}

const TaskRecord* task_current()
{
    // The pointer leads into the live node and holds only until that node is freed, by its
    // parent's pop or with the tree.
    const Node* cur = tree().current;
    return cur != nullptr ? &cur->r : nullptr;
}

const TaskRecord* task_root()
{
    const Node* root = tree().root;
    return root != nullptr ? &root->r : nullptr;
}

int task_depth() { return tree().depth; }

}  // namespace zoral
