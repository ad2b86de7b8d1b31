// e2e_test.cpp — zoral-analysis run as users run it: the class-definition file at start, the XML
// export, and the GUI channel answers of the export and the navigator.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A directory holding a copy of the program beside its vocabulary and a class-definition file.
struct Installation {
    fs::path bin, work;
    explicit Installation(const std::string& idl_text)
    {
        const fs::path root = zoral::test::temp_dir();
        bin = root / "bin";
        work = root / "work";
        fs::create_directories(bin);
        fs::create_directories(work);
        fs::copy_file(fs::path(ZORAL_BIN_DIR) / "zoral-analysis", bin / "zoral-analysis",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(ZORAL_BIN_DIR) / "zoral.cmd", bin / "zoral.cmd", fs::copy_options::overwrite_existing);
        std::ofstream(bin / "zoral.idl") << idl_text;
    }
    std::string program() const { return (bin / "zoral-analysis").string(); }
};

struct RunResult {
    int exit_status = -1;
    std::string out;
};

// Runs the program in dir with args; standard output is collected.
RunResult run(const std::string& program, const fs::path& dir, const std::vector<std::string>& args)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    RunResult r;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string fixture_idl() { return zoral::test::read_file(std::string(FRAMEWORK_FIXTURES) + "/test.idl"); }

TEST(AnalysisProgram, IdlSyntaxErrorStopsTheProgram)
{
    Installation inst("class test_obj\n3\n");
    std::ofstream(inst.work / "t.kmd") << "prg_config show program_version\nquit\n";
    const RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find(" ERROR: IDL File -Illegal or missing parent identifier in or before line    2\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("INFO: 2.1.0"), std::string::npos);  // nothing is executed
}

TEST(AnalysisProgram, ProjectClassDefinitionsLoad)
{
    Installation inst(zoral::test::read_file(std::string(ZORAL_BIN_DIR) + "/zoral.idl"));
    std::ofstream(inst.work / "t.kmd") << "idl class_structure coor_sys\nquit\n";
    const RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.find("IDL File -"), std::string::npos) << r.out;
    const std::string xml = zoral::test::read_file((inst.work / "coor_sys.XML").string());
    EXPECT_EQ(xml.rfind("<Class Name=\"coor_sys\" Parent=\"root\">\n", 0), 0u) << xml;
    EXPECT_NE(xml.find("   <Function Name=\"get_coor_sys\">\n"), std::string::npos) << xml;
}

TEST(AnalysisProgram, XmlExportToFiles)
{
    Installation inst(fixture_idl());
    std::ofstream(inst.work / "t.kmd") << "idl class_structure TOBJ\nidl all_classes\nquit\n";
    RunResult r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_NE(r.out.find(" INFO: Definition of 3 classes and 0 pseudo classes saved in file zoral.xml\n"),
              std::string::npos)
        << r.out;
    const std::string tobj = zoral::test::read_file((inst.work / "tobj.XML").string());
    EXPECT_EQ(tobj.rfind("<Class Name=\"test_obj\" Parent=\"root\">\n   <Synonym Name=\"tobj\"/>\n", 0), 0u) << tobj;
    const std::string all = zoral::test::read_file((inst.work / "zoral.xml").string());
    EXPECT_EQ(all.rfind("<Kavro_IDL>\n", 0), 0u);
    EXPECT_NE(all.find("<Class Name=\"root\" Parent=\"root\">\n</Class>\n</Kavro_IDL>\n"), std::string::npos) << all;

    std::ofstream(inst.work / "t.kmd") << "idl class_structure nosuch\nquit\n";
    r = run(inst.program(), inst.work, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find(" ERROR: Class not found!\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(inst.work / "nosuch.XML"));
}

// The GUI side of the channel: a loopback server the program connects to.
class FakeGui {
public:
    FakeGui()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~FakeGui()
    {
        if (peer_ >= 0)
            ::close(peer_);
        ::close(listener_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool start(const Installation& inst)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            if (::chdir(inst.work.c_str()) != 0)
                ::_exit(127);
            const std::string program = inst.program(), address = "127.0.0.1:" + std::to_string(port_);
            ::execl(program.c_str(), program.c_str(), "background", address.c_str(), "dummy.kmd", "g.out", "g.log",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return false;
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }
    void send(const std::string& bytes)
    {
        const uint32_t n = static_cast<uint32_t>(bytes.size());
        std::string msg(reinterpret_cast<const char*>(&n), 4);
        msg += bytes;
        ASSERT_EQ(::write(peer_, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    }
    // The next message, or nullopt when none comes within the time.
    std::optional<std::string> receive(int timeout_ms = 5000)
    {
        uint32_t n = 0;
        if (!read_exactly(reinterpret_cast<char*>(&n), 4, timeout_ms))
            return std::nullopt;
        std::string bytes(n, '\0');
        if (n > 0 && !read_exactly(bytes.data(), n, timeout_ms))
            return std::nullopt;
        return bytes;
    }
    int wait_exit()
    {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(50000);
        }
        return -2;
    }

private:
    bool read_exactly(char* out, size_t n, int timeout_ms)
    {
        size_t got = 0;
        while (got < n) {
            pollfd p{peer_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) != 1)
                return false;
            const ssize_t r = ::read(peer_, out + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    int listener_ = -1, peer_ = -1;
    int port_ = 0;
    pid_t pid_ = -1;
};

std::string R(const std::string& text)
{
    std::string r = text;
    r.resize(132, ' ');
    return r;
}

std::string d(double v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// Sends a command and returns the replies that arrive until one satisfies done (or time runs out).
std::vector<std::string> exchange(FakeGui& gui, const std::string& command, const std::function<bool(const std::string&)>& done)
{
    gui.send(command);
    std::vector<std::string> replies;
    while (auto reply = gui.receive()) {
        replies.push_back(*reply);
        if (done(*reply))
            break;
    }
    return replies;
}

bool contains(const std::vector<std::string>& replies, const std::string& bytes)
{
    return std::find(replies.begin(), replies.end(), bytes) != replies.end();
}

TEST(AnalysisProgram, GuiRepliesOfExportAndNavigator)
{
    Installation inst(fixture_idl());
    FakeGui gui;
    ASSERT_TRUE(gui.start(inst));
    // Every request waits for its reply: the program refuses a message that arrives before that.
    gui.send(inst.bin.string());
    EXPECT_EQ(gui.receive(), R("ok"));
    const std::string xml = "<Class Name=\"sub_obj\" Parent=\"test_obj\"><Attribute Name=\"target\" Type=\"Reference\">"
                            "<TargetClass Name=\"test_obj\"/><Default/></Attribute></Class>";
    auto replies = exchange(gui, "idl class_structure sub_obj", [&](const std::string& r) { return r == xml; });
    EXPECT_TRUE(contains(replies, xml));

    replies = exchange(gui, "data_mode", [](const std::string& r) { return r == R("ok"); });
    EXPECT_TRUE(contains(replies, R("ok")));
    replies = exchange(gui, R("set_navigator") + d(1) + d(9) + "Geom.Obj." + d(0) + d(0),
                       [](const std::string& r) { return r == R("ok"); });
    EXPECT_TRUE(contains(replies, R("ok")));
    gui.send("cui_mode");
    EXPECT_EQ(gui.receive(), R("ok"));
    const std::string tree = d(1) + d(14) + "Empty project!" + d(5) + "fixed" + d(0);
    replies = exchange(gui, "navigate project", [&](const std::string& r) { return r == tree; });
    EXPECT_TRUE(contains(replies, tree));
    replies = exchange(gui, "navigate oc_status_get", [&](const std::string& r) { return r == d(1) + R("ok"); });
    EXPECT_TRUE(contains(replies, d(1) + R("ok")));
    gui.send("quit");
    while (gui.receive(2000)) {
    }
    EXPECT_EQ(gui.wait_exit(), 0);
}

}  // namespace
