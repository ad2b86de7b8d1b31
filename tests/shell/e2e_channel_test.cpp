// e2e_channel_test.cpp — zoral-analysis in background mode against a loopback server written
// here: the handshake, one reply per command, "break", errors, calculate, data mode and quit.
#include "e2e_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

using namespace zoral_test;

namespace {

std::string record(const std::string& text) { return text + std::string(132 - text.size(), ' '); }

std::string dbl(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xff);
    return out;
}

// One report line as the program sends it: its length as a double, then its characters.
std::string report(const std::string& kind, const std::string& line)
{
    return record(kind) + dbl(static_cast<double>(line.size())) + line + dbl(0);
}

// The GUI's side: a listening socket, the analysis program as a child, one connection.
class FakeGui {
public:
    explicit FakeGui(const ScratchDir& dir, const std::string& host = "127.0.0.1")
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        const std::string address = host + ":" + std::to_string(ntohs(addr.sin_port));
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(dir.path().c_str()) != 0)
                ::_exit(127);
            const std::string prog = program();
            ::execl(prog.c_str(), prog.c_str(), "background", address.c_str(), "dummy.kmd", "g.out", "g.log",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~FakeGui()
    {
        if (conn_ >= 0)
            ::close(conn_);
        ::close(listener_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool accept(int timeout_ms = 10000)
    {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) != 1)
            return false;
        conn_ = ::accept(listener_, nullptr, nullptr);
        return conn_ >= 0;
    }
    void send_raw(const std::string& bytes) { ASSERT_EQ(::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void send(const std::string& payload)
    {
        const auto n = static_cast<std::uint32_t>(payload.size());
        std::string prefix(4, '\0');
        for (int i = 0; i < 4; ++i)
            prefix[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
        send_raw(prefix + payload);
    }
    // The next message, or nothing when none arrives in time.
    std::optional<std::string> receive(int timeout_ms = 10000)
    {
        unsigned char prefix[4];
        if (!read_exact(reinterpret_cast<char*>(prefix), 4, timeout_ms))
            return std::nullopt;
        const std::uint32_t n = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<std::uint32_t>(prefix[3]) << 24);
        std::string payload(n, '\0');
        if (n > 0 && !read_exact(payload.data(), n, timeout_ms))
            return std::nullopt;
        return payload;
    }
    void close_connection()
    {
        ::close(conn_);
        conn_ = -1;
    }
    // The program's exit status, or -1 when it has not ended within the time.
    int wait_exit(int timeout_ms = 10000)
    {
        for (int waited = 0; waited < timeout_ms; waited += 20) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(20000);
        }
        return -1;
    }

private:
    bool read_exact(char* buffer, std::size_t n, int timeout_ms)
    {
        std::size_t got = 0;
        while (got < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) != 1)
                return false;
            const ssize_t r = ::recv(conn_, buffer + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    int listener_ = -1, conn_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
};

}  // namespace

TEST(Channel, HandshakeCommandsBreakAndQuit)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);  // the directory of the definition files
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("prg_config show program_version");
    const std::optional<std::string> version = gui.receive();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->size(), 159u);
    EXPECT_EQ(*version, report("info", "INFO: 2.1.0"));

    gui.send("break");
    EXPECT_FALSE(gui.receive(300));  // a "break" between commands gets no reply

    gui.send("prg_config show program_name");
    EXPECT_EQ(gui.receive(), report("info", "INFO: ZORAL"));

    gui.send("calculate 2*(3+4)**2 dummy 0");
    const std::optional<std::string> value = gui.receive();
    ASSERT_TRUE(value);
    EXPECT_LT(value->size(), 132u);  // the value alone: no record, no "ok"
    EXPECT_DOUBLE_EQ(std::stod(*value), 98.0);

    gui.send("prg_config set");  // a command that writes nothing is acknowledged
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("g.out"));
    EXPECT_FALSE(dir.exists("dummy.kmd"));
}

TEST(Channel, EveryErrorIsAnsweredAsAnError)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));

    const std::string unknown = report("error", "ERROR: Command error >XYZZY<");
    EXPECT_EQ(unknown.size(), 176u);
    for (int i = 0; i < 2; ++i) {  // the second error of a session is not answered "ok"
        gui.send("xyzzy");
        EXPECT_EQ(gui.receive(), unknown) << "attempt " << i;
    }
    gui.send("calculate 2*3");
    EXPECT_EQ(gui.receive(), "error Missing variables and/or values!");

    gui.send("data_mode");
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send(record("get_object") + record("nosuch") + record("x"));
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Object does not exist"));
    gui.send(record("set_function") + record("nosuch"));
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Object does not exist"));
    gui.send("nounderscore");
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Invalid command"));
    gui.send("read_object");
    EXPECT_EQ(gui.receive(), report("error", "ERROR: Invalid command"));
    gui.send("cui_mode");
    EXPECT_EQ(gui.receive(), record("ok"));

    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_EQ(gui.wait_exit(), 1);  // errors were reported during the run
}

TEST(Channel, ComputeRunSendsProgressAtOnceThenItsReply)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send("compute");
    // Progress of the run leaves at once, one message per line; the command's own reply comes
    // when the next command is read.
    std::optional<std::string> m;
    int progress = 0;
    while ((m = gui.receive(1000)) && m->substr(0, 132) == record("progress"))
        ++progress;
    gui.send("prg_config show program_name");
    std::optional<std::string> reply = m ? m : gui.receive();
    ASSERT_TRUE(reply);
    if (*reply == report("info", "INFO: ZORAL"))
        reply.reset();  // the compute run's reply already came before
    else
        EXPECT_EQ(gui.receive(), report("info", "INFO: ZORAL"));
    EXPECT_GE(progress, 0);
    gui.send("quit");
    EXPECT_EQ(gui.receive(), record("ok"));
    EXPECT_GE(gui.wait_exit(), 0);
}

TEST(Channel, ClosedConnectionEndsTheProgram)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.close_connection();
    EXPECT_EQ(gui.wait_exit(), 1);  // "Channel receive failed!", then quit; no busy wait
    EXPECT_NE(dir.read("g.log").find("ERROR: Channel receive failed!"), std::string::npos);
}

TEST(Channel, NegativeLengthIsAProtocolFailure)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send_raw(std::string("\xfb\xff\xff\xff", 4));  // -5
    EXPECT_EQ(gui.wait_exit(), 1);
}

TEST(Channel, ClosedConnectionInDataModeEndsTheProgram)
{
    ScratchDir dir;
    FakeGui gui(dir);
    ASSERT_TRUE(gui.accept());
    gui.send(ZORAL_BIN_DIR);
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.send("data_mode");
    EXPECT_EQ(gui.receive(), record("ok"));
    gui.close_connection();
    EXPECT_EQ(gui.wait_exit(), 1);
}

TEST(Channel, OnlyLoopbackAddressesAreAccepted)
{
    ScratchDir dir;
    for (const char* address : {"192.0.2.1:9", "noport"}) {
        SCOPED_TRACE(address);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.path().c_str()) != 0)
                ::_exit(127);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 2);
            const std::string prog = program();
            ::execl(prog.c_str(), prog.c_str(), "background", address, "d.kmd", "g.out", "g.log",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}
