// data_file_error.h — one report for a user's data file that could not be read, with the lines
// around the failure echoed into the out file.
#pragma once
#include <string_view>

namespace zoral {

// routine: the reader's name; unit: the open data file (util's file units), closed on return;
// line: where reading failed (0 or less when unknown). status is always set to 1.
void DATA_FILE_ERROR(std::string_view routine, std::string_view file_name, int unit, int line, int& status);

}  // namespace zoral
