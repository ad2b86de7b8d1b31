// run_inputs.cpp — the table of the run's own files, by device and inode.
#include "base/platform/run_inputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace zoral {
namespace {

struct RunFile {
    dev_t device;
    ino_t inode;
    std::string what;  // "an input", "the out file", "the log file"
    bool output;       // the out or the log file
};

std::vector<RunFile>& run_files()
{
    static std::vector<RunFile> table;
    return table;
}

void remember(std::string_view path, std::string what, bool output)
{
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    for (const RunFile& f : run_files())
        if (f.device == st.st_dev && f.inode == st.st_ino)
            return;  // the first part a file plays is the one told
    run_files().push_back({st.st_dev, st.st_ino, std::move(what), output});
}

}  // namespace

void register_run_input(std::string_view path) { remember(path, "an input", false); }

void register_run_output(std::string_view path, std::string_view what)
{
    remember(path, "the " + std::string(what) + " file", true);
}

void forget_run_outputs()
{
    std::erase_if(run_files(), [](const RunFile& f) { return f.output; });
}

std::optional<std::string> run_file_refusal(std::string_view path)
{
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0)
        return std::nullopt;
    for (const RunFile& f : run_files())
        if (f.device == st.st_dev && f.inode == st.st_ino)
            return "Cannot write file " + std::string(path) + ": it is " + f.what + " of this run";
    return std::nullopt;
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
