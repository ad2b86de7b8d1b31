// nav_table.cpp — the category table of the navigator and its two sources.
#include "main/navigator/nav_table.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/platform/file_faults.h"
#include "base/platform/text_input.h"
#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"

namespace zoral {
namespace {

// Keeps one process-wide category table, fills it from a text file or from a kept GUI message, and
// hands its rows out one at a time. NAV_LOAD_TABLE rewinds the cursor and picks the source by the
// reply mode; both sources return at once when the loaded flag is set, so repeated loads only
// rewind. Rows hold child counts instead of links, so a reader must take them strictly in
// pre-order to rebuild the hierarchy. Both sources add rows through add_row, which enforces the
// row limit, and only the message source appends the command rows.
struct Row {
    std::string text;
    int children = 0;
};

struct Table {
    std::vector<Row> rows;
    int top = 0;
    bool loaded = false;
    size_t cursor = 0;
    std::string message;
};

Table& table()
{
    static Table t;
    return t;
}

// An integer in a column range; blanks are ignored, anything unreadable counts as 0.
int column_int(const std::string& line, size_t from, size_t to, bool& ok)
{
    // Blanks are dropped inside the number too, so "1 2" reads as 12. A blank range and trailing
    // text such as "12x" both give 0 with ok false, and the clamp to plus or minus 100000 keeps
    // the cast to int in range.
    std::string digits;
    for (size_t i = from; i < to && i < line.size(); ++i)
        if (line[i] != ' ')
            digits += line[i];
    ok = !digits.empty();
    if (!ok)
        return 0;
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    ok = *end == '\0';
    return ok ? static_cast<int>(std::max(-100000L, std::min(v, 100000L))) : 0;
}

// False when the table is full: the row is not kept (never past the table's end).
bool add_row(const std::string& text, int children)
{
    if (static_cast<int>(table().rows.size()) >= kNavMaxRows)
        return false;
    table().rows.push_back({trim_right(text.substr(0, 132), " \r"), children});
    return true;
}

bool table_full() { return static_cast<int>(table().rows.size()) >= kNavMaxRows; }

// Rows that do not fit are not used; the user learns which.
void report_rows_left_out(const char* routine, const std::string& what)
{
    KAV_LSI_MESSAGE(routine, "WARNING",
                    "The category table holds " + std::to_string(kNavMaxRows) + " rows: " + what + " not used");
}

}  // namespace

void NAV_LOAD_TABLE()
{
    table().cursor = 0;
    if (reply_gui_mode())
        NAV_DECODE_TABLE();
    else
        NAV_READ_TABLE_FILE();
}

void NAV_READ_TABLE_FILE()
{
    Table& t = table();
    if (t.loaded)
        return;
    const char* name = "NAV_CLS_TAB.DAT";
    if (!std::filesystem::exists(name))
        return;
    // Only a regular file is read: a fifo would wait for its writer, a device may never end.
    TextInputFile in;
    if (const FileFault fault = in.open(name); fault.error != 0) {
        KAV_LSI_ADD_LINE(file_fault_text("category table", name, fault));
        KAV_LSI_MESSAGE("NAV_READ_TABLE_FILE", "FATAL", "Cannot open NAV_CLS_TAB.DAT");
        return;
    }
    std::string line;
    bool ok = false;
    // An empty file or an unreadable first line leaves loaded false and the old rows in place, so
    // the next load tries the file again.
    if (!std::getline(in, line))
        return;
    line = trim_right(line, " \r");
    const int top = column_int(line, 0, 3, ok);
    if (!ok)
        return;
    t.rows.clear();
    for (long long number = 2; std::getline(in, line); ++number) {
        if (table_full()) {
            report_rows_left_out("NAV_READ_TABLE_FILE",
                                 "line " + std::to_string(number) + " of " + name + " and the lines after it are");
            break;
        }
        line = trim_right(line, " \r");
        // Columns 0 to 75 are the name and 76 to 78 the child count. A short line has no count and
        // becomes a leaf, because ok is not looked at here and the value is then 0.
        const int children = column_int(line, 76, 79, ok);
        add_row(line.substr(0, std::min<size_t>(76, line.size())), std::max(0, children));
    }
    t.top = top;
    t.loaded = true;
}

void NAV_DECODE_TABLE()
{
    Table& t = table();
    // The payload starts after a 132-byte record, so a shorter message holds no table.
    if (t.loaded || t.message.size() < 132)
        return;
    t.rows.clear();
    const std::string& m = t.message;
    size_t pos = 132;
    // Numbers are truncated toward zero here; a length never reaches past the message.
    auto number = [&](long long& v) {
        // pos never passes m.size(), so this unsigned difference cannot wrap around.
        if (m.size() - pos < 8)
            return false;
        double d = 0.0;
        std::memcpy(&d, m.data() + pos, 8);
        pos += 8;
        // The limit also keeps the cast to long long defined; NaN and infinities end the decoding.
        if (!std::isfinite(d) || std::fabs(d) > 1e15)
            return false;
        v = static_cast<long long>(std::trunc(d));
        return true;
    };
    long long top = 0;
    if (!number(top))
        return;
    // A record is length, text, skip count, skipped bytes, child count, with each number an 8-byte
    // double. "Frame" with no skipped bytes takes 8 + 5 + 8 + 0 + 8 = 29 bytes. A damaged record
    // ends the loop, and the rows before it are kept.
    while (pos < m.size()) {
        if (table_full()) {
            report_rows_left_out("NAV_DECODE_TABLE", "the rows of the set_navigator data after row " +
                                                         std::to_string(kNavMaxRows) + " are");
            break;
        }
        long long length = 0, skip = 0, children = 0;
        if (!number(length) || length < 0 || static_cast<unsigned long long>(length) > m.size() - pos)
            break;
        std::string text = m.substr(pos, static_cast<size_t>(length));
        pos += static_cast<size_t>(length);
        if (!number(skip) || skip < 0 || static_cast<unsigned long long>(skip) > m.size() - pos)
            break;
        pos += static_cast<size_t>(skip);
        if (!number(children))
            break;
        text = trim_right(text, " \r");
        if (text == "Geom.Obj.")
            text = "Geometrical Objects";
        else if (text == "Plot Obj.")
            text = "Plot Objects";
        else if (text == "frame")
            text = "Frame";
        else if (text == "Elec.Obj.")
            text = "Electrical Objects";
        // This runs after the renaming, so "frame" counts as well. With both a Frame and a Design
        // row the top count is unchanged.
        if (text == "Frame")
            ++top;
        if (text == "Design")
            --top;
        if (text == "Design" || text == "Single reflector" || text == "Dual reflector" ||
            text == "Displ.axis dual refl." || text == "Shaped dual refl.")
            continue;
        add_row(text, static_cast<int>(std::max(0LL, std::min(children, 100000LL))));
    }
    t.top = static_cast<int>(std::max(-100000LL, std::min(top, 100000LL)));
    NAV_ADD_COMMAND_ROWS();
    // An empty result stays unloaded, so a later message can still fill the table.
    if (!t.rows.empty())
        t.loaded = true;
}

void NAV_ADD_COMMAND_ROWS()
{
    std::vector<std::string> functions;
    int n = 0;
    IDL_FUNCTION_NAMES(functions, n);
    if (n == 0)
        return;
    bool kept = true;
    // Each group is a heading with n children followed by its n leaf rows, so 3 functions add 8
    // rows. The active group must come first, as the navigator consumes them in that order.
    for (const char* group : {"Active commands", "Inactive commands"}) {
        // add_row stands before && so that it runs even after a failure; one warning then covers
        // all the lost rows.
        kept = add_row(group, n) && kept;
        for (const std::string& f : functions)
            kept = add_row(f, 0) && kept;
    }
    if (!kept)
        report_rows_left_out("NAV_ADD_COMMAND_ROWS",
                             "the command rows after row " + std::to_string(kNavMaxRows) + " are");
}

bool nav_table_loaded() { return table().loaded; }
int nav_table_top_count() { return table().top; }
int nav_table_row_count() { return static_cast<int>(table().rows.size()); }

bool nav_table_next_row(std::string& text, int& children)
{
    Table& t = table();
    if (t.cursor >= t.rows.size())
        return false;
    text = t.rows[t.cursor].text;
    children = t.rows[t.cursor].children;
    ++t.cursor;
    return true;
}

// Replacing the message does not change a table that is already loaded.
void nav_table_keep_message(std::string_view message) { table().message.assign(message); }

std::vector<std::string> nav_table_texts()
{
    std::vector<std::string> texts;
    for (const Row& r : table().rows)
        texts.push_back(r.text);
    return texts;
}

void nav_table_reset() { table() = Table{}; }

}  // namespace zoral
