// The shared file writer: a failed write (full device, size limit, missing folder) is reported with
// the file's name and leaves the earlier file byte for byte; a good write replaces it whole and keeps
// its permissions; nothing of the temporary file is left behind. A target that is no regular file is
// never written through (a link) nor waited for (a FIFO with no reader).
#include "base/platform/atomic_file.h"
#include "base/platform/output_file.h"
#include "special_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using zoral::AtomicFile;
using zoral::write_file_atomically;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesWholeAndKeepsMode)
{
    const fs::path target = dir_ / "horn1.edi";
    {
        std::ofstream(target) << "old contents that are longer than the new ones\n";
    }
    ::chmod(target.c_str(), 0640);
    AtomicFile f;
    std::string error;
    ASSERT_EQ(f.open(target.string(), error), 0) << error;
    f.stream() << "new " << 42 << '\n';
    std::fprintf(f.file(), "line %d\n", 2);
    ASSERT_EQ(f.commit(error), 0) << error;
    EXPECT_EQ(slurp(target), "new 42\nline 2\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesTargetAndNoTemporary)
{
    const fs::path target = dir_ / "kept.kob";
    {
        std::ofstream(target) << "earlier\n";
    }
    {
        AtomicFile f;
        std::string error;
        ASSERT_EQ(f.open(target.string(), error), 0);
        f.write("half an obj");
    }  // dropped without commit, as when a writer fails midway
    EXPECT_EQ(slurp(target), "earlier\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailuresNameTheFileAndReason)
{
    struct Case {
        std::string target;
        std::string expect;
    };
    const Case cases[] = {
        {"/dev/full", "Cannot write file /dev/full: No space left on device"},
        {(dir_ / "no_such_folder" / "x.out").string(),
         "Cannot open file " + (dir_ / "no_such_folder" / "x.out").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        const int err = write_file_atomically(c.target, std::string(100000, 'x'), error);
        EXPECT_NE(err, 0) << c.target;
        EXPECT_EQ(error, c.expect);
    }
}

// A size limit cuts the write short; the earlier file must survive it. Run in a child so the
// limit does not reach the test runner.
TEST_F(AtomicFileTest, SizeLimitKeepsEarlierFile)
{
    const fs::path target = dir_ / "horn1.bin";
    const std::string earlier(3000, 'e');
    {
        std::ofstream(target, std::ios::binary) << earlier;
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string error;
        const int err = write_file_atomically(target.string(), std::string(20000, 'n'), error);
        const bool ok = err == EFBIG && error == "Cannot write file " + target.string() + ": File too large";
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(slurp(target), earlier);
    EXPECT_EQ(entries(), 1u);
}

// Each kind of target: a link (to a file or to nothing), a FIFO with no reader, a socket and a folder
// are refused with their kind, the file a link names untouched and no temporary made; /dev/null and a
// FIFO with a reader are written in place. Each write runs in a child that is killed when it waits.
TEST_F(AtomicFileTest, TargetsThatAreNoRegularFileAreWrittenInPlaceOrRefusedWithTheirKind)
{
    const std::string decoy = (dir_ / "decoy").string();
    const std::string link_reason =
        ": a symbolic link, which the program does not write through; name the file it links to, or remove the link";
    struct Row {
        const char* what;
        std::string target;
        std::function<void()> place;
        std::string answer;  // the errno value and the error text, or "0"
    };
    const std::string link = (dir_ / "link.kob").string(), fifo = (dir_ / "k.fifo").string(),
                      sock = (dir_ / "s.sock").string(), folder = (dir_ / "adir").string();
    std::optional<zoral_test::BoundSocket> socket;
    const Row rows[] = {
        {"a link to another file", link, [&] { fs::create_symlink("decoy", link); },
         std::to_string(ELOOP) + " Cannot open file " + link + link_reason},
        {"a link to nothing", link, [&] { fs::create_symlink("nothing", link); },
         std::to_string(ELOOP) + " Cannot open file " + link + link_reason},
        {"a FIFO with no reader", fifo, [&] { ::mkfifo(fifo.c_str(), 0600); },
         std::to_string(ENXIO) + " Cannot open file " + fifo + ": a FIFO with no reader"},
        {"a socket", sock, [&] { socket.emplace(sock); },
         std::to_string(EINVAL) + " Cannot open file " + sock + ": a socket, not a regular file"},
        {"a folder", folder, [&] { fs::create_directory(folder); },
         std::to_string(EISDIR) + " Cannot open file " + folder + ": Is a directory"},
        {"/dev/null", "/dev/null", [] {}, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ofstream(decoy) << "someone else's\n";
        row.place();
        const std::optional<std::string> answer = zoral_test::answer_in_child([&] {
            std::string error;
            const int err = write_file_atomically(row.target, "new contents\n", error);
            return err == 0 ? std::string("0") : std::to_string(err) + " " + error;
        });
        EXPECT_TRUE(answer) << "the write waited";
        EXPECT_EQ(answer.value_or(""), row.answer);
        EXPECT_EQ(slurp(decoy), "someone else's\n");
        EXPECT_FALSE(fs::exists(dir_ / "nothing"));
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary beside the target";
        socket.reset();
        for (const std::string& p : {link, fifo, sock, folder})
            fs::remove(p);
    }
    // A FIFO with a reader gets the bytes, and stays a FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::optional<std::string> answer = zoral_test::answer_in_child([&] {
        std::string error;
        return write_file_atomically(fifo, "through the pipe\n", error) == 0 ? std::string("0") : error;
    });
    char buffer[64] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(answer, std::optional<std::string>("0"));
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(), 2u);  // the FIFO and the decoy
}

}  // namespace

// A line several times a pipe's buffer reaches a slow reader whole, its line end last, through the
// writes the system takes in parts; and a file written line by line holds the lines in order.
TEST(OutputFileLines, ALongLineReachesItsReaderWholeWithItsEnd)
{
    const fs::path dir = fs::temp_directory_path() / ("output_lines_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "log.fifo").string(), plain = (dir / "run.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string line(300000, 'x');
    for (std::size_t i = 0; i < line.size(); i += 997)
        line[i] = static_cast<char>('a' + i % 26);
    std::string got;
    {
        zoral::OutputFile out;
        ASSERT_EQ(out.open(fifo).error, 0);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        std::thread drain([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                got.append(buffer, static_cast<std::size_t>(n));
        });
        EXPECT_TRUE(out.write_line(line));
        EXPECT_TRUE(out.write_line(""));
        EXPECT_EQ(out.error(), 0);
        out.close();
        drain.join();
    }
    ::close(reader);
    EXPECT_EQ(got.size(), line.size() + 2);
    EXPECT_TRUE(got == line + "\n\n");

    {
        zoral::OutputFile out;
        ASSERT_EQ(out.open(plain).error, 0);
        EXPECT_TRUE(out.write_line("first") && out.write_line("") && out.write_line("third"));
    }
    EXPECT_EQ(slurp(plain), "first\n\nthird\n");
    fs::remove_all(dir);
}
