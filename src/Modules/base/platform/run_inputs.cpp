// run_inputs.cpp — the table of the run's input files, by device and inode.
#include "base/platform/run_inputs.h"

#include <sys/stat.h>

#include <filesystem>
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

bool same_file(std::string_view a, std::string_view b)
{
    namespace fs = std::filesystem;
    struct stat sa {
    }, sb{};
    const bool has_a = ::stat(std::string(a).c_str(), &sa) == 0, has_b = ::stat(std::string(b).c_str(), &sb) == 0;
    // A device (/dev/null, a terminal) takes any number of writers; only a file keeps what they write.
    if (has_a && has_b)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && S_ISREG(sa.st_mode);
    if (has_a != has_b)
        return false;
    std::error_code ec;
    const fs::path pa = fs::weakly_canonical(fs::absolute(fs::path(a), ec), ec);
    if (ec)
        return false;
    const fs::path pb = fs::weakly_canonical(fs::absolute(fs::path(b), ec), ec);
    return !ec && pa == pb;
}

}  // namespace zoral
