// data_file_error.cpp — DATA_FILE_ERROR: the report, the hint lines and the echo of lines n-4..n.
#include "framework/report/data_file_error.h"

#include <cstdio>
#include <string>

#include "base/report/kav_lsi.h"
#include "framework/object_manager/object_manager.h"
#include "util/file_units.h"

namespace zoral {

void DATA_FILE_ERROR(std::string_view routine, std::string_view file_name, int unit, int line, int& status)
{
    // The file's whole name and the line, so that the message alone tells where to look.
    const std::string text = "Error in reading the data file : " + std::string(file_name);
    KAV_LSI_ADD_LINE(text);
    if (line >= 1)
        KAV_LSI_ADD_LINE("Error found in line : " + std::to_string(line));
    for (const char* extra :
         {"A wrong data file name is specified or", "the file data is incorrect",
          "See the output file for more details", "Action : ", "Correct the data file name or contents"})
        KAV_LSI_ADD_LINE(extra);
    OM_OBJECT_MESSAGE(0, routine, "FATAL", "-----");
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
                    OM_OBJECT_MESSAGE(0, routine, "FATAL", "File not to be read");
                    break;
                }
                if (k < std::max(line - 4, 1))
                    continue;
                record = record.substr(0, 80);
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
