// temporary_entry_test.cpp — the temporaries of the shared file writer are in the abort routine's
// table before their names exist: a signal that arrives at any moment of the write, even between the
// making of a name and the next step, finds it there and the routine removes it. The test sees each
// name made through open(2) with O_CREAT or linkat(2) (an unnamed file given its name), which this
// binary provides in place of the C library's: when the writer makes a name of its temporaries, a
// file of that name is made first and the abort routine run, and it must remove it.
#include "base/platform/atomic_file.h"
#include "base/platform/scratch_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The names watched (those starting with the prefix), and what was seen while the watch was set.
std::atomic<const std::string*> watched_prefix{nullptr};
std::atomic<int> creations_seen{0};
std::atomic<int> removed_by_abort_routine{0};

long plain_open(const char* path, int flags, mode_t mode) { return ::syscall(SYS_openat, AT_FDCWD, path, flags, mode); }

// A watched name about to be made: a file of that name is made first, and the abort routine run.
void abort_as_it_is_made(const char* path)
{
    const std::string* prefix = watched_prefix.load();
    if (prefix == nullptr || std::string_view(path).rfind(*prefix, 0) != 0)
        return;
    ++creations_seen;
    const long fd = plain_open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(static_cast<int>(fd));
    zoral::scratch_remove_all();  // what a fatal signal's handler does
    struct stat st {};
    if (::lstat(path, &st) != 0)
        ++removed_by_abort_routine;
    else
        ::unlink(path);  // left by the routine: gone again, so that the write goes on as it would
}

}  // namespace

// Every open(2) of this program comes here and goes on to the system unchanged, except that a
// watched name being created is first made by the test and the abort routine run over it.
extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    if ((flags & O_CREAT) != 0)
        abort_as_it_is_made(path);
    const long fd = plain_open(path, flags, mode);
    return static_cast<int>(fd);
}

// Likewise every linkat(2), the name an unnamed file (O_TMPFILE) is given.
extern "C" int linkat(int fromfd, const char* from, int tofd, const char* to, int flags)
{
    if (tofd == AT_FDCWD)
        abort_as_it_is_made(to);
    return static_cast<int>(::syscall(SYS_linkat, fromfd, from, tofd, to, flags));
}

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TemporaryEntry, TheAbortRoutineFindsTheTemporaryTheMomentItIsCreated)
{
    const fs::path dir = fs::temp_directory_path() / ("temporary_entry_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "pattern.cut";
    std::ofstream(target) << "earlier\n";
    const std::string prefix = (dir / ".pattern.cut.").string();
    watched_prefix = &prefix;
    std::string error;
    const int err = zoral::write_file_atomically(target.string(), "new contents\n", error);
    watched_prefix = nullptr;
    EXPECT_EQ(err, 0) << error;
    EXPECT_GE(creations_seen.load(), 1) << "no temporary was named through open(2) with O_CREAT or linkat(2)";
    EXPECT_EQ(removed_by_abort_routine.load(), creations_seen.load())
        << "a temporary existed before the abort routine knew it";
    EXPECT_EQ(slurp(target), "new contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1) << "a temporary was left";
    fs::remove_all(dir);
}

}  // namespace
