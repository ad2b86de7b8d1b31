// data_file_error.cpp — DATA_FILE_ERROR: the report, the hint lines and the echo of lines n-4..n.
#include "framework/report/data_file_error.h"

#include <cstdio>
#include <string>

#include "base/report/kav_lsi.h"
#include "framework/object_manager/object_manager.h"
#include "util/file_units.h"

namespace zoral {

namespace {

constexpr std::size_t kReportWidth = 80;  // the echoed lines of the file

// The line that names the file, whole: the name is the one thing the report must give, and one
// cut to the screen's 80 columns may name another file or none. The screen's wrapping breaks a
// longer line between its words, never inside the name.
std::string file_line(std::string_view file_name)
{
    return "Error in reading the data file : " + std::string(file_name);
}

// The report of the failure: its first line the tag alone, then "-----" and the six lines that say
// what to do. The reader may have reported why its line failed just before (a fixed-form read):
// this report comes from another routine and is the one that names the file, so the earlier
// report's one-FATAL-per-command state must not drop it.
void report(std::string_view routine, const std::string& text)
{
    for (const std::string& extra :
         {text, std::string("A wrong data file name is specified or"), std::string("the file data is incorrect"),
          std::string("See the output file for more details"), std::string("Action : "),
          std::string("Correct the data file name or contents")})
        KAV_LSI_ADD_LINE(extra);
    lsi().fatal_state = false;
    OM_OBJECT_MESSAGE(0, routine, "FATAL", "-----");
}

}  // namespace

void DATA_FILE_ERROR(std::string_view routine, std::string_view file_name, int unit, int line, int& status)
{
    const std::string text = file_line(file_name);
    report(routine, text);
    KAV_LSI_WRITE_OUT("");
    KAV_LSI_WRITE_OUT(text);
    if (line >= 1) {
        KAV_LSI_WRITE_OUT(" Error found in line : " + std::to_string(line));
        if (line >= 2) {
            KAV_LSI_WRITE_OUT(" Following lines are found in the file");
            KAV_LSI_WRITE_OUT(" Line_no");
            if (std::FILE* f = unit_stream(unit))
                std::rewind(f);
            for (int k = 1; k <= line; ++k) {
                std::string record;
                if (!unit_read_line(unit, record)) {
                    // A second report of its own, after the lines echoed so far: the file changed
                    // between the reading and this echo, which the user must be told.
                    lsi().fatal_state = false;
                    OM_OBJECT_MESSAGE(0, routine, "FATAL", "File not to be read");
                    break;
                }
                if (k < std::max(line - 4, 1))
                    continue;
                record = record.substr(0, kReportWidth);
                while (!record.empty() && record.back() == ' ')
                    record.pop_back();
                KAV_LSI_WRITE_OUT("  " + std::to_string(k) + " : " + record);
            }
        }
    }
    status = 1;
    close_unit(unit);
}

}  // namespace zoral
