// stop_file.cpp — whether a file named "STOP" exists in the working directory.
#include "optim/stop_file.h"

#include <filesystem>
#include <system_error>

bool zoral::stop_file_exists()
{
    std::error_code ec;  // an unreadable directory counts as no request
    return std::filesystem::exists("STOP", ec);
}
