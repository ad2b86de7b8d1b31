// run_inputs.cpp — the table of the run's input files, by device and inode.
#include "base/platform/run_inputs.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace zoral {
namespace {

std::vector<std::pair<dev_t, ino_t>>& inputs()
{
    static std::vector<std::pair<dev_t, ino_t>> table;
    return table;
}

}  // namespace

void register_run_input(std::string_view path)
{
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (!is_run_input(path))
        inputs().emplace_back(st.st_dev, st.st_ino);
}

bool is_run_input(std::string_view path)
{
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0)
        return false;
    for (const auto& [dev, ino] : inputs())
        if (dev == st.st_dev && ino == st.st_ino)
            return true;
    return false;
}

std::string run_input_refusal(std::string_view path)
{
    return "Cannot write file " + std::string(path) + ": it is an input of this run";
}

}  // namespace zoral
